// The Animator's binding life cycle: its avatar turned into an evaluation
// set, the clips it plays bound to the objects below it, its controller
// turned into the controller playable its graph plays, and all of it torn
// down and built again when assets, components or the played tree change.
#include <cstring>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorBoundSet.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/AnimatorFrameSteps.h"
#include "Runtime/Animation/AnimatorLayerMasks.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/ClipBindingSet.h"
#include "Runtime/Animation/CurveBinding.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/TransformBinding.h"
#include "Runtime/Core/Hash/CRC32.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Kinetra/Avatar/AvatarRecords.h"
#include "Runtime/Objects/Transform/Transform.h"

using AnimatorFrame::TransformOf;

namespace
{
// Hashes the bare name up to, but not including, its terminating zero, so the result compares with
// identifiers made from the same characters alone.
uint32_t HashOfName(const char* name)
{
    return CRC32End(CRC32Update(CRC32Begin(), name, std::strlen(name)));
}

// Matches of a skeleton node's children below a transform, each worth one
// and the matches of its own children.
int ScoreHierarchy(const Transform& transform, uint32_t state, int32_t node, const kinetra::Skeleton& skeleton)
{
    // The start transform adds nothing to the path, as FindAvatarRoot passes a fresh CRC state:
    // the identifiers are compared with paths relative to the candidate. A node with two matching
    // children, one of which has a matching child of its own, scores 1 + 1 + 1 = 3.
    int score = 0;
    int matched = 0;
    const int children = transform.GetChildrenCount();
    const kinetra::SkeletonNode* nodes = skeleton.m_Nodes.Get();
    const uint32_t* ids = skeleton.m_NodeIDs.Get();
    for (size_t k = 0; k < skeleton.m_NodeCount; ++k)
    {
        // Only direct children of `node` count here, and a node that names itself as its parent is
        // not taken for its own child.
        if (nodes[k].m_ParentIndex != node || int32_t(k) == node || children == 0)
            continue;
        for (int step = 0; step < children; ++step)
        {
            // The search starts at the number of children matched so far and wraps round. Where
            // transforms and nodes come in the same order, each is found at the first try: the
            // third node starts at child 2. In any other order the modulo still reaches every
            // child once.
            const Transform& child = transform.GetChild((matched + step) % children);
            const uint32_t childState = ContinueTransformPath(state, child.GetName());
            // Finishing the CRC gives the value to compare, while `childState` stays open so that
            // the recursion can append the next path part to it.
            if (CRC32End(childState) != ids[k])
                continue;
            ++matched;
            score += 1 + ScoreHierarchy(child, childState, int32_t(k), skeleton);
            break;
        }
    }
    return score;
}

// Scores the direct children only, by name and without recursion. A name listed twice counts
// twice, since the loop goes through the whole list for each child.
int ScoreStripped(const Transform& transform, const kinetra::AvatarConstant& avatar)
{
    // The exposed transforms' name hashes, or the skeleton's node identifiers
    // when the avatar lists no names.
    const uint32_t* names = avatar.m_NodeNameIDs.begin();
    size_t count = avatar.m_NodeNameIDs.size();
    if (count == 0)
    {
        names = avatar.m_AvatarSkeleton->m_NodeIDs.Get();
        count = kinetra::AvatarNodeCount(avatar);
    }
    int score = 0;
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        const uint32_t hash = HashOfName(transform.GetChild(i).GetName());
        for (size_t k = 0; k < count; ++k)
            score += names[k] == hash ? 1 : 0;
    }
    return score;
}

// A parent comes before its children, with the start transform at index 0. FindAvatarRoot relies
// on this order both for ties and for stopping early.
void CollectDepthFirst(Transform& transform, dynamic_array<Transform*>& out)
{
    out.push_back(&transform);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CollectDepthFirst(transform.GetChild(i), out);
}

kinetra::float4 ToFloat4(const Vector3f& v, float w)
{
    return kinetra::float4{v.x, v.y, v.z, w};
}
} // namespace

