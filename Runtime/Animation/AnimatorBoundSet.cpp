/*
 * Turns a set of clip bindings into live targets plus a table of default values that playback can
 * fall back on. Two entry points do this: one resolves transform bindings against the scene
 * hierarchy and reads defaults from the scene, the other resolves them against avatar skeleton
 * nodes and reads defaults from the avatar's pose. Both first work out how many trailing constant
 * transform bindings can be dropped, then bind the float and object reference curves, allocate the
 * defaults, register destroy callbacks and fill the defaults in. Index order ties it all together:
 * a binding's position in its list, or its running count among positions, rotations or scales, is
 * its slot in the value arrays. The bound set is registered by address as callback data, so it
 * must not move and has to be released through DestroyAnimatorBoundSet.
 */
#include "Runtime/Animation/AnimatorBoundSet.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/ClipBindingSet.h"
#include "Runtime/Animation/TransformBinding.h"
#include "Runtime/Core/Hash/CRC32.h"
#include "Runtime/Core/Math/EulerAngles.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Kinetra/Controller/ControllerConstant.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
constexpr float kRadiansToDegrees = 57.2957763671875f;
// Largest difference per component that still counts as equal, in the unit of the curve: degrees
// for Euler angles, raw components for quaternions.
constexpr float kTrimmingTolerance = 1e-5f;

// The reference values of one transform binding, in the units its
// constant curves hold (Euler angles in degrees).
int ReferenceValues(uint32_t attribute, const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale,
                    float* out)
{
    // Returns how many floats were written, up to four, so the caller can compare that with the
    // curve count of the attribute. An unknown attribute writes nothing and returns 0.
    switch (attribute)
    {
    case kBindTransformPosition:
        out[0] = position.x, out[1] = position.y, out[2] = position.z;
        return 3;
    case kBindTransformRotation:
        out[0] = rotation.x, out[1] = rotation.y, out[2] = rotation.z, out[3] = rotation.w;
        return 4;
    case kBindTransformScale:
        out[0] = scale.x, out[1] = scale.y, out[2] = scale.z;
        return 3;
    case kBindTransformEuler:
    {
        // One rotation has many Euler triples. A constant of 370 degrees on one axis is compared
        // with roughly 10, counts as different, and its binding is kept, which costs a curve but
        // never changes the result.
        const Vector3f euler = QuaternionToEuler(rotation, kRotationOrderZXY);
        out[0] = euler.x * kRadiansToDegrees, out[1] = euler.y * kRadiansToDegrees,
        out[2] = euler.z * kRadiansToDegrees;
        return 3;
    }
    default:
        return 0;
    }
}

void OnBoundObjectEvent(void* userData, Object* sender, int eventKind)
{
    // Runs with the bound set as user data. Only destruction matters here; other events leave the
    // targets alone.
    if (eventKind != kObjectEventDestroyed)
        return;
    auto* set = static_cast<AnimatorBoundSet*>(userData);
    // Matching entries are reset in place, not erased, because a curve's index is also its slot in
    // the default values. One object can be the target of several curves, so the search goes on
    // after a match.
    for (auto* curves : {&set->transformCurves, &set->floatCurves, &set->pptrCurves})
        for (CurveBindingTarget& curve : *curves)
            if (curve.targetObject == sender)
                curve = CurveBindingTarget();
}

// Calls apply once per curve with a target, not once per object, so an object animated by three
// curves is visited three times.
template <class Apply>
void ForEachTargetObject(AnimatorBoundSet& set, Apply apply)
{
    for (auto* curves : {&set.transformCurves, &set.floatCurves, &set.pptrCurves})
        for (CurveBindingTarget& curve : *curves)
            if (curve.targetObject != nullptr)
                apply(curve.targetObject);
}

void RegisterDestroyCallbacks(AnimatorBoundSet& set)
{
    ForEachTargetObject(set,
                        [&](Object* object)
                        {
                            // Several curves can share an object. The check keeps it to one
                            // registration for this object and set.
                            if (!Object::HasEvent(object, &OnBoundObjectEvent, &set))
                                Object::AddEvent(object, &OnBoundObjectEvent, &set);
                        });
}

