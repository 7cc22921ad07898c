/*
 * Finds an animated hierarchy's transforms by path hash, ties an avatar's skeleton nodes to them
 * and writes evaluated values back. A depth-first walk fills a table with a hash, a transform and
 * a skeleton index per entry, and the two bind functions pick from that table the transforms a
 * binding keeps. A binding holds raw transform pointers, so it listens for their destruction from
 * the moment it is made until DestroySkeletonTransformBinding detaches it. The pose and value
 * writes go through deferred setters. WriteRootTransformValues flushes by itself, while after the
 * other two the caller has to run FlushAnimatedTransforms.
 */
#include "Runtime/Animation/TransformBinding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Animation/AnimationValues.h"
#include "Runtime/Animation/AnimatorBoundSet.h"
#include "Runtime/Core/Hash/CRC32.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

namespace
{
// Destroyed transforms leave null slots that every later write skips.
void OnBoundTransformEvent(void* userData, Object* sender, int eventKind)
{
    // Other event kinds reach this callback too and must leave the slots alone, since the
    // transform still exists then.
    if (eventKind != kObjectEventDestroyed)
        return;
    auto* binding = static_cast<SkeletonTransformBinding*>(userData);
    for (Transform*& transform : binding->nodeTransforms)
        if (transform == sender)
            transform = nullptr;
    // A binding fills one of the two lists, depending on which bind function made it. Scanning
    // both lets one callback serve either mode.
    for (ExposedTransform& entry : binding->exposed)
        if (entry.transform == sender)
            entry.transform = nullptr;
}

// Calls apply once per filled slot, so a transform held by two slots is visited twice and apply
// has to bear that. Null slots are passed over.
void ForEachBoundTransform(SkeletonTransformBinding& binding, void (*apply)(Object*, SkeletonTransformBinding&))
{
    for (Transform* transform : binding.nodeTransforms)
        if (transform != nullptr)
            apply(transform, binding);
    for (ExposedTransform& entry : binding.exposed)
        if (entry.transform != nullptr)
            apply(entry.transform, binding);
}

void AddBoundTransformEvent(Object* object, SkeletonTransformBinding& binding)
{
    // The test keeps the object and binding pair registered once, however many slots hold the
    // transform.
    if (!Object::HasEvent(object, &OnBoundTransformEvent, &binding))
        Object::AddEvent(object, &OnBoundTransformEvent, &binding);
}

// The callback and the binding pointer together identify the registration, so both have to be the
// ones AddBoundTransformEvent used.
void RemoveBoundTransformEvent(Object* object, SkeletonTransformBinding& binding)
{
    Object::RemoveEvent(object, &OnBoundTransformEvent, &binding);
}

// Gives -1 without an avatar or without a match, which callers read as "no node". The exposed-name
// table is searched linearly, and the first of two equal hashes wins.
int SkeletonIndexOf(const kinetra::AvatarConstant* avatar, bool useSkeleton, uint32_t hash)
{
    if (avatar == nullptr)
        return -1;
    if (useSkeleton)
        return kinetra::IndexOfAvatarNode(*avatar, hash);
    for (size_t i = 0; i < avatar->m_NodeNameIDs.size(); ++i)
        if (avatar->m_NodeNameIDs[i] == hash)
            return int(i);
    return -1;
}

void AppendSubtree(Transform* transform, uint32_t state, TransformPathTable& out, const kinetra::AvatarConstant* avatar,
                   bool useSkeleton)
{
    // CRC32End finishes a copy of the state for this entry. The unfinished state goes on to the
    // children, so a long path is never hashed again from its start. The entry is added before the
    // recursion, which puts a parent ahead of its children in the table.
    const uint32_t hash = CRC32End(state);
    out.push_back(TransformPathEntry{hash, transform, SkeletonIndexOf(avatar, useSkeleton, hash)});
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Transform& child = transform->GetChild(i);
        AppendSubtree(&child, ContinueTransformPath(state, child.GetName()), out, avatar, useSkeleton);
    }
}

// The writes store a value and mark the transform without sending anything.
// A RectTransform hierarchy compares first (a change within 1e-5, or a
// rotation of the other sign, is no change); any other stores and marks.
void WritePosition(Transform& transform, const Vector3f& position, bool compare)
{
    if (compare)
        transform.SetLocalPositionDeferred(position);
    else
        transform.StoreLocalPositionDeferred(position);
}

