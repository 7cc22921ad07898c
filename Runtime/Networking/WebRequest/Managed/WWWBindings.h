// The internal calls of the scripts' KovexEngine.WWW over the engine's web
// request, and the wait of a coroutine that yields a WWW: it resumes on the
// first frame on which the request is done.
//
// The managed finaliser reaches DestroyWWW on the runtime's finaliser
// thread, while a request is main-thread state (its connection's callbacks
// and its destruction run there): there the release is handed to the main
// thread, never run in place.
#pragma once

class WWW;

// Enters the registrar and the coroutine waiter, once; called by the
// player's start-up before the scripting bridge starts.
void RegisterWWWBindings();

// The request a managed WWW holds in its first field (null after disposal).
WWW* ScriptingWWWRecord(void* managed);
