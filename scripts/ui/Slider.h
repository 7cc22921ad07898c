// Slider: a selectable holding a value between a minimum and a maximum,
// optionally whole numbers only. A fill (a rect stretched from the start,
// or a filled image) and a handle show it through their anchors; pressing
// or dragging in the handle's (else the fill's) parent area sets it, and
// so do moves along its axis.
#pragma once

#include "scripts/ui/CanvasUpdateRegistry.h"
#include "scripts/ui/RectNode.h"
#include "scripts/ui/Selectable.h"
#include "scripts/ui/SlideDirection.h"
#include "scripts/ui/SlideMoves.h"
#include "scripts/ui/UIEvent.h"

namespace KovexEngine::UI
{
class Image;

class Slider : public SlideControl<Slider>, public IDragHandler, public IInitializePotentialDragHandler
{
public:
    using SliderValueEvent = UIEvent<float>;

    explicit Slider(UIGameObject& gameObject) : SlideControl(gameObject) {}

    // The slider's own rect, which SetDirection may mirror.
    RectNode* rectTransform = nullptr;

    RectNode* fillRect() const { return m_FillRect; }
    void set_fillRect(RectNode* value);
    RectNode* handleRect() const { return m_HandleRect; }
    void set_handleRect(RectNode* value);
    SlideDirection direction() const { return m_Direction; }
    void set_direction(SlideDirection value);
    float minValue() const { return m_MinValue; }
    void set_minValue(float value);
    float maxValue() const { return m_MaxValue; }
    void set_maxValue(float value);
    bool wholeNumbers() const { return m_WholeNumbers; }
    void set_wholeNumbers(bool value);
    virtual float value() const;
    virtual void set_value(float input) { ApplyValue(input, true); }
    float rawValue() const { return m_Value; }
    float normalizedValue() const;
    void set_normalizedValue(float value);
    SliderValueEvent& onValueChanged() { return m_OnValueChanged; }
    float stepSize() const { return m_WholeNumbers ? 1.0f : (m_MaxValue - m_MinValue) * 0.1f; }
    SlideAxis axis() const { return AxisOf(m_Direction); }
    bool isReversed() const { return IsReversed(m_Direction); }
    virtual void ApplyValue(float input, bool notify);

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange();
    void OnDidApplyAnimationProperties() override;

protected:
    // The image on the fill rect, whose fill amount a filled fill shows the
    // value by.
    virtual Image* FillImageOn(RectNode& fill) const;
    // The fields as an animation wrote them into the stored component,
    // taken as they are: the hook that follows clamps the value and tells.
    void TakeAnimatedFields(float minValue, float maxValue, bool wholeNumbers, float value)
    {
        m_MinValue = minValue;
        m_MaxValue = maxValue;
        m_WholeNumbers = wholeNumbers;
        m_Value = value;
    }

private:
    float ClampValue(float input) const;
    void CacheRects();
    void UpdateVisuals();
    void DragTo(const PointerEventData& eventData);
    bool AcceptsDrag(const PointerEventData& eventData) const;
    bool FillShowsAmount() const;

    RectNode* m_FillRect = nullptr;
    RectNode* m_HandleRect = nullptr;
    SlideDirection m_Direction = SlideDirection::LeftToRight;
    float m_MinValue = 0;
    float m_MaxValue = 1;
    bool m_WholeNumbers = false;
    float m_Value = 0;
    SliderValueEvent m_OnValueChanged;

    Image* m_FillImage = nullptr;
    RectNode* m_FillArea = nullptr;
    RectNode* m_HandleArea = nullptr;
    Vector2 m_DragOffset{0, 0};
};
}