AnimatorDefaultValues* CreateDefaultValues(const ClipBindingSet& set, size_t droppedTransformBindings,
                                           const kinetra::AvatarConstant* avatar)
{
    auto* defaults = KOVEX_NEW(AnimatorDefaultValues, MemLabel::Animation)();
    // Transform entries sit at the tail of the layout, so dropping trailing bindings means cutting
    // the same number of entries off the end: 10 entries with 3 dropped leaves 7. The min keeps
    // the unsigned subtraction from wrapping when more are dropped than exist.
    const size_t count = set.values.entries.size() - std::min(set.values.entries.size(), droppedTransformBindings);
    defaults->description.entries.assign(set.values.entries.begin(), set.values.entries.begin() + count);
    kinetra::AllocateValues(defaults->description, defaults->values);
    // Three slots per avatar node: position, rotation, scale, in that order. -1 means no curve
    // drives that channel. Without an avatar the map stays empty, and the size checks of its
    // writers then skip it.
    if (avatar != nullptr)
        defaults->nodeValueMap.resize_initialized(kinetra::AvatarNodeCount(*avatar) * 3, -1);
    // Only the pointer is kept, so the avatar has to stay alive as long as these defaults are used
    // with it.
    defaults->avatar = avatar;
    return defaults;
}

void InitCurveDefaults(AnimatorBoundSet& bound)
{
    // Reads the present value of the bound curves, so it has to run after BindGenericCurves.
    // Unbound curves keep what AllocateValues put in their slot.
    kinetra::BoundValueArray& values = bound.defaults->values;
    for (size_t i = 0; i < bound.floatCurves.size() && i < values.floats.size(); ++i)
        if (bound.floatCurves[i].kind != kUnbound)
            values.floats[i] = GetCurveFloatValue(bound.floatCurves[i]);
    for (size_t i = 0; i < bound.pptrCurves.size() && i < values.ints.size(); ++i)
        if (bound.pptrCurves[i].kind != kUnbound)
            values.ints[i] = GetCurveObjectReferenceValue(bound.pptrCurves[i]);
}

// A curve on one of the controller's parameters starts from the
// parameter's default: the Animator holds no value of its own to read.
void CopyControllerDefaultValues(const kinetra::ControllerConstant& controller, const ClipBindingSet& set,
                                 AnimatorDefaultValues& defaults)
{
    const kinetra::ValueArrayConstant* layout = controller.m_Values.Get();
    const kinetra::ValueArray* parameterDefaults = controller.m_DefaultValues.Get();
    if (layout == nullptr || parameterDefaults == nullptr)
        return;
    // Float bindings line up with the first entries of the layout, so index i addresses both lists
    // below.
    const size_t floatCount = std::min(set.floatBindings.size(), defaults.description.entries.size());
    for (const kinetra::ValueConstant& parameter : layout->m_ValueArray)
    {
        // The index is checked against the count before it is used to read the default. Parameters
        // that are not floats are passed over.
        if (parameter.m_Type != kinetra::kFloatValue || parameter.m_Index >= parameterDefaults->m_FloatCount)
            continue;
        for (size_t i = 0; i < floatCount; ++i)
        {
            // A binding belongs to a parameter when it targets the Animator class and its
            // attribute equals the parameter's ID. There is no early exit, so if two bindings
            // match, both receive the default.
            const GenericBinding& binding = set.floatBindings[i];
            const kinetra::ValueConstant& value = defaults.description.entries[i];
            if (binding.classID == kClassAnimator && binding.attribute == parameter.m_ID &&
                value.m_Type == kinetra::kFloatValue && value.m_Index < defaults.values.floats.size())
                defaults.values.floats[value.m_Index] = parameterDefaults->m_FloatValues.Get()[parameter.m_Index];
        }
    }
}

