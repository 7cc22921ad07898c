#include "scripts/ui/ScrollbarComponents.h"

#include <algorithm>
#include <optional>

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/Layout.h"
#include "platform/zarvik/Zarvik.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/ui/EngineRectNodes.h"
#include "scripts/ui/EngineScene.h"
#include "scripts/ui/SelectableComponents.h"
#include "scripts/ui/ScriptPointerData.h"
#include "scripts/ui/StoredEnum.h"
#include "scripts/ui/UIObjects.h"
#include "scripts/ui/ValueEvents.h"

namespace KovexEngine::UI
{
namespace
{
// The scrollbar's value changes inside its own steps too (paging each
// frame while held) and from a scroll view it is linked to, which also
// sets its size: wherever the handle is placed, its anchors go back to the
// engine and the value and size into the stored fields; the value event,
// which every notified change raises, keeps them too, and the entry points
// keep what changed without an event.
class BoundScrollbar : public Scrollbar
{
public:
    BoundScrollbar(UIGameObject& mirror, ScrollbarObject& stored) : Scrollbar(mirror), m_Stored(&stored)
    {
        onValueChanged().AddListener([this](float) { Keep(); });
    }

    // The stored settings and value, with no value event: an enable
    // raises none. The steps' change re-applies the value with an event,
    // which the stored event does not pass on while filling.
    void Fill()
    {
        const float stored = m_Stored->m_Value;
        const float size = m_Stored->m_Size;
        m_Filling = true;
        ReadRects();
        set_direction(StoredEnum(m_Stored->m_Direction, SlideDirection::LeftToRight, SlideDirection::TopToBottom,
                                 SlideDirection::LeftToRight, "m_Direction", gameObject().name));
        set_size(size);
        SetValueWithoutNotify(stored);
        set_numberOfSteps(m_Stored->m_NumberOfSteps);
        SetValueWithoutNotify(stored);
        m_Filling = false;
        Keep();
    }

    void OnEnable() override
    {
        ReadRects();
        Scrollbar::OnEnable();
        Keep();
    }
    void OnBeginDrag(PointerEventData& eventData) override
    {
        ReadRects();
        Scrollbar::OnBeginDrag(eventData);
    }
    void OnDrag(PointerEventData& eventData) override
    {
        ReadRects();
        Scrollbar::OnDrag(eventData);
    }
    ~BoundScrollbar() override { ReleaseScriptPress(); }

    void OnPointerDown(PointerEventData& eventData) override
    {
        ReleaseScriptPress();
        ReadRects();
        Scrollbar::OnPointerDown(eventData);
    }
    // A script's press: its pointer data is held while the press lasts and
    // each page reads the position it holds then, as the input module's
    // data is read for a finger (a script's data is in no module).
    void PressFromScript(PointerEventDataObject* eventData)
    {
        WithNativePointer(eventData, [this](PointerEventData& native) { OnPointerDown(native); });
        m_ScriptPress = zarvik_gchandle_new(reinterpret_cast<ZarvikObject*>(eventData), false);
    }
    void OnMove(AxisEventData& eventData) override
    {
        ReadRects();
        Scrollbar::OnMove(eventData);
    }
    // The layout mirrored in the engine's rect transforms first, so that
    // the logic reads the rects as they are for the new direction; the
    // direction goes into the stored field, which the next enable reads.
    void SetDirection(SlideDirection direction, bool includeRectLayouts) override
    {
        if (includeRectLayouts)
            MirrorEngineLayoutForDirection(RectTransformOf(Component_get_transform(m_Stored, nullptr)),
                                           this->direction(), direction);
        ReadRects();
        Scrollbar::SetDirection(direction, false);
        m_Stored->m_Direction = static_cast<int32_t>(this->direction());
        Keep();
    }

    bool filling() const { return m_Filling; }

