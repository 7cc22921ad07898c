// The table of native threads attached to the managed runtime: four
// entries, nested attaches counted. A thread the table refuses gets a null
// token and must not call managed code: the collector would not know its
// stack, and managed objects it holds could be collected under it.
#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

constexpr int kMaxScriptingAttachedThreads = 4;

// The calling thread's identity as a token, or null when all four entries
// belong to other threads (nothing is attached then).
void* AttachCurrentThreadToScripting(ScriptingDomainPtr domain);
// True when the calling thread had an entry; the last detach frees it.
bool DetachCurrentThreadFromScripting();

// Whether the calling thread may run managed code: it is attached.
bool CanCallManagedCode();

// Attaches for the scope when the thread is not attached yet, and detaches
// at its end when it did attach.
class ScriptingThreadScope
{
public:
    explicit ScriptingThreadScope(ScriptingDomainPtr domain);
    ~ScriptingThreadScope();
    ScriptingThreadScope(const ScriptingThreadScope&) = delete;
    ScriptingThreadScope& operator=(const ScriptingThreadScope&) = delete;

    // False when the table refused the thread: skip the managed call.
    bool CanCall() const { return m_CanCall; }

private:
    void* m_Token = nullptr;
    bool m_CanCall = false;
};