void WriteRotation(Transform& transform, const Quaternionf& rotation, bool compare)
{
    // Both branches normalise first, so a blended rotation of any length is stored, and compared,
    // as a unit quaternion.
    if (compare)
        transform.SetLocalRotationDeferred(NormalizeForWrite(rotation));
    else
        transform.StoreLocalRotationDeferred(NormalizeForWrite(rotation));
}

void WriteScale(Transform& transform, const Vector3f& scale, bool compare)
{
    if (compare)
        transform.SetLocalScaleDeferred(scale);
    else
        transform.StoreLocalScaleDeferred(scale);
}
}

uint32_t ContinueTransformPath(uint32_t parentState, const char* name)
{
    uint32_t state = parentState;
    // The separator is left out only while the state is still the starting one, that is, directly
    // below the animated root. "Hips" under the root hashes as "Hips", and its child "Spine"
    // continues that state with "/" and "Spine", giving the hash of "Hips/Spine".
    if (state != CRC32Begin())
        state = CRC32Update(state, "/", 1);
    return CRC32Update(state, name, std::strlen(name));
}

void BuildTransformPathTable(Transform* root, uint32_t state, TransformPathTable& out,
                             const kinetra::AvatarConstant* avatar, bool useSkeleton)
{
    // Entries are appended to whatever the table already holds, and a null root adds none.
    if (root != nullptr)
        AppendSubtree(root, state, out, avatar, useSkeleton);
}

const TransformPathEntry* FindTransformPath(const TransformPathTable& table, uint32_t pathHash)
{
    // Siblings of the same name share a path and so a hash. Just the first of them in depth-first
    // order can be found this way.
    for (const TransformPathEntry& entry : table)
        if (entry.pathHash == pathHash)
            return &entry;
    return nullptr;
}

// The caller owns the result and gives it back through DestroySkeletonTransformBinding. Both
// arrays are as long as the avatar's node list, so a node index addresses its transform and its
// pose directly.
SkeletonTransformBinding* BindSkeletonToTransforms(Transform* root, const kinetra::AvatarConstant& avatar)
{
    TransformPathTable table(MemLabel::TempAlloc);
    BuildTransformPathTable(root, CRC32Begin(), table, &avatar, true);
    auto* binding = KOVEX_NEW(SkeletonTransformBinding, MemLabel::Animation)();
    const size_t nodeCount = kinetra::AvatarNodeCount(avatar);
    binding->nodeTransforms.resize_initialized(nodeCount, nullptr);
    binding->pose.resize_initialized(nodeCount);

    // Every avatar node the human skeleton maps to is driven (bones, fingers
    // and end nodes alike), and so are the first one's ancestors.
    dynamic_array<uint8_t> marked(nodeCount, 0, MemLabel::TempAlloc);
    // An avatar that is not human marks nothing, and its binding then has a null in each slot.
    if (kinetra::IsHuman(avatar))
    {
        const auto& humanToAvatar = avatar.m_HumanToAvatarNode;
        // Climbs from the first mapped node through its parents until the index turns negative,
        // marking the chain. If node 4 has parent 2, 2 has parent 0 and 0 has none, then 4, 2 and
        // 0 are marked. The upper bound also stops the walk at an index outside the node list.
        if (humanToAvatar.count > 0)
            for (int node = humanToAvatar[0]; node >= 0 && size_t(node) < nodeCount;
                 node = kinetra::AvatarParentOf(avatar, size_t(node)))
                marked[size_t(node)] = 1;
        for (uint32_t i = 0; i < humanToAvatar.count; ++i)
        {
            // A negative entry is a human bone the avatar does not map, and is skipped.
            const int node = humanToAvatar[i];
            if (node >= 0 && size_t(node) < nodeCount)
                marked[size_t(node)] = 1;
        }
    }
    for (const TransformPathEntry& entry : table)
    {
        const int node = entry.skeletonIndex;
        // The null test keeps the first transform found for a node, so a later one with the same
        // path does not replace it.
        if (node >= 0 && size_t(node) < nodeCount && marked[size_t(node)] &&
            binding->nodeTransforms[size_t(node)] == nullptr)
            binding->nodeTransforms[size_t(node)] = entry.transform;
    }
    // Takes the local position and rotation as they stand now. Scale is not part of this pose.
    for (size_t i = 0; i < nodeCount; ++i)
        if (Transform* transform = binding->nodeTransforms[i])
        {
            binding->pose[i].position = transform->GetLocalPosition();
            binding->pose[i].rotation = transform->GetLocalRotation();
        }
    // Has to come after the slots are filled, because the walk registers just the transforms it
    // finds in them.
    ForEachBoundTransform(*binding, &AddBoundTransformEvent);
    return binding;
}