// The plain values the binding code reads, and the core's packed form.
void CopyBoundValuesToValueArray(const kinetra::BoundValueArray& from, kinetra::ValueArray& to)
{
    // Each kind is copied up to the shorter of the two sides, and nothing is resized. With 5 float
    // slots and 3 source floats, slots 3 and 4 keep what they held.
    for (uint32_t i = 0; i < to.m_FloatCount && i < from.floats.size(); ++i)
        to.m_FloatValues.Get()[i] = from.floats[i];
    for (uint32_t i = 0; i < to.m_IntCount && i < from.ints.size(); ++i)
        to.m_IntValues.Get()[i] = from.ints[i];
    for (uint32_t i = 0; i < to.m_PositionCount && i < from.positions.size(); ++i)
        to.m_PositionValues.Get()[i] = ToFloat4(from.positions[i], 0);
    // Scales are padded with 1 in the fourth component, where positions get 0.
    for (uint32_t i = 0; i < to.m_ScaleCount && i < from.scales.size(); ++i)
        to.m_ScaleValues.Get()[i] = ToFloat4(from.scales[i], 1);
    for (uint32_t i = 0; i < to.m_QuaternionCount && i < from.rotations.size(); ++i)
    {
        const Quaternionf& q = from.rotations[i];
        to.m_QuaternionValues.Get()[i] = kinetra::float4{q.x, q.y, q.z, q.w};
    }
}

// The reverse copy drops the fourth component of positions and scales. The target must have been
// sized beforehand, because slots beyond its size are skipped rather than added.
void CopyValueArrayToBoundValues(const kinetra::ValueArray& from, kinetra::BoundValueArray& to)
{
    for (uint32_t i = 0; i < from.m_FloatCount && i < to.floats.size(); ++i)
        to.floats[i] = from.m_FloatValues.Get()[i];
    for (uint32_t i = 0; i < from.m_IntCount && i < to.ints.size(); ++i)
        to.ints[i] = from.m_IntValues.Get()[i];
    for (uint32_t i = 0; i < from.m_PositionCount && i < to.positions.size(); ++i)
    {
        const kinetra::float4& v = from.m_PositionValues.Get()[i];
        to.positions[i] = Vector3f(v.x, v.y, v.z);
    }
    for (uint32_t i = 0; i < from.m_ScaleCount && i < to.scales.size(); ++i)
    {
        const kinetra::float4& v = from.m_ScaleValues.Get()[i];
        to.scales[i] = Vector3f(v.x, v.y, v.z);
    }
    for (uint32_t i = 0; i < from.m_QuaternionCount && i < to.rotations.size(); ++i)
    {
        const kinetra::float4& q = from.m_QuaternionValues.Get()[i];
        to.rotations[i] = Quaternionf(q.x, q.y, q.z, q.w);
    }
}

// Both halves are needed: CreateAvatarEvaluationSet sets the flag, CreateBoundSet the pointer. An
// Animator with an avatar but no clip set to bind is therefore unbound, and EnsureBound tries
// again at its next call.
bool Animator::IsBound() const
{
    return m_EvaluationSet.initialized && m_BoundSet != nullptr;
}

void Animator::RebuildBindings()
{
    // An inactive object leaves before anything is released, so whatever bindings it has stay as
    // they are.
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive())
        return;
    ReleaseBindings();
    const kinetra::AvatarConstant* constant = nullptr;
    if (Avatar* avatar = m_Avatar)
    {
        constant = avatar->GetAsset();
        m_AvatarLink.Clear();
        UserList::AddUser(m_AvatarLink, avatar->GetUserList());
    }
    // The order matters. CreateBoundSet, reached through BindClips, reads the avatar, the skeleton
    // binding and the human output made here, and CreateControllerGraph then hands out the layer
    // masks and root motion flags that CreateBoundSet made.
    CreateAvatarEvaluationSet(constant);
    BindClips();
    CreateControllerGraph();
    CollectPropertyBlockRenderers();
}

