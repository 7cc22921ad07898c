// One collection: list every loaded object with its flags, drop the ones
// that are never unloaded, mark the roots, index the rest by instance ID,
// mark from the managers, the registered callbacks, the managed heap and the
// roots, then hand every unmarked object to batch deletion.
#include "Runtime/Objects/Lifecycle/UnloadUnusedAssets.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Ticks.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/Lifecycle/BatchDelete.h"
#include "Runtime/Objects/ObjectScripting.h"
#include "Runtime/Objects/RendererLinks.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "platform/system/MonotonicClock.h"

using Kovex::Component;
using Kovex::ComponentPair;
using Kovex::GameObject;

namespace
{
constexpr uint32_t kHideFlagKeepLoaded = 32;
// IDs the object mapping reserves for its empty and deleted buckets.
constexpr int32_t kMappingEmptyKey = -1;
constexpr int32_t kMappingDeletedKey = -2;

CallbackArrayOf<UnloadUnusedAssetsCallback> g_UnloadCallbacks;

// The subtraction is unsigned, so the earlier time must come first. A span of 2,500,000
// nanoseconds gives 2.5.
double MillisecondsBetween(uint64_t from, uint64_t to)
{
    return static_cast<double>(TicksToNanoseconds(to - from)) / 1e6;
}

bool IsScriptBehaviourClass(int classID)
{
    return IsDerivedFrom(classID, kClassMonoBehaviour);
}

// What step of the collection an object takes part in.
enum CandidateKind
{
    // Taken off the candidate list, so it is neither traversed nor deleted, and a reference to it
    // finds nothing in the mapping.
    kNeverUnloaded,
    // Marked from the start; its references keep other objects loaded.
    kRoot,
    // Deleted at the end unless a reference marks it.
    kCandidate,
};

// The order of the tests matters: asset bundles and plain scene GameObjects and Transforms leave
// first, so the keep-loaded flag has no effect on them. An object that is no component and has no
// file, such as a texture made at run time, ends up as a candidate.
CandidateKind Classify(const Object& object, uint32_t bits)
{
    const int classID = static_cast<int>(bits & kUnloadClassIDMask);
    const bool persistent = (bits & kUnloadPersistent) != 0;
    if (IsDerivedFrom(classID, kClassAssetBundle))
        return kNeverUnloaded;
    // Scene objects: reached through their components, never unloaded.
    if (!persistent && (classID == kClassGameObject || classID == kClassTransform))
        return kNeverUnloaded;
    if (!persistent && IsDerivedFrom(classID, kClassComponent))
    {
        // A script behaviour without a GameObject belongs to no scene object, so it is no root by
        // itself and must be referenced or flagged to stay. The class test comes first because the
        // cast is valid only for components.
        const bool detachedScript =
            IsScriptBehaviourClass(classID) && static_cast<const Component&>(object).GetGameObjectPtr() == nullptr;
        if (!detachedScript)
            return kRoot;
    }
    if (bits & kUnloadKeepLoaded)
        return kRoot;
    return kCandidate;
}

// Packs the class ID into the low 29 bits and the flags above it. A persistent object with class
// ID 5 gives 0x40000005, and marking it later gives 0x60000005.
uint32_t CandidateBits(const Object& object)
{
    uint32_t bits = static_cast<uint32_t>(object.GetClassIDBits()) & kUnloadClassIDMask;
    if (object.IsPersistent())
        bits |= kUnloadPersistent;
    if (object.GetHideFlags() & kHideFlagKeepLoaded)
        bits |= kUnloadKeepLoaded;
    return bits;
}

// Removing an entry moves the last one into its place, which is classified
// in turn; roots are marked and, unless leaves, listed for traversal.
void FindLiveObjects(dynamic_array<UnloadCandidate>& candidates, dynamic_array<int32_t>& roots)
{
    InstanceIDToObjectMap* map = GetInstanceIDToObjectMap();
    // Without a map both lists stay empty, and the rest of the collection runs over nothing.
    if (map == nullptr)
        return;
    candidates.reserve(map->size());
    for (const auto& entry : *map)
        candidates.push_back(UnloadCandidate{entry.second, 0});

    size_t i = 0;
    while (i < candidates.size())
    {
        UnloadCandidate& candidate = candidates[i];
        candidate.bits = CandidateBits(*candidate.object);
        const CandidateKind kind = Classify(*candidate.object, candidate.bits);
        if (kind == kNeverUnloaded)
        {
            // Entries below i never move, so indices already stored in roots stay valid. If A in
            // [A, B, C] is dropped, the list becomes [C, B] and i stays 0 to look at C. The
            // reference may dangle after the pop when A was the last entry, hence the immediate
            // continue.
            candidate = candidates.back();
            candidates.pop_back();
            continue;
        }
        if (kind == kRoot)
        {
            candidate.bits |= kUnloadMarked;
            if (!IsUnloadLeafClass(static_cast<int>(candidate.bits & kUnloadClassIDMask)))
                roots.push_back(static_cast<int32_t>(i));
        }
        ++i;
    }
}

void CreateObjectMapping(const dynamic_array<UnloadCandidate>& candidates, UnloadObjectMapping& mapping)
{
    // The hash map needs its empty key before the first insertion.
    mapping.set_empty_key(kMappingEmptyKey);
    mapping.set_deleted_key(kMappingDeletedKey);
    // Roots are left out, so a reference to one finds no entry and costs no further work. Later
    // marks are kept in the candidate's bits and the mapping is not updated, so its indices hold
    // only while the candidate list keeps its order.
    for (size_t i = 0; i < candidates.size(); ++i)
        if ((candidates[i].bits & kUnloadMarked) == 0)
            mapping[candidates[i].object->GetInstanceID()] = static_cast<int32_t>(i);
}

void DeleteUnmarked(const dynamic_array<UnloadCandidate>& candidates)
{
    // Every instance ID is gathered before the first script callback, because a callback may free
    // objects and leave candidate pointers dangling.
    dynamic_array<int32_t> unused(MemLabel::TempAlloc);
    dynamic_array<int32_t> scriptObjects(MemLabel::TempAlloc);
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        if (candidates[i].bits & kUnloadMarked)
            continue;
        const int32_t instanceID = candidates[i].object->GetInstanceID();
        unused.push_back(instanceID);
        if ((candidates[i].bits & kUnloadClassIDMask) == kClassMonoBehaviour)
            scriptObjects.push_back(instanceID);
    }
    // Their scripts may destroy objects: each is looked up again.
    if (IObjectScripting* scripting = GetIObjectScripting())
        for (size_t i = 0; i < scriptObjects.size(); ++i)
            if (Object* scriptObject = FindInstanceIDInMap(scriptObjects[i]))
                scripting->WillUnloadScriptBehaviour(*scriptObject);
    BatchDeleteObjectsWithInstanceIDs(unused.data(), static_cast<int>(unused.size()));
}
}

