#include "scripts/ui/SliderComponents.h"

#include <cmath>

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/Layout.h"
#include "platform/zarvik/Zarvik.h"
#include "scripts/engine/Canvas.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/engine/Transform.h"
#include "scripts/ui/EngineScene.h"
#include "scripts/ui/SelectableComponents.h"
#include "scripts/ui/UIObjects.h"

namespace KovexEngine::UI
{
namespace
{
constexpr const char* kSliderNamespace = "KovexEngine.UI";

RectTransform* RectTransformOf(Transform* transform)
{
    return Alive(transform)
               ? reinterpret_cast<RectTransform*>(ZarvikIsInstSealed(transform, RectTransform::zarvik_class))
               : nullptr;
}

// The camera a screen point reaches the rect through; an overlay canvas
// has none.
Camera* PressCameraOf(RectTransform* rect)
{
    Canvas* canvas = Component_GetComponentInParentT<Canvas>(rect);
    if (Alive(canvas) && Canvas_get_renderMode(canvas, nullptr) != 0)
        return Canvas_get_worldCamera(canvas, nullptr);
    return nullptr;
}

// How the screen maps into a rect's local space, which the UI lays out
// unrotated: local = (screen - origin) / scale on each axis.
struct ScreenMapping
{
    Vector2 origin{0, 0};
    Vector2 scale{1, 1};
};

bool ScreenMappingOf(RectTransform* rect, ScreenMapping& out)
{
    Camera* camera = PressCameraOf(rect);
    constexpr float kStep = 100;
    Vector2 at0{0, 0}, atX{0, 0}, atY{0, 0};
    const auto toLocal = [rect, camera](Vector2 screen, Vector2& local)
    { return RectTransformUtility_ScreenPointToLocalPointInRectangle(nullptr, rect, screen, camera, &local, nullptr); };
    if (!toLocal({0, 0}, at0) || !toLocal({kStep, 0}, atX) || !toLocal({0, kStep}, atY))
        return false;
    const float dx = atX.x - at0.x, dy = atY.y - at0.y;
    // A rect seen edge-on or mirrored has no such mapping.
    if (!(dx > 1e-6f) || !(dy > 1e-6f) || !std::isfinite(dx) || !std::isfinite(dy))
        return false;
    out.scale = {kStep / dx, kStep / dy};
    out.origin = {-at0.x * out.scale.x, -at0.y * out.scale.y};
    return true;
}

// An engine rect transform as the slider's logic sees it: a node under a
// node for its parent, both in screen units.
struct BoundRect
{
    RectNode area{"Area"};
    RectNode node{"Rect", &area};
};

// Reads the rect and its parent from the engine; without a parent rect
// the node has none, as the logic expects of a rect without an area.
void ReadRect(BoundRect& bound, RectTransform* engine)
{
    RectTransform* parent = RectTransformOf(Transform_get_parent(engine, nullptr));
    ScreenMapping mapping;
    const bool inArea = parent != nullptr && ScreenMappingOf(parent, mapping);
    if (inArea)
    {
        const Rect r = RectTransform_get_rect(parent, nullptr);
        bound.area.pivot = RectTransform_get_pivot(parent, nullptr);
        bound.area.sizeDelta = {r.width * mapping.scale.x, r.height * mapping.scale.y};
        bound.area.rootPosition = mapping.origin;
    }
    if ((bound.node.parent() != nullptr) != inArea)
        bound.node.SetParent(inArea ? &bound.area : nullptr);
    const Vector2 sizeDelta = RectTransform_get_sizeDelta(engine, nullptr);
    const Vector2 position = RectTransform_get_anchoredPosition(engine, nullptr);
    bound.node.anchorMin = RectTransform_get_anchorMin(engine, nullptr);
    bound.node.anchorMax = RectTransform_get_anchorMax(engine, nullptr);
    bound.node.pivot = RectTransform_get_pivot(engine, nullptr);
    bound.node.sizeDelta = {sizeDelta.x * mapping.scale.x, sizeDelta.y * mapping.scale.y};
    bound.node.anchoredPosition = {position.x * mapping.scale.x, position.y * mapping.scale.y};
}

bool AnchorsDiffer(Vector2 a, Vector2 b)
{
    return a.x != b.x || a.y != b.y;
}

// The anchors the logic gave a rect it moves (one in an area).
void WriteAnchors(const BoundRect& bound, RectTransform* engine)
{
    if (!Alive(engine) || bound.node.parent() == nullptr)
        return;
    if (AnchorsDiffer(RectTransform_get_anchorMin(engine, nullptr), bound.node.anchorMin))
        RectTransform_set_anchorMin(engine, bound.node.anchorMin, nullptr);
    if (AnchorsDiffer(RectTransform_get_anchorMax(engine, nullptr), bound.node.anchorMax))
        RectTransform_set_anchorMax(engine, bound.node.anchorMax, nullptr);
}

class BoundSlider : public Slider
{
public:
    BoundSlider(UIGameObject& mirror, SliderObject& stored) : Slider(mirror), m_Stored(&stored) {}