    // A member set by a script: the logic takes the stored settings and
    // the engine's rects first, then the change, and the stored fields
    // keep what it made of it (a raw value whose step stays the same too).
    template <class Change>
    void ChangeMember(Change change)
    {
        Fill();
        change(static_cast<Scrollbar&>(*this));
        m_Stored->m_Direction = static_cast<int32_t>(direction());
        m_Stored->m_NumberOfSteps = numberOfSteps();
        Keep();
    }

protected:
    const PointerEventData* PressingPointer(int pointerId, const EventSystem* system) override
    {
        if (m_ScriptPress == 0)
            return Scrollbar::PressingPointer(pointerId, system);
        auto* script = reinterpret_cast<PointerEventDataObject*>(zarvik_gchandle_get_target(m_ScriptPress));
        if (script == nullptr)
            return nullptr;
        m_ScriptPointer = NativePointerFrom(*script);
        return &*m_ScriptPointer;
    }
    void UpdateHandle() override
    {
        Scrollbar::UpdateHandle();
        if (!m_Filling)
            Keep();
    }

private:
    void ReadRects()
    {
        RectTransform* handle = Alive(m_Stored->m_HandleRect) ? m_Stored->m_HandleRect : nullptr;
        if (handle != nullptr)
            ReadRect(m_Handle, handle);
        // A changed slide area is cached again by the setter.
        set_handleRect(nullptr);
        set_handleRect(handle != nullptr ? &m_Handle.node : nullptr);
    }

    void Keep()
    {
        WriteAnchors(m_Handle, Alive(m_Stored->m_HandleRect) ? m_Stored->m_HandleRect : nullptr);
        m_Stored->m_Value = rawValue();
        m_Stored->m_Size = size();
    }

    void ReleaseScriptPress()
    {
        if (m_ScriptPress != 0)
            zarvik_gchandle_free(m_ScriptPress);
        m_ScriptPress = 0;
        m_ScriptPointer.reset();
    }

