// The engine keeps no touches: each entry point drops what it is given.
#include "Runtime/Platform/iOS/TouchInputEntryPoints.h"

void KovexSendTouchesBegin(const UITouchSet&, const UITouchSet&) {}
void KovexSendTouchesMoved(const UITouchSet&, const UITouchSet&) {}
void KovexSendTouchesEnded(const UITouchSet&, const UITouchSet&) {}
void KovexSendTouchesCancelled(const UITouchSet&, const UITouchSet&) {}
