// The managed layout sizes of the components that report them
// (ILayoutSizeSource): Text's and Image's from their logic objects, which
// compute them from the string or the sprite; the layout element's
// priority; a layout group's calculate steps, run by its logic object.
// And LayoutQueries.ResolveLayoutValue, which resolves a rect's value from
// those components as the native queries do, the selector a script's.
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Behaviour.h"
#include "scripts/engine/Component.h"
#include "scripts/ui/GraphicComponents.h"
#include "scripts/ui/LayoutComponents.h"
#include "scripts/ui/LayoutQueries.h"

namespace KovexEngine::UI
{
namespace
{
// A graphic whose logic reports no sizes (none made yet) reports none.
float GraphicSize(GraphicObject* self, float (ILayoutSizeSource::*size)() const)
{
    const auto* source = dynamic_cast<const ILayoutSizeSource*>(GraphicOf(zarvik::NullCheck(self)));
    return source != nullptr ? (source->*size)() : -1;
}

// ILayoutSizeSource's slots, in order.
enum SizeSourceSlot : int32_t
{
    kLayoutPrioritySlot = 8,
};

// The slot as the component's class implements it; a raise in it goes on.
template <class Result>
Result CallSizeSource(LayoutSizeSourceObject* component, int32_t slot)
{
    const ZarvikMethod* declared = zarvik_interface_method(LayoutSizeSourceObject::zarvik_class, slot, component);
    ZarvikException* thrown = nullptr;
    ZarvikObject* result =
        zarvik_runtime_invoke(zarvik_object_get_virtual_method(component, declared), component, nullptr, &thrown);
    if (thrown != nullptr)
        ZarvikRaiseException(thrown);
    return *static_cast<Result*>(zarvik_object_unbox(result));
}

// A behaviour counts while active and enabled; another component always.
bool ComponentCountsForLayout(LayoutSizeSourceObject* component)
{
    return ZarvikIsInst(component, Behaviour::zarvik_class) == nullptr ||
           Behaviour_get_isActiveAndEnabled(reinterpret_cast<Behaviour*>(component), nullptr);
}
}

#define VELORA_GRAPHIC_SIZE(Class, Object, Name)                                                                       \
    float Class##_get_##Name(Object* self, const ZarvikMethod*)                                                        \
    {                                                                                                                  \
        return GraphicSize(self, &ILayoutSizeSource::Name);                                                            \
    }
#define VELORA_GRAPHIC_SIZES(Class, Object)                                                                            \
    VELORA_GRAPHIC_SIZE(Class, Object, minWidth)                                                                       \
    VELORA_GRAPHIC_SIZE(Class, Object, preferredWidth)                                                                 \
    VELORA_GRAPHIC_SIZE(Class, Object, flexibleWidth)                                                                  \
    VELORA_GRAPHIC_SIZE(Class, Object, minHeight)                                                                      \
    VELORA_GRAPHIC_SIZE(Class, Object, preferredHeight)                                                                \
    VELORA_GRAPHIC_SIZE(Class, Object, flexibleHeight)                                                                 \
    int32_t Class##_get_layoutPriority(Object* self, const ZarvikMethod*)                                              \
    {                                                                                                                  \
        zarvik::NullCheck(self);                                                                                       \
        return 0;                                                                                                      \
    }
VELORA_GRAPHIC_SIZES(Text, TextObject)
VELORA_GRAPHIC_SIZES(Image, ImageObject)
#undef VELORA_GRAPHIC_SIZES
#undef VELORA_GRAPHIC_SIZE

// An element's sizes win over those of the other sources on its rect.
int32_t LayoutElement_get_layoutPriority(LayoutElementObject* self, const ZarvikMethod*)
{
    zarvik::NullCheck(self);
    return 1;
}

void LayoutGroup_CalculateHorizontalInput(LayoutGroupObject* self, const ZarvikMethod*)
{
    if (LayoutGroup* group = BoundLayoutGroupOf(zarvik::NullCheck(self)))
        group->CalculateHorizontalInput();
}
void LayoutGroup_CalculateVerticalInput(LayoutGroupObject* self, const ZarvikMethod*)
{
    if (LayoutGroup* group = BoundLayoutGroupOf(zarvik::NullCheck(self)))
        group->CalculateVerticalInput();
}

float LayoutQueries_ResolveLayoutValueWithSource(ZarvikObject*, RectTransform* rect, LayoutValueSelector* selector,
                                                 float defaultValue, LayoutSizeSourceObject** source,
                                                 const ZarvikMethod*)
{
    *source = nullptr;
    if (!Alive(rect))
        return 0;
    ZarvikArray* found = GameObject_GetComponentsT<LayoutSizeSourceObject>(Component_get_gameObject(rect, nullptr));
    std::vector<LayoutSizeSourceObject*> sources;
    for (int32_t i = 0, count = found != nullptr ? zarvik_array_length32(found) : 0; i < count; ++i)
        sources.push_back(zarvik::ArrayAt<LayoutSizeSourceObject*>(found, i));
    return PickLayoutValue(
        sources, defaultValue, *source, &ComponentCountsForLayout,
        [](LayoutSizeSourceObject* s) { return CallSizeSource<int32_t>(s, kLayoutPrioritySlot); },
        [selector](LayoutSizeSourceObject* s)
        { return LayoutValueSelector_Invoke(zarvik::NullCheck(selector), s, nullptr); });
}

float LayoutQueries_ResolveLayoutValue(ZarvikObject* klass, RectTransform* rect, LayoutValueSelector* selector,
                                       float defaultValue, const ZarvikMethod* method)
{
    LayoutSizeSourceObject* source = nullptr;
    return LayoutQueries_ResolveLayoutValueWithSource(klass, rect, selector, defaultValue, &source, method);
}
}
