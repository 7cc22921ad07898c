// The device's back button as the engine reads it: the back key (Escape,
// key code 27) held for a moment, so that a scene's screens walk back the
// way they do on a device with such a button. Main thread only.
#pragma once

void KovexPressBackKey();
