// How an internal call reached from a managed finaliser frees the native
// record behind the managed object. Finalisers run on the runtime's
// finaliser thread, while such records (coroutines, culling groups, ...) are
// main-thread state; the release is therefore handed to the main thread,
// which runs it with the other main-thread callbacks of the frame.
#pragma once

typedef void (*ScriptingNativeRelease)(void* record);

// On the finaliser thread: queued for the main thread. Elsewhere (an
// explicit Dispose on the main thread): run at once.
void ReleaseNativeRecordFromManaged(ScriptingNativeRelease release, void* record);
