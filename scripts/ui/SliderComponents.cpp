/*
 * Ties the slider logic to a stored component and the engine's rect transforms. Each entry point
 * follows one pattern: ReadRects copies the engine's rects into layout nodes, the base class acts
 * on those nodes, and Keep writes anchors and value back. Fill loads the stored settings with that
 * pattern and the event switched off until it is done. MakeSlider and FillSlider are handed to the
 * selectable registry, which reaches this class through them.
 */
#include "scripts/ui/SliderComponents.h"

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/Layout.h"
#include "platform/zarvik/Zarvik.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/ui/EngineRectNodes.h"
#include "scripts/ui/EngineScene.h"
#include "scripts/ui/SelectableComponents.h"
#include "scripts/ui/SliderFillImage.h"
#include "scripts/ui/StoredEnum.h"
#include "scripts/ui/UIObjects.h"
#include "scripts/ui/ValueEvents.h"

namespace KovexEngine::UI
{
namespace
{
class BoundSlider : public Slider
{
public:
    BoundSlider(UIGameObject& mirror, SliderObject& stored) : Slider(mirror), m_Stored(&stored) {}

    // The stored settings and value, with no value event: an enable
    // raises none.
    void Fill()
    {
        const float stored = m_Stored->m_Value;
        // While this is set, the ApplyValue override, which the setters below call, neither reads
        // rects, writes back nor raises the event.
        m_Filling = true;
        set_wholeNumbers(m_Stored->m_WholeNumbers);
        set_minValue(m_Stored->m_MinValue);
        set_maxValue(m_Stored->m_MaxValue);
        set_direction(StoredEnum(m_Stored->m_Direction, SlideDirection::LeftToRight, SlideDirection::TopToBottom,
                                 SlideDirection::LeftToRight, "m_Direction", gameObject().name));
        ReadRects();
        // The value comes after both bounds, since the setters clamp against a half-loaded range.
        // For a stored 8 in 5 to 10, a fresh slider goes to 5 when the minimum arrives, and only
        // this call makes it 8.
        Slider::ApplyValue(stored, false);
        m_Filling = false;
        Keep();
    }

    void ApplyValue(float input, bool notify) override
    {
        if (!m_Filling)
            ReadRects();
        // Listeners run inside this call, before Keep.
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
        // This has to come before the fields are taken: setting the rects lays them out by the
        // value the logic still holds, and the base hook reads the former value from them. If the
        // logic holds 0.2 and the animation stored 0.7 in a range of 0 to 1, the fill is set to
        // 0.2 here, so the hook sees a change and raises the event.
        ReadRects();
        TakeAnimatedFields(m_Stored->m_MinValue, m_Stored->m_MaxValue, m_Stored->m_WholeNumbers, m_Stored->m_Value);
        Slider::OnDidApplyAnimationProperties();
        Keep();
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
        // False, because the engine's layout has been mirrored above and must not be mirrored
        // twice.
        Slider::SetDirection(direction, false);
        m_Stored->m_Direction = static_cast<int32_t>(this->direction());
        Keep();
    }

protected:
    // The node passed in is only a copy of the layout, so the image is looked up from the stored
    // engine rect.
    Image* FillImageOn(RectNode&) const override { return EngineFillImage(m_Stored->m_FillRect); }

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
        // The logic's current value is taken rather than the input, so one set by a listener
        // during the event is kept too.
        m_Stored->m_Value = rawValue();
    }

    SliderObject* m_Stored;
    EngineRectNode m_Fill, m_Handle;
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
            // Written before the script event, so its handlers find the new value in the
            // component, and written even when there is no event.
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
    // The cast holds because MakeSlider, registered in the same pair, makes a BoundSlider.
    static_cast<BoundSlider&>(logic).Fill();
}
}

Slider* SliderOf(SliderObject* component)
{
    return dynamic_cast<Slider*>(SelectableOf(component));
}

void SliderObject_ctor(SliderObject* self, const ZarvikMethod*)
{
    // The same defaults as the logic's own fields, set before the base constructor runs.
    self->m_FillRect = nullptr;
    self->m_HandleRect = nullptr;
    self->m_Direction = static_cast<int32_t>(SlideDirection::LeftToRight);
    self->m_MinValue = 0;
    self->m_MaxValue = 1;
    self->m_WholeNumbers = false;
    self->m_Value = 0;
    self->m_OnValueChanged = NewValueEvent<SliderValueEventObject>();
    SelectableObject_ctor(self, nullptr);
}

#include "scripts/ui/Slider.bindings.inc"
#include "scripts/ui/SliderValueEvent.bindings.inc"

void RegisterSliderClass(ZarvikImage* image)
{
    DeclareSliderValueEventClass(image);
    DeclareSliderClass(image);
    RegisterSelectableKind(SliderObject::zarvik_class, {&MakeSlider, &FillSlider});
}
}
