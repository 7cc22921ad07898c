// Where the engine view hands UIKit's touches to the engine: one entry
// point per phase, each with the touches of the callback and all touches
// of its event. Main thread only.
#pragma once

#include "platform/uikit/UIResponder.h"

void KovexSendTouchesBegin(const UITouchSet& touches, const UITouchSet& allTouches);
void KovexSendTouchesMoved(const UITouchSet& touches, const UITouchSet& allTouches);
void KovexSendTouchesEnded(const UITouchSet& touches, const UITouchSet& allTouches);
void KovexSendTouchesCancelled(const UITouchSet& touches, const UITouchSet& allTouches);
