/*
 * Computes which managed objects are reachable over a hand-built graph of statics and references.
 * A calculation begins by creating a state, walks from single roots or all statics, and ends by
 * freeing that state. The state's reached set spans all walks, so an object is reported once per
 * calculation however many roots lead to it.
 */
#include "Runtime/Objects/Standins/ScriptingLivenessStandin.h"

#include <map>
#include <set>
#include <vector>

#include "Runtime/Core/Memory/MemoryMacros.h"

namespace
{
struct ManagedHeap
{
    std::vector<ScriptingObjectPtr> statics;
    // One entry per reference, keyed by the referring object, so an object can refer to several
    // others.
    std::multimap<ScriptingObjectPtr, ScriptingObjectPtr> references;
};

ManagedHeap& Heap()
{
    static ManagedHeap heap;
    return heap;
}
}

struct ScriptingLivenessState
{
    ScriptingLivenessReport report = nullptr;
    void* userData = nullptr;
    ScriptingWorldCallback onWorldStart = nullptr;
    std::set<ScriptingObjectPtr> reached;
};

namespace
{
// Breadth first from one wrapper; everything newly reached is reported in one
// batch.
void WalkFrom(ScriptingObjectPtr root, ScriptingLivenessState& state)
{
    // A root reached by an earlier walk returns here without a report, since its references were
    // followed then.
    if (root == nullptr || !state.reached.insert(root).second)
        return;
    std::vector<ScriptingObjectPtr> batch{root};
    // The batch doubles as the work queue. With a to b, a to c and b to c, it grows to a, b, c; c
    // is not added twice, and cycles end the same way.
    for (size_t next = 0; next < batch.size(); ++next)
    {
        auto range = Heap().references.equal_range(batch[next]);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second != nullptr && state.reached.insert(it->second).second)
                batch.push_back(it->second);
    }
    if (state.report != nullptr)
        state.report(batch.data(), batch.size(), state.userData);
}
}

ScriptingLivenessState* scripting_liveness_calculation_begin(void*, int, ScriptingLivenessReport report,
                                                             void* userData, ScriptingWorldCallback onWorldStop,
                                                             ScriptingWorldCallback onWorldStart)
{
    ScriptingLivenessState* state = KOVEX_NEW(ScriptingLivenessState, MemLabel::GarbageCollector)();
    state->report = report;
    state->userData = userData;
    state->onWorldStart = onWorldStart;
    // Runs after the state is filled in; its counterpart is kept in the state for the end call.
    if (onWorldStop != nullptr)
        onWorldStop();
    return state;
}

void scripting_liveness_calculation_from_root(ScriptingObjectPtr root, ScriptingLivenessState* state)
{
    if (state != nullptr)
        WalkFrom(root, *state);
}

void scripting_liveness_calculation_from_statics(ScriptingLivenessState* state)
{
    if (state == nullptr)
        return;
    // Walks a copy, so a report callback that adds or clears statics does not disturb the
    // iteration.
    const std::vector<ScriptingObjectPtr> statics = Heap().statics;
    for (ScriptingObjectPtr value : statics)
        WalkFrom(value, *state);
}

void scripting_liveness_calculation_end(ScriptingLivenessState* state)
{
    if (state == nullptr)
        return;
    // The restart callback is read from the state, so it must run before the state is deleted. The
    // pointer is invalid afterwards.
    if (state->onWorldStart != nullptr)
        state->onWorldStart();
    KOVEX_DELETE(state, MemLabel::GarbageCollector);
}

int32_t ScriptingWrapperGetInstanceID(ScriptingObjectPtr wrapper)
{
    return wrapper != nullptr ? wrapper->instanceID : 0;
}

void MonoBehaviourWillUnloadScriptableObject(Object&)
{
}

void ScriptingStandinAddStaticField(ScriptingObjectPtr value)
{
    Heap().statics.push_back(value);
}

void ScriptingStandinAddManagedReference(ScriptingObjectPtr from, ScriptingObjectPtr to)
{
    Heap().references.emplace(from, to);
}

void ScriptingStandinClearManagedHeap()
{
    Heap().statics.clear();
    Heap().references.clear();
}
