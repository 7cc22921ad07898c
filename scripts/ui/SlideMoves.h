// What a slide control (a slider, a scrollbar) shares about moves and its
// direction: a move along its axis steps the value when no selectable lies
// that way, any other move navigates, automatic navigation finds no
// neighbour along the axis, and a new direction mirrors the control's rect
// layout to match.
#pragma once

#include "scripts/ui/CanvasUpdateRegistry.h"
#include "scripts/ui/EventData.h"
#include "scripts/ui/RectNode.h"
#include "scripts/ui/Selectable.h"
#include "scripts/ui/SlideDirection.h"

namespace KovexEngine::UI
{
enum class SlideMove
{
    Nothing,
    Navigate,
    StepUp,
    StepDown,
};

// The answer of a control sliding in that direction to a move; an inactive
// or non-interactable control always navigates.
SlideMove AnswerToMove(Selectable& control, MoveDirection move, SlideDirection direction);
// Mirrors rect's layout for a change of direction: its axes when the axis
// changed, its layout along the axis when the reversal changed.
void MirrorLayoutForDirection(RectNode* rect, SlideDirection before, SlideDirection after);

// The selectable side of a slide control, and its canvas element with
// nothing to rebuild. Control (the slider or the scrollbar deriving from
// this) gives direction(), set_direction(), value(), stepSize(),
// ApplyValue(value, notify) and its rectTransform.
template <class Control>
class SlideControl : public Selectable, public ICanvasElement
{
public:
    explicit SlideControl(UIGameObject& gameObject) : Selectable(gameObject) {}

    // ICanvasElement: nothing to rebuild.
    void Rebuild(CanvasUpdate) override {}
    int TransformDepth() const override { return 0; }
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() const override { return SceneComponent::IsDestroyed(); }
    bool IsAliveEngineObject() const override { return !SceneComponent::IsDestroyed(); }
    std::string Describe() const override { return gameObject().name; }

    void OnMove(AxisEventData& eventData) override
    {
        Control& control = static_cast<Control&>(*this);
        switch (AnswerToMove(*this, eventData.moveDir, control.direction()))
        {
        case SlideMove::StepUp:
            control.ApplyValue(control.value() + control.stepSize(), true);
            break;
        case SlideMove::StepDown:
            control.ApplyValue(control.value() - control.stepSize(), true);
            break;
        case SlideMove::Navigate:
            Selectable::OnMove(eventData);
            break;
        case SlideMove::Nothing:
            break;
        }
    }
    Selectable* FindNeighbourLeft() override
    {
        return AutomaticAlong(SlideAxis::Horizontal) ? nullptr : Selectable::FindNeighbourLeft();
    }
    Selectable* FindNeighbourRight() override
    {
        return AutomaticAlong(SlideAxis::Horizontal) ? nullptr : Selectable::FindNeighbourRight();
    }
    Selectable* FindNeighbourUp() override
    {
        return AutomaticAlong(SlideAxis::Vertical) ? nullptr : Selectable::FindNeighbourUp();
    }
    Selectable* FindNeighbourDown() override
    {
        return AutomaticAlong(SlideAxis::Vertical) ? nullptr : Selectable::FindNeighbourDown();
    }
    virtual void SetDirection(SlideDirection direction, bool includeRectLayouts)
    {
        Control& control = static_cast<Control&>(*this);
        const SlideDirection before = control.direction();
        control.set_direction(direction);
        if (includeRectLayouts)
            MirrorLayoutForDirection(control.rectTransform, before, control.direction());
    }

private:
    bool AutomaticAlong(SlideAxis along) const
    {
        return m_Navigation.m_Mode == NavigationMode::Automatic &&
               AxisOf(static_cast<const Control&>(*this).direction()) == along;
    }
};
}
