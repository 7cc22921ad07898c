// The scripts' calls into input: keys, mouse buttons, axes, the mouse,
// touches, typed text and the input method's composition.
#pragma once

// Whether the bindings' registrar is in the bridge's list.
bool InputInternalCallsEntered();