// Positions, rotations (quaternion and Euler) and scales count apart.
int32_t* CounterFor(uint32_t attribute, int32_t counters[3])
{
    // The returned counter's offset from the array start (0, 1 or 2) also serves as the channel
    // offset in nodeValueMap. Null means the attribute takes no slot, and callers must then skip
    // it without counting.
    switch (attribute)
    {
    case kBindTransformPosition:
        return &counters[0];
    case kBindTransformRotation:
    // Both forms share one counter because both end up in the same array of quaternion rotations.
    case kBindTransformEuler:
        return &counters[1];
    case kBindTransformScale:
        return &counters[2];
    default:
        return nullptr;
    }
}

void BindGenericCurves(const ClipBindingSet& set, AnimatorBoundSet& bound, Transform* (*find)(const void*, uint32_t),
                       const void* context)
{
    CurveBindingRegistry* registry = GetCurveBindingRegistry();
    // Sized before the registry check, so that the curve lists match the binding lists even when
    // nothing can be bound. A path that find cannot resolve likewise leaves its entry in the
    // initial state.
    bound.floatCurves.resize_initialized(set.floatBindings.size());
    bound.pptrCurves.resize_initialized(set.pptrBindings.size());
    if (registry == nullptr)
        return;
    for (size_t i = 0; i < set.floatBindings.size(); ++i)
        if (Transform* transform = find(context, set.floatBindings[i].path))
            registry->BindFloatCurve(set.floatBindings[i], transform, bound.floatCurves[i]);
    for (size_t i = 0; i < set.pptrBindings.size(); ++i)
        if (Transform* transform = find(context, set.pptrBindings[i].path))
            registry->BindObjectReferenceCurve(set.pptrBindings[i], transform, bound.pptrCurves[i]);
}

// Passed as an untyped pointer to FindInHierarchy. It refers to a table on the caller's stack and
// is only valid during the BindGenericCurves call.
struct HierarchyContext
{
    const TransformPathTable* table;
};

Transform* FindInHierarchy(const void* context, uint32_t path)
{
    const TransformPathEntry* entry = FindTransformPath(*static_cast<const HierarchyContext*>(context)->table, path);
    return entry != nullptr ? entry->transform : nullptr;
}

// The counterpart for FindBySkeletonNode, which needs the avatar to turn a path into a node index
// before it searches the table for the transform carrying that index.
struct SkeletonContext
{
    const TransformPathTable* table;
    const kinetra::AvatarConstant* avatar;
};

// A curve whose path is no skeleton node has nothing to animate here: it
// stays unbound rather than landing on whichever transform has no node.
Transform* FindBySkeletonNode(const void* context, uint32_t path)
{
    const auto* skeleton = static_cast<const SkeletonContext*>(context);
    const int node = kinetra::IndexOfAvatarNode(*skeleton->avatar, path);
    if (node < 0)
        return nullptr;
    for (const TransformPathEntry& entry : *skeleton->table)
        if (entry.skeletonIndex == node)
            return entry.transform;
    return nullptr;
}
}

// Returns the length of the prefix to keep. Animated bindings come first and are always kept; of
// the constants after them, everything up to the last one that differs from its reference stays.
// With 2 animated bindings out of 5 and only index 3 differing, the result is 4: index 2 stays
// although it matches, since slots are assigned by position, and index 4 is dropped.
size_t CountTransformBindingsToKeep(const ClipBindingSet& set, const TrimmingReference& reference)
{
    size_t keep = set.animatedTransformCount;
    size_t cursor = 0;
    for (size_t i = set.animatedTransformCount; i < set.transformBindings.size(); ++i)
    {
        const TransformBindingKey& key = set.transformBindings[i];
        const int count = CurveCountOfTransformAttribute(key.attribute);
        float values[4];
        // Stays 0 when no reference can be found. Such a binding cannot raise keep by itself and
        // survives only if a later one differs.
        int referenceCount = 0;
        if (!reference.stripped)
        {
            const Transform* transform = i < reference.transforms.size() ? reference.transforms[i] : nullptr;
            if (transform != nullptr)
                referenceCount = ReferenceValues(key.attribute, transform->GetLocalPosition(),
                                                 transform->GetLocalRotation(), transform->GetLocalScale(), values);
        }
        else
        {
            const int node = i < reference.nodes.size() ? reference.nodes[i] : -1;
            kinetra::SkeletonNodePose pose;
            if (node >= 0 && reference.avatar != nullptr &&
                kinetra::AvatarDefaultNodePose(*reference.avatar, size_t(node), pose))
                referenceCount = ReferenceValues(key.attribute, pose.position, pose.rotation, pose.scale, values);
        }
        // Components are compared one by one, so a quaternion and its negation count as different
        // although they describe the same rotation. That only keeps a binding that could have
        // gone.
        if (referenceCount == count && cursor + size_t(count) <= set.constantValues.size())
            for (int c = 0; c < count; ++c)
                if (std::fabs(set.constantValues[cursor + size_t(c)] - values[c]) > kTrimmingTolerance)
                    keep = i + 1;
        // Constants are packed back to back, so the cursor moves on even when the binding had no
        // reference. Otherwise later bindings would be compared with the wrong values: a position
        // followed by a rotation reads offsets 0 to 2, then 3 to 6.
        cursor += size_t(count);
    }
    return keep;
}