void Animator::CreateAvatarEvaluationSet(const kinetra::AvatarConstant* constant)
{
    AvatarEvaluationSet& set = m_EvaluationSet;
    if (constant == nullptr)
    {
        // The default constant: no skeleton, no human, no root-motion node.
        constant = kinetra::CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, kinetra::xform(),
                                                 set.allocator);
        // Leaving here keeps `initialized` false, so IsBound reports false.
        if (constant == nullptr)
            return;
        // Marks the constant as made from this set's allocator. FreeAvatarEvaluationSet destroys
        // it only then; a constant taken from the Avatar asset is merely borrowed.
        set.ownsConstant = true;
    }
    // Must be set before FindAvatarRoot runs, which reads the avatar from the set and would
    // otherwise settle for the Animator's own transform.
    set.avatar = constant;
    set.input = AvatarFrameInput();
    set.workspace = AvatarPoseWorkspace();
    set.output = AvatarPoseOutput();
    const size_t nodes = kinetra::AvatarNodeCount(*constant);
    // A separate matrix per skeleton node is kept only when the nodes have no transforms of their
    // own in the scene; otherwise the array is emptied.
    set.memory.hasSkeletonPose = !m_HasTransformHierarchy && nodes != 0;
    set.memory.skeletonPose.resize_initialized(set.memory.hasSkeletonPose ? nodes : 0, Matrix4x4f());
    Transform* root = FindAvatarRoot();
    set.skeleton = m_HasTransformHierarchy ? BindSkeletonToTransforms(root, *constant)
                                           : BindSkeletonToExposedTransforms(root, *constant);
    Transform& own = TransformOf(*this);
    // The starting root pose comes from the Animator's own transform, even when FindAvatarRoot
    // picked one further down for the skeleton.
    own.GetPositionAndRotation(set.workspace.rootPosition, set.workspace.rootRotation);
    set.workspace.rootScale = own.GetLossyScale();
    set.initialized = true;
    if (kinetra::IsHuman(*constant))
        CreateHumanRecords();
}

void Animator::CreateHumanRecords()
{
    AvatarEvaluationSet& set = m_EvaluationSet;
    HumanEvaluationRecords& human = set.human;
    kinetra::memory::KinetraAllocator& allocator = set.allocator;
    human.input = kinetra::CreateAvatarInput(allocator);
    human.memory = kinetra::CreateAvatarMemory(allocator);
    human.workspace = kinetra::CreateAvatarWorkspace(*set.avatar, allocator);
    // The human skeleton is written into a transform pose of the avatar
    // skeleton; the Animator's own transform takes root motion instead.
    human.output = kinetra::CreateAvatarOutput(*set.avatar, true, false, allocator);
    // The records exist all together or not at all. If one of them fails, the rest are given back
    // and the set stays initialized without human records; CreateBoundSet then sees a null human
    // output and links no pose.
    if (human.input == nullptr || human.memory == nullptr || human.workspace == nullptr || human.output == nullptr ||
        human.output->m_Pose == nullptr || human.output->m_AvatarPose == nullptr)
    {
        FreeHumanRecords();
        return;
    }
    kinetra::ResetHumanPoseValues(*human.output->m_Pose);
    human.pose.resize_initialized(kinetra::AvatarNodeCount(*set.avatar), kinetra::SkeletonNodePose());
}

void Animator::FreeHumanRecords()
{
    AvatarEvaluationSet& set = m_EvaluationSet;
    HumanEvaluationRecords& human = set.human;
    kinetra::memory::KinetraAllocator& allocator = set.allocator;
    // The evaluation output borrows its human pose from `human.output`, so the pointer is cut
    // before the pose is destroyed. This matters in ReleaseBindings, where the evaluation output
    // outlives the human records for a moment.
    if (set.memory.output != nullptr)
        set.memory.output->humanPose = nullptr;
    kinetra::DestroyAvatarOutput(human.output, allocator);
    kinetra::DestroyAvatarWorkspace(human.workspace, allocator);
    kinetra::DestroyAvatarMemory(human.memory, allocator);
    kinetra::DestroyAvatarInput(human.input, allocator);
    human.output = nullptr;
    human.workspace = nullptr;
    human.memory = nullptr;
    human.input = nullptr;
    human.pose.clear();
}

