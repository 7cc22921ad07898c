/*
 * Checks how an animation clip is written and read back, in both byte orders and by two readers:
 * the plain stream reader, which goes by the clip's current layout, and the safe reader, which
 * matches fields through a type tree stored with the data. Most tests fill a sample clip, build
 * its tree, write its bytes and read them into a fresh clip. Older data is imitated by patching
 * versions or names in the tree while the bytes stay as they are. Further tests cover reference
 * remapping, fixed-size arrays and damaged data.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/HumanoidCurveNames.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "tests/Runtime/Animation/AnimationTestSupport.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
// Keys are compared byte for byte, which is stricter than comparing floats: 0 and -0 differ, while
// two identical NaNs match. It suits keys that were copied through a stream, not keys that were
// recomputed.
template <class Curve>
void ExpectSameKeys(const Curve& a, const Curve& b)
{
    // A failed ASSERT leaves this helper alone, and the calling test goes on. It protects the loop
    // below from indexing past the shorter curve.
    ASSERT_EQ(a.curve.GetKeyCount(), b.curve.GetKeyCount());
    for (int i = 0; i < a.curve.GetKeyCount(); ++i)
        EXPECT_EQ(std::memcmp(&a.curve.GetKey(i), &b.curve.GetKey(i), sizeof(a.curve.GetKey(i))), 0) << i;
    EXPECT_EQ(a.curve.GetPreInfinity(), b.curve.GetPreInfinity());
    EXPECT_EQ(a.curve.GetPostInfinity(), b.curve.GetPostInfinity());
    EXPECT_EQ(a.path, b.path);
}

// The compiled clip is compared field by field because a raw compare of the whole would compare
// its pointer members and not what they point to. Large arrays are sampled at single elements,
// such as the last finger value, index 19, of the right hand.
void ExpectSameMuscleClip(const kinetra::ClipMuscleConstant& a, const kinetra::ClipMuscleConstant& b)
{
    EXPECT_EQ(a.m_StartTime, b.m_StartTime);
    EXPECT_EQ(a.m_StopTime, b.m_StopTime);
    EXPECT_EQ(a.m_LoopTime, b.m_LoopTime);
    EXPECT_EQ(a.m_KeepOriginalPositionY, b.m_KeepOriginalPositionY);
    EXPECT_EQ(std::memcmp(a.m_IndexArray, b.m_IndexArray, sizeof(a.m_IndexArray)), 0);
    EXPECT_EQ(a.m_DeltaPose.m_DoFArray[3], b.m_DeltaPose.m_DoFArray[3]);
    EXPECT_EQ(a.m_DeltaPose.m_GoalArray[2].m_WeightT, b.m_DeltaPose.m_GoalArray[2].m_WeightT);
    EXPECT_EQ(a.m_DeltaPose.m_RightHandPose.m_DoFArray[19], b.m_DeltaPose.m_RightHandPose.m_DoFArray[19]);
    ASSERT_EQ(a.m_ValueArrayDelta.size(), b.m_ValueArrayDelta.size());
    for (size_t i = 0; i < a.m_ValueArrayDelta.size(); ++i)
        EXPECT_EQ(a.m_ValueArrayDelta[i].m_Stop, b.m_ValueArrayDelta[i].m_Stop);
    const kinetra::Clip* ca = a.m_Clip.Get();
    const kinetra::Clip* cb = b.m_Clip.Get();
    // Both pointers are checked before the nested clips are read through them.
    ASSERT_TRUE(ca != nullptr && cb != nullptr);
    ASSERT_EQ(ca->m_StreamedClip.data.size(), cb->m_StreamedClip.data.size());
    for (size_t i = 0; i < ca->m_StreamedClip.data.size(); ++i)
        EXPECT_EQ(ca->m_StreamedClip.data[i], cb->m_StreamedClip.data[i]);
    EXPECT_EQ(ca->m_DenseClip.m_SampleRate, cb->m_DenseClip.m_SampleRate);
    // For the dense and constant parts the number of values is compared, not the values.
    ASSERT_EQ(ca->m_DenseClip.m_SampleArray.size(), cb->m_DenseClip.m_SampleArray.size());
    ASSERT_EQ(ca->m_ConstantClip.data.size(), cb->m_ConstantClip.data.size());
    ASSERT_TRUE(ca->m_Binding.Get() != nullptr && cb->m_Binding.Get() != nullptr);
    const auto& va = ca->m_Binding->m_ValueArray;
    const auto& vb = cb->m_Binding->m_ValueArray;
    ASSERT_EQ(va.size(), vb.size());
    for (size_t i = 0; i < va.size(); ++i)
        EXPECT_EQ(std::memcmp(&va[i], &vb[i], sizeof(va[i])), 0);
}

// Everything but the rotation keys, which compression quantises.
void ExpectSameClip(AnimationClip& a, AnimationClip& b, bool exactRotations)
{
    // The clips are compared in field order, with the list sizes asserted before elements are
    // indexed. References are compared by instance ID, so the objects they name need not be
    // loaded.
    EXPECT_STREQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.IsLegacy(), b.IsLegacy());
    EXPECT_EQ(a.IsCompressed(), b.IsCompressed());
    EXPECT_EQ(a.GetSampleRate(), b.GetSampleRate());
    EXPECT_EQ(a.GetWrapMode(), b.GetWrapMode());
    EXPECT_EQ(std::memcmp(&a.GetBounds(), &b.GetBounds(), sizeof(AABB)), 0);
    ASSERT_EQ(a.GetRotationCurves().size(), b.GetRotationCurves().size());
    for (size_t i = 0; i < a.GetRotationCurves().size(); ++i)
    {
        const QuaternionCurve& ra = a.GetRotationCurves()[i];
        const QuaternionCurve& rb = b.GetRotationCurves()[i];
        // An uncompressed clip must return its rotation keys bit for bit. A compressed one has
        // gone through packing, so the number of keys and the path must match exactly, but times
        // and values only within 0.01 and slopes within 0.02.
        if (exactRotations)
        {
            ExpectSameKeys(ra, rb);
            continue;
        }
        ASSERT_EQ(ra.curve.GetKeyCount(), rb.curve.GetKeyCount());
        EXPECT_EQ(ra.path, rb.path);
        for (int k = 0; k < ra.curve.GetKeyCount(); ++k)
        {
            EXPECT_NEAR(ra.curve.GetKey(k).time, rb.curve.GetKey(k).time, 0.01f);
            EXPECT_NEAR(ra.curve.GetKey(k).value.w, rb.curve.GetKey(k).value.w, 0.01f);
            EXPECT_NEAR(ra.curve.GetKey(k).outSlope.w, rb.curve.GetKey(k).outSlope.w, 0.02f);
        }
    }
    // The three lists must share one element type, since the braces have to deduce a single pair
    // type. The pairs hold pointers, so no list is copied.
    for (auto [ca, cb] : {std::pair{&a.GetEulerCurves(), &b.GetEulerCurves()},
                          std::pair{&a.GetPositionCurves(), &b.GetPositionCurves()},
                          std::pair{&a.GetScaleCurves(), &b.GetScaleCurves()}})
    {
        ASSERT_EQ(ca->size(), cb->size());
        for (size_t i = 0; i < ca->size(); ++i)
            ExpectSameKeys((*ca)[i], (*cb)[i]);
    }
    ASSERT_EQ(a.GetFloatCurves().size(), b.GetFloatCurves().size());
    for (size_t i = 0; i < a.GetFloatCurves().size(); ++i)
    {
        ExpectSameKeys(a.GetFloatCurves()[i], b.GetFloatCurves()[i]);
        EXPECT_EQ(a.GetFloatCurves()[i].attribute, b.GetFloatCurves()[i].attribute);
        EXPECT_EQ(a.GetFloatCurves()[i].classID, b.GetFloatCurves()[i].classID);
        EXPECT_EQ(a.GetFloatCurves()[i].script.GetInstanceID(), b.GetFloatCurves()[i].script.GetInstanceID());
    }
    ASSERT_EQ(a.GetPPtrCurves().size(), b.GetPPtrCurves().size());
    for (size_t i = 0; i < a.GetPPtrCurves().size(); ++i)
    {
        const PPtrCurve& pa = a.GetPPtrCurves()[i];
        const PPtrCurve& pb = b.GetPPtrCurves()[i];
        EXPECT_EQ(pa.attribute, pb.attribute);
        EXPECT_EQ(pa.path, pb.path);
        EXPECT_EQ(pa.classID, pb.classID);
        ASSERT_EQ(pa.curve.size(), pb.curve.size());
        // The first key is read without a check of its own, so object curves passed here need at
        // least one key.
        EXPECT_EQ(pa.curve[0].time, pb.curve[0].time);
        EXPECT_EQ(pa.curve[0].value.GetInstanceID(), pb.curve[0].value.GetInstanceID());
    }
    ASSERT_EQ(a.GetEvents().size(), b.GetEvents().size());
    for (size_t i = 0; i < a.GetEvents().size(); ++i)
    {
        const AnimationEvent& ea = a.GetEvents()[i];
        const AnimationEvent& eb = b.GetEvents()[i];
        EXPECT_EQ(ea.time, eb.time);
        EXPECT_EQ(ea.functionName, eb.functionName);
        EXPECT_EQ(ea.data, eb.data);
        EXPECT_EQ(ea.objectReferenceParameter.GetInstanceID(), eb.objectReferenceParameter.GetInstanceID());
        EXPECT_EQ(ea.floatParameter, eb.floatParameter);
        EXPECT_EQ(ea.intParameter, eb.intParameter);
        EXPECT_EQ(ea.messageOptions, eb.messageOptions);
    }
    EXPECT_EQ(a.GetMuscleClipSize(), b.GetMuscleClipSize());
    // GetMuscleClip returns null while the stored size is 0, so both clips need a compiled clip
    // and a size other than 0 to be compared here.
    ASSERT_TRUE(a.GetMuscleClip() != nullptr && b.GetMuscleClip() != nullptr);
    ExpectSameMuscleClip(*a.GetMuscleClip(), *b.GetMuscleClip());
}

// An expected top-level field of the clip: its name, its type string and its flags without the
// child-aligned bit.
struct FieldLayout
{
    const char* name;
    const char* type;
    uint32_t meta;
};

// The path is counted from below the root, with dots between levels. Container elements lie under
// "Array.data", so "m_Events.Array.data" is the layout of one event. A path that does not exist
// gives a null iterator, which callers check.
TypeTreeIterator Field(const TypeTree& tree, const char* path)
{
    return TypeTree::FindNodeByPath(tree.Root(), path);
}

void SetFieldVersion(TypeTree& tree, const char* path, int16_t version)
{
    // An empty path stands for the root, whose version is that of the clip as a whole.
    TypeTreeIterator node = path[0] == '\0' ? tree.Root() : Field(tree, path);
    ASSERT_FALSE(node.IsNull()) << path;
    // This changes the tree alone. The reader will treat the bytes as data of the given version
    // although they were written in the current layout.
    tree.GetNode(node.GetIndex()).version = version;
}

void RenameField(TypeTree& tree, const char* path, const char* name)
{
    TypeTreeIterator node = Field(tree, path);
    ASSERT_FALSE(node.IsNull()) << path;
    // A node stores its name as an offset into the tree's strings, so the new name is interned
    // first and the node then pointed at it. To the safe reader the field now has the new name,
    // while its bytes stay in place.
    const uint32_t offset = tree.InternString(name);
    tree.GetNode(node.GetIndex()).nameStrOffset = offset;
}

// The sample clip stored with its own tree, then patched by the caller.
struct StoredClip
{
    TypeTree tree;
    dynamic_array<uint8_t> bytes;
};

// The tree and the bytes are made from the same clip, which keeps them in step. A tree from a clip
// with other options could describe fields in a different form from those in the bytes.
StoredClip StoreSampleClip(const SampleClipOptions& options = SampleClipOptions(), bool otherByteOrder = false)
{
    ClipPtr clip = MakeClip();
    FillSampleClip(*clip, options);
    StoredClip stored;
    BuildClipTypeTree(*clip, stored.tree);
    stored.bytes = WriteClip(*clip, otherByteOrder);
    return stored;
}

// Records the references a remap visits and moves each ID up by 1000. A result such as 3001 from
// 2001 shows that the new ID was written back, and the list shows the order and the flags.
class RecordingRemapper : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        seen.push_back({instanceID, metaFlags});
        return instanceID + 1000;
    }
    std::vector<std::pair<int32_t, uint32_t>> seen;
};
}

TEST(AnimationClipLayout, TypeTreeListsTheFieldsInOrderWithTheirFlags)
{
    ClipPtr clip = MakeClip();
    TypeTree tree;
    BuildClipTypeTree(*clip, tree);
    EXPECT_STREQ(tree.Root().Type(), "AnimationClip");
    EXPECT_EQ(tree.Root().GetNode().version, 6);
    // The order of this table is the order of the fields in a stream, which the plain reader
    // depends on. The align flag sits on the last of the three bools, so padding comes once after
    // the group and not between its members.
    const FieldLayout expected[] = {
        {"m_Name", "string", 0x1},
        {"m_Legacy", "bool", 0},
        {"m_Compressed", "bool", 0x10},
        {"m_UseHighQualityCurve", "bool", 0x10 | kMetaAlignAfter},
        {"m_RotationCurves", "vector", 0x1},
        {"m_CompressedRotationCurves", "vector", 0x1},
        {"m_EulerCurves", "vector", 0x1},
        {"m_PositionCurves", "vector", 0x1},
        {"m_ScaleCurves", "vector", 0x1},
        {"m_FloatCurves", "vector", 0x1},
        {"m_PPtrCurves", "vector", 0x1},
        {"m_SampleRate", "float", 0},
        {"m_WrapMode", "int", 0},
        {"m_Bounds", "AABB", 0},
        {"m_MuscleClipSize", "unsigned int", 0},
        {"m_MuscleClip", "ClipMuscleConstant", 0},
        {"m_ClipBindingConstant", "AnimationClipBindingConstant", 0},
        {"m_Events", "vector", 0x1},
    };
    // The children are walked in step with the table. The null check after the loop proves that
    // the tree has no further field behind the expected ones.
    TypeTreeIterator child = tree.Root().Children();
    for (const FieldLayout& field : expected)
    {
        ASSERT_FALSE(child.IsNull()) << field.name;
        EXPECT_STREQ(child.Name(), field.name);
        EXPECT_STREQ(child.Type(), field.type) << field.name;
        // The child-aligned bit is masked out, so the table states the flags of the field itself
        // and not what its nested fields bring about.
        EXPECT_EQ(child.GetNode().metaFlags & ~uint32_t(kMetaChildAligned), field.meta) << field.name;
        child = child.Next();
    }
    EXPECT_TRUE(child.IsNull());

    struct Nested
    {
        const char* path;
        const char* type;
        int version;
    };
    // Samples from deep inside the tree, mainly where a nested type, a wrapper or a version could
    // change unnoticed. The versions matter to the safe reader: AnimationCurve and
    // ClipMuscleConstant are at 2, the others here at 1.
    const Nested nested[] = {
        {"m_RotationCurves.Array.data", "QuaternionCurve", 1},
        {"m_RotationCurves.Array.data.curve", "AnimationCurve", 2},
        {"m_RotationCurves.Array.data.curve.m_Curve.Array.data.value", "Quaternionf", 1},
        {"m_EulerCurves.Array.data.curve.m_Curve.Array.data.inSlope", "Vector3f", 1},
        {"m_CompressedRotationCurves.Array.data.m_Times.m_BitSize", "UInt8", 1},
        {"m_CompressedRotationCurves.Array.data.m_Slopes.m_Start", "float", 1},
        {"m_FloatCurves.Array.data.script", "PPtr<MonoScript>", 1},
        {"m_PPtrCurves.Array.data.curve.Array.data.value", "PPtr<Object>", 1},
        {"m_MuscleClip", "ClipMuscleConstant", 2},
        {"m_MuscleClip.m_DeltaPose", "HumanPose", 1},
        {"m_MuscleClip.m_DeltaPose.m_GoalArray", "staticvector", 1},
        {"m_MuscleClip.m_Clip", "OffsetPtr", 1},
        {"m_MuscleClip.m_Clip.data.m_Binding.data.m_ValueArray.Array.data", "ValueConstant", 1},
        {"m_MuscleClip.m_IndexArray", "staticvector", 1},
        {"m_ClipBindingConstant.genericBindings.Array.data.classID", "UInt16", 1},
        {"m_Events.Array.data.objectReferenceParameter", "PPtr<Object>", 1},
    };
    for (const Nested& n : nested)
    {
        SCOPED_TRACE(n.path);
        TypeTreeIterator node = Field(tree, n.path);
        ASSERT_FALSE(node.IsNull());
        EXPECT_STREQ(node.Type(), n.type);
        EXPECT_EQ(node.GetNode().version, n.version);
    }
    EXPECT_EQ(Field(tree, "m_RotationCurves.Array.data.curve.m_Curve.Array.data.value").GetNode().metaFlags &
                  kMetaFlowStyle,
              uint32_t(kMetaFlowStyle));
    // A binding is 24 bytes with no alignment inside.
    for (TypeTreeIterator f = Field(tree, "m_ClipBindingConstant.genericBindings.Array.data").Children(); !f.IsNull();
         f = f.Next())
        EXPECT_EQ(f.GetNode().metaFlags & kMetaAlignAfter, 0u) << f.Name();

    // The collector's walk of a compressed clip leaves the packed curves out.
    clip->SetCompressed(true);
    // A second tree is needed because the flag is applied while a tree is built. The packed field
    // disappears, but the plain rotation field keeps its place.
    TypeTree walk;
    BuildClipTypeTree(*clip, walk, kTransferSkipCompressedCurves);
    EXPECT_TRUE(Field(walk, "m_CompressedRotationCurves").IsNull());
    EXPECT_FALSE(Field(walk, "m_RotationCurves").IsNull());
}

TEST(AnimationClipRoundTrip, EveryReadingKindInBothByteOrders)
{
    // The eight cases are the combinations of three switches: packed rotations, swapped byte order
    // and the reader used.
    struct Case
    {
        const char* name;
        bool compressed;
        bool otherByteOrder;
        bool safeRead;
    };
    const Case cases[] = {
        {"stream", false, false, false},
        {"stream, other order", false, true, false},
        {"safe read", false, false, true},
        {"safe read, other order", false, true, true},
        {"compressed stream", true, false, false},
        {"compressed, other order", true, true, false},
        {"compressed safe read", true, false, true},
        {"compressed safe read, other order", true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SampleClipOptions options;
        options.compressed = c.compressed;
        ClipPtr written = MakeClip();
        FillSampleClip(*written, options);
        const dynamic_array<uint8_t> bytes = WriteClip(*written, c.otherByteOrder);
        ClipPtr read = MakeClip();
        // The capture starts before the read, so that a warning raised on intact data fails the
        // case even if the values come out right.
        LogCapture log;
        size_t end;
        if (c.safeRead)
        {
            TypeTree tree;
            BuildClipTypeTree(*written, tree);
            end = SafeReadClip(*read, tree, bytes, c.otherByteOrder);
        }
        else
        {
            end = ReadClip(*read, bytes, c.otherByteOrder);
            // The plain reader has no tree to guide it, so ending exactly at the last byte shows
            // that reading and writing agree on the size of the whole layout.
            EXPECT_EQ(end, bytes.size());
        }
        EXPECT_TRUE(log.Empty()) << (log.Empty() ? "" : log.Messages()[0]);
        ExpectSameClip(*written, *read, !c.compressed);
        // The safe reader replaces the stored bindings with ones made from the compiled clip, so
        // the stored table can be expected after a plain read alone.
        if (!c.safeRead)
        {
            // Without regeneration the stored bindings come back as they were.
            ASSERT_EQ(read->GetBindingConstant().genericBindings.size(), 1u);
            EXPECT_EQ(read->GetBindingConstant().genericBindings[0].customType, 23);
            EXPECT_EQ(read->GetBindingConstant().pptrCurveMapping[0].GetInstanceID(), 2004);
        }
        // Written again, the same bytes.
        if (!c.compressed && !c.safeRead)
        {
            // Writing again must reproduce the bytes in the two uncompressed plain cases. Packed
            // rotations are rounded, and a safe read has regenerated the bindings, so neither is
            // held to the same bytes.
            const std::vector<uint8_t> again = ToVector(WriteClip(*read, c.otherByteOrder));
            const std::vector<uint8_t> first = ToVector(bytes);
            ASSERT_EQ(again.size(), first.size());
            for (size_t i = 0; i < first.size(); ++i)
                ASSERT_EQ(again[i], first[i]) << "at " << i;
        }
    }
}

TEST(AnimationClipRoundTrip, CompressedClipKeepsOnlyItsPackedRotationsInStreams)
{
    SampleClipOptions options;
    options.compressed = true;
    ClipPtr clip = MakeClip();
    FillSampleClip(*clip, options);
    const dynamic_array<uint8_t> bytes = WriteClip(*clip);
    // Read as an uncompressed layout, the plain rotation curves are empty.
    ClipPtr probe = MakeClip();
    ReadClip(*probe, bytes);
    // Reading the compressed stream has unpacked the rotations into plain curves. With the flag
    // cleared they are written as plain curves, so the third clip shows that all three keys came
    // through, the last at 1.25.
    probe->SetCompressed(false);
    const dynamic_array<uint8_t> plain = WriteClip(*probe);
    ClipPtr reread = MakeClip();
    ReadClip(*reread, plain);
    ASSERT_EQ(reread->GetRotationCurves().size(), 1u);
    EXPECT_EQ(reread->GetRotationCurves()[0].curve.GetKeyCount(), 3);
    EXPECT_FLOAT_EQ(reread->GetRotationCurves()[0].curve.GetKey(2).time, 1.25f);

    // The collector's walk writes and reads no packed curves at all.
    const dynamic_array<uint8_t> walk = WriteClip(*clip, false, kTransferSkipCompressedCurves);
    EXPECT_LT(walk.size(), bytes.size());
    ClipPtr walked = MakeClip();
    FillSampleClip(*walked, options);
    // The list is emptied by hand, so a rotation curve found after the read could only have come
    // from the stream.
    walked->GetRotationCurves().clear();
    // The reader must be given the flag used for writing. Without it, it would look for packed
    // curves that the stream does not hold and lose its place.
    EXPECT_EQ(ReadClip(*walked, walk, false, kTransferSkipCompressedCurves), walk.size());
    EXPECT_TRUE(walked->GetRotationCurves().empty());
}

TEST(AnimationClipRoundTrip, ClipWithoutCompiledClipIsWrittenWithADefaultOne)
{
    SampleClipOptions options;
    options.withMuscleClip = false;
    ClipPtr clip = MakeClip();
    FillSampleClip(*clip, options);
    // The size claims a compiled clip that was not made. The writer puts a default one in its
    // place so that the layout stays whole, and the size other than 0 is what lets GetMuscleClip
    // return it after the read.
    clip->SetMuscleClipSize(4096);
    ClipPtr read = MakeClip();
    const dynamic_array<uint8_t> bytes = WriteClip(*clip);
    EXPECT_EQ(ReadClip(*read, bytes), bytes.size());
    ASSERT_NE(read->GetMuscleClip(), nullptr);
    EXPECT_EQ(read->GetMuscleClip()->m_StartTime, 0.0f);
    EXPECT_EQ(read->GetMuscleClip()->m_StopTime, 1.0f);
    EXPECT_TRUE(read->GetMuscleClip()->m_KeepOriginalPositionY);
    // Index 154 is the last of the 155 humanoid curves, so this checks that the default of -1
    // reaches the end of the array.
    EXPECT_EQ(read->GetMuscleClip()->m_IndexArray[154], -1);
    // An empty array keeps no memory.
    EXPECT_EQ(read->GetMuscleClip()->m_ValueArrayReferencePose.size(), 0u);
    EXPECT_TRUE(read->GetMuscleClip()->m_ValueArrayReferencePose.data.IsNull());
}

TEST(AnimationClipCompiledClip, StoredSizeSizesOneBlockAndAnImpossibleOneIsNotReserved)
{
    struct Case
    {
        const char* name;
        uint32_t storedSize;
        bool warned;
    };
    // The second size, 0xFFFFFF00, is the 4294967040 named in the warning. It exceeds the bytes
    // there are to read, so it cannot be true.
    const Case cases[] = {
        {"a size that holds the compiled clip", 16384, false},
        {"a size beyond the data", 0xFFFFFF00u, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClipPtr clip = MakeClip();
        FillSampleClip(*clip);
        clip->SetMuscleClipSize(c.storedSize);
        const dynamic_array<uint8_t> bytes = WriteClip(*clip);
        TypeTree tree;
        BuildClipTypeTree(*clip, tree);
        // Both readers go through the same checks, because each has to deal with the stored size
        // before it reads the compiled clip.
        for (bool safe : {false, true})
        {
            ClipPtr read = MakeClip();
            LogCapture log;
            if (safe)
                SafeReadClip(*read, tree, bytes);
            else
                ReadClip(*read, bytes);
            // Comparing with the expected flag covers both directions: the false size must be
            // reported, and the usable one must pass without this warning.
            EXPECT_EQ(log.Contains("claims 4294967040 bytes"), c.warned);
            ASSERT_NE(read->GetMuscleClip(), nullptr);
            EXPECT_EQ(read->GetMuscleClip()->m_StopTime, 1.75f);
            // One block is expected in either case. A usable size is reserved up front, and a
            // rejected one leaves the allocator to open a block as the data arrives.
            EXPECT_EQ(read->GetClipAllocator().GetBlockCount(), 1u);
        }
    }
}

TEST(AnimationClipCompiledClip, OlderCompiledClipsTookTheLoopFlagFromLoopBlend)
{
    for (int version : {1, 2})
    {
        SCOPED_TRACE(version);
        ClipPtr clip = MakeClip();
        FillSampleClip(*clip);
        // The two flags are set to opposite values, so the result tells which one the reader used.
        // Version 1 takes the loop flag from m_LoopBlend and gives true; version 2 reads
        // m_LoopTime and gives false.
        clip->GetMuscleClip()->m_LoopTime = false;
        clip->GetMuscleClip()->m_LoopBlend = true;
        TypeTree tree;
        BuildClipTypeTree(*clip, tree);
        SetFieldVersion(tree, "m_MuscleClip", int16_t(version));
        ClipPtr read = MakeClip();
        SafeReadClip(*read, tree, WriteClip(*clip));
        EXPECT_EQ(read->IsLooping(), version == 1);
        EXPECT_TRUE(read->GetMuscleClip()->m_LoopBlend);
    }
}

TEST(AnimationClipSafeRead, OlderVersionsAndNamesAreConverted)
{
    struct Case
    {
        const char* name;
        int version;
        const char* floatAttribute;
        bool addMuscleCurve;
        const char* expectedAttribute;
        bool legacy;
    };
    // At version 4 the motion curves of a clip that is not humanoid are renamed, "MotionQ.w" to
    // "RootQ.w", while a humanoid clip keeps them. From version 5 names stay as stored. Up to
    // version 5 a clip that does not state its animation type is taken as legacy, whatever its own
    // flag says; at version 6 the stored flag counts, false here.
    const Case cases[] = {
        {"v4 motion curve becomes a root curve", 4, "MotionQ.w", false, "RootQ.w", true},
        {"v4 humanoid clip keeps motion curves", 4, "MotionQ.w", true, "MotionQ.w", true},
        {"v5 without animation type is legacy", 5, "MotionT.x", false, "MotionT.x", true},
        {"v6 keeps its own flags", 6, "MotionT.x", false, "MotionT.x", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClipPtr clip = MakeClip();
        SampleClipOptions options;
        // The compiled clip is left out and the bindings are cleared below because a binding on
        // the Animator together with a compiled clip also makes a clip humanoid. The float curves
        // alone should decide that here.
        options.withMuscleClip = false;
        FillSampleClip(*clip, options);
        clip->GetBindingConstant().genericBindings.clear();
        clip->GetFloatCurves()[0].classID = kClassAnimator;
        clip->GetFloatCurves()[0].attribute = c.floatAttribute;
        if (c.addMuscleCurve)
        {
            // One muscle curve is enough to make the clip humanoid. It is added at the end, so the
            // curve under test stays at index 0.
            FloatCurve muscle;
            muscle.classID = kClassAnimator;
            muscle.attribute = "Spine Front-Back";
            clip->GetFloatCurves().push_back(muscle);
        }
        TypeTree tree;
        BuildClipTypeTree(*clip, tree);
        // The root's version decides which conversions run. The tree still lists the current
        // fields, so a case differs from real old data in that respect.
        SetFieldVersion(tree, "", int16_t(c.version));
        ClipPtr read = MakeClip();
        SafeReadClip(*read, tree, WriteClip(*clip));
        EXPECT_EQ(read->GetFloatCurves()[0].attribute, c.expectedAttribute);
        EXPECT_EQ(read->IsLegacy(), c.legacy);
    }

    // The old name of the compression flag.
    ClipPtr clip = MakeClip();
    FillSampleClip(*clip);
    clip->SetCompressed(true);
    TypeTree tree;
    BuildClipTypeTree(*clip, tree);
    // The stored flag can now be found under its old name alone. If that name were not recognised,
    // the flag would keep its initial value and IsCompressed below would be false.
    RenameField(tree, "m_Compressed", "m_UseCompression");
    ClipPtr read = MakeClip();
    SafeReadClip(*read, tree, WriteClip(*clip));
    EXPECT_TRUE(read->IsCompressed());
    ASSERT_EQ(read->GetRotationCurves().size(), 1u);
    EXPECT_EQ(read->GetRotationCurves()[0].curve.GetKeyCount(), 3);
}

namespace
{
// Version 5 data that still says what kind of clip it is.
struct StoredClipWithAnimationType
{
    EngineString m_Name;
    int32_t m_AnimationType = 0;
    // The version is a member and not a constant, so that the same two fields can be stored as
    // version 5 or version 6.
    int version = 5;
    // The root carries the type name of a real clip, so that this small struct can stand in for
    // stored clip data.
    static const char* GetTypeString() { return "AnimationClip"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        TRANSFER(m_Name);
        TRANSFER(m_AnimationType);
    }
};
}

TEST(AnimationClipSafeRead, AnimationTypeDecidesLegacyOnlyUpToVersion5)
{
    struct Case
    {
        int version;
        int32_t animationType;
        bool legacy;
    };
    // At version 5 an animation type of 1 means legacy and 2 does not. At version 6 the type is
    // ignored, and since the data has no m_Legacy field the flag keeps its initial false.
    const Case cases[] = {{5, 1, true}, {5, 2, false}, {6, 1, false}};
    for (const Case& c : cases)
    {
        // The trace joins both numbers: version 5 with type 1 shows as 51.
        SCOPED_TRACE(c.version * 10 + c.animationType);
        StoredClipWithAnimationType stored;
        stored.m_Name = "Old";
        stored.m_AnimationType = c.animationType;
        stored.version = c.version;
        TypeTree tree;
        BuildTypeTree(stored, tree);
        ClipPtr read = MakeClip();
        // The data holds two fields, so this works with the safe reader alone: it looks fields up
        // by name, where the plain reader would take the next bytes for m_Legacy.
        SafeReadClip(*read, tree, WriteStream(stored));
        EXPECT_EQ(read->IsLegacy(), c.legacy);
        EXPECT_STREQ(read->GetName(), "Old");
        // Fields the data lacks keep their initial values.
        EXPECT_EQ(read->GetSampleRate(), 60.0f);
        // A missing compiled clip leaves the default one.
        ASSERT_NE(read->GetOrCreateMuscleClip(), nullptr);
        EXPECT_EQ(read->GetOrCreateMuscleClip()->m_StopTime, 1.0f);
    }
}

TEST(AnimationClipSafeRead, CompressedClipWithoutPackedCurvesKeepsItsRotations)
{
    ClipPtr clip = MakeClip();
    FillSampleClip(*clip);
    clip->SetCompressed(true);
    TypeTree tree;
    // The tree and the bytes are made with the same flag, so they agree: the clip says it is
    // compressed, yet neither holds packed curves.
    BuildClipTypeTree(*clip, tree, kTransferSkipCompressedCurves);
    const dynamic_array<uint8_t> bytes = WriteClip(*clip, false, kTransferSkipCompressedCurves);
    ClipPtr read = MakeClip();
    // The clip to be read into starts with rotations of its own. The data brings none, so the
    // three keys expected below are these, and unpacking an absent field must not clear them.
    FillSampleClip(*read);
    SafeReadClip(*read, tree, bytes);
    ASSERT_EQ(read->GetRotationCurves().size(), 1u);
    EXPECT_EQ(read->GetRotationCurves()[0].curve.GetKeyCount(), 3);
}

TEST(AnimationClipSafeRead, BindingsAreRegeneratedFromTheCompiledClipInPlaceOfStoredOnes)
{
    struct Case
    {
        const char* name;
        bool storedBindings;
        bool withValues;
    };
    const Case cases[] = {
        {"stored bindings and a value table", true, true},
        {"no stored bindings", false, true},
        {"no value table", true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClipPtr clip = MakeClip();
        FillSampleClip(*clip);
        TypeTree tree;
        if (!c.withValues)
        {
            BlobVectorView<kinetra::ValueConstant> values{clip->GetMuscleClip()->m_Clip->m_Binding->m_ValueArray};
            // The value table is emptied before the tree and the bytes are made, so the stored
            // clip has a compiled clip that describes no values.
            SerializeContainer<BlobVectorView<kinetra::ValueConstant>>::Resize(values, 0, MemLabel::Animation);
        }
        BuildClipTypeTree(*clip, tree);
        // Under a name the reader does not know, the stored table is passed over, as if the data
        // had none.
        if (!c.storedBindings)
            RenameField(tree, "m_ClipBindingConstant", "m_SomethingElse");
        ClipPtr read = MakeClip();
        SafeReadClip(*read, tree, WriteClip(*clip));
        const auto& bindings = read->GetBindingConstant().genericBindings;
        if (!c.withValues)
        {
            // Nothing to regenerate from: the stored table stays.
            ASSERT_EQ(bindings.size(), 1u);
            // A custom type of 23 marks the binding as the stored one, since regenerated bindings
            // carry 0.
            EXPECT_EQ(bindings[0].customType, 23);
            continue;
        }
        // Position (3 values), rotation (4 values), then one float: three
        // bindings, and nothing of the stored table before them.
        ASSERT_EQ(bindings.size(), 3u);
        // Several values of one property make one binding: eight values, 3 + 4 + 1, become three
        // entries. The transform bindings name their object by the hash of its path, while the
        // float has path 0 and is identified by the hash of its attribute.
        EXPECT_EQ(bindings[0].path, HashName("Hips"));
        EXPECT_EQ(bindings[0].attribute, uint32_t(kBindTransformPosition));
        EXPECT_EQ(bindings[0].classID, kClassTransform);
        EXPECT_EQ(bindings[1].attribute, uint32_t(kBindTransformRotation));
        EXPECT_EQ(bindings[1].classID, kClassTransform);
        EXPECT_EQ(bindings[2].path, 0u);
        EXPECT_EQ(bindings[2].attribute, HashName("Speed"));
        EXPECT_EQ(bindings[2].classID, kClassAnimator);
        for (const GenericBinding& binding : bindings)
        {
            // Regenerated bindings have no script, no custom type and no object-reference mark, so
            // these checks also show that nothing was carried over from the stored entry.
            EXPECT_EQ(binding.script.GetInstanceID(), 0);
            EXPECT_EQ(binding.customType, 0);
            EXPECT_EQ(binding.isPPtrCurve, 0);
        }
    }
}

namespace
{
// The writing side of the static vector test: an array of free length, stored under the type and
// field names that FixedIndexes uses, so that either reader can put the data into the fixed form.
struct StoredIndexes
{
    dynamic_array<int32_t> m_IndexArray;
    // A marker behind the array. It reads back correctly only if the reader consumed exactly the
    // stored number of elements.
    float after = 0;
    static const char* GetTypeString() { return "Indexes"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The type string makes the dynamic array appear in the tree as a static vector, which is
        // what the reading side expects to find.
        transfer.TransferWithTypeString(m_IndexArray, "m_IndexArray", "staticvector");
        TRANSFER(after);
    }
};

struct FixedIndexes
{
    // The array starts at zero, so an element the data does not reach can be told from one that
    // was read.
    int32_t m_IndexArray[kinetra::kHumanoidCurveCount] = {};
    float after = 0;
    static const char* GetTypeString() { return "Indexes"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The view gives a plain C array the interface of a container with a fixed capacity. It
        // refers to the member, so the values read land in m_IndexArray.
        StaticVectorView<int32_t, kinetra::kHumanoidCurveCount> view{m_IndexArray};
        transfer.Transfer(view, "m_IndexArray");
        TRANSFER(after);
    }
};
}

TEST(AnimationClipCompiledClip, StaticVectorsDropWhatIsBeyondTheirCapacity)
{
    // The lengths lie above, exactly at and below the capacity of 155.
    for (size_t stored : {size_t(160), size_t(155), size_t(3)})
    {
        SCOPED_TRACE(stored);
        StoredIndexes source;
        // Values start at 1, so a stored element cannot be mistaken for an untouched one.
        for (size_t i = 0; i < stored; ++i)
            source.m_IndexArray.push_back(int32_t(i) + 1);
        source.after = 42.5f;
        TypeTree tree;
        BuildTypeTree(source, tree);
        for (bool otherOrder : {false, true})
        {
            const dynamic_array<uint8_t> bytes = otherOrder ? WriteStreamSwapped(source) : WriteStream(source);
            FixedIndexes streamed;
            if (otherOrder)
                ReadStreamSwapped(streamed, bytes);
            else
                ReadStream(streamed, bytes);
            FixedIndexes safe;
            // One tree serves both byte orders, since it describes the layout and not the bytes.
            // The flag tells the reader to swap.
            SafeRead(safe, tree, bytes, otherOrder ? uint32_t(kTransferSwapEndian) : 0u);
            for (const FixedIndexes* read : {&streamed, &safe})
            {
                // With 160 elements stored, the five beyond the capacity, 20 bytes, must be
                // skipped and not just ignored, or the marker would be read from inside the array.
                EXPECT_EQ(read->after, 42.5f);
                EXPECT_EQ(read->m_IndexArray[0], 1);
                // The last element kept is at index 154 with the value 155 for 160 or 155 stored
                // ones, and at index 2 with the value 3 for three.
                EXPECT_EQ(read->m_IndexArray[std::min<size_t>(stored, 155) - 1],
                          int32_t(std::min<size_t>(stored, 155)));
                if (stored < 155)
                {
                    EXPECT_EQ(read->m_IndexArray[stored], 0);
                }
            }
        }
    }
}

TEST(AnimationClipRemap, ReferencesAreVisitedInOrderWithTheirFlags)
{
    ClipPtr clip = MakeClip();
    FillSampleClip(*clip);
    RecordingRemapper remapper;
    PPtrRemapTransfer transfer(0, &remapper, true);
    clip->VirtualRedirectTransfer(transfer);
    // The order follows the clip's fields: 2001 is the script of the float curve, 2004 the object
    // mapped by the binding constant and 2003 the object of the event. The second number of a pair
    // holds the flags passed to the functor.
    const std::vector<std::pair<int32_t, uint32_t>> expected = {{2001, 1}, {2002, 1}, {2011, 1},
                                                                {2021, 0}, {2004, 0}, {2003, 1}};
    EXPECT_EQ(remapper.seen, expected);
    EXPECT_EQ(clip->GetFloatCurves()[0].script.GetInstanceID(), 3001);
    EXPECT_EQ(clip->GetEvents()[0].objectReferenceParameter.GetInstanceID(), 3003);

    ClipPtr rotationsOnly = MakeClip();
    // Rotation curves hold no references, so a clip with nothing else must visit none.
    rotationsOnly->GetRotationCurves().push_back(QuaternionCurve());
    RecordingRemapper none;
    PPtrRemapTransfer walk(0, &none, false);
    rotationsOnly->VirtualRedirectTransfer(walk);
    EXPECT_TRUE(none.seen.empty());
}

TEST(AnimationClipCorruptData, EveryTruncationAndFlippedByteReadsWithoutHarm)
{
    // A compressed clip is used so that damage also reaches the packed curves, whose counts and
    // bit sizes have to be checked before unpacking.
    SampleClipOptions options;
    options.compressed = true;
    const StoredClip stored = StoreSampleClip(options);
    LogCapture log;
    // The cuts start with no data at all. The step of 7 is odd, so they fall at different
    // positions within four-byte values and not just between fields.
    for (size_t cut = 0; cut < stored.bytes.size(); cut += 7)
    {
        dynamic_array<uint8_t> part;
        part.assign(stored.bytes.begin(), stored.bytes.begin() + cut);
        ClipPtr streamed = MakeClip();
        // The results are not compared, since a damaged clip may hold odd values. What counts is
        // that both readers return.
        ReadClip(*streamed, part);
        ClipPtr safe = MakeClip();
        SafeReadClip(*safe, stored.tree, part);
    }
    for (size_t at = 0; at < stored.bytes.size(); at += 5)
    {
        // A fresh copy for every position keeps the damage to a single byte, so an earlier flip
        // cannot hide a later one.
        dynamic_array<uint8_t> flipped = stored.bytes;
        // All eight bits are inverted: a zero byte becomes 255, which turns a small count into a
        // very large or negative one when it hits the high byte.
        flipped[at] ^= 0xFF;
        // The bytes were written in the native order, so reading them as the other order also
        // distorts the undamaged numbers: a count of 1 is read as 16777216.
        for (bool otherOrder : {false, true})
        {
            ClipPtr streamed = MakeClip();
            ReadClip(*streamed, flipped, otherOrder);
            ClipPtr safe = MakeClip();
            SafeReadClip(*safe, stored.tree, flipped, otherOrder);
        }
    }
    // At least one of the damaged reads must have been reported, so the readers do not pass over
    // the damage in complete silence.
    EXPECT_GT(log.Size(), 0u);
}
