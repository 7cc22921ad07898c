// Single-threaded by contract: registration happens in static initialisers
// and the passes run on the main thread before the other engine threads
// exist and after they are gone.
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Log/Log.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// constinit: the table must be usable by initialisers in any translation unit,
// whatever order they run in.
constinit InitCleanupRegistry g_Registry;
}

void InitCleanupRegistry::Register(InitCleanupCallback init, InitCleanupCallback cleanup, int order, void* userData)
{
    if (m_Count >= kMaxInitCleanupRecords)
    {
        ReportDebugMessage("Too many init/cleanup registrations: the start-up registry holds "
                           "at most 350 records.",
                           0, __FILE__, __LINE__, kLogSeriousError, 0);
        std::abort();
    }
    m_Records[m_Count++] = InitCleanupRecord{order, userData, init, cleanup, false};
}

void InitCleanupRegistry::RunInitCallbacks()
{
    std::sort(m_Records, m_Records + m_Count,
              [](const InitCleanupRecord& a, const InitCleanupRecord& b) { return a.order < b.order; });
    // The count is read on every step: an init that registers a new record
    // has it run in this same pass, at the end of the table.
    for (int i = 0; i < m_Count; ++i)
    {
        InitCleanupRecord& record = m_Records[i];
        if (record.init == nullptr || record.done)
            continue;
        // Marked before the call: an init that starts a nested pass (the
        // module block does) must not run itself a second time, and the
        // nested sort may move this record.
        record.done = true;
        record.init(record.userData);
    }
}

void InitCleanupRegistry::RunCleanupCallbacks()
{
    for (int i = m_Count - 1; i >= 0; --i)
        if (m_Records[i].cleanup != nullptr)
            m_Records[i].cleanup(m_Records[i].userData);
}

InitCleanupRegistry& GetInitCleanupRegistry()
{
    return g_Registry;
}

void RegisterInitCleanupCallbacks(InitCleanupCallback init, InitCleanupCallback cleanup, int order, void* userData)
{
    g_Registry.Register(init, cleanup, order, userData);
}

void RunInitCallbacks()
{
    g_Registry.RunInitCallbacks();
}

void RunCleanupCallbacks()
{
    g_Registry.RunCleanupCallbacks();
}