void Animator::FreeAvatarEvaluationSet()
{
    AvatarEvaluationSet& set = m_EvaluationSet;
    DestroySkeletonTransformBinding(set.skeleton);
    set.skeleton = nullptr;
    FreeHumanRecords();
    // Has to come before the avatar pointer and the ownership flag are cleared, as both are needed
    // to find and destroy the default constant.
    if (set.ownsConstant)
        kinetra::DestroyAvatarConstant(const_cast<kinetra::AvatarConstant*>(set.avatar), set.allocator);
    set.avatar = nullptr;
    set.ownsConstant = false;
    set.initialized = false;
    set.memory.skeletonPose.clear();
    set.memory.hasSkeletonPose = false;
}

// Finds the transform that the avatar's skeleton hangs from by scoring each transform of the
// hierarchy on how many names or paths below it match. Without skeleton nodes, or without any
// match, it is the Animator's own transform.
Transform* Animator::FindAvatarRoot() const
{
    Transform& own = TransformOf(*this);
    const kinetra::AvatarConstant* avatar = m_EvaluationSet.avatar;
    if (avatar == nullptr || kinetra::AvatarNodeCount(*avatar) == 0)
        return &own;
    dynamic_array<Transform*> candidates(MemLabel::TempAlloc);
    CollectDepthFirst(own, candidates);
    Transform* best = &own;
    int bestScore = 0;
    const int count = int(candidates.size());
    for (int i = 0; i < count; ++i)
    {
        const int score = m_HasTransformHierarchy
                              ? ScoreHierarchy(*candidates[size_t(i)], CRC32Begin(), 0, *avatar->m_AvatarSkeleton.Get())
                              : ScoreStripped(*candidates[size_t(i)], *avatar);
        // Strictly greater, so on a tie the earlier candidate in depth-first order wins, which
        // puts a parent before anything below it.
        if (score > bestScore)
        {
            bestScore = score;
            best = candidates[size_t(i)];
        }
        // Stops when the candidates left are no more than the best score. With 10 transforms, a
        // best score of 6 at index 3 ends the search: 6 candidates follow, and the next one has at
        // most 5 transforms below it to earn a point each.
        if (bestScore >= count - 1 - i)
            break;
    }
    return best;
}

void Animator::BindClips()
{
    RuntimeAnimatorController* controller = m_Controller;
    auto* root = dynamic_cast<AnimationPlayable*>(m_CurrentRoot);
    m_Clips.clear();
    // A played tree other than the Animator's own controller supplies its own clips; otherwise
    // they come from the controller's list. An identifier that yields no clip leaves a null entry,
    // which the loop over the asset links below skips.
    if (root != nullptr && root != m_ControllerPlayable)
        root->CollectAnimationClips(m_Clips);
    else if (controller != nullptr)
        for (int32_t id : controller->GetAnimationClipIDs())
            m_Clips.push_back(dynamic_cast<AnimationClip*>(PPtrToObject(id)));

    const ClipBindingSet* clipSet = nullptr;
    bool owned = false;
    // With a controller the binding set is borrowed from it. Without one, a set is built from the
    // collected clips and belongs to this Animator, which the `owned` flag records for
    // FreeBoundSet.
    if (controller != nullptr)
    {
        clipSet = controller->GetAnimationSetBindings();
        UserList::AddUser(m_AssetLinks, controller->GetUserList());
    }
    else
    {
        if (root == nullptr)
            return;
        clipSet = BuildClipBindingSetForClips(m_Clips);
        owned = true;
        root->RegisterAssetUsers(&m_AssetLinks);
        for (AnimationClip* clip : m_Clips)
            if (clip != nullptr)
                UserList::AddUser(m_AssetLinks, clip->GetUserList());
    }
    if (clipSet == nullptr)
        return;
    // The old sets go before the two members below are overwritten, since FreeBoundSet decides
    // from them whether the old clip set has to be destroyed.
    FreeBoundSet();
    m_ClipSet = clipSet;
    m_OwnsClipSet = owned;
    CreateBoundSet(*clipSet);
    FillBindingConstant();
}

