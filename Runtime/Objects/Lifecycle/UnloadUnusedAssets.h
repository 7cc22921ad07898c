// Frees every loaded object that nothing in use refers to: a mark and sweep
// over the whole instance-ID map. Scene components, objects kept loaded by
// hide flag 32 and the global managers are the roots; references are
// followed through fast paths for the scene graph's own classes, through the
// reference-remap transfer for every other class and, when asked, through
// the managed heap; what stays unmarked is deleted in batches on the
// batch-delete thread and stays loadable from its file.
#pragma once

#include <atomic>
#include <cstdint>
#include <sparsehash/dense_hash_map>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Memory/LabelAllocator.h"
#include "Runtime/Core/Startup/CallbackArray.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ScriptingTypes.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"

class IObjectScripting;
class Object;

// One loaded object of a collection: the object and its flag word.
struct UnloadCandidate
{
    Object* object;
    uint32_t bits;
};

enum UnloadCandidateBits : uint32_t
{
    kUnloadClassIDMask = 0x1FFFFFFF,
    kUnloadMarked = 1u << 29,
    kUnloadPersistent = 1u << 30,
    kUnloadKeepLoaded = 1u << 31,
};

// Instance ID -> candidate index of the candidates not marked when it is
// built.
typedef google::dense_hash_map<int32_t, int32_t, InstanceIDHash, std::equal_to<int32_t>,
                               LabelAllocator<std::pair<const int32_t, int32_t>, MemLabel::TempAlloc>>
    UnloadObjectMapping;

class GenericSlowGarbageCollector : public GenerateIDFunctor
{
public:
    GenericSlowGarbageCollector(dynamic_array<UnloadCandidate>& candidates, UnloadObjectMapping& mapping,
                                bool walkScriptingHeap);
    ~GenericSlowGarbageCollector() override;

    // Met during a reference-remap transfer: marks it, answers it unchanged.
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;
    // Marks a candidate; one that is not a leaf is traversed later.
    void MarkInstanceID(int32_t instanceID);

    // The steps of one collection, in the order they run.
    void MarkRootInstanceID(int32_t instanceID, dynamic_array<int32_t>& roots);
    void BeginScriptingHeapWalk(int budget);
    void WalkScriptingStatics();
    void ProcessRoots(const dynamic_array<int32_t>& roots, std::atomic<int32_t>& countdown);
    void EndScriptingHeapWalk();

private:
    bool Mark(int32_t instanceID, int32_t& index);
    void MarkTraverse(int32_t index);
    static void ReportLiveWrappers(ScriptingObjectPtr* wrappers, size_t count, void* userData);

    dynamic_array<UnloadCandidate>& m_Candidates;
    UnloadObjectMapping& m_Mapping;
    dynamic_array<int32_t> m_MarkStack;
    PPtrRemapTransfer m_Remap;
    IObjectScripting* m_Scripting;
    void* m_Liveness = nullptr;
    bool m_WalkScriptingHeap;
};

// Filled at start-up (the scene manager marks what each loaded scene holds);
// each is called once per collection, after the global managers are marked.
typedef void (*UnloadUnusedAssetsCallback)(GenericSlowGarbageCollector& collector);
CallbackArrayOf<UnloadUnusedAssetsCallback>& GetUnloadUnusedAssetsCallbacks();

// True when marked objects of the class are not traversed further.
bool IsUnloadLeafClass(int classID);

void UnloadUnusedAssetsImmediate(bool includeScriptingHeapWalk);