// ---------------------------------------------------------------------------
// GenericSlowGarbageCollector

GenericSlowGarbageCollector::GenericSlowGarbageCollector(dynamic_array<UnloadCandidate>& candidates,
                                                         UnloadObjectMapping& mapping, bool walkScriptingHeap)
    : m_Candidates(candidates), m_Mapping(mapping), m_MarkStack(MemLabel::DynamicArray),
      m_Remap(kTransferForUnusedAssetCollection, this, false), m_Scripting(GetIObjectScripting()),
      m_WalkScriptingHeap(walkScriptingHeap)
{
    // Mark lets each candidate through at most once, so the stack never holds more than
    // candidates.size() entries and this capacity is enough for the whole marking.
    m_MarkStack.reserve(candidates.size() < 64 ? 64 : candidates.size());
}

GenericSlowGarbageCollector::~GenericSlowGarbageCollector()
{
    // Closes a walk that is still open; after an explicit end this does nothing.
    EndScriptingHeapWalk();
}

// The generic path of MarkTraverse arrives here, since m_Remap was built with this object as its
// functor.
int32_t GenericSlowGarbageCollector::GenerateInstanceID(int32_t instanceID, uint32_t)
{
    MarkInstanceID(instanceID);
    return instanceID;
}

// Returns true only for a candidate marked just now that still has to be traversed, and index is
// meant for that case. An unknown, already marked or leaf object gives false. This ends cycles: a
// child that refers back to its marked parent adds no work.
bool GenericSlowGarbageCollector::Mark(int32_t instanceID, int32_t& index)
{
    // Zero is the null reference, and the hash map must not be searched for its two reserved keys.
    if (instanceID == 0 || instanceID == kMappingEmptyKey || instanceID == kMappingDeletedKey)
        return false;
    UnloadObjectMapping::const_iterator found = m_Mapping.find(instanceID);
    if (found == m_Mapping.end())
        return false;
    UnloadCandidate& candidate = m_Candidates[found->second];
    if (candidate.bits & kUnloadMarked)
        return false;
    candidate.bits |= kUnloadMarked;
    index = found->second;
    return !IsUnloadLeafClass(static_cast<int>(candidate.bits & kUnloadClassIDMask));
}

void GenericSlowGarbageCollector::MarkInstanceID(int32_t instanceID)
{
    int32_t index = -1;
    if (Mark(instanceID, index))
        m_MarkStack.push_back(index);
}

// Adds to the root list instead of the stack, so it has to run before ProcessRoots takes the size
// of that list.
void GenericSlowGarbageCollector::MarkRootInstanceID(int32_t instanceID, dynamic_array<int32_t>& roots)
{
    int32_t index = -1;
    if (Mark(instanceID, index))
        roots.push_back(index);
}