// Binds against the transforms below root. The caller owns the result. The avatar and controller
// may be null; root's own position, rotation and scale slots are recorded separately.
AnimatorBoundSet* BindClipSetToHierarchy(const ClipBindingSet& set, Transform* root,
                                         const kinetra::AvatarConstant* avatar,
                                         const kinetra::ControllerConstant* controller, bool allowTrimming)
{
    TransformPathTable table(MemLabel::TempAlloc);
    BuildTransformPathTable(root, CRC32Begin(), table, avatar, true);
    auto* bound = KOVEX_NEW(AnimatorBoundSet, MemLabel::Animation)();
    bound->rectTransform = root != nullptr && root->IsDerivedFromClassID(kClassRectTransform);

    // Transforms that the humanoid pose drives get no curve of their own.
    TrimmingReference reference;
    reference.avatar = avatar;
    reference.transforms.resize_initialized(set.transformBindings.size(), nullptr);
    dynamic_array<int32_t> nodes(set.transformBindings.size(), -1, MemLabel::TempAlloc);
    for (size_t i = 0; i < set.transformBindings.size(); ++i)
    {
        const TransformPathEntry* entry = FindTransformPath(table, set.transformBindings[i].path);
        if (entry == nullptr)
            continue;
        // Stored before the human bone check, so a human bone still gets its nodeValueMap entry
        // even though its transform reference stays null.
        nodes[i] = entry->skeletonIndex;
        if (avatar != nullptr && kinetra::IsAvatarHumanBone(*avatar, entry->skeletonIndex))
            continue;
        reference.transforms[i] = entry->transform;
    }
    const size_t kept = allowTrimming ? CountTransformBindingsToKeep(set, reference) : set.transformBindings.size();
    // Also true when there were no constant transform bindings to begin with, but never when
    // trimming is off.
    bound->allConstantsDropped = allowTrimming && kept == set.animatedTransformCount;

    bound->transformCurves.resize_initialized(kept);
    int32_t counters[3] = {0, 0, 0};
    for (size_t i = 0; i < kept; ++i)
    {
        CurveBindingTarget& curve = bound->transformCurves[i];
        curve.kind = int32_t(set.transformBindings[i].attribute);
        curve.targetObject = reference.transforms[i];
        int32_t* counter = CounterFor(set.transformBindings[i].attribute, counters);
        // Leaves the counters untouched, in step with the two later loops that recount the same
        // bindings.
        if (counter == nullptr)
            continue;
        if (reference.transforms[i] != nullptr && reference.transforms[i] == root)
        {
            int32_t& rootIndex = counter == &counters[0]   ? bound->rootPositionIndex
                                 : counter == &counters[1] ? bound->rootRotationIndex
                                                           : bound->rootScaleIndex;
            // The count before the increment is this binding's slot. If root's position is the
            // third position binding, rootPositionIndex becomes 2.
            rootIndex = *counter;
        }
        if (reference.transforms[i] != nullptr && reference.transforms[i]->IsDerivedFromClassID(kClassRectTransform))
            bound->rectTransform = true;
        // Counts bindings without a transform too, because they still own a slot in the values.
        ++*counter;
    }

    HierarchyContext context{&table};
    // Must come before the destroy callbacks are registered and the curve defaults are read, since
    // both work on the targets found here.
    BindGenericCurves(set, *bound, &FindInHierarchy, &context);

    bound->defaults = CreateDefaultValues(set, set.transformBindings.size() - kept, avatar);
    int32_t mapCounters[3] = {0, 0, 0};
    for (size_t i = 0; i < kept; ++i)
    {
        int32_t* counter = CounterFor(set.transformBindings[i].attribute, mapCounters);
        if (counter == nullptr)
            continue;
        const int node = nodes[i];
        // For node 4 whose rotation is the second rotation binding, entry 4 * 3 + 1 = 13 receives
        // 1. The bound check covers all three channels of the node at once.
        if (node >= 0 && size_t(node) * 3 + 2 < bound->defaults->nodeValueMap.size())
            bound->defaults->nodeValueMap[size_t(node) * 3 + size_t(counter - mapCounters)] = *counter;
        ++*counter;
    }
    RegisterDestroyCallbacks(*bound);

    // The scene's values at binding time.
    kinetra::BoundValueArray& values = bound->defaults->values;
    int32_t defaultCounters[3] = {0, 0, 0};
    for (const CurveBindingTarget& curve : bound->transformCurves)
    {
        int32_t* counter = CounterFor(uint32_t(curve.kind), defaultCounters);
        if (counter == nullptr)
            continue;
        // The slot is taken before the null check. If the first position binding has no transform,
        // the second must still write to slot 1, not 0.
        const size_t slot = size_t((*counter)++);
        const auto* transform = static_cast<const Transform*>(curve.targetObject);
        if (transform == nullptr)
            continue;
        if (curve.kind == kBindPosition && slot < values.positions.size())
            values.positions[slot] = transform->GetLocalPosition();
        else if (curve.kind == kBindScale && slot < values.scales.size())
            values.scales[slot] = transform->GetLocalScale();
        else if (slot < values.rotations.size())
            values.rotations[slot] = transform->GetLocalRotation();
    }
    InitCurveDefaults(*bound);
    // Comes last so that parameter defaults replace whatever InitCurveDefaults read for the same
    // slots.
    if (controller != nullptr)
        CopyControllerDefaultValues(*controller, set, *bound->defaults);
    return bound;
}

