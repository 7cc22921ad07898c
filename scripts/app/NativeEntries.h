// The plain native functions the application scripts call by name (the
// video-to-texture plugin and the application's bridge), as the program
// that links them makes them known: by name, before the scene runs. A
// binding resolves its name once, on first use, and keeps the function in
// a static; a name nothing registered is not kept, so that a later
// registration is found by the next call.
#pragma once

namespace AppScripts
{
// A later registration of the same name replaces the earlier.
void RegisterNativeEntry(const char* name, void* function);
// Null when nothing is registered under the name.
void* FindNativeEntry(const char* name);
}