    ScrollbarObject* m_Stored;
    EngineRectNode m_Handle;
    bool m_Filling = false;
    // A script's press being paged, and the record of its latest page.
    uint32_t m_ScriptPress = 0;
    std::optional<PointerEventData> m_ScriptPointer;
};

// The stepped value goes out through the stored event, but for the
// re-application of a stored value while the settings are read.
std::unique_ptr<Selectable> MakeScrollbar(UIGameObject& mirror, SelectableObject& stored)
{
    auto* object = static_cast<ScrollbarObject*>(&stored);
    auto scrollbar = std::make_unique<BoundScrollbar>(mirror, *object);
    BoundScrollbar* logic = scrollbar.get();
    scrollbar->onValueChanged().AddListener(
        [object, logic](float value)
        {
            if (logic->filling() || object->m_OnValueChanged == nullptr)
                return;
            ZarvikObject* boxed = zarvik_value_box(zarvik::corlib().single, &value);
            GenericScriptEvent_Invoke(object->m_OnValueChanged, &boxed, 1);
        });
    return scrollbar;
}

void FillScrollbar(SelectableObject&, Selectable& logic)
{
    static_cast<BoundScrollbar&>(logic).Fill();
}

SlideDirection DirectionOf(ScrollbarObject* self, int32_t value)
{
    return StoredEnum(value, SlideDirection::LeftToRight, SlideDirection::TopToBottom, SlideDirection::LeftToRight,
                      "direction", NameOf(self));
}

// A member set through the logic object; false for a component whose
// engine object is gone, which only keeps the stored field.
template <class Change>
bool ChangeMember(ScrollbarObject* self, Change change)
{
    auto* logic = dynamic_cast<BoundScrollbar*>(ScrollbarOf(zarvik::NullCheck(self)));
    if (logic != nullptr)
        logic->ChangeMember(change);
    return logic != nullptr;
}
}

Scrollbar* ScrollbarOf(ScrollbarObject* component)
{
    return dynamic_cast<Scrollbar*>(SelectableOf(component));
}

void ScrollbarObject_ctor(ScrollbarObject* self, const ZarvikMethod*)
{
    self->m_HandleRect = nullptr;
    self->m_Direction = static_cast<int32_t>(SlideDirection::LeftToRight);
    self->m_Value = 0;
    self->m_Size = 0.2f;
    self->m_NumberOfSteps = 0;
    self->m_OnValueChanged = NewValueEvent<ScrollbarEventObject>();
    SelectableObject_ctor(self, nullptr);
}

void Scrollbar_set_handleRect(ScrollbarObject* self, RectTransform* value, const ZarvikMethod*)
{
    zarvik::NullCheck(self)->m_HandleRect = value;
    ChangeMember(self, [](Scrollbar&) {});
}
void Scrollbar_set_direction(ScrollbarObject* self, int32_t value, const ZarvikMethod*)
{
    const SlideDirection direction = DirectionOf(zarvik::NullCheck(self), value);
    self->m_Direction = static_cast<int32_t>(direction);
    ChangeMember(self, [direction](Scrollbar& logic) { logic.set_direction(direction); });
}
float Scrollbar_get_value(ScrollbarObject* self, const ZarvikMethod*)
{
    zarvik::NullCheck(self);
    return Scrollbar::SteppedValue(self->m_Value, self->m_NumberOfSteps);
}
// Clamped, stepped and raised to the listeners when the step changes.
void Scrollbar_set_value(ScrollbarObject* self, float value, const ZarvikMethod*)
{
    if (!ChangeMember(self, [value](Scrollbar& logic) { logic.set_value(value); }))
        self->m_Value = std::clamp(value, 0.0f, 1.0f);
}
void Scrollbar_set_size(ScrollbarObject* self, float value, const ZarvikMethod*)
{
    if (!ChangeMember(self, [value](Scrollbar& logic) { logic.set_size(value); }))
        self->m_Size = std::clamp(value, 0.0f, 1.0f);
}
// The value applied again in the new steps, raised when its step moves.
void Scrollbar_set_numberOfSteps(ScrollbarObject* self, int32_t value, const ZarvikMethod*)
{
    if (!ChangeMember(self, [value](Scrollbar& logic) { logic.set_numberOfSteps(value); }))
        self->m_NumberOfSteps = value;
}
float Scrollbar_get_stepSize(ScrollbarObject* self, const ZarvikMethod*)
{
    return Scrollbar::StepSize(zarvik::NullCheck(self)->m_NumberOfSteps);
}
void Scrollbar_SetDirection(ScrollbarObject* self, int32_t direction, bool includeRectLayouts, const ZarvikMethod*)
{
    const SlideDirection value = DirectionOf(zarvik::NullCheck(self), direction);
    if (!ChangeMember(self,
                      [value, includeRectLayouts](Scrollbar& logic) { logic.SetDirection(value, includeRectLayouts); }))
        self->m_Direction = static_cast<int32_t>(value);
}

// A script's handler call: the logic over the script's pointer data, for
// the length of the call.
#define VELORA_SCROLLBAR_HANDLER(Name)                                                                                 \
    void Scrollbar_##Name(ScrollbarObject* self, PointerEventDataObject* eventData, const ZarvikMethod*)               \
    {                                                                                                                  \
        RunScriptHandler<&Scrollbar::Name>(ScrollbarOf(zarvik::NullCheck(self)), eventData);                           \
    }
VELORA_SCROLLBAR_HANDLER(OnPointerUp)
VELORA_SCROLLBAR_HANDLER(OnBeginDrag)
VELORA_SCROLLBAR_HANDLER(OnDrag)
VELORA_SCROLLBAR_HANDLER(OnInitializePotentialDrag)
#undef VELORA_SCROLLBAR_HANDLER
// A script's press pages with the script's data until its release.
void Scrollbar_OnPointerDown(ScrollbarObject* self, PointerEventDataObject* eventData, const ZarvikMethod*)
{
    auto* logic = dynamic_cast<BoundScrollbar*>(ScrollbarOf(zarvik::NullCheck(self)));
    zarvik::NullCheck(eventData);
    if (logic != nullptr)
        logic->PressFromScript(eventData);
}

#include "scripts/ui/Scrollbar.bindings.inc"
#include "scripts/ui/ScrollbarEvent.bindings.inc"

void RegisterScrollbarClass(ZarvikImage* image)
{
    DeclareScrollbarEventClass(image);
    DeclareScrollbarClass(image);
    RegisterSelectableKind(ScrollbarObject::zarvik_class, {&MakeScrollbar, &FillScrollbar});
}
}