// Binds transform curves to avatar nodes instead of scene transforms, so transformCurves stays
// empty and nodeValueMap carries the link. Only float and object reference curves get scene
// targets. The caller owns the result.
AnimatorBoundSet* BindClipSetToSkeleton(const ClipBindingSet& set, Transform* root,
                                        const kinetra::AvatarConstant& avatar,
                                        const kinetra::ControllerConstant* controller,
                                        const SkeletonTransformBinding& exposed, bool allowTrimming)
{
    TransformPathTable table(MemLabel::TempAlloc);
    BuildTransformPathTable(root, CRC32Begin(), table, &avatar, false);
    auto* bound = KOVEX_NEW(AnimatorBoundSet, MemLabel::Animation)();

    TrimmingReference reference;
    // Makes CountTransformBindingsToKeep compare constants with the avatar's default pose through
    // nodes, rather than with scene transforms.
    reference.stripped = true;
    reference.avatar = &avatar;
    reference.nodes.resize_initialized(set.transformBindings.size(), -1);
    for (size_t i = 0; i < set.transformBindings.size(); ++i)
        reference.nodes[i] = kinetra::IndexOfAvatarNode(avatar, set.transformBindings[i].path);
    const size_t kept = allowTrimming ? CountTransformBindingsToKeep(set, reference) : set.transformBindings.size();
    bound->allConstantsDropped = allowTrimming && kept == set.animatedTransformCount;

    // Nodes that scale, and the non-human nodes below them.
    const size_t nodeCount = kinetra::AvatarNodeCount(avatar);
    dynamic_array<uint8_t> scaled(nodeCount, 0, MemLabel::TempAlloc);
    // Looks at all bindings, not just the kept ones, so a scale curve that trimming drops still
    // marks its node.
    for (size_t i = 0; i < set.transformBindings.size(); ++i)
        if (set.transformBindings[i].attribute == kBindTransformScale && reference.nodes[i] >= 0 &&
            size_t(reference.nodes[i]) < nodeCount)
            scaled[size_t(reference.nodes[i])] = 1;
    // A single forward pass, which relies on parents having lower indices than their children: the
    // parent's flag must be final when it is read. A human bone clears its own flag and stops the
    // spread. If node 1 scales, its plain child 2 is marked; a human bone 3 under 2 is not, nor is
    // a plain child of 3 without its own scale curve.
    for (size_t node = 1; node < nodeCount; ++node)
    {
        const int parent = kinetra::AvatarParentOf(avatar, node);
        if (kinetra::IsAvatarHumanBone(avatar, int(node)))
            scaled[node] = 0;
        else if (parent >= 0 && size_t(parent) < nodeCount && scaled[size_t(parent)])
            scaled[node] = 1;
    }
    // Parallel to the exposed list. Entries without a valid node get 0.
    bound->scaleFlags.resize_initialized(exposed.exposed.size(), 0);
    for (size_t e = 0; e < exposed.exposed.size(); ++e)
    {
        const int node = exposed.exposed[e].skeletonIndex;
        bound->scaleFlags[e] = node >= 0 && size_t(node) < nodeCount ? scaled[size_t(node)] : 0;
    }

    SkeletonContext context{&table, &avatar};
    BindGenericCurves(set, *bound, &FindBySkeletonNode, &context);

    bound->defaults = CreateDefaultValues(set, set.transformBindings.size() - kept, &avatar);
    int32_t counters[3] = {0, 0, 0};
    for (size_t i = 0; i < kept; ++i)
    {
        int32_t* counter = CounterFor(set.transformBindings[i].attribute, counters);
        if (counter == nullptr)
            continue;
        const int node = reference.nodes[i];
        if (node >= 0 && size_t(node) * 3 + 2 < bound->defaults->nodeValueMap.size())
            bound->defaults->nodeValueMap[size_t(node) * 3 + size_t(counter - counters)] = *counter;
        ++*counter;
    }
    RegisterDestroyCallbacks(*bound);

    kinetra::BoundValueArray& values = bound->defaults->values;
    kinetra::SkeletonNodePose pose;
    // Stops at the first node without a default pose, and later slots keep their allocated values.
    // Indexing the map by node * 3 is in range because it was sized from this same avatar.
    for (size_t node = 0; node < nodeCount && kinetra::AvatarDefaultNodePose(avatar, node, pose); ++node)
    {
        const int32_t* slots = &bound->defaults->nodeValueMap[node * 3];
        if (slots[0] >= 0 && size_t(slots[0]) < values.positions.size())
            values.positions[size_t(slots[0])] = pose.position;
        if (slots[1] >= 0 && size_t(slots[1]) < values.rotations.size())
            values.rotations[size_t(slots[1])] = pose.rotation;
        if (slots[2] >= 0 && size_t(slots[2]) < values.scales.size())
            values.scales[size_t(slots[2])] = pose.scale;
    }
    InitCurveDefaults(*bound);
    if (controller != nullptr)
        CopyControllerDefaultValues(*controller, set, *bound->defaults);
    return bound;
}

void DestroyAnimatorBoundSet(AnimatorBoundSet* set)
{
    if (set == nullptr)
        return;
    // The callbacks hold this set's address, so they have to be removed while the targets can
    // still be read and before the set is freed. The defaults belong to the set and are deleted
    // first, while the pointer to them is still valid.
    ForEachTargetObject(*set, [&](Object* object) { Object::RemoveEvent(object, &OnBoundObjectEvent, set); });
    KOVEX_DELETE(set->defaults, MemLabel::Animation);
    KOVEX_DELETE(set, MemLabel::Animation);
}