// The heap walk calls this with the collector given to BeginHeapWalk as user data. It only marks
// and stacks, so no traversal starts inside the running walk.
void GenericSlowGarbageCollector::ReportLiveWrappers(ScriptingObjectPtr* wrappers, size_t count, void* userData)
{
    GenericSlowGarbageCollector* collector = static_cast<GenericSlowGarbageCollector*>(userData);
    for (size_t i = 0; i < count; ++i)
        collector->MarkInstanceID(collector->m_Scripting->GetWrapperInstanceID(wrappers[i]));
}

void GenericSlowGarbageCollector::BeginScriptingHeapWalk(int budget)
{
    // If the walk was not asked for, or no scripting is present, m_Liveness stays null. The other
    // walk steps then do nothing, and MarkTraverse sends script behaviours through the generic
    // transfer.
    if (m_WalkScriptingHeap && m_Liveness == nullptr && m_Scripting != nullptr)
        m_Liveness = m_Scripting->BeginHeapWalk(budget, &ReportLiveWrappers, this);
}

void GenericSlowGarbageCollector::WalkScriptingStatics()
{
    if (m_Liveness != nullptr)
        m_Scripting->WalkHeapFromStatics(m_Liveness);
}

void GenericSlowGarbageCollector::EndScriptingHeapWalk()
{
    if (m_Liveness == nullptr)
        return;
    m_Scripting->EndHeapWalk(m_Liveness);
    // Cleared so that a second call, such as the destructor's, does not end the walk twice.
    m_Liveness = nullptr;
}

// Empties the stack before it takes another root, so marks made earlier by callbacks and statics
// are followed first. Using a stack instead of recursion keeps deep reference chains off the call
// stack.
void GenericSlowGarbageCollector::ProcessRoots(const dynamic_array<int32_t>& roots, std::atomic<int32_t>& countdown)
{
    countdown.store(static_cast<int32_t>(roots.size()));
    for (;;)
    {
        if (!m_MarkStack.empty())
        {
            const int32_t index = m_MarkStack.back();
            m_MarkStack.pop_back();
            MarkTraverse(index);
            continue;
        }
        // Roots are taken from the back: with 3 roots, next is 2, 1, 0 and then -1, which ends the
        // loop. That point is reached only with an empty stack, so nothing marked is left
        // untraversed.
        const int32_t next = countdown.fetch_sub(1) - 1;
        if (next < 0)
            break;
        MarkTraverse(roots[next]);
    }
}

// Marks what one object refers to. Cases that return have followed their references by hand; those
// that break go on to the generic transfer at the end.
void GenericSlowGarbageCollector::MarkTraverse(int32_t index)
{
    Object& object = *m_Candidates[index].object;
    const uint32_t bits = m_Candidates[index].bits;
    const bool persistent = (bits & kUnloadPersistent) != 0;
    switch (bits & kUnloadClassIDMask)
    {
    case kClassGameObject:
    {
        // Scene GameObjects are reached through their components instead.
        if (!persistent)
            return;
        const dynamic_array<ComponentPair>& components = static_cast<GameObject&>(object).GetComponentContainer();
        for (size_t i = 0; i < components.size(); ++i)
            if (components[i].component != nullptr)
                MarkInstanceID(components[i].component->GetInstanceID());
        return;
    }
    case kClassTransform:
    {
        Transform& transform = static_cast<Transform&>(object);
        if (persistent)
            MarkInstanceID(transform.VisitGameObjectForUnload());
        // Following children and parent alike means that one marked Transform of a loaded asset
        // keeps its entire hierarchy, and through the GameObjects their components.
        for (int i = 0; i < transform.GetChildrenCount(); ++i)
            MarkInstanceID(transform.GetChild(i).GetInstanceID());
        if (transform.GetParent() != nullptr)
            MarkInstanceID(transform.GetParent()->GetInstanceID());
        return;
    }
    case kClassMeshRenderer:
    {
        Kovex::Component& renderer = static_cast<Kovex::Component&>(object);
        if (persistent)
            MarkInstanceID(renderer.VisitGameObjectForUnload());
        for (int i = 0; i < GetRendererMaterialCount(renderer); ++i)
            MarkInstanceID(GetRendererMaterial(renderer, i));
        MarkInstanceID(GetRendererProbeAnchor(renderer));
        MarkInstanceID(GetRendererAdditionalVertexStreams(renderer));
        return;
    }
    case kClassMeshFilter:
    {
        Kovex::Component& filter = static_cast<Kovex::Component&>(object);
        if (persistent)
            MarkInstanceID(filter.VisitGameObjectForUnload());
        MarkInstanceID(GetMeshFilterMesh(filter));
        return;
    }
    case kClassBoxCollider:
        // No physic material class exists in this player: only the
        // GameObject link is followed from here.
        if (persistent)
            MarkInstanceID(static_cast<Kovex::Component&>(object).VisitGameObjectForUnload());
        return;
    case kClassMeshCollider:
        // Its mesh is the physics library's field: the generic transfer
        // reaches it, with the GameObject link (a scene GameObject is no
        // candidate, so only a persistent one is marked) and the material.
        break;
    case kClassMonoBehaviour:
    {
        Component& behaviour = static_cast<Component&>(object);
        if (persistent)
            MarkInstanceID(behaviour.VisitGameObjectForUnload());
        // With a heap walk open, the managed object is walked in place of the transfer, so the
        // script asset has to be marked separately.
        if (m_Liveness != nullptr)
        {
            if (const int32_t scriptID = m_Scripting->GetScriptInstanceID(object))
                MarkInstanceID(scriptID);
            // The managed object holds everything the script refers to, and
            // each running coroutine's enumerator what the coroutine does.
            m_Scripting->WalkHeapFromScriptBehaviour(object, m_Liveness);
            return;
        }
        // Without a heap walk, only the references that the transfer reports are followed.
        break;
    }
    default:
        break;
    }
    object.VirtualRedirectTransfer(m_Remap);
}

