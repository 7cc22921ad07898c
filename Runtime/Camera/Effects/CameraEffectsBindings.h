#pragma once

// Adds the internal calls of standalone camera renders and the GUI layer's
// hit test to those the scripting runtime registers.
void EnterCameraEffectInternalCalls();