namespace
{
// A skinned mesh on the transform places it by its mesh's root bone, when
// that names a node of the avatar's skeleton; -1 otherwise.
int32_t NodeOfSkinnedRootBone(const Transform& transform, const kinetra::AvatarConstant& avatar)
{
    Kovex::GameObject* gameObject = transform.GetGameObjectPtr();
    auto* renderer =
        gameObject != nullptr
            ? dynamic_cast<SkinnedMeshRenderer*>(gameObject->QueryComponentDerivedFrom(SkinnedMeshRenderer::kClassID))
            : nullptr;
    const Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    // A hash of zero stands for "no root bone", as do a missing game object, renderer or mesh, and
    // is never looked up.
    const uint32_t rootBone = mesh != nullptr ? mesh->GetRootBoneNameHash() : 0;
    return rootBone != 0 ? kinetra::IndexOfAvatarNode(avatar, rootBone) : -1;
}
} // namespace

// Binds the direct children of root that can be placed by a skeleton node. The caller owns the
// result, as with BindSkeletonToTransforms, but here the node arrays stay empty and the exposed
// list is filled.
SkeletonTransformBinding* BindSkeletonToExposedTransforms(Transform* root, const kinetra::AvatarConstant& avatar)
{
    TransformPathTable table(MemLabel::TempAlloc);
    BuildTransformPathTable(root, CRC32Begin(), table, &avatar, false);
    auto* binding = KOVEX_NEW(SkeletonTransformBinding, MemLabel::Animation)();
    for (const TransformPathEntry& entry : table)
    {
        // The table covers the whole subtree, root included, while just the root's own children
        // are wanted.
        if (entry.transform->GetParent() != root)
            continue;
        // A child is placed by its own node, or by the root bone of the
        // skinned mesh on it.
        ExposedTransform exposed{entry.transform, entry.skeletonIndex, entry.skeletonIndex};
        // The root bone overrides the placing index and leaves skeletonIndex as it was. A child
        // found at 3 whose mesh names node 5 is kept with 3 and 5, and one that has no node of its
        // own is kept with -1 and 5.
        if (const int32_t node = NodeOfSkinnedRootBone(*entry.transform, avatar); node != -1)
            exposed.placingIndex = node;
        if (exposed.placingIndex != -1)
            binding->exposed.push_back(exposed);
    }
    ForEachBoundTransform(*binding, &AddBoundTransformEvent);
    return binding;
}

void DestroySkeletonTransformBinding(SkeletonTransformBinding* binding)
{
    if (binding == nullptr)
        return;
    // The events carry the binding's address, so they must go before the memory does. Otherwise a
    // transform destroyed later would write into freed memory.
    ForEachBoundTransform(*binding, &RemoveBoundTransformEvent);
    KOVEX_DELETE(binding, MemLabel::Animation);
}

// Writes the nodes from firstNode up to the shorter of the two arrays, and nothing when firstNode
// lies past that. Values are stored without comparing, and the changes stay pending until a flush.
void WriteSkeletonPoseToTransforms(const SkeletonTransformBinding& binding,
                                   const dynamic_array<kinetra::SkeletonNodePose>& pose, size_t firstNode)
{
    const size_t count = std::min(binding.nodeTransforms.size(), pose.size());
    for (size_t i = firstNode; i < count; ++i)
        if (Transform* transform = binding.nodeTransforms[i])
        {
            WritePosition(*transform, pose[i].position, false);
            WriteRotation(*transform, pose[i].rotation, false);
        }
}

Quaternionf NormalizeForWrite(const Quaternionf& q)
{
    const float squared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Written as a negated comparison so that a NaN fails it and gives the identity as well.
    // Components near 1e20 overflow the sum to infinity and are caught by the second test. For an
    // ordinary (0, 0, 0, 2) the sum is 4 and the inverse 0.5, which gives (0, 0, 0, 1).
    if (!(squared > 1e-30f) || !std::isfinite(squared))
        return Quaternionf(0, 0, 0, 1);
    const float inverse = 1.0f / std::sqrt(squared);
    return Quaternionf(q.x * inverse, q.y * inverse, q.z * inverse, q.w * inverse);
}

