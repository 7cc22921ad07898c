/*
 * Builds a synthetic human body, and an avatar around it, for tests that need a full skeleton
 * without asset data. HumanFixture lists nodes with parent, bone and offset, derives joint axes
 * and a rest pose from them, and stores the result as records in its arena. AvatarFixture puts one
 * more root above that skeleton and creates the avatar constant, input, memory, workspace and
 * output from it. The Build functions make single records in an arena the caller supplies, which
 * has to outlive them. FillMusclePose supplies repeatable pose values.
 */
#include "tests/support/Kinetra/HumanFixture.h"

#include <cmath>

#include "Runtime/Kinetra/Avatar/AvatarConstant.h"
#include "Runtime/Kinetra/Human/HumanPose.h"
#include "Runtime/Kinetra/Math/XformMath.h"

using namespace kinetra;

namespace kinetra_test
{
namespace
{
// One node before scaling: the offset is relative to the parent, and part picks the proportion
// that scales it.
struct NodeSpec
{
    int32_t parent;
    int bone; // -1 for a node that is no human bone
    float x, y, z;
    char part; // 'l' legs, 's' spine, 'a' arms, 'f' fingers
};

void AddNode(std::vector<NodeSpec>& nodes, int32_t parent, int bone, float x, float y, float z, char part)
{
    nodes.push_back({parent, bone, x, y, z, part});
}

// The rotation that turns +x into the unit direction d.
float4 ArcFromX(float4 d)
{
    return ShortestArc(float4{1, 0, 0, 0}, d);
}
}

HumanFixture::HumanFixture(const HumanProportions& p)
{
    std::vector<NodeSpec> nodes;
    // Nodes are appended after their parents, so a parent's index is always the smaller one. The
    // search for a first child below relies on this. The root is node 0 and the hips node 1.
    AddNode(nodes, -1, -1, 0, 0, 0, 's');
    AddNode(nodes, 0, kBoneHips, 0, 1, 0, 'l');
    for (int side = 0; side < 2; ++side)
    {
        // Side 0 is the left and lies at negative x. The left leg takes nodes 2 to 5 and the right
        // leg 6 to 9, whatever the proportions, which is why the toe end nodes can name 5 and 9
        // directly.
        const float s = side == 0 ? -1.0f : 1.0f;
        const int32_t upper = int32_t(nodes.size());
        AddNode(nodes, 1, side == 0 ? kBoneLeftUpperLeg : kBoneRightUpperLeg, s * 0.1f, -0.05f, 0, 'l');
        AddNode(nodes, upper, side == 0 ? kBoneLeftLowerLeg : kBoneRightLowerLeg, 0, -0.45f, 0.02f, 'l');
        AddNode(nodes, upper + 1, side == 0 ? kBoneLeftFoot : kBoneRightFoot, 0, -0.45f, -0.02f, 'l');
        AddNode(nodes, upper + 2, side == 0 ? kBoneLeftToes : kBoneRightToes, 0, -0.06f, 0.12f, 'l');
    }
    const int32_t spine = int32_t(nodes.size());
    AddNode(nodes, 1, kBoneSpine, 0, 0.1f, 0, 's');
    int32_t parent = spine;
    if (p.chest)
    {
        parent = int32_t(nodes.size());
        AddNode(nodes, spine, kBoneChest, 0, 0.2f, 0.01f, 's');
    }
    // Without a chest bone the spine node takes its place, and neck and arms hang from it.
    const int32_t chest = parent;
    if (p.neck)
    {
        parent = int32_t(nodes.size());
        AddNode(nodes, chest, kBoneNeck, 0, 0.25f, 0, 's');
    }
    const int32_t head = int32_t(nodes.size());
    // Without a neck the head takes over its offset, 0.25 + 0.1 = 0.35, and stays at the same
    // height.
    AddNode(nodes, parent, kBoneHead, 0, p.neck ? 0.1f : 0.35f, 0.01f, 's');
    AddNode(nodes, head, kBoneLeftEye, -0.03f, 0.08f, 0.08f, 's');
    AddNode(nodes, head, kBoneRightEye, 0.03f, 0.08f, 0.08f, 's');
    AddNode(nodes, head, kBoneJaw, 0, 0, 0.05f, 's');
    int32_t hands[2];
    for (int side = 0; side < 2; ++side)
    {
        const float s = side == 0 ? -1.0f : 1.0f;
        int32_t armParent = chest;
        // Stands in for a missing shoulder: the upper arm then sits at 0.12 + 0.05 = 0.17 sideways
        // and 0.2 up from the chest, where the shoulder would have brought it.
        float reach = 0;
        if (p.shoulders)
        {
            armParent = int32_t(nodes.size());
            AddNode(nodes, chest, side == 0 ? kBoneLeftShoulder : kBoneRightShoulder, s * 0.05f, 0.2f, 0, 'a');
        }
        else
            reach = 0.05f;
        const int32_t upper = int32_t(nodes.size());
        AddNode(nodes, armParent, side == 0 ? kBoneLeftUpperArm : kBoneRightUpperArm, s * (0.12f + reach),
                p.shoulders ? 0 : 0.2f, 0, 'a');
        AddNode(nodes, upper, side == 0 ? kBoneLeftLowerArm : kBoneRightLowerArm, s * 0.28f, 0, -0.01f, 'a');
        hands[side] = int32_t(nodes.size());
        AddNode(nodes, upper + 1, side == 0 ? kBoneLeftHand : kBoneRightHand, s * 0.25f, 0, 0.01f, 'a');
    }
    int32_t fingerNodes[2][kHandBoneCount];
    for (int side = 0; side < 2; ++side)
    {
        const float s = side == 0 ? -1.0f : 1.0f;
        for (int finger = 0; finger < kFingerCount; ++finger)
        {
            for (int phalange = 0; phalange < kPhalangeCount; ++phalange)
            {
                fingerNodes[side][kPhalangeCount * finger + phalange] = int32_t(nodes.size());
                const float x = phalange == 0 ? 0.08f : 0.03f;
                // Spreads the fingers by 0.02 each around finger 2, which gets 0; finger 0 starts
                // at -0.04. Later phalanges continue straight along x.
                const float z = phalange == 0 ? 0.02f * float(finger - 2) : 0;
                AddNode(nodes, phalange == 0 ? hands[side] : int32_t(nodes.size()) - 1, -1, s * x, 0, z, 'f');
            }
        }
    }
    // End nodes of the head and the middle fingers and toes: no bones.
    AddNode(nodes, head, -1, 0, 0.15f, 0, 's');
    AddNode(nodes, fingerNodes[0][8], -1, -0.02f, 0, 0, 'f');
    AddNode(nodes, fingerNodes[1][8], -1, 0.02f, 0, 0, 'f');
    AddNode(nodes, 5, -1, 0, 0, 0.05f, 'l');
    AddNode(nodes, 9, -1, 0, 0, 0.05f, 'l');
    // Fills up with boneless nodes at the root, so bodies lacking chest, neck or shoulders still
    // reach kNodeCount.
    while (nodes.size() < kNodeCount)
        AddNode(nodes, 0, -1, 0, 0, 0, 's');

    const uint32_t count = uint32_t(nodes.size());
    std::vector<SkeletonNode> skeletonNodes(count);
    std::vector<Axes> axes;
    std::vector<xform> reference(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const NodeSpec& n = nodes[i];
        const float scale = n.part == 'l' ? p.legs : n.part == 'a' ? p.arms : n.part == 'f' ? p.arms : p.spine;
        skeletonNodes[i].m_ParentIndex = n.parent;
        reference[i].t = {n.x * scale, n.y * scale, n.z * scale, 0};
        // The root and boneless nodes outside the fingers get no axes. Finger nodes carry bone -1
        // too, as the hands list them separately, but they do need axes, so their part lets them
        // through.
        if (i == 0 || (n.bone < 0 && n.part != 'f'))
            continue;
        // The bone axis points at the first child (or along the offset).
        float4 direction = reference[i].t;
        // The first child is the one with the lowest index. For the head that is the left eye, not
        // the end node added later.
        for (uint32_t c = i + 1; c < count; ++c)
            if (nodes[c].parent == int32_t(i))
            {
                direction = {nodes[c].x, nodes[c].y, nodes[c].z, 0};
                break;
            }
        if (Length3(direction) == 0)
            direction = {0, 1, 0, 0};
        Axes a;
        // The numbers vary with the node index so that joints differ in tilt, sign and limits, and
        // a mixed-up axis or node changes the result. Node 6 gets tilt 0.3, signs -1, 1, -1, a
        // lower x limit of -0.51 and an upper y limit of 0.92. The tilt axis (0, 0.6, 0.8) has
        // length 1.
        const float tilt = 0.05f * float(i % 7);
        a.m_PreRotation = QuatFromAxisAngle(0, 0.6f, 0.8f, tilt);
        a.m_PostRotation = ArcFromX(direction);
        a.m_Sign = {(i % 3) == 0 ? -1.0f : 1.0f, 1, (i % 2) == 0 ? -1.0f : 1.0f, 1};
        a.m_LimitMin = {-0.5f - 0.01f * float(i % 5), -0.6f, -0.7f, 0};
        a.m_LimitMax = {0.55f, 0.9f + 0.01f * float(i % 4), 1.1f, 0};
        a.m_Length = Length3(direction) * scale;
        a.m_Type = p.axesType;
        skeletonNodes[i].m_AxesIndex = int32_t(axes.size());
        axes.push_back(a);
    }
    // The reference pose carries each node's rest rotation.
    for (uint32_t i = 0; i < count; ++i)
        if (skeletonNodes[i].m_AxesIndex >= 0)
        {
            const Axes& a = axes[size_t(skeletonNodes[i].m_AxesIndex)];
            // Chosen so that undoing the pre-rotation and applying the post-rotation leaves the
            // identity: at rest the joint is turned by nothing relative to its axes.
            reference[i].q = QuatNormalize(QuatMul(a.m_PreRotation, QuatConjugate(a.m_PostRotation)));
        }

    std::vector<int32_t> parents(count), axesIndex(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        parents[i] = skeletonNodes[i].m_ParentIndex;
        axesIndex[i] = skeletonNodes[i].m_AxesIndex;
    }
    m_Skeleton = BuildSkeleton(m_Arena, parents, axes, axesIndex);
    m_Reference = BuildPose(m_Arena, reference);

    m_Human = m_Arena.New<Human>();
    m_Human->m_HumanSkeleton.Set(m_Skeleton);
    m_Human->m_ReferencePose.Set(m_Reference);
    // Bones the proportions leave out have no node here and keep the index a new Human starts
    // with.
    for (uint32_t i = 0; i < count; ++i)
        if (nodes[i].bone >= 0)
            m_Human->m_BoneNodeIndex[nodes[i].bone] = int32_t(i);
    // Indexed by bone number. The weights add up to 0.88, so results must not count on a total of
    // 1, and a bone without a node still has its entry.
    static const float kMass[kHumanBoneCount] = {0.14f, 0.1f,  0.1f,  0.05f, 0.05f, 0.01f, 0.01f, 0.1f,
                                                 0.1f,  0.01f, 0.07f, 0.01f, 0.01f, 0.03f, 0.03f, 0.02f,
                                                 0.02f, 0.01f, 0.01f, 0.0f,  0.0f,  0.0f,  0.0f,  0.0f};
    for (int bone = 0; bone < kHumanBoneCount; ++bone)
        m_Human->m_BoneMass[bone] = kMass[bone];
    m_Human->m_HumanScale = p.humanScale;
    m_Human->m_ArmStretchFactor = 0.05f;
    m_Human->m_LegStretchFactor = 0.05f;
    Hand* hand[2] = {m_Arena.New<Hand>(), m_Arena.New<Hand>()};
    for (int side = 0; side < 2; ++side)
        for (int b = 0; b < kHandBoneCount; ++b)
            hand[side]->m_FingerNodeIndex[b] = fingerNodes[side][b];
    m_Human->m_LeftHandBones.Set(hand[0]);
    m_Human->m_RightHandBones.Set(hand[1]);
    m_Human->m_LeftHandEnabled = true;
    m_Human->m_RightHandEnabled = true;
}

SkeletonPose& HumanFixture::NewPose()
{
    // Each call makes a new pose with one default transform per skeleton node. The arena owns it,
    // so the reference holds as long as the fixture does.
    return *BuildPose(m_Arena, std::vector<xform>(m_Skeleton->m_NodeCount));
}

Skeleton* BuildSkeleton(RecordArena& arena, const std::vector<int32_t>& parents, const std::vector<Axes>& axes,
                        const std::vector<int32_t>& axesIndex)
{
    const uint32_t count = uint32_t(parents.size());
    std::vector<SkeletonNode> nodes(count);
    std::vector<uint32_t> ids(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        nodes[i].m_ParentIndex = parents[i];
        // An empty axesIndex means a skeleton without joint axes; otherwise it needs an entry for
        // every parent, with -1 for a node that has none.
        nodes[i].m_AxesIndex = axesIndex.empty() ? -1 : axesIndex[i];
        // The ids differ from the indices, so code that confuses the two does not pass by chance.
        ids[i] = 1000 + i;
    }
    Skeleton* skeleton = arena.New<Skeleton>();
    BlobArray<SkeletonNode> nodeArray;
    // The local array only receives the pointer to the data in the arena, which is then set in the
    // skeleton.
    arena.Fill(nodeArray, nodes);
    skeleton->m_NodeCount = count;
    skeleton->m_Nodes.Set(nodeArray.data.Get());
    BlobArray<uint32_t> idArray;
    arena.Fill(idArray, ids);
    skeleton->m_NodeIDs.Set(idArray.data.Get());
    BlobArray<Axes> axesArray;
    arena.Fill(axesArray, axes);
    skeleton->m_AxesCount = uint32_t(axes.size());
    skeleton->m_JointAxes.Set(axesArray.data.Get());
    return skeleton;
}

SkeletonPose* BuildPose(RecordArena& arena, const std::vector<xform>& transforms)
{
    SkeletonPose* pose = arena.New<SkeletonPose>();
    BlobArray<xform> array;
    arena.Fill(array, transforms);
    pose->m_Count = uint32_t(transforms.size());
    pose->m_Transforms.Set(array.data.Get());
    return pose;
}

SkeletonMatrixPose* BuildMatrixPose(RecordArena& arena, uint32_t count)
{
    SkeletonMatrixPose* pose = arena.New<SkeletonMatrixPose>();
    BlobArray<affineX> array;
    arena.Fill(array, std::vector<affineX>(count));
    pose->m_Count = count;
    pose->m_Matrices.Set(array.data.Get());
    return pose;
}

AvatarFixture::AvatarFixture(bool hierarchy, const HumanProportions& proportions) : body(proportions)
{
    const Skeleton& human = body.skeleton();
    // Avatar node i is human node i - 1, with the additional root at 0. Adding 1 to the parents
    // fits this: the human root's -1 becomes 0, the new root.
    const uint32_t count = human.m_NodeCount + 1;
    std::vector<int32_t> parents(count, -1);
    std::vector<xform> reference(count);
    for (uint32_t i = 1; i < count; ++i)
    {
        const int32_t parent = human.m_Nodes.Get()[i - 1].m_ParentIndex;
        parents[i] = parent + 1;
        reference[i] = body.reference().m_Transforms.Get()[i - 1];
    }
    // Moves the human root 0.1 up from the avatar root, so the two spaces differ and mixing them
    // shows.
    reference[1].t = {0, 0.1f, 0, 0};
    Skeleton* avatar = BuildSkeleton(m_Arena, parents);
    avatar->m_NodeIDs.Get()[0] = 7;
    // Shared nodes carry the same ids in both skeletons, replacing those BuildSkeleton gave by
    // index. The root's 7 occurs in neither range.
    for (uint32_t i = 1; i < count; ++i)
        avatar->m_NodeIDs.Get()[i] = human.m_NodeIDs.Get()[i - 1];
    SkeletonPose* avatarPose = BuildPose(m_Arena, reference);
    // The human is passed by address from body, a member that is destroyed only after the
    // destructor has released the constant.
    constant = CreateAvatarConstant(avatar, avatarPose, nullptr, &body.human(), nullptr, -1, xform(), allocator);
    input = CreateAvatarInput(allocator);
    memory = CreateAvatarMemory(allocator);
    workspace = CreateAvatarWorkspace(*constant, allocator);
    output = CreateAvatarOutput(*constant, hierarchy, false, allocator);
}

AvatarFixture::~AvatarFixture()
{
    // Released in the reverse order of creation, so the constant that workspace and output were
    // made from goes last.
    DestroyAvatarOutput(output, allocator);
    DestroyAvatarWorkspace(workspace, allocator);
    DestroyAvatarMemory(memory, allocator);
    DestroyAvatarInput(input, allocator);
    DestroyAvatarConstant(constant, allocator);
}

void FillMusclePose(HumanPose& pose, uint32_t seed)
{
    InitHumanPose(&pose);
    // Unsigned arithmetic wraps, so a seed gives the same sequence on every run. Seed 0 works too
    // and starts from 12345.
    uint32_t state = seed * 2654435761u + 12345u;
    auto next = [&state]()
    {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly and become a fraction from 0 to below 1, then a
        // value between about -0.8 and 0.8. For example, 8388608 gives 0.5 and so 0.
        return (float(state >> 8) / 16777216.0f) * 1.6f - 0.8f;
    };
    // Body, left hand and right hand draw from one sequence in this order, so a change in the
    // number of body values also changes both hands.
    for (float& value : pose.m_DoFArray)
        value = next();
    for (float& value : pose.m_LeftHandPose.m_DoFArray)
        value = next();
    for (float& value : pose.m_RightHandPose.m_DoFArray)
        value = next();
}
}
