/*
 * Attaches native threads to the managed runtime through a fixed table under one mutex, keyed by
 * pthread identity. A detach must run on the thread that attached, since it looks up the caller's
 * own entry. ScriptingThreadScope asks the runtime first and uses the table only for an unattached
 * thread.
 */
#include "Runtime/Scripting/ScriptingThreads.h"

#include <pthread.h>

#include <mutex>

namespace
{

struct ScriptingAttachEntry
{
    // Null marks a free entry.
    void* identity = nullptr;
    ScriptingThreadPtr thread = nullptr;
    int32_t count = 0;
    bool attached_here = false; // the runtime attach was ours to undo
};

std::mutex g_ScriptingAttachMutex;
ScriptingAttachEntry g_ScriptingAttached[kMaxScriptingAttachedThreads];

void* ScriptingThreadIdentity()
{
    return reinterpret_cast<void*>(pthread_self());
}

} // namespace

void* AttachCurrentThreadToScripting(ScriptingDomainPtr domain)
{
    std::lock_guard<std::mutex> lock(g_ScriptingAttachMutex);
    void* self = ScriptingThreadIdentity();
    for (ScriptingAttachEntry& entry : g_ScriptingAttached)
    {
        if (entry.identity == self)
        {
            ++entry.count;
            return self;
        }
        if (entry.identity == nullptr)
        {
            // Asked first, since after the attach the answer is yes either way; a thread the
            // runtime already knew stays attached when its entry is freed.
            bool attached_before = zarvik_thread_current() != nullptr;
            ScriptingThreadPtr thread = zarvik_thread_attach(domain);
            if (!thread)
                return nullptr; // the runtime is not running
            entry.identity = self;
            entry.thread = thread;
            entry.count = 1;
            entry.attached_here = !attached_before;
            return self;
        }
    }
    return nullptr;
}

bool DetachCurrentThreadFromScripting()
{
    std::lock_guard<std::mutex> lock(g_ScriptingAttachMutex);
    void* self = ScriptingThreadIdentity();
    for (ScriptingAttachEntry& entry : g_ScriptingAttached)
    {
        if (entry.identity != self)
            continue;
        // Two attaches counted here need two detaches: the first leaves 1, the second reaches 0
        // and frees the entry.
        if (--entry.count == 0)
        {
            if (entry.attached_here)
                zarvik_thread_detach(entry.thread);
            entry = ScriptingAttachEntry();
        }
        return true;
    }
    return false;
}

bool CanCallManagedCode()
{
    return zarvik_thread_current() != nullptr;
}

ScriptingThreadScope::ScriptingThreadScope(ScriptingDomainPtr domain)
{
    if (CanCallManagedCode())
    {
        // No entry is taken: the token stays null, so the destructor leaves the existing attach
        // alone.
        m_CanCall = true;
        return;
    }
    m_Token = AttachCurrentThreadToScripting(domain);
    m_CanCall = m_Token != nullptr;
}

ScriptingThreadScope::~ScriptingThreadScope()
{
    if (m_Token)
        DetachCurrentThreadFromScripting();
}
