// The scripts' calls of Application, SystemInfo and the unhandled-exception
// handler's native end, registered with the bridge's other internal calls.
#pragma once

// Whether the bindings' registrar is in the bridge's list.
bool ApplicationInternalCallsEntered();