void Animator::CreateBoundSet(const ClipBindingSet& clipSet)
{
    AvatarEvaluationSet& set = m_EvaluationSet;
    Transform* root = FindAvatarRoot();
    RuntimeAnimatorController* controller = m_Controller;
    const kinetra::ControllerConstant* layers = controller != nullptr ? controller->GetControllerConstant() : nullptr;
    // The skeleton variant dereferences both the avatar and the skeleton binding, so a missing
    // skeleton binding takes the hierarchy route even when the transforms are not exposed.
    if (m_HasTransformHierarchy || set.skeleton == nullptr)
        m_BoundSet = BindClipSetToHierarchy(clipSet, root, set.avatar, layers, m_AllowConstantClipSamplingOptimization);
    else
        m_BoundSet = BindClipSetToSkeleton(clipSet, root, *set.avatar, layers, *set.skeleton,
                                           m_AllowConstantClipSamplingOptimization);
    // Leaving here or just below keeps the value constant null. FillBindingConstant then produces
    // an empty constant and BindingWalk leaves the tree alone.
    if (m_BoundSet == nullptr || m_BoundSet->defaults == nullptr)
        return;
    AvatarEvaluationMemory& memory = set.memory;
    const kinetra::ValueDescription& description = m_BoundSet->defaults->description;
    const uint32_t count = uint32_t(description.entries.size());
    memory.valueConstant = kinetra::AllocValueArrayConstant(kinetra::kNoValue, count, set.allocator);
    if (memory.valueConstant == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
        memory.valueConstant->m_ValueArray[i] = description.entries[i];
    memory.defaultValues = kinetra::AllocValueArray(*memory.valueConstant, set.allocator);
    memory.output = AllocEvaluationOutput(*memory.valueConstant, true, set.allocator);
    // The output writes straight into the human records' poses instead of holding its own, so
    // CreateHumanRecords must have run before this point. The body pose is linked only when the
    // input does not ask for a single human pose.
    if (memory.output != nullptr && set.human.output != nullptr)
    {
        memory.output->humanPose = set.human.output->m_Pose;
        if (!set.input.singleHumanPose)
            memory.output->bodyPose = set.human.output->m_BodyPose;
    }
    if (memory.defaultValues != nullptr)
        CopyBoundValuesToValueArray(m_BoundSet->defaults->values, *memory.defaultValues);
    // The first output starts from the defaults, so it holds sensible values before any evaluation
    // has filled it.
    if (memory.output != nullptr && memory.defaultValues != nullptr)
        kinetra::CopyValueArray(*memory.defaultValues, *memory.output->values);
    // The written values start as the defaults too: a WriteDefaultValues call before the first
    // evaluation then puts the default floats back.
    kinetra::AllocateValues(description, memory.written);
    memory.written.floats = m_BoundSet->defaults->values.floats;
    memory.written.ints = m_BoundSet->defaults->values.ints;
    memory.written.positions = m_BoundSet->defaults->values.positions;
    memory.written.rotations = m_BoundSet->defaults->values.rotations;
    memory.written.scales = m_BoundSet->defaults->values.scales;

    // What each layer of the controller may animate.
    for (uint32_t i = 0; layers != nullptr && i < layers->m_LayerArray.count; ++i)
    {
        const kinetra::LayerConstant* layer = layers->m_LayerArray[i].Get();
        m_BoundSet->defaults->layerRootMotion.push_back(layer == nullptr || LayerTakesRootMotion(*layer, set.avatar));
        kinetra::ValueArrayMask* mask = kinetra::AllocValueArrayMask(*memory.valueConstant, set.allocator);
        // A null is stored when the layer has no mask, so that the index in `layerMasks` stays the
        // layer's index. Three layers of which only the second has a mask give null, mask, null.
        if (mask != nullptr && (layer == nullptr || !FillLayerValueMask(*layer, *memory.valueConstant, *mask)))
        {
            kinetra::FreeValueArrayMask(mask, set.allocator);
            mask = nullptr;
        }
        memory.layerMasks.push_back(mask);
    }
}

void Animator::FreeBoundSet()
{
    AvatarEvaluationMemory& memory = m_EvaluationSet.memory;
    kinetra::memory::KinetraAllocator& allocator = m_EvaluationSet.allocator;
    FreeEvaluationOutput(memory.output, allocator);
    kinetra::FreeValueArray(memory.defaultValues, allocator);
    kinetra::FreeValueArrayConstant(memory.valueConstant, allocator);
    memory.output = nullptr;
    memory.defaultValues = nullptr;
    memory.valueConstant = nullptr;
    memory.written = kinetra::BoundValueArray();
    // The masks are owned here, while the layer records of the controller's mixer only borrow them
    // until CreateControllerGraph hands them new ones.
    for (kinetra::ValueArrayMask* mask : memory.layerMasks)
        kinetra::FreeValueArrayMask(mask, allocator);
    memory.layerMasks.clear();
    DestroyAnimatorBoundSet(m_BoundSet);
    m_BoundSet = nullptr;
    if (m_OwnsClipSet)
        DestroyClipBindingSet(const_cast<ClipBindingSet*>(m_ClipSet));
    m_ClipSet = nullptr;
    m_OwnsClipSet = false;
}

void Animator::FillBindingConstant()
{
    AnimationBindingConstant& constant = m_BindingConstant;
    // Starting from an empty constant makes this double as a reset: ReleaseBindings calls it after
    // freeing the sets, and the early return then leaves `values` null, which BindingWalk takes as
    // nothing to bind.
    constant = AnimationBindingConstant();
    m_ClipBindings.clear();
    if (m_BoundSet == nullptr || m_ClipSet == nullptr || m_EvaluationSet.memory.valueConstant == nullptr)
        return;
    const AvatarEvaluationSet& set = m_EvaluationSet;
    constant.values = set.memory.valueConstant;
    constant.defaultValues = set.memory.defaultValues;
    constant.avatar = set.avatar;
    constant.nodeValueMap = m_BoundSet->defaults != nullptr ? &m_BoundSet->defaults->nodeValueMap : nullptr;
    // The entries point into the clip set's tables, so they are valid only as long as that clip
    // set lives.
    for (const ClipCurveTables& tables : m_ClipSet->clips)
        m_ClipBindings.push_back(AnimationClipBinding{tables.clip, tables.sampleCount, &tables});
    // Taken after the loop, because adding entries may move the array.
    constant.clipBindings = m_ClipBindings.data();
    constant.clipCount = uint32_t(m_ClipBindings.size());
    constant.gravityWeightIndex = m_ClipSet->gravityWeightIndex;
    constant.rootPositionIndex = m_BoundSet->rootPositionIndex;
    constant.rootRotationIndex = m_BoundSet->rootRotationIndex;
    constant.useStoredCurveCounts = m_BoundSet->allConstantsDropped;
    Avatar* avatar = m_Avatar;
    constant.humanoid = avatar != nullptr && avatar->IsHuman();
    // A human avatar excludes this kind of root motion. For any other, either a root motion node
    // in the avatar or root motion in the clips is enough.
    constant.rootMotion = !constant.humanoid && ((set.avatar != nullptr && set.avatar->m_RootMotionNodeIndex != -1) ||
                                                 m_ClipSet->hasRootMotion);
    constant.singleHumanPose = set.input.singleHumanPose;
}

void Animator::CreateControllerGraph()
{
    if (RuntimeAnimatorController* controller = m_Controller)
    {
        // The playable is kept across rebuilds. ReleaseControllerGraph only detaches its
        // controller, so it has to be set again here each time.
        if (m_ControllerPlayable == nullptr)
            m_ControllerPlayable = NewAnimationPlayable<AnimatorControllerPlayable>(m_ControllerAllocator);
        if (m_ControllerPlayable == nullptr)
            return;
        m_ControllerPlayable->SetController(controller);
        m_CurrentRoot = m_ControllerPlayable;
        if (IsInUpdateManager())
            PlayOwnController();
        if (AnimationLayerMixerPlayable* layers = m_ControllerPlayable->GetLayerMixer())
            for (unsigned i = 0; i < unsigned(layers->GetInputCount()); ++i)
            {
                AnimationLayerRecord& layer = *layers->GetLayer(i);
                const dynamic_array<uint8_t>* flags = m_BoundSet != nullptr && m_BoundSet->defaults != nullptr
                                                          ? &m_BoundSet->defaults->layerRootMotion
                                                          : nullptr;
                // A layer without a recorded flag takes root motion, and one without a recorded
                // mask gets null. Both happen for every layer when no bound set could be made.
                layer.flags = flags != nullptr && i < flags->size() ? (*flags)[i] : 1;
                const dynamic_array<kinetra::ValueArrayMask*>& masks = m_EvaluationSet.memory.layerMasks;
                layer.valueMask = i < masks.size() ? masks[i] : nullptr;
            }
    }
    // Filled again because BindClips can return before it gets that far.
    FillBindingConstant();
    if (m_CurrentRoot != nullptr)
    {
        BindingWalk();
        // ReleaseControllerGraph empties this list, so it is collected anew after a release and
        // kept otherwise.
        if (m_ControllerPlayables.empty())
            CollectControllerPlayables();
        // The controller's state-machine behaviours, for the messages.
        if (auto* root = dynamic_cast<AnimationPlayable*>(m_CurrentRoot))
            root->CreateBehaviours(this);
    }
}

void Animator::BindingWalk()
{
    if (m_BindingConstant.values != nullptr)
        BindAnimationTree(dynamic_cast<AnimationPlayable*>(m_CurrentRoot), m_BindingConstant);
}

void Animator::CollectControllerPlayables()
{
    m_ControllerPlayables.clear();
    if (auto* root = dynamic_cast<AnimationPlayable*>(m_CurrentRoot))
        root->CollectControllerPlayables(m_ControllerPlayables);
}

// Detaches the controller and frees the tree's evaluation memory but leaves the playable itself
// alive. Its destruction is up to SyncRootPlayable, when another root replaces it.
void Animator::ReleaseControllerGraph()
{
    if (m_ControllerPlayable != nullptr)
    {
        m_ControllerPlayable->ReleaseGCHandle();
        m_ControllerPlayable->SetController(nullptr);
    }
    if (auto* root = dynamic_cast<AnimationPlayable*>(m_CurrentRoot))
        root->ReleaseEvaluationMemory();
    m_ControllerPlayables.clear();
}

void Animator::ReleaseBindings()
{
    // Sent first, while the bindings still exist for whoever handles the event.
    Object::InvokeEvent(this, kObjectEventAnimatorClearing);
    // Waits for the Animator's running job before freeing the memory that evaluation works on.
    SyncFence(m_JobFence);
    FreeAvatarEvaluationSet();
    m_Clips.clear();
    FreeBoundSet();
    FillBindingConstant();
    ReleaseControllerGraph();
    if (auto* root = dynamic_cast<AnimationPlayable*>(m_CurrentRoot))
        root->DestroyBehaviours();
    // An Animator outside the update manager also stops playing; one inside it goes on, so a
    // rebuild does not interrupt its graph.
    if (!IsInUpdateManager())
        Stop();
    m_AvatarLink.Clear();
    m_AssetLinks.Clear();
}

void Animator::OnGraphTopologyChanged(DirectorFrame*, Playable*, int)
{
    // A controller playable without a controller is in the released state, and there is nothing to
    // bind until a rebuild sets one.
    if (m_ControllerPlayable != nullptr && m_ControllerPlayable->GetController() == nullptr)
        return;
    auto* root = dynamic_cast<AnimationPlayable*>(m_CurrentRoot);
    if (root == nullptr)
        return;
    // A changed tree replaces only what depends on its clips and keeps the avatar's evaluation
    // set. An unbound Animator is rebuilt whole, and a bound one with an unchanged tree gets just
    // the walk at the end.
    if (root->HasChanged())
    {
        // Has to precede FreeBoundSet: without a bound set WriteDefaultValues returns at once, and
        // the objects the old clips animated would keep their last pose.
        WriteDefaultValues();
        m_Clips.clear();
        FreeBoundSet();
        ReleaseControllerGraph();
        BindClips();
        CreateControllerGraph();
    }
    else if (!IsBound())
    {
        WriteDefaultValues();
        RebuildBindings();
    }
    BindingWalk();
}

void Animator::WriteDefaultValues()
{
    if (m_BoundSet == nullptr)
        return;
    // Floats and object references come from the last written values, while the transforms below
    // come from the stored defaults.
    WriteFloatCurveValues(*m_BoundSet, m_EvaluationSet.memory.written);
    WriteObjectReferenceCurveValues(*m_BoundSet, m_EvaluationSet.memory.written);
    const kinetra::AvatarConstant* avatar = m_EvaluationSet.avatar;
    // The human skeleton's pose goes first, so that transforms with a default value of their own
    // end up with that value.
    if (avatar != nullptr && kinetra::IsHuman(*avatar) && m_EvaluationSet.skeleton != nullptr)
        WriteSkeletonPoseToTransforms(*m_EvaluationSet.skeleton, m_EvaluationSet.skeleton->pose, 0);
    if (m_BoundSet->defaults != nullptr)
        WriteTransformValues(*m_BoundSet, m_BoundSet->defaults->values, nullptr);
}

void Animator::SyncRootPlayable(Playable* root)
{
    if (root == m_CurrentRoot)
        return;
    if (m_ControllerPlayable != nullptr && m_CurrentRoot == m_ControllerPlayable)
    {
        // Cleared before the new root is bound, so that BindClips takes the new tree's clips and
        // not those of the controller just dropped.
        m_Controller = nullptr;
        // Still works on the old root, which is why `m_CurrentRoot` changes only at the end. The
        // tree is released before the playable is torn down, and the pointers to it are cleared
        // after that.
        ReleaseBindings();
        ReleaseAnimationTree(m_ControllerPlayable);
        m_ControllerPlayable->Teardown(m_ControllerAllocator);
        m_ControllerPlayable = nullptr;
        m_PlayedRoot = nullptr;
    }
    else if (m_CurrentRoot != nullptr)
    {
        // Another script tree: the scene gets its values back and the old
        // tree lets go of the bindings before the new one binds its clips.
        SyncFence(m_JobFence);
        WriteDefaultValues();
        ReleaseControllerGraph();
        m_Clips.clear();
        FreeBoundSet();
    }
    // In both cases above the bound set is gone by now, so the next EnsureBound rebuilds against
    // this root.
    m_CurrentRoot = root;
}

bool Animator::EnsureBound()
{
    if (!IsBound())
        RebuildBindings();
    // The speed is passed on at every call, bound or not, so a changed speed reaches the state
    // machine without a rebuild.
    if (!m_Controller.IsNull() && m_ControllerPlayable != nullptr &&
        m_ControllerPlayable->GetControllerInput() != nullptr)
        m_ControllerPlayable->GetControllerInput()->m_Speed = m_Speed;
    // Asked again because the rebuild can fail or be skipped, for instance on an inactive object;
    // the batches leave out an Animator for which this is false.
    return IsBound();
}
