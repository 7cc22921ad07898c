/*
 * Checks how avatar constants and their evaluation records are built, saved, loaded and freed. A
 * constant ties an avatar skeleton to a human or a root-motion chain by matching node ids, and its
 * contents decide which poses and motion frames the workspace and output receive. The blob tests
 * write a constant to bytes, load it in both byte orders, and then damage single fields to see
 * that the loader refuses them with the right reason. The last tests cover the evaluation outputs,
 * the defaults of the memory and input records, and the exact byte layout of a written avatar
 * memory.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Kinetra/Avatar/AvatarConstant.h"
#include "Runtime/Kinetra/Avatar/AvatarRecords.h"
#include "Runtime/Kinetra/Blob/BlobBuilder.h"
#include "Runtime/Kinetra/Blob/BlobReader.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "tests/support/Kinetra/KinetraRecords.h"

using namespace kinetra;
using kinetra_test::RecordArena;

namespace
{
// Skeletons, poses and a human in one arena: an avatar of four nodes
// (ids 10, 11, 12, 13 in a chain) and a human of two nodes with the ids of
// avatar nodes 1 and 3, the hips on the first and the spine on the second.
struct AvatarParts
{
    // Builds a plain chain: each node's parent is the one before it, so node 0 gets -1 and is the
    // root. The ids are stored apart from the nodes, in the same order.
    Skeleton* MakeSkeleton(const std::vector<uint32_t>& ids)
    {
        Skeleton* skeleton = arena.New<Skeleton>();
        std::vector<SkeletonNode> nodes(ids.size());
        for (size_t i = 0; i < ids.size(); ++i)
            nodes[i].m_ParentIndex = int32_t(i) - 1;
        BlobArray<SkeletonNode> nodeArray;
        arena.Fill(nodeArray, nodes);
        skeleton->m_NodeCount = uint32_t(ids.size());
        // The local array only carries the pointer; the nodes themselves live in the arena and so
        // outlast this method.
        skeleton->m_Nodes.Set(nodeArray.data.Get());
        BlobArray<uint32_t> idArray;
        arena.Fill(idArray, ids);
        skeleton->m_NodeIDs.Set(idArray.data.Get());
        return skeleton;
    }
    // Gives transform i an x of i, so that a test can tell which transform it has read.
    SkeletonPose* MakePose(uint32_t count)
    {
        SkeletonPose* pose = arena.New<SkeletonPose>();
        std::vector<xform> transforms(count);
        for (uint32_t i = 0; i < count; ++i)
            transforms[i].t = {float(i), 0, 0, 0};
        BlobArray<xform> array;
        arena.Fill(array, transforms);
        pose->m_Count = count;
        pose->m_Transforms.Set(array.data.Get());
        return pose;
    }

    AvatarParts()
    {
        avatar = MakeSkeleton({10, 11, 12, 13});
        avatarPose = MakePose(4);
        humanSkeleton = MakeSkeleton({11, 13});
        human = arena.New<Human>();
        human->m_HumanSkeleton.Set(humanSkeleton);
        human->m_ReferencePose.Set(MakePose(2));
        human->m_BoneNodeIndex[kBoneHips] = 0;
        human->m_BoneNodeIndex[kBoneSpine] = 1;
        // Ids 10 and 12 belong to the avatar and 99 does not, which covers the chain node that
        // finds no match.
        chain = MakeSkeleton({10, 12, 99});
    }

    // Holds all the records below. A constant keeps pointers to them and makes no copies, so an
    // AvatarParts has to outlive the constants created from it.
    RecordArena arena;
    Skeleton* avatar = nullptr;
    SkeletonPose* avatarPose = nullptr;
    Skeleton* humanSkeleton = nullptr;
    Human* human = nullptr;
    Skeleton* chain = nullptr;
};

std::vector<int32_t> Entries(const BlobArray<int32_t>& array)
{
    // A vector lets one comparison check length and contents together, and gtest prints both sides
    // when it fails.
    return std::vector<int32_t>(array.begin(), array.end());
}

// The byte offset of a field of a loaded (native order) blob.
template <class T>
size_t OffsetIn(const AvatarConstant* blob, const T* field)
{
    // This distance can be used as an index into the saved bytes because loading keeps the block's
    // layout. The field must lie inside the blob, and the blob must come from the same bytes.
    return size_t(reinterpret_cast<const uint8_t*>(field) - reinterpret_cast<const uint8_t*>(blob));
}

void PutInt32(dynamic_array<uint8_t>& bytes, size_t at, int32_t value)
{
    // Copying byte by byte works at every offset, aligned or not, and writes the value in the
    // machine's own order, which is why the damaged blob is built natively.
    std::memcpy(bytes.data() + at, &value, sizeof(value));
}
}

TEST(AvatarConstant, TheDefaultConstantHasNothing)
{
    memory::KinetraAllocator allocator;
    // Null pointers and a node index of -1 stand for absent parts. The transform is stored all the
    // same, here as the identity.
    AvatarConstant* constant =
        CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform(), allocator);
    ASSERT_NE(constant, nullptr);
    EXPECT_TRUE(constant->m_AvatarSkeleton.IsNull());
    EXPECT_TRUE(constant->m_AvatarSkeletonPose.IsNull());
    EXPECT_TRUE(constant->m_HumanConstant.IsNull());
    EXPECT_TRUE(constant->m_RootMotionChain.IsNull());
    EXPECT_EQ(constant->m_NodeNameIDs.count, 0u);
    EXPECT_EQ(constant->m_HumanToAvatarNode.count, 0u);
    EXPECT_EQ(constant->m_AvatarToHumanNode.count, 0u);
    EXPECT_EQ(constant->m_RootMotionChainToAvatarNode.count, 0u);
    EXPECT_EQ(constant->m_RootMotionNodeIndex, -1);
    // The transform is the identity, not all zeros, so composing with it changes nothing.
    EXPECT_EQ(constant->m_RootMotionNodeX.q.w, 1);
    EXPECT_FALSE(IsHuman(*constant));

    // Its evaluation records: no poses, no motion unless root motion is applied.
    AvatarWorkspace* workspace = CreateAvatarWorkspace(*constant, allocator);
    EXPECT_EQ(workspace->m_LocalPose, nullptr);
    // The last argument asks for root motion. Without it, a constant that has neither a human nor
    // a root-motion node gets no motion frame.
    AvatarOutput* output = CreateAvatarOutput(*constant, true, false, allocator);
    EXPECT_EQ(output->m_Motion, nullptr);
    EXPECT_EQ(output->m_Pose, nullptr);
    EXPECT_EQ(output->m_AvatarPose, nullptr);
    AvatarOutput* moving = CreateAvatarOutput(*constant, true, true, allocator);
    ASSERT_NE(moving->m_Motion, nullptr);
    EXPECT_EQ(moving->m_Motion->motionX.q.w, 1);
    EXPECT_EQ(moving->m_Motion->deltaTime, 0);
    DestroyAvatarOutput(moving, allocator);
    DestroyAvatarOutput(output, allocator);
    DestroyAvatarWorkspace(workspace, allocator);
    DestroyAvatarConstant(constant, allocator);
    // Destroying null is allowed, so callers need no check of their own.
    DestroyAvatarConstant(nullptr, allocator);
}

TEST(AvatarConstant, HumanMapsBothWays)
{
    AvatarParts parts;
    memory::KinetraAllocator allocator;
    AvatarConstant* constant =
        CreateAvatarConstant(parts.avatar, parts.avatarPose, nullptr, parts.human, parts.chain, 2, xform(), allocator);
    ASSERT_NE(constant, nullptr);
    EXPECT_TRUE(IsHuman(*constant));
    // The human's ids 11 and 13 are found at avatar nodes 1 and 3. The reverse map has one entry
    // for each avatar node, and -1 marks ids 10 and 12, which the human does not have.
    EXPECT_EQ(Entries(constant->m_HumanToAvatarNode), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(Entries(constant->m_AvatarToHumanNode), (std::vector<int32_t>{-1, 0, -1, 1}));
    // With a human the root-motion chain gets no map.
    EXPECT_EQ(constant->m_RootMotionChainToAvatarNode.count, 0u);
    // The same pointer comes back, so the constant refers to the caller's skeleton.
    EXPECT_EQ(constant->m_AvatarSkeleton.Get(), parts.avatar);

    // A human avatar's records.
    AvatarWorkspace* workspace = CreateAvatarWorkspace(*constant, allocator);
    ASSERT_NE(workspace->m_ScratchPose, nullptr);
    // The workspace pose is sized by the human's 2 nodes, while the output pose below is sized by
    // the avatar's 4.
    EXPECT_EQ(workspace->m_LocalPose->m_Count, 2u);
    AvatarOutput* output = CreateAvatarOutput(*constant, true, false, allocator);
    ASSERT_NE(output->m_AvatarPose, nullptr);
    EXPECT_EQ(output->m_AvatarPose->m_Count, 4u);
    // A human gets a motion frame even though root motion was not asked for.
    EXPECT_NE(output->m_Motion, nullptr);
    EXPECT_NE(output->m_Pose, nullptr);
    EXPECT_NE(output->m_BodyPose, nullptr);
    // With false as the second argument the output holds matrices in place of transforms, never
    // both.
    AvatarOutput* matrices = CreateAvatarOutput(*constant, false, false, allocator);
    ASSERT_NE(matrices->m_AvatarMatrixPose, nullptr);
    EXPECT_EQ(matrices->m_AvatarPose, nullptr);
    // The matrices start as the identity, up to the last node.
    EXPECT_EQ(matrices->m_AvatarMatrixPose->m_Matrices.Get()[3].x.x, 1);
    DestroyAvatarOutput(matrices, allocator);
    DestroyAvatarOutput(output, allocator);
    DestroyAvatarWorkspace(workspace, allocator);
    DestroyAvatarConstant(constant, allocator);
}

TEST(AvatarConstant, AHumanWithoutNodesIsNotHuman)
{
    AvatarParts parts;
    // The count has to be cleared before the constant is created, because the maps are built from
    // it then.
    parts.humanSkeleton->m_NodeCount = 0;
    memory::KinetraAllocator allocator;
    AvatarConstant* constant =
        CreateAvatarConstant(parts.avatar, parts.avatarPose, nullptr, parts.human, nullptr, -1, xform(), allocator);
    // Having a Human record is not enough; its skeleton must have nodes too.
    EXPECT_FALSE(IsHuman(*constant));
    EXPECT_EQ(constant->m_HumanToAvatarNode.count, 0u);
    // Every avatar node maps to no human node.
    EXPECT_EQ(Entries(constant->m_AvatarToHumanNode), (std::vector<int32_t>{-1, -1, -1, -1}));
    AvatarWorkspace* workspace = CreateAvatarWorkspace(*constant, allocator);
    EXPECT_EQ(workspace->m_LocalPose, nullptr);
    DestroyAvatarWorkspace(workspace, allocator);
    DestroyAvatarConstant(constant, allocator);
}

TEST(AvatarConstant, AGenericRootMotionChainMapsOntoTheAvatar)
{
    AvatarParts parts;
    memory::KinetraAllocator allocator;
    const xform nodeX{{1, 2, 3, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}};
    AvatarConstant* constant =
        CreateAvatarConstant(parts.avatar, parts.avatarPose, nullptr, nullptr, parts.chain, 2, nodeX, allocator);
    // Chain ids 10, 12 and 99 map to avatar nodes 0 and 2 and to -1 for the id that is not found.
    // The map is built because there is no human.
    EXPECT_EQ(Entries(constant->m_RootMotionChainToAvatarNode), (std::vector<int32_t>{0, 2, -1}));
    EXPECT_EQ(constant->m_HumanToAvatarNode.count, 0u);
    EXPECT_EQ(constant->m_RootMotionNodeX.t.y, 2);
    // A generic avatar with a root-motion node has a motion frame but no poses.
    AvatarOutput* output = CreateAvatarOutput(*constant, true, false, allocator);
    // Root motion was not asked for here; the root-motion node index 2 is what brings the motion
    // frame.
    EXPECT_NE(output->m_Motion, nullptr);
    EXPECT_EQ(output->m_AvatarPose, nullptr);
    EXPECT_EQ(output->m_Pose, nullptr);
    DestroyAvatarOutput(output, allocator);
    DestroyAvatarConstant(constant, allocator);
}

TEST(AvatarConstant, BlobRoundTripsInBothByteOrders)
{
    AvatarParts parts;
    memory::KinetraAllocator allocator;
    AvatarConstant* constant =
        CreateAvatarConstant(parts.avatar, parts.avatarPose, nullptr, parts.human, nullptr, -1, xform(), allocator);
    // Whichever order the machine uses, one of the two makes the saved bytes differ from its own.
    for (ByteOrder order : {ByteOrder::kLittleEndian, ByteOrder::kBigEndian})
    {
        dynamic_array<uint8_t> bytes;
        ASSERT_TRUE(BuildBlob(*constant, order, true, bytes));
        std::string error;
        AvatarConstant* loaded = LoadBlob<AvatarConstant>(bytes.data(), bytes.size(), order, allocator, &error);
        ASSERT_NE(loaded, nullptr) << error;
        EXPECT_TRUE(IsHuman(*loaded));
        EXPECT_EQ(Entries(loaded->m_AvatarToHumanNode), (std::vector<int32_t>{-1, 0, -1, 1}));
        ASSERT_NE(loaded->m_AvatarSkeleton.Get(), nullptr);
        EXPECT_EQ(loaded->m_AvatarSkeleton->m_NodeCount, 4u);
        // These checks follow pointers nested several levels deep, so they cover the fixing up of
        // offsets as well as the swapping of values.
        EXPECT_EQ(loaded->m_AvatarSkeleton->m_NodeIDs.Get()[3], 13u);
        EXPECT_EQ(loaded->m_AvatarSkeleton->m_Nodes.Get()[3].m_ParentIndex, 2);
        EXPECT_EQ(loaded->m_AvatarSkeletonPose->m_Transforms.Get()[2].t.x, 2);
        EXPECT_EQ(loaded->m_HumanConstant->m_BoneNodeIndex[kBoneSpine], 1);
        EXPECT_EQ(loaded->m_HumanConstant->m_HumanSkeleton->m_NodeIDs.Get()[1], 13u);
        // A loaded constant is one block with its records inside, so a single Deallocate frees it.
        // The built constant needs DestroyAvatarConstant.
        allocator.Deallocate(loaded);
    }
    DestroyAvatarConstant(constant, allocator);
}

TEST(AvatarConstant, DamagedBlobsAreRefused)
{
    AvatarParts parts;
    memory::KinetraAllocator allocator;
    AvatarConstant* constant =
        CreateAvatarConstant(parts.avatar, parts.avatarPose, nullptr, parts.human, nullptr, -1, xform(), allocator);
    dynamic_array<uint8_t> good;
    ASSERT_TRUE(BuildBlob(*constant, NativeByteOrder(), true, good));
    // The saved bytes stand on their own, so the constant can go before they are loaded.
    DestroyAvatarConstant(constant, allocator);
    std::string error;
    // This intact copy only serves to find where each field lies; the damage is done to copies of
    // the bytes.
    AvatarConstant* map = LoadBlob<AvatarConstant>(good.data(), good.size(), NativeByteOrder(), allocator, &error);
    ASSERT_NE(map, nullptr) << error;

    struct Case
    {
        const char* name;
        size_t at;
        int32_t value;
        // Part of the expected message. It shows that the intended check refused the blob and not
        // some other one.
        const char* reason;
    };
    const Human& human = *map->m_HumanConstant.Get();
    // The avatar has 4 nodes and the human 2, so 4 and 2 are the first indices out of range. -1
    // means none and is valid for bones and the root-motion node, which makes -2 the first bad
    // value below. No axes were made, so axes index 0 is already too high. The boolean case fills
    // four bytes with 2, so the flag's own byte is 2 in either byte order.
    const Case cases[] = {
        {"a node after its child", OffsetIn(map, &map->m_AvatarSkeleton->m_Nodes.Get()[2].m_ParentIndex), 3,
         "before its parent"},
        {"a second root", OffsetIn(map, &map->m_AvatarSkeleton->m_Nodes.Get()[1].m_ParentIndex), -1,
         "before its parent"},
        {"axes that do not exist", OffsetIn(map, &map->m_AvatarSkeleton->m_Nodes.Get()[1].m_AxesIndex), 0, "axes"},
        {"a map entry past the avatar", OffsetIn(map, &map->m_HumanToAvatarNode.data.Get()[1]), 4, "human-to-avatar"},
        {"a reverse entry past the human", OffsetIn(map, &map->m_AvatarToHumanNode.data.Get()[0]), 2,
         "avatar-to-human"},
        {"a map of the wrong length", OffsetIn(map, &map->m_HumanToAvatarNode.count), 1, "human-to-avatar"},
        {"a pose shorter than its skeleton", OffsetIn(map, &map->m_AvatarSkeletonPose->m_Count), 3, "avatar pose"},
        {"a bone outside the human", OffsetIn(map, &human.m_BoneNodeIndex[kBoneChest]), 2, "human bone"},
        {"a bone below -1", OffsetIn(map, &human.m_BoneNodeIndex[kBoneChest]), -2, "human bone"},
        {"a root-motion node outside", OffsetIn(map, &map->m_RootMotionNodeIndex), 4, "root-motion node"},
        {"a root-motion node below -1", OffsetIn(map, &map->m_RootMotionNodeIndex), -2, "root-motion node"},
        {"a node count past the block", OffsetIn(map, &map->m_AvatarSkeleton->m_NodeCount), 100000, "past the block"},
        {"a boolean of 2", OffsetIn(map, &human.m_LeftHandEnabled), 0x02020202, "boolean"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case starts from undamaged bytes, so only one field is wrong at a time.
        dynamic_array<uint8_t> bytes = good;
        PutInt32(bytes, c.at, c.value);
        // Without this, a message left by the previous case could satisfy the search below.
        error.clear();
        AvatarConstant* loaded =
            LoadBlob<AvatarConstant>(bytes.data(), bytes.size(), NativeByteOrder(), allocator, &error);
        EXPECT_EQ(loaded, nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // This frees a blob that was accepted against expectation, so a failing case does not leak
        // as well. On the expected path the pointer is null.
        allocator.Deallocate(loaded);
    }
    // Cut short.
    AvatarConstant* cut = LoadBlob<AvatarConstant>(good.data(), good.size() / 2, NativeByteOrder(), allocator, &error);
    // The bytes are sound but the size given is halved, so records reach past the end and the load
    // has to fail.
    EXPECT_EQ(cut, nullptr);
    allocator.Deallocate(cut);
    allocator.Deallocate(map);
}

TEST(AvatarRecords, EvaluationOutputsHoldWhatTheyAreAskedFor)
{
    RecordArena arena;
    ValueArrayConstant* layout = kinetra_test::MakeLayout(arena, {{1, 0, kFloatValue, 0}, {2, 0, kPositionValue, 0}});
    memory::KinetraAllocator allocator;
    struct Case
    {
        uint32_t motion;
        bool human;
        uint32_t noBodyPose;
        bool hasMotion, hasPose, hasBodyPose;
    };
    // A human gets a motion frame whatever the motion value is; without one, only 1 gives a frame,
    // not 0 or 2. The pose depends on the human alone, and the body pose also needs noBodyPose to
    // be 0.
    const Case cases[] = {
        {0, false, 0, false, false, false}, {1, false, 0, true, false, false},  {0, true, 1, true, true, false},
        {2, true, 0, true, true, true},     {2, false, 0, false, false, false},
    };
    for (const Case& c : cases)
    {
        EvaluationOutput* output = AllocEvaluationOutput(*layout, c.motion, c.human, c.noBodyPose, allocator);
        ASSERT_NE(output, nullptr);
        EXPECT_NE(output->m_Values, nullptr);
        EXPECT_NE(output->m_ValueMask, nullptr);
        EXPECT_EQ(output->m_Motion != nullptr, c.hasMotion);
        EXPECT_EQ(output->m_Pose != nullptr, c.hasPose);
        EXPECT_EQ(output->m_BodyPose != nullptr, c.hasBodyPose);
        FreeEvaluationOutput(output, allocator);
    }
    FreeEvaluationOutput(nullptr, allocator);

    // A copy takes the masked parts of the pose and clears the rest.
    EvaluationOutput* source = AllocEvaluationOutput(*layout, 1, true, 0, allocator);
    EvaluationOutput* destination = AllocEvaluationOutput(*layout, 1, true, 0, allocator);
    source->m_Values->m_FloatValues.Get()[0] = 4;
    source->m_Pose->m_DoFArray[3] = 0.5f;
    source->m_Pose->m_DoFArray[4] = 0.25f;
    // A nonzero start tells clearing apart from leaving alone: muscle 4 is not in the mask, so it
    // must end at 0, neither this 9 nor the source's 0.25.
    destination->m_Pose->m_DoFArray[4] = 9;
    source->m_Motion->velocity.x = 3;
    HumanPoseMask mask;
    mask.Set(kMaskRoot, true);
    // Muscle bits start at kMaskFirstMuscle, so this one selects m_DoFArray[3].
    mask.Set(kMaskFirstMuscle + 3, true);
    CopyEvaluationOutput(*source, *destination, true, true, mask);
    EXPECT_EQ(destination->m_Values->m_FloatValues.Get()[0], 4);
    EXPECT_EQ(destination->m_Pose->m_DoFArray[3], 0.5f);
    EXPECT_EQ(destination->m_Pose->m_DoFArray[4], 0);
    EXPECT_EQ(destination->m_Motion->velocity.x, 3);
    FreeEvaluationOutput(source, allocator);
    FreeEvaluationOutput(destination, allocator);
}

TEST(AvatarRecords, MemoryStartsAtItsDefaults)
{
    memory::KinetraAllocator allocator;
    AvatarMemory* memory = CreateAvatarMemory(allocator);
    EXPECT_EQ(memory->m_AvatarX.q.w, 1);
    EXPECT_EQ(memory->m_PivotWeight, 0.5f);
    // Starting as true makes the first ComputeAvatarX leave the velocity alone, since there is no
    // earlier pivot to correct towards.
    EXPECT_TRUE(memory->m_FirstEval);
    EXPECT_FALSE(memory->m_SkeletonPoseOutputReady);
    AvatarInput* input = CreateAvatarInput(allocator);
    EXPECT_EQ(input->m_TargetIndex, -1);
    EXPECT_EQ(input->m_TargetTime, 1);
    EXPECT_FALSE(input->m_FootIKActive);
    DestroyAvatarInput(input, allocator);
    DestroyAvatarMemory(memory, allocator);
    DestroyAvatarMemory(nullptr, allocator);
}

TEST(AvatarRecords, MemoryBlobLayout)
{
    AvatarMemory memory;
    BlobSizePass pass;
    SizeAvatarMemory(memory, pass);
    // Three transforms of 48 bytes, 16 for the pivot, 4 for its weight and 2 one-byte flags: 144 +
    // 16 + 4 + 2 = 166, with no padding at the end.
    EXPECT_EQ(pass.size, 166u);
    BlobSizePass skipping;
    // The flag makes the pass leave out exactly one record. SizeXform adds nothing and clears it,
    // so the field sized next counts its 16 bytes again.
    skipping.skipNext = true;
    SizeXform(skipping);
    EXPECT_EQ(skipping.size, 0u);
    EXPECT_FALSE(skipping.skipNext);
    SizeXformField(skipping);
    EXPECT_EQ(skipping.size, 16u);

    memory.m_AvatarX.t = {1, 2, 3, 0};
    memory.m_Pivot = {0, 0, 7, 0};
    memory.m_PivotWeight = 0.25f;
    memory.m_SkeletonPoseOutputReady = true;
    for (bool swap : {false, true})
    {
        SCOPED_TRACE(swap);
        dynamic_array<uint8_t> out;
        BlobBuildTransfer transfer(out, swap ? uint32_t(kTransferSwapEndian) : 0u, -2);
        WriteAvatarMemory(memory, transfer);
        // The written length must equal what the size pass computed, whatever the byte order.
        ASSERT_EQ(out.size(), 166u);
        float weight, z, ty;
        uint8_t bytes[4];
        std::memcpy(bytes, out.data() + 160, 4);
        // Reversing the four bytes undoes the swap, so the same expected value holds for both
        // passes. The reads below do the same.
        if (swap)
            std::swap(bytes[0], bytes[3]), std::swap(bytes[1], bytes[2]);
        std::memcpy(&weight, bytes, 4);
        EXPECT_EQ(weight, 0.25f);
        // The pivot follows the three transforms at 144, and its z is the third float, 8 bytes
        // further on.
        std::memcpy(bytes, out.data() + 144 + 8, 4);
        if (swap)
            std::swap(bytes[0], bytes[3]), std::swap(bytes[1], bytes[2]);
        std::memcpy(&z, bytes, 4);
        EXPECT_EQ(z, 7.0f);
        // Offset 4 is the y of m_AvatarX.t, the first transform written.
        std::memcpy(bytes, out.data() + 4, 4);
        if (swap)
            std::swap(bytes[0], bytes[3]), std::swap(bytes[1], bytes[2]);
        std::memcpy(&ty, bytes, 4);
        EXPECT_EQ(ty, 2.0f);
        // The rotation of the first transform starts at 16, its w at 28.
        float w;
        std::memcpy(bytes, out.data() + 28, 4);
        if (swap)
            std::swap(bytes[0], bytes[3]), std::swap(bytes[1], bytes[2]);
        std::memcpy(&w, bytes, 4);
        EXPECT_EQ(w, 1.0f);
        // The flags are bytes, never swapped.
        EXPECT_EQ(out[164], 1);
        // Both flags are 1: m_FirstEval by default and m_SkeletonPoseOutputReady because it was
        // set above.
        EXPECT_EQ(out[165], 1);
    }

    dynamic_array<uint8_t> words;
    BlobBuildTransfer transfer(words, kTransferSwapEndian, -2);
    const uint32_t values[2] = {0x01020304u, 0x0A0B0C0Du};
    WriteUInt32Array(values, 0, transfer);
    // Zero elements write nothing at all, not even a count.
    EXPECT_EQ(words.size(), 0u);
    WriteUInt32Array(values, 2, transfer);
    // Two words take exactly 8 bytes, so no count is written ahead of them; the caller has to
    // store it elsewhere.
    ASSERT_EQ(words.size(), 8u);
    // On a little-endian machine 0x01020304 lies in memory as 04 03 02 01. Swapped, it starts with
    // 01, and the second word ends with its lowest byte, 0D.
    EXPECT_EQ(words[0], 0x01);
    EXPECT_EQ(words[7], 0x0D);
}
