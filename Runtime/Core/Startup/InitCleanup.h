// The start-up and shut-down registry: static initialisers append pairs of
// callbacks, the runtime start-up runs the inits sorted by order, the final
// shut-down runs the cleanups backwards. The table is a fixed array in
// zero-initialised storage, so it works before any constructor has run.
#pragma once

#include <cstdint>

typedef void (*InitCleanupCallback)(void* userData);

struct InitCleanupRecord
{
    int32_t order;
    void* userData;
    InitCleanupCallback init;
    InitCleanupCallback cleanup;
    bool done;
};

const int kMaxInitCleanupRecords = 350;

class InitCleanupRegistry
{
public:
    // A registration beyond kMaxInitCleanupRecords is a fatal error: the
    // built-in registrations must fit, so the program ends at once.
    void Register(InitCleanupCallback init, InitCleanupCallback cleanup, int order, void* userData);
    void RunInitCallbacks();
    void RunCleanupCallbacks();

    int GetCount() const { return m_Count; }
    const InitCleanupRecord& GetRecord(int index) const { return m_Records[index]; }

private:
    InitCleanupRecord m_Records[kMaxInitCleanupRecords] = {};
    int32_t m_Count = 0;
};

// The engine's own registry.
InitCleanupRegistry& GetInitCleanupRegistry();

void RegisterInitCleanupCallbacks(InitCleanupCallback init, InitCleanupCallback cleanup, int order = 0,
                                  void* userData = nullptr);
void RunInitCallbacks();
void RunCleanupCallbacks();

// Declared at file scope to register a pair during static initialisation.
struct InitCleanupRegistration
{
    InitCleanupRegistration(InitCleanupCallback init, InitCleanupCallback cleanup, int order = 0,
                            void* userData = nullptr)
    {
        RegisterInitCleanupCallbacks(init, cleanup, order, userData);
    }
};
