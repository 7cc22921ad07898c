// Every message the engine logs reaches the scripts' log callbacks:
// Application.CallLogCallback, called by name on the thread that logged
// with the message, its stack trace, its log type and whether that thread
// is the main thread. A callback runs while the log is reporting, so what
// it logs itself is dropped there and cannot recurse; an exception it
// throws is printed to the console, not logged.
#pragma once

// Installs the log listener once; later calls do nothing until it is
// removed.
void InstallScriptLogCallbacks();
void RemoveScriptLogCallbacks();