    // The stored settings and value, with no value event: an enable
    // raises none.
    void Fill()
    {
        const float stored = m_Stored->m_Value;
        m_Filling = true;
        set_wholeNumbers(m_Stored->m_WholeNumbers);
        set_minValue(m_Stored->m_MinValue);
        set_maxValue(m_Stored->m_MaxValue);
        set_direction(static_cast<SlideDirection>(m_Stored->m_Direction));
        ReadRects();
        Slider::ApplyValue(stored, false);
        m_Filling = false;
        Keep();
    }

    void ApplyValue(float input, bool notify) override
    {
        if (!m_Filling)
            ReadRects();
        Slider::ApplyValue(input, notify && !m_Filling);
        if (!m_Filling)
            Keep();
    }
    void OnEnable() override
    {
        ReadRects();
        Slider::OnEnable();
        Keep();
    }
    void OnPointerDown(PointerEventData& eventData) override
    {
        ReadRects();
        Slider::OnPointerDown(eventData);
        Keep();
    }
    void OnDrag(PointerEventData& eventData) override
    {
        ReadRects();
        Slider::OnDrag(eventData);
        Keep();
    }
    void OnDidApplyAnimationProperties() override
    {
        ReadRects();
        Slider::OnDidApplyAnimationProperties();
        Keep();
    }

private:
    // The stored rects as the engine has them now.
    void ReadRects()
    {
        RectTransform* fill = Alive(m_Stored->m_FillRect) ? m_Stored->m_FillRect : nullptr;
        RectTransform* handle = Alive(m_Stored->m_HandleRect) ? m_Stored->m_HandleRect : nullptr;
        if (fill != nullptr)
            ReadRect(m_Fill, fill);
        if (handle != nullptr)
            ReadRect(m_Handle, handle);
        // A changed area is cached again by the setters.
        set_fillRect(nullptr);
        set_handleRect(nullptr);
        set_fillRect(fill != nullptr ? &m_Fill.node : nullptr);
        set_handleRect(handle != nullptr ? &m_Handle.node : nullptr);
    }

    // The anchors into the engine, the value into the stored field.
    void Keep()
    {
        WriteAnchors(m_Fill, Alive(m_Stored->m_FillRect) ? m_Stored->m_FillRect : nullptr);
        WriteAnchors(m_Handle, Alive(m_Stored->m_HandleRect) ? m_Stored->m_HandleRect : nullptr);
        m_Stored->m_Value = rawValue();
    }

    SliderObject* m_Stored;
    BoundRect m_Fill, m_Handle;
    bool m_Filling = false;
};

// The new value goes back into the stored field and out through the
// stored event.
std::unique_ptr<Selectable> MakeSlider(UIGameObject& mirror, SelectableObject& stored)
{
    auto* object = static_cast<SliderObject*>(&stored);
    auto slider = std::make_unique<BoundSlider>(mirror, *object);
    slider->onValueChanged().AddListener(
        [object](float value)
        {
            object->m_Value = value;
            if (object->m_OnValueChanged == nullptr)
                return;
            ZarvikObject* boxed = zarvik_value_box(zarvik::corlib().single, &value);
            GenericScriptEvent_Invoke(object->m_OnValueChanged, &boxed, 1);
        });
    return slider;
}

void FillSlider(SelectableObject&, Selectable& logic)
{
    static_cast<BoundSlider&>(logic).Fill();
}

template <class T, class M, class Owner>
zarvik::ClassDef<T>& StoredSliderField(zarvik::ClassDef<T>& def, const char* name, M Owner::*member)
{
    return def.field(name, member, kZarvikFieldPrivate).field_attribute(GetAttributeClasses().serializeField);
}
}

Slider* SliderOf(SliderObject* component)
{
    return dynamic_cast<Slider*>(SelectableOf(component));
}

void SliderObject_ctor(SliderObject* self, const ZarvikMethod*)
{
    self->m_FillRect = nullptr;
    self->m_HandleRect = nullptr;
    self->m_Direction = static_cast<int32_t>(SlideDirection::LeftToRight);
    self->m_MinValue = 0;
    self->m_MaxValue = 1;
    self->m_WholeNumbers = false;
    self->m_Value = 0;
    const ZarvikClass* argument = zarvik::corlib().single;
    self->m_OnValueChanged = reinterpret_cast<ScriptEventOf<1>*>(NewGenericScriptEvent(&argument, 1));
    SelectableObject_ctor(self, nullptr);
}

void RegisterSliderClass(ZarvikImage* image)
{
    zarvik::ClassDef<SliderObject> slider(image, kSliderNamespace, "Slider", SelectableObject::zarvik_class);
    StoredSliderField(slider, "m_FillRect", &SliderObject::m_FillRect);
    StoredSliderField(slider, "m_HandleRect", &SliderObject::m_HandleRect);
    StoredSliderField(slider, "m_Direction", &SliderObject::m_Direction);
    StoredSliderField(slider, "m_MinValue", &SliderObject::m_MinValue);
    StoredSliderField(slider, "m_MaxValue", &SliderObject::m_MaxValue);
    StoredSliderField(slider, "m_WholeNumbers", &SliderObject::m_WholeNumbers);
    StoredSliderField(slider, "m_Value", &SliderObject::m_Value);
    slider.field("m_OnValueChanged", &SliderObject::m_OnValueChanged, kZarvikFieldPrivate)
        .method<&SliderObject_ctor>(".ctor")
        .done();
    RegisterSelectableKind(SliderObject::zarvik_class, {&MakeSlider, &FillSlider});
}
}
