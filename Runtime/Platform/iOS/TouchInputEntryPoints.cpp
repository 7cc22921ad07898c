/*
 * Funnels all four touch callbacks into the same ProcessTouchEvents call with both sets unchanged,
 * so calling one entry point instead of another makes no difference to how the touches are
 * handled.
 */
#include "Runtime/Platform/iOS/TouchInputEntryPoints.h"

#include "Runtime/Input/TouchInput.h"

// The phase of each touch is read from the touch itself.
void KovexSendTouchesBegin(const UITouchSet& touches, const UITouchSet& allTouches)
{
    ProcessTouchEvents(touches, allTouches);
}

void KovexSendTouchesMoved(const UITouchSet& touches, const UITouchSet& allTouches)
{
    ProcessTouchEvents(touches, allTouches);
}

void KovexSendTouchesEnded(const UITouchSet& touches, const UITouchSet& allTouches)
{
    ProcessTouchEvents(touches, allTouches);
}

void KovexSendTouchesCancelled(const UITouchSet& touches, const UITouchSet& allTouches)
{
    ProcessTouchEvents(touches, allTouches);
}
