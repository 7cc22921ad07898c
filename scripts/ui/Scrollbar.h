// Scrollbar: a selectable whose handle moves along a slide area. The value
// runs from 0 to 1, optionally in evenly spaced steps, and the size is the
// share of the area the handle covers; the handle is placed by its anchors
// alone. Dragging the handle, holding the pointer beside it (one page of
// the handle's size per frame) and moves along its axis change the value.
#pragma once

#include "scripts/ui/CanvasUpdateRegistry.h"
#include "scripts/ui/RectNode.h"
#include "scripts/ui/Selectable.h"
#include "scripts/ui/SlideDirection.h"
#include "scripts/ui/SlideMoves.h"
#include "scripts/ui/UIEvent.h"

namespace KovexEngine::UI
{
class Scrollbar : public SlideControl<Scrollbar>,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IInitializePotentialDragHandler
{
public:
    using ScrollbarEvent = UIEvent<float>;

    explicit Scrollbar(UIGameObject& gameObject) : SlideControl(gameObject) {}
    ~Scrollbar() override;

    // The scrollbar's own rect, which SetDirection may mirror.
    RectNode* rectTransform = nullptr;

    RectNode* handleRect() const { return m_HandleRect; }
    void set_handleRect(RectNode* value);
    SlideDirection direction() const { return m_Direction; }
    void set_direction(SlideDirection value);
    float value() const { return SteppedValue(m_Value, m_NumberOfSteps); }
    // The raw value in the steps: n of 2 or more, n evenly spaced values,
    // halves to the even neighbour; fewer, the raw value.
    static float SteppedValue(float raw, int numberOfSteps);
    static float StepSize(int numberOfSteps)
    {
        return numberOfSteps > 1 ? 1.0f / static_cast<float>(numberOfSteps - 1) : 0.1f;
    }
    void set_value(float value) { ApplyValue(value, true); }
    float rawValue() const { return m_Value; }
    float size() const { return m_Size; }
    void set_size(float value);
    int numberOfSteps() const { return m_NumberOfSteps; }
    void set_numberOfSteps(int value);
    ScrollbarEvent& onValueChanged() { return m_OnValueChanged; }
    float stepSize() const { return StepSize(m_NumberOfSteps); }
    SlideAxis axis() const { return AxisOf(m_Direction); }
    bool isReversed() const { return IsReversed(m_Direction); }
    // Sets the raw value without telling the listeners.
    void SetValueWithoutNotify(float input) { ApplyValue(input, false); }

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;

    void OnEnable() override;
    void StopCoroutines() override;
    void OnRectTransformDimensionsChange();

protected:
    // Places the handle by its anchors from the value and the size.
    virtual void UpdateHandle();
    // The pointer's data at each later page while it still presses this
    // scrollbar, else none: by default the input module's.
    virtual const PointerEventData* PressingPointer(int pointerId, const EventSystem* system);

private:
    friend class SlideControl<Scrollbar>;
    void ApplyValue(float input, bool notify);
    void CacheRects();
    void DragTo(const PointerEventData& eventData);
    bool AcceptsDrag(const PointerEventData& eventData) const;
    void StartPaging(PointerEventData& eventData);
    // One page towards the pointer unless it is on the handle.
    void PageTowards(const PointerEventData& pointer);

    RectNode* m_HandleRect = nullptr;
    SlideDirection m_Direction = SlideDirection::LeftToRight;
    float m_Value = 0;
    float m_Size = 0.2f;
    int m_NumberOfSteps = 0;
    ScrollbarEvent m_OnValueChanged;

    RectNode* m_SlideArea = nullptr;
    Vector2 m_DragOffset{0, 0};
    bool m_PressRepeating = false;
};
}
