/*
 * Checks the stored form of the legacy animation component: its type tree, its exact bytes, how
 * current and version 2 data are read back, and the order in which its clip references are
 * visited. The helpers all run the component's one transfer function and differ in the transfer
 * object they pass, so writing, reading, tree building and remapping cover the same field list.
 * Two plain structs spell out the stored layouts independently, which gives the tests bytes that
 * do not come from the component's own code.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/Animation/LegacyAnimation.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "tests/Runtime/Animation/AnimationTestSupport.h"
#include "tests/support/Serialize/SerializeTestSupport.h"
#include "tests/support/Serialize/TypeTreeTestSupport.h"

namespace
{
// The component comes from Object::Produce, so it is released through DestroySingleObject rather
// than by the default delete.
struct AnimationDeleter
{
    void operator()(Animation* animation) const { DestroySingleObject(animation); }
};
typedef std::unique_ptr<Animation, AnimationDeleter> AnimationPtr;

AnimationPtr MakeAnimation()
{
    return AnimationPtr(
        dynamic_cast<Animation*>(Object::Produce(kClassAnimation, 0, MemLabel::BaseObject, kCreateObjectDefault)));
}

// The writer works through a cache, so CompleteWriting has to run before the bytes are returned.
template <class Writer>
dynamic_array<uint8_t> Write(Animation& animation)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    Writer writer(0);
    writer.GetCachedWriter().InitWrite(sink);
    animation.VirtualRedirectTransfer(writer);
    writer.GetCachedWriter().CompleteWriting();
    return bytes;
}

// Serves the native and the swapped reader alike. Both take the fields in the component's current
// order, so the bytes must have the current layout.
template <class Reader>
void Read(Animation& animation, const dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader source(bytes);
    Reader reader(0, MemLabel::DynamicArray);
    reader.GetCachedReader().InitRead(source, 0, bytes.size());
    animation.VirtualRedirectTransfer(reader);
}

// Reads with the help of the tree that describes the stored bytes, which is why data of an older
// layout can be given here. The tree must belong to exactly these bytes.
void SafeReadAnimation(Animation& animation, const TypeTree& stored, const dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader source(bytes);
    SafeReadTransfer reader;
    reader.SetupRead(stored.Root(), 0, bytes.size(), 0, MemLabel::DynamicArray);
    reader.GetCachedReader().InitRead(source, 0, bytes.size());
    animation.VirtualRedirectTransfer(reader);
}

// Collects the layout from the transfer function; the tree describes fields and does not hold the
// component's values.
void BuildTree(Animation& animation, TypeTree& tree)
{
    TypeTreeTransfer transfer(tree, 0);
    animation.VirtualRedirectTransfer(transfer);
}

// The current stored form written field by field: the component's own
// writer must agree with it byte for byte, and it gives the swapped bytes.
struct StoredAnimationV3
{
    PPtr<Object> m_GameObject;
    // This and the empty references above and below must equal what a newly produced component
    // writes, because the round-trip test compares the two byte for byte.
    uint8_t m_Enabled = 1;
    PPtr<Object> m_Animation;
    std::vector<PPtr<Object>> m_Animations;
    // These three values repeat what the round-trip test sets on the component; change them
    // together. The culling type is filled in for each case.
    int32_t m_WrapMode = kWrapModeClampAndHold;
    bool m_PlayAutomatically = false;
    bool m_AnimatePhysics = true;
    int32_t m_CullingType = 0;

    static const char* GetTypeString() { return "Animation"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_GameObject);
        TRANSFER(m_Enabled);
        // The single byte of m_Enabled is padded so that the reference after it starts on a
        // four-byte boundary.
        transfer.Align();
        TRANSFER(m_Animation);
        TRANSFER(m_Animations);
        TRANSFER(m_WrapMode);
        TRANSFER(m_PlayAutomatically);
        TRANSFER(m_AnimatePhysics);
        transfer.Align();
        TRANSFER(m_CullingType);
    }
};

// The component as class version 2 stored it: the culling choice as a bool
// after the wrap mode, and the physics switch under its older name.
struct StoredAnimationV2
{
    // The GameObject, enabled flag and clips are left out: the reading goes by the stored tree, so
    // a subset of the fields is enough.
    int32_t m_WrapMode = kWrapModeLoop;
    bool m_AnimateOnlyIfVisible = true;
    bool m_PlayAutomatically = false;
    bool m_PlayFixedFrameRate = true;
    // Not stored itself; it decides whether the culling type is part of both the tree and the
    // bytes.
    bool withCullingType = false;
    int32_t m_CullingType = 0;

    static const char* GetTypeString() { return "Animation"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Puts the version into the tree, from which the reader can tell that this is the older
        // layout.
        transfer.SetVersion(2);
        TRANSFER(m_WrapMode);
        TRANSFER(m_AnimateOnlyIfVisible);
        TRANSFER(m_PlayAutomatically);
        TRANSFER(m_PlayFixedFrameRate);
        transfer.Align();
        if (withCullingType)
            TRANSFER(m_CullingType);
    }
};
} // namespace

TEST(LegacyAnimationLayout, TypeTreeAndBytesFollowTheBehaviourFields)
{
    AnimationPtr animation = MakeAnimation();
    animation->SetWrapMode(kWrapModePingPong);
    animation->SetPlayAutomatically(false);
    animation->SetAnimatePhysics(true);
    animation->SetCullingType(kCullAnimateWhenVisible);

    TypeTree tree;
    BuildTree(*animation, tree);
    const std::vector<TypeTreeRow> rows = DescribeTree(tree);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].type, "Animation");
    EXPECT_EQ(rows[0].version, 3);
    const std::vector<std::pair<std::string, uint32_t>> fields = {
        {"m_Animation", 0x800},         {"m_Animations", 0x800},      {"m_WrapMode", 0},
        {"m_PlayAutomatically", 0x800}, {"m_AnimatePhysics", 0x4000}, {"m_CullingType", 0}};
    // Gathers the direct fields that follow m_Enabled. The flag is updated after the test, so
    // m_Enabled itself is left out, and the mask limits the comparison to the two flag bits 0x4000
    // and 0x800.
    std::vector<std::pair<std::string, uint32_t>> topLevel;
    bool afterEnabled = false;
    for (const TypeTreeRow& row : rows)
    {
        if (row.depth == 1 && afterEnabled)
            topLevel.push_back({row.name, row.metaFlags & 0x4800});
        afterEnabled = afterEnabled || row.name == "m_Enabled";
    }
    EXPECT_EQ(topLevel, fields);
    const std::vector<TypeTreeRow> clip = DescribeSubtree(TypeTree::FindNodeByPath(tree.Root(), "m_Animation"));
    ASSERT_FALSE(clip.empty());
    EXPECT_EQ(clip[0].type, "PPtr<AnimationClip>");

    const dynamic_array<uint8_t> bytes = Write<StreamWriteTransfer>(*animation);
    ASSERT_GE(bytes.size(), 12u);
    // The last twelve bytes are the wrap mode (4), the two bools (0 and 1), two bytes of padding
    // and the culling type (1), lowest byte first.
    const std::vector<uint8_t> end(bytes.end() - 12, bytes.end());
    EXPECT_EQ(end, (std::vector<uint8_t>{4, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0}));
}

TEST(LegacyAnimationRoundTrip, EveryReaderKeepsTheFieldsAndMapsOldCullingTypes)
{
    struct Case
    {
        int32_t stored;
        int32_t read;
    };
    // Stored values 2 and 3 are read as 1, while 5 comes back unchanged, so the mapping touches
    // just those two and does not clamp to a range.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {5, 5}};
    for (const Case& c : cases)
    {
        AnimationPtr source = MakeAnimation();
        source->SetWrapMode(kWrapModeClampAndHold);
        source->SetPlayAutomatically(false);
        source->SetAnimatePhysics(true);
        source->SetCullingType(c.stored);
        const dynamic_array<uint8_t> native = Write<StreamWriteTransfer>(*source);
        StoredAnimationV3 fields;
        fields.m_CullingType = c.stored;
        EXPECT_EQ(ToVector(native), ToVector(WriteStream(fields)));
        // The swapped bytes are taken from the struct, which the line above has shown to match the
        // component's own output.
        const dynamic_array<uint8_t> swapped = WriteStreamSwapped(fields);
        TypeTree tree;
        BuildTree(*source, tree);

        // One new component per reader, so a value left by one reader cannot hide a field missed
        // by another.
        AnimationPtr readers[3] = {MakeAnimation(), MakeAnimation(), MakeAnimation()};
        Read<StreamReadTransfer>(*readers[0], native);
        Read<StreamReadSwappedTransfer>(*readers[1], swapped);
        SafeReadAnimation(*readers[2], tree, native);
        for (AnimationPtr& read : readers)
        {
            SCOPED_TRACE(c.stored);
            EXPECT_EQ(read->GetWrapMode(), kWrapModeClampAndHold);
            EXPECT_FALSE(read->GetPlayAutomatically());
            EXPECT_TRUE(read->GetAnimatePhysics());
            EXPECT_EQ(read->GetCullingType(), c.read);
        }
        // The writer writes what it holds.
        EXPECT_EQ(native[native.size() - 4], uint8_t(c.stored));
    }
}

TEST(LegacyAnimationSafeRead, Version2CullingBoolAndOlderNamesAreRead)
{
    struct Case
    {
        const char* name;
        bool onlyIfVisible;
        bool withCullingType;
        int32_t cullingType;
        int32_t expected;
    };
    // In the third case the bool alone would give "when visible", but the stored 0 is used
    // instead.
    const Case cases[] = {
        {"visible only", true, false, 0, kCullAnimateWhenVisible},
        {"always", false, false, 0, kCullAnimateAlways},
        {"a stored culling type wins", true, true, 0, kCullAnimateAlways},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StoredAnimationV2 stored;
        stored.m_AnimateOnlyIfVisible = c.onlyIfVisible;
        stored.withCullingType = c.withCullingType;
        stored.m_CullingType = c.cullingType;
        TypeTree tree;
        BuildTypeTree(stored, tree);
        AnimationPtr read = MakeAnimation();
        // Starts from a value that no case expects, so a culling type left unread makes the test
        // fail.
        read->SetCullingType(3);
        SafeReadAnimation(*read, tree, WriteStream(stored));
        EXPECT_EQ(read->GetCullingType(), c.expected);
        EXPECT_EQ(read->GetWrapMode(), kWrapModeLoop);
        EXPECT_FALSE(read->GetPlayAutomatically());
        // The value was stored as m_PlayFixedFrameRate, so this checks that the older name is
        // matched to the physics switch.
        EXPECT_TRUE(read->GetAnimatePhysics());
    }
}

TEST(LegacyAnimationRemap, TheDefaultClipThenTheClipListAreVisited)
{
    // Declared before the component, so the clips are destroyed after it.
    ClipPtr first = MakeClip(), second = MakeClip();
    first->SetLegacy(true);
    second->SetLegacy(true);
    AnimationPtr animation = MakeAnimation();
    // The default clip is the second of the list, so the expected order b, a, b tells the default
    // reference apart from the list's entries.
    animation->SetDefaultClip(second.get());
    animation->SetClips({first.get(), second.get()});

    class Recorder : public GenerateIDFunctor
    {
    public:
        int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
        {
            seen.push_back({instanceID, metaFlags});
            // Returning the ID unchanged leaves the component's references as they were; the pass
            // just records them.
            return instanceID;
        }
        std::vector<std::pair<int32_t, uint32_t>> seen;
    } recorder;
    PPtrRemapTransfer transfer(0, &recorder, true);
    animation->VirtualRedirectTransfer(transfer);
    const int32_t a = first->GetInstanceID(), b = second->GetInstanceID();
    const std::vector<std::pair<int32_t, uint32_t>> expected = {{b, 0x800}, {a, 0x800}, {b, 0x800}};
    ASSERT_GE(recorder.seen.size(), expected.size());
    // Other references may be visited before the clips, so the last three are compared. The size
    // check above keeps this subtraction within the vector.
    const std::vector<std::pair<int32_t, uint32_t>> last(recorder.seen.end() - 3, recorder.seen.end());
    EXPECT_EQ(last, expected);
}