// Mirrors the conditions in WriteRootTransformValues and has to change with them. Applied root
// motion takes position and rotation out of the question, but a bound scale still asks for the
// write. An index of -1 means the value is not bound.
bool NeedsRootTransformWrite(const AnimatorBoundSet& set, bool rootMotionApplied)
{
    if (!rootMotionApplied && (set.rootPositionIndex != -1 || set.rootRotationIndex != -1))
        return true;
    return set.rootScaleIndex != -1;
}

void WriteRootTransformValues(const AnimatorBoundSet& set, const kinetra::BoundValueArray& values, Transform* root,
                              bool rootMotionApplied)
{
    if (root == nullptr)
        return;
    if (!rootMotionApplied)
    {
        if (set.rootPositionIndex != -1 && size_t(set.rootPositionIndex) < values.positions.size())
            WritePosition(*root, values.positions[size_t(set.rootPositionIndex)], set.rectTransform);
        if (set.rootRotationIndex != -1 && size_t(set.rootRotationIndex) < values.rotations.size())
            WriteRotation(*root, values.rotations[size_t(set.rootRotationIndex)], set.rectTransform);
    }
    if (set.rootScaleIndex != -1 && size_t(set.rootScaleIndex) < values.scales.size())
        WriteScale(*root, values.scales[size_t(set.rootScaleIndex)], set.rectTransform);
    // Runs even when no value was written, so changes left pending on the root by earlier writes
    // are sent here too.
    root->FlushPendingChanges();
}

namespace
{
constexpr size_t kWriteAhead = 8;
}

// The value arrays are packed by kind in curve order, so a running count per kind finds each
// curve's value. Curves of position, rotation, position and scale read positions[0], rotations[0],
// positions[1] and scales[0].
void WriteTransformValues(const AnimatorBoundSet& set, const kinetra::BoundValueArray& values, Transform* excluded)
{
    size_t positions = 0, rotations = 0, scales = 0;
    const CurveBindingTarget* curves = set.transformCurves.data();
    const size_t count = set.transformCurves.size();
    for (size_t i = 0; i < count; ++i)
    {
        // The transforms are far apart in memory and nothing in the frame
        // read them before: the ones a few curves ahead load while this one
        // is written.
        if (i + kWriteAhead < count)
            if (const auto* ahead = static_cast<const Transform*>(curves[i + kWriteAhead].targetObject))
                __builtin_prefetch(&ahead->m_LocalRotation, 1);
        const CurveBindingTarget& curve = curves[i];
        // Quaternion and Euler curves share a counter because both take their values from the
        // rotations array. Curves of other kinds have no slot in the three arrays and must not
        // move a counter.
        size_t* counter = curve.kind == kBindPosition                                       ? &positions
                          : curve.kind == kBindRotation || curve.kind == kBindEulerRotation ? &rotations
                          : curve.kind == kBindScale                                        ? &scales
                                                                                            : nullptr;
        if (counter == nullptr)
            continue;
        // Counted before the transform is tested, because a destroyed or excluded target still
        // owns its value. Skipping the count would shift the later curves of that kind onto their
        // neighbours' values.
        const size_t index = (*counter)++;
        auto* transform = static_cast<Transform*>(curve.targetObject);
        if (transform == nullptr || transform == excluded)
            continue;
        // The announcement of the changes follows the write soon: the
        // children lists it walks, which the write does not read, load
        // meanwhile instead of one after another along each chain.
        transform->PrefetchChildren();
        if (curve.kind == kBindPosition && index < values.positions.size())
            WritePosition(*transform, values.positions[index], set.rectTransform);
        else if (curve.kind == kBindScale && index < values.scales.size())
            WriteScale(*transform, values.scales[index], set.rectTransform);
        else if ((curve.kind == kBindRotation || curve.kind == kBindEulerRotation) && index < values.rotations.size())
            WriteRotation(*transform, values.rotations[index], set.rectTransform);
    }
}

// To be called after the deferred writes of a frame, so that one pass announces them together. A
// null root does nothing.
void FlushAnimatedTransforms(Transform* root)
{
    if (root != nullptr)
        root->FlushPendingChanges();
}
