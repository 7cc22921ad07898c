// Skinning from an Animator whose transform hierarchy is stripped: the
// mesh's bone name hashes are mapped once to nodes of the Animator's
// skeleton, and each frame a pose job (the animation module's) fills the
// bone matrices from the evaluated pose after the Animator's own jobs.
#include <string>

#include "Runtime/Core/Hash/CRC32.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/AnimationBindingInterface.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/Skinning.h"
#include "Runtime/Renderers/SkinningFromAnimator.h"

namespace
{
// The search starts at the renderer's own transform and climbs to the hierarchy root, so the
// nearest Animator wins and one on the renderer itself comes first.
Kovex::Component* FindAnimatorComponent(Transform* from)
{
    for (Transform* t = from; t != nullptr; t = t->GetParent())
        if (Kovex::GameObject* gameObject = t->GetGameObjectPtr())
            if (Kovex::Component* animator = gameObject->QueryComponentDerivedFrom(kClassAnimator))
                return animator;
    return nullptr;
}

// The names from below the Animator's transform down to the renderer's,
// joined by "/"; empty when the renderer is not below it.
std::string PathBelow(const Transform& top, Transform* bottom)
{
    // The walk goes upwards, so each name is put in front of what is already joined: "Body" under
    // "Model" gives first "Body", then "Model/Body". The Animator's own name is left out.
    std::string path;
    for (Transform* t = bottom; t != nullptr && t != &top; t = t->GetParent())
    {
        const char* name = t->GetGameObjectPtr() != nullptr ? t->GetGameObjectPtr()->GetName() : "";
        path = path.empty() ? std::string(name) : std::string(name) + "/" + path;
    }
    return path;
}

// Registered with the state as user data when a binding is made. The release empties the node
// indices, and that makes the next ScheduleAnimatorPose bind again.
void OnAnimatorEvent(void* userData, Object*, int eventKind)
{
    if (eventKind == kObjectEventAnimatorClearing)
        ReleaseAnimatorBinding(*static_cast<SkinnedMeshState*>(userData));
}

// Looks the Animator up from its instance ID at each use instead of keeping a pointer. Null covers
// both an unbound state and an ID that no longer resolves.
Animator* BoundAnimator(const SkinnedMeshState& state, IAnimation& animation)
{
    Object* component = state.boundAnimator != 0 ? InstanceIDToObject(state.boundAnimator) : nullptr;
    return component != nullptr ? animation.AsAnimator(*component) : nullptr;
}
}

void ReleaseAnimatorBinding(SkinnedMeshState& state)
{
    if (Object* animator = state.boundAnimator != 0 ? InstanceIDToObject(state.boundAnimator) : nullptr)
        Object::RemoveEvent(animator, &OnAnimatorEvent, &state);
    // A scheduled pose job reads skeletonIndices through a raw pointer, so it has to finish before
    // the array is cleared.
    SyncFence(state.skinFence);
    state.skeletonIndices.clear();
    state.rootSkeletonIndex = 0;
    state.boundAnimator = 0;
}

void BindToAnimatorSkeleton(SkinnedMeshState& state)
{
    // Dropping the old binding first keeps the event registered at most once and makes every early
    // return below leave the state unbound.
    ReleaseAnimatorBinding(state);
    Mesh* mesh = state.mesh;
    if (mesh == nullptr)
        return;
    const dynamic_array<uint32_t>& hashes = mesh->GetBoneNameHashes();
    if (hashes.size() != mesh->GetWritableBindPose().size())
    {
        ErrorStringObject("Bones do not match bindpose.", mesh);
        return;
    }
    IAnimation* animation = GetIAnimation();
    Kovex::Component* component = FindAnimatorComponent(state.ownTransform);
    Animator* animator = component != nullptr && animation != nullptr ? animation->AsAnimator(*component) : nullptr;
    if (animator == nullptr)
        return;
    SyncFence(state.skinFence);

    // Node 0 stays the root when the Animator sits on the renderer's own transform; otherwise the
    // root is looked up by hash.
    uint16_t root = 0;
    Transform* animatorTransform = dynamic_cast<Transform*>(component->GetGameObject().GetTransform());
    if (animatorTransform != state.ownTransform)
    {
        uint32_t rootHash = mesh->GetRootBoneNameHash();
        // A root hash of 0 means the mesh names no root bone. The renderer's own path below the
        // Animator, such as "Model/Body", is then hashed in its place.
        if (rootHash == 0 && animatorTransform != nullptr)
        {
            const std::string path = PathBelow(*animatorTransform, state.ownTransform);
            rootHash = CRC32End(CRC32Update(CRC32Begin(), path.data(), path.size()));
        }
        if (rootHash == 0 || !animation->GetSkeletonNodeIndices(*animator, &rootHash, 1, &root))
            return;
    }
    dynamic_array<uint16_t> nodes(MemLabel::TempAlloc);
    nodes.resize_initialized(hashes.size(), 0);
    // Set before the bone lookup. If that lookup fails, the indices stay empty, so
    // ScheduleAnimatorPose returns false and tries to bind again on its next call.
    state.boundAnimator = component->GetInstanceID();
    state.rootSkeletonIndex = root;
    if (animation->GetSkeletonNodeIndices(*animator, hashes.data(), int(hashes.size()), nodes.data()))
    {
        state.skeletonIndices.resize_uninitialized(nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i)
            state.skeletonIndices[i] = nodes[i];
    }
    // The function and state pointer must match those given to RemoveEvent in
    // ReleaseAnimatorBinding.
    Object::AddEvent(component, &OnAnimatorEvent, &state);
}

bool ScheduleAnimatorPose(SkinnedMeshState& state, SkinJobData& job)
{
    IAnimation* animation = GetIAnimation();
    SkinPoseJobFunction hook = GetSkinPoseHook();
    if (animation == nullptr || hook == nullptr)
        return false;
    // Empty indices are the mark of a missing binding, so binding happens lazily here and not on
    // every frame.
    if (state.skeletonIndices.empty())
        BindToAnimatorSkeleton(state);
    Animator* animator = BoundAnimator(state, *animation);
    if (animator == nullptr || state.skeletonIndices.empty() || state.mesh == nullptr)
        return false;
    SkinPoseJobRecord* record = KOVEX_NEW(SkinPoseJobRecord, MemLabel::TempJobAlloc)();
    record->animator = animator;
    // The record borrows this array and job.poses below; both must stay in place and unchanged
    // until the fence completes.
    record->boneNodeIndices = state.skeletonIndices.data();
    record->rootNodeIndex = state.rootSkeletonIndex;
    record->boneCount = job.boneCount;
    record->sharedMeshData = state.mesh->AcquireSharedMeshData();
    record->output = job.poses;
    // After the Animator's jobs, and before its next ones: the pose job
    // takes the place of the Animator's fence.
    JobFence& animatorFence = animation->GetAnimatorFence(*animator);
    // A separate fence is needed because animatorFence is still the dependency being read. The
    // result then goes to three holders: the Animator, whose next jobs wait for this one, the
    // state, which syncs before unbinding, and the skin job, which needs the finished matrices.
    JobFence fence;
    ScheduleJobDepends(fence, hook, record, animatorFence);
    animatorFence = fence;
    state.skinFence = fence;
    job.dependsOn = fence;
    return true;
}