// ---------------------------------------------------------------------------

CallbackArrayOf<UnloadUnusedAssetsCallback>& GetUnloadUnusedAssetsCallbacks()
{
    return g_UnloadCallbacks;
}

// Classes are compared exactly. An object referred to only by a leaf is never marked through it,
// so a class that can hold the sole reference to another object must not be listed here.
bool IsUnloadLeafClass(int classID)
{
    switch (classID)
    {
    case kClassTexture:
    case kClassTexture2D:
    case kClassMesh:
    case kClassTagManager:
    case kClassRenderTexture:
    case kClassCubemap:
    case kClassMonoScript:
    case kClassTexture3D:
    case kClassAssetBundle:
    case kClassResourceManager:
    case kClassNetworkManager:
    case kClassPreloadData:
    case kClassWebCamTexture:
        return true;
    default:
        return false;
    }
}

// Runs the whole collection in a fixed order. Candidates hold raw pointers and the mapping holds
// indices into them, so neither objects nor list may change before the deletion step.
void UnloadUnusedAssetsImmediate(bool includeScriptingHeapWalk)
{
    const size_t loadedBefore = GetLiveObjectCount();
    const uint64_t start = GetAbsoluteTimeTicks();

    dynamic_array<UnloadCandidate> candidates(MemLabel::TempAlloc);
    dynamic_array<int32_t> roots(MemLabel::DynamicArray);
    FindLiveObjects(candidates, roots);
    const uint64_t foundLive = GetAbsoluteTimeTicks();

    UnloadObjectMapping mapping(candidates.size() * 2);
    CreateObjectMapping(candidates, mapping);
    const uint64_t mapped = GetAbsoluteTimeTicks();

    {
        // The block ends the collector, and with it any heap walk, before objects are deleted.
        GenericSlowGarbageCollector collector(candidates, mapping, includeScriptingHeapWalk);
        for (int slot = 0; slot < kGlobalManagerCount; ++slot)
            if (GameManager* manager = GetGlobalManager(slot))
                collector.MarkRootInstanceID(manager->GetInstanceID(), roots);
        // Has to come before the callbacks, the statics and the roots, because each marking step
        // after it may depend on the open walk.
        collector.BeginScriptingHeapWalk(static_cast<int>(candidates.size()));
        g_UnloadCallbacks.Invoke(collector);
        collector.WalkScriptingStatics();
        std::atomic<int32_t> countdown{0};
        collector.ProcessRoots(roots, countdown);
        collector.EndScriptingHeapWalk();
    }
    const uint64_t marked = GetAbsoluteTimeTicks();

    // An object loaded during marking is not in the candidate list, so its references would not
    // have been followed.
    if (GetLiveObjectCount() != loadedBefore)
        ErrorString(
            "UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.");

    DeleteUnmarked(candidates);
    const uint64_t deleted = GetAbsoluteTimeTicks();

    const size_t loadedNow = GetLiveObjectCount();
    // The first number is the net change: 500 objects before and 420 after prints 80 and 420.
    ConsolePrint("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                 static_cast<int>(loadedBefore) - static_cast<int>(loadedNow), static_cast<int>(loadedNow));
    // Neighbouring phases share a time stamp, so the four parts add up to the total.
    ConsolePrint("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: "
                 "%f ms)\n\n",
                 MillisecondsBetween(start, deleted), MillisecondsBetween(start, foundLive),
                 MillisecondsBetween(foundLive, mapped), MillisecondsBetween(mapped, marked),
                 MillisecondsBetween(marked, deleted));
}
