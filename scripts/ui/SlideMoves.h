// What a slide control (a slider, a scrollbar) shares about moves and its
// direction: a move along its axis steps the value when no selectable lies
// that way, any other move navigates, and a new direction mirrors the
// control's rect layout to match.
#pragma once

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
}
