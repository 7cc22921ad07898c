#include "scripts/ui/SlideMoves.h"

#include "scripts/ui/RectPointer.h"

namespace KovexEngine::UI
{
namespace
{
// A move running along the axis steps when nothing selectable lies that
// way; increasing says whether it goes the way the value grows.
SlideMove StepOrNavigate(bool alongAxis, Selectable* neighbour, bool increasing)
{
    if (!alongAxis || neighbour != nullptr)
        return SlideMove::Navigate;
    return increasing ? SlideMove::StepUp : SlideMove::StepDown;
}
}

SlideMove AnswerToMove(Selectable& control, MoveDirection move, SlideDirection direction)
{
    if (!control.IsActive() || !control.IsInteractable())
        return SlideMove::Navigate;
    const bool horizontal = AxisOf(direction) == SlideAxis::Horizontal;
    const bool reversed = IsReversed(direction);
    // The neighbour is looked for only when the move runs along the axis.
    switch (move)
    {
    case MoveDirection::Left:
        return StepOrNavigate(horizontal, horizontal ? control.FindNeighbourLeft() : nullptr, reversed);
    case MoveDirection::Right:
        return StepOrNavigate(horizontal, horizontal ? control.FindNeighbourRight() : nullptr, !reversed);
    case MoveDirection::Up:
        return StepOrNavigate(!horizontal, !horizontal ? control.FindNeighbourUp() : nullptr, !reversed);
    case MoveDirection::Down:
        return StepOrNavigate(!horizontal, !horizontal ? control.FindNeighbourDown() : nullptr, reversed);
    case MoveDirection::None:
        break;
    }
    return SlideMove::Nothing;
}

void MirrorLayoutForDirection(RectNode* rect, SlideDirection before, SlideDirection after)
{
    if (AxisOf(after) != AxisOf(before))
        FlipLayoutAxes(rect, true, true);
    if (IsReversed(after) != IsReversed(before))
        FlipLayoutOnAxis(rect, static_cast<int>(AxisOf(after)), true, true);
}
}
