/*
 * Reads objects whose stored layout differs from the layout of the class that reads them. Pairs of
 * structs under one type name play the stored and the reading side: the fixture writes the first,
 * sends its tree through the blob form and reads the second by field name, once in each byte
 * order. Two further tests drive SafeReadTransfer step by step and read a root with an unexpected
 * name. Older field names and the PPtr hooks are set outside the transfer, so names must be
 * registered before a read and the hooks reset after use.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/Log/LogCapture.h"
#include "Runtime/Serialize/PPtrTransferHooks.h"
#include "Runtime/Serialize/SafeReadTables.h"
#include "tests/support/Serialize/SerializeTestObjects.h"
#include "tests/support/Serialize/SerializeTestSupport.h"
#include "tests/support/Serialize/TypeTreeWriters.h"

namespace
{
// Version 1 of a class as an old file stored it.
struct PlayerV1
{
    int32_t m_Speed = 0;
    uint16_t m_Count = 0;
    bool m_Active = false;
    EngineString m_OldTitle;
    dynamic_array<int32_t> m_Scores;
    dynamic_array<EngineString> m_Names;
    dynamic_array<Vector3f> m_Points;
    dynamic_array<uint8_t> m_Bytes;
    Vector3f m_Position;
    float m_Removed = 0;
    TestTextureReference m_Target;
    dynamic_array<TestTextureReference> m_Targets;
    int64_t m_Big = 0;
    ColorRGBA32 m_Tint;

    // Both versions answer "Player", the type name under which SetUp registers the older field
    // name.
    static const char* GetTypeString() { return "Player"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Speed);
        TRANSFER(m_Count);
        TRANSFER(m_Active);
        // The three fields above take 4 + 2 + 1 = 7 bytes, so padding follows. The alignment is
        // also recorded in the tree as a flag on m_Active, which is how a reader with another
        // layout learns of the padding.
        transfer.Align();
        TRANSFER(m_OldTitle);
        TRANSFER(m_Scores);
        TRANSFER(m_Names);
        TRANSFER(m_Points);
        TRANSFER(m_Bytes);
        transfer.Align();
        TRANSFER(m_Position);
        TRANSFER(m_Removed);
        TRANSFER(m_Target);
        TRANSFER(m_Targets);
        TRANSFER(m_Big);
        TRANSFER(m_Tint);
    }
};

// Version 2: a renamed field, reordered fields, new types, a new field and
// a dropped one.
struct PlayerV2
{
    // The defaults differ from the stored values, so the test can tell a field that was read from
    // one that was left alone.
    EngineString m_Title = "untitled";
    dynamic_array<EngineString> m_Names;
    float m_Speed = 0;
    Vector3f m_Position;
    int32_t m_Count = 0;
    int32_t m_Active = 0;
    dynamic_array<float> m_Scores;
    dynamic_array<Vector3f> m_Points;
    dynamic_array<uint8_t> m_Bytes;
    int32_t m_Added = 99;
    // Starts as true, so that false can only come from the transfer's answer after m_Added.
    bool m_AddedWasRead = true;
    // The stored number is 5, so -5 after the read means that nothing was written here.
    int32_t m_Big = -5;
    TestReference m_Target;
    dynamic_array<TestReference> m_Targets;
    ColorRGBA32 m_Tint;

    static const char* GetTypeString() { return "Player"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Title);
        TRANSFER(m_Names);
        TRANSFER(m_Speed);
        TRANSFER(m_Position);
        TRANSFER(m_Count);
        TRANSFER(m_Active);
        TRANSFER(m_Scores);
        TRANSFER(m_Points);
        TRANSFER(m_Bytes);
        transfer.Align();
        TRANSFER(m_Added);
        // DidReadLastField speaks of the field just transferred, so the question has to follow
        // m_Added directly. The constexpr test drops the call for other transfer types, which then
        // need no such method.
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
            m_AddedWasRead = transfer.DidReadLastField();
        TRANSFER(m_Big);
        TRANSFER(m_Target);
        TRANSFER(m_Targets);
        TRANSFER(m_Tint);
    }
};

// The stored name contains spaces, so it is passed as a literal and not through TRANSFER, which
// names a field after its member.
struct CameraV1
{
    bool m_Ortho = false;
    static const char* GetTypeString() { return "Camera"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Ortho, "is ortho graphic");
    }
};
// Asks for the same value under another name. The stored field is found only through an older name
// that applies to "Camera".
struct CameraV2
{
    bool m_Ortho = false;
    static const char* GetTypeString() { return "Camera"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Ortho, "orthographic");
    }
};
// Inherits the field request unchanged and hides only the type name, so a different result can
// come only from the name of the enclosing type.
struct NotACamera : CameraV2
{
    static const char* GetTypeString() { return "Light"; }
};

struct ScriptData
{
    int32_t m_Value = 0;
    static const char* GetTypeString() { return "MonoBehaviour"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // This has to come before the field is asked for. Older names are looked up under the
        // enclosing type, and under "MonoBehaviour" the name registered for "EnemyScript" would
        // not apply.
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
            transfer.SetCurrentTypeName("EnemyScript");
        transfer.Transfer(m_Value, "health");
    }
};
// Holds the stored 40 under the old name "hitPoints", while ScriptData starts at 0 and asks for
// "health".
struct StoredScript
{
    int32_t m_Value = 40;
    static const char* GetTypeString() { return "MonoBehaviour"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Value, "hitPoints");
    }
};

struct AlignedStored
{
    uint8_t m_Tag = 0x11;
    // The four bytes all differ, so a read that starts at a wrong offset cannot give the same
    // number.
    int32_t m_Value = 0x01020304;
    static const char* GetTypeString() { return "Aligned"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Tag);
        transfer.Align();
        TRANSFER(m_Value);
    }
};
// Neither asks for m_Tag nor aligns, so the place of m_Value has to come from the stored tree.
struct AlignedReader
{
    int32_t m_Value = 0;
    static const char* GetTypeString() { return "Aligned"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Value);
    }
};

// A reference stored with m_FileID only, or empty.
struct HalfReference
{
    int32_t m_FileID = 21;
    bool m_Stored = true;
    static const char* GetTypeString() { return KOVEX_COMMON_STRING("PPtr<Texture2D>"); }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The same method writes the bytes and builds the tree, so a false m_Stored leaves the
        // half out of both and the stored reference has no children.
        if (m_Stored)
            TRANSFER(m_FileID);
    }
};
struct HalfHolder
{
    HalfReference m_Other;
    static const char* GetTypeString() { return "Holder"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Other);
    }
};
struct Holder
{
    TestReference m_Other;
    static const char* GetTypeString() { return "Holder"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Other);
    }
};
// Uses the field name of Holder with an int in place of the reference, so the name matches and the
// type does not.
struct IntHolder
{
    int32_t m_Other = 0;
    static const char* GetTypeString() { return "Holder"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Other);
    }
};

PlayerV1 MakePlayerV1()
{
    PlayerV1 player;
    player.m_Speed = 12;
    // A missed swap would give 0xFEFF, and extending by sign instead of zero would give -2.
    player.m_Count = 0xFFFE;
    player.m_Active = true;
    player.m_OldTitle = "hero of the stored file";
    player.m_Scores = {3, -4, 16777217};
    // Empty, short and long names give elements of different sizes, so the place of a later one
    // cannot be had by multiplying an index by a size.
    player.m_Names = {EngineString("a"), EngineString(""),  EngineString("a name long enough for the heap"),
                      EngineString("d"), EngineString("e"), EngineString("last")};
    player.m_Points = {Vector3f(1, 2, 3), Vector3f(4, 5, 6)};
    // The values count down from 9, so index i holds 9 - i and index 7 holds 2.
    player.m_Bytes = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    player.m_Position = Vector3f(-1, 0.5f, 8);
    player.m_Removed = 1.5f;
    player.m_Target.instanceID = 31;
    player.m_Targets = {TestTextureReference{4}, TestTextureReference{6}};
    player.m_Big = 5;
    player.m_Tint = ColorRGBA32(1, 2, 3, 4);
    return player;
}

// The tree as a file stores it: through the blob form and back.
TypeTree StoredTree(const TypeTree& generated, bool otherByteOrder)
{
    // A tree read back from its blob contains only what the file format keeps, so the safe read
    // cannot lean on something that just the freshly built tree has.
    const std::vector<uint8_t> blob = WriteBlobTypeTree(generated, otherByteOrder);
    const uint8_t* cursor = blob.data();
    TypeTree stored;
    EXPECT_TRUE(ReadTypeTree(stored, cursor, blob.data() + blob.size(), 15, otherByteOrder));
    return stored;
}

// The parameter tells whether data and tree are stored in the other byte order. Write and Flags
// both follow it and have to be used together, since swapped bytes read without the flag give
// wrong numbers.
class SchemaEvolution : public ::testing::TestWithParam<bool>
{
protected:
    // Runs before each test, so the same triple is registered again and again. Its order is
    // enclosing type, stored name, requested name.
    void SetUp() override { RegisterAllowNameConversion("Player", "m_OldTitle", "m_Title"); }
    bool OtherByteOrder() const { return GetParam(); }
    uint32_t Flags() const { return OtherByteOrder() ? uint32_t(kTransferSwapEndian) : 0u; }

    template <class T>
    dynamic_array<uint8_t> Write(T& object)
    {
        return OtherByteOrder() ? WriteStreamSwapped(object) : WriteStream(object);
    }
    // Returns what SafeRead reports, for comparison with the number of bytes written. The tree is
    // built from the same object as the bytes, because a Transfer may depend on the object's
    // values.
    template <class Stored, class Read>
    size_t WriteAndSafeRead(Stored& stored, Read& read, size_t* written = nullptr)
    {
        const dynamic_array<uint8_t> bytes = Write(stored);
        if (written != nullptr)
            *written = bytes.size();
        TypeTree generated;
        BuildTypeTree(stored, generated);
        return SafeRead(read, StoredTree(generated, OtherByteOrder()), bytes, Flags());
    }
};
}

TEST_P(SchemaEvolution, AnEqualLayoutReadsEveryKindBackUnchanged)
{
    EveryKindObject written;
    written.Fill();
    EveryKindObject read;
    size_t size = 0;
    // With equal layouts the read has to reach the end of the data exactly. A smaller result would
    // mean that trailing fields were missed.
    EXPECT_EQ(WriteAndSafeRead(written, read, &size), size);
    EXPECT_TRUE(read == written);
}

TEST_P(SchemaEvolution, VersionOneDataReadsIntoVersionTwo)
{
    LogCapture log;
    PlayerV1 stored = MakePlayerV1();
    PlayerV2 read;
    size_t size = 0;
    // Fields are found by name, so m_Title is read first although it is stored fourth, and
    // m_Removed is not asked for. The end reached may therefore lie before the end of the data but
    // not beyond it.
    EXPECT_LE(WriteAndSafeRead(stored, read, &size), size);

    EXPECT_EQ(read.m_Title, "hero of the stored file"); // older name
    EXPECT_EQ(read.m_Speed, 12.0f);                     // int -> float
    EXPECT_EQ(read.m_Count, 0xFFFE);                    // UInt16 -> int, swapped first
    EXPECT_EQ(read.m_Active, 1);                        // bool -> int
    ASSERT_EQ(read.m_Scores.size(), 3u);                // element by element
    EXPECT_EQ(read.m_Scores[1], -4.0f);
    EXPECT_EQ(read.m_Scores[2], 16777216.0f);
    ASSERT_EQ(read.m_Names.size(), 6u); // variable elements
    EXPECT_EQ(read.m_Names[2], "a name long enough for the heap");
    EXPECT_EQ(read.m_Names[5], "last");
    ASSERT_EQ(read.m_Points.size(), 2u); // fixed compound elements
    EXPECT_EQ(read.m_Points[1], Vector3f(4, 5, 6));
    ASSERT_EQ(read.m_Bytes.size(), 10u); // one run of bytes
    EXPECT_EQ(read.m_Bytes[7], 2);
    EXPECT_EQ(read.m_Position, Vector3f(-1, 0.5f, 8));
    EXPECT_EQ(read.m_Added, 99); // missing: keeps its default
    EXPECT_FALSE(read.m_AddedWasRead);
    EXPECT_EQ(read.m_Big, -5);              // SInt64 -> int: no conversion
    EXPECT_EQ(read.m_Target.instanceID, 0); // single reference of another type
    ASSERT_EQ(read.m_Targets.size(), 2u);   // reference arrays accept any type
    EXPECT_EQ(read.m_Targets[1].instanceID, 6);
    EXPECT_EQ(read.m_Tint, ColorRGBA32(1, 2, 3, 4)); // packed bytes in stored order
    // Missing, dropped and unconvertible fields are a normal part of reading old data and are not
    // reported.
    EXPECT_EQ(log.Size(), 0u);
}

TEST_P(SchemaEvolution, OlderNamesApplyUnderTheEnclosingTypeOnly)
{
    CameraV1 stored;
    stored.m_Ortho = true;
    CameraV2 camera;
    WriteAndSafeRead(stored, camera);
    EXPECT_TRUE(camera.m_Ortho);

    // The same data read under another type name.
    LogCapture log;
    const dynamic_array<uint8_t> bytes = Write(stored);
    TypeTree tree;
    BuildTypeTree(stored, tree);
    NotACamera light;
    SafeRead(light, tree, bytes, Flags());
    EXPECT_FALSE(light.m_Ortho);
}

TEST_P(SchemaEvolution, ScriptFieldsUseTheOlderNamesOfTheScriptClass)
{
    // Registered for the script class and not for "MonoBehaviour", so the 40 arrives only if the
    // name given to SetCurrentTypeName is used in the lookup.
    RegisterAllowNameConversion("EnemyScript", "hitPoints", "health");
    StoredScript stored;
    ScriptData read;
    WriteAndSafeRead(stored, read);
    EXPECT_EQ(read.m_Value, 40);
}

TEST_P(SchemaEvolution, StoredAlignmentMovesFieldsTheReaderDoesNotAlign)
{
    AlignedStored stored;
    AlignedReader read;
    // m_Tag fills one byte and padding follows it. Ignoring the stored alignment would read
    // m_Value from the byte right after the tag.
    WriteAndSafeRead(stored, read);
    EXPECT_EQ(read.m_Value, 0x01020304);
}

TEST_P(SchemaEvolution, ReferencesResolveMissingHalvesAsNone)
{
    PPtrTransferHooks hooks;
    // The 7 makes a call for the empty pair visible: (0, 0) gives 7, which differs from the 3 that
    // an untouched reference keeps.
    hooks.fileAndLocalIDToInstanceID = [](int32_t fileID, int64_t pathID)
    { return static_cast<int32_t>(fileID * 1000 + pathID + 7); };
    SetPPtrTransferHooks(hooks);
    struct Case
    {
        bool onlyFileID;
        uint32_t flags;
        int32_t expected;
    };
    // A reference stored with m_FileID 21 only, or with no halves at all.
    const Case cases[] = {
        {true, 0, 21},                          // m_FileID carries the instance ID
        {true, kTransferPPtrsAsFileIDs, 21007}, // (21, 0)
        {false, 0, 3},                          // nothing read: the reference is left
        {false, kTransferPPtrsAsFileIDs, 7},    // (0, 0)
    };
    for (const Case& c : cases)
    {
        HalfHolder half;
        // Set before Write and BuildTypeTree, since both run the Transfer that looks at it.
        half.m_Other.m_Stored = c.onlyFileID;
        const dynamic_array<uint8_t> bytes = Write(half);
        TypeTree tree;
        BuildTypeTree(half, tree);
        Holder read;
        read.m_Other.instanceID = 3;
        SafeRead(read, tree, bytes, Flags() | c.flags);
        EXPECT_EQ(read.m_Other.instanceID, c.expected) << c.onlyFileID << " " << c.flags;
    }
    // The hooks stay in force until replaced, so they are put back to their defaults for the last
    // case and for later tests.
    SetPPtrTransferHooks(PPtrTransferHooks());

    // Stored as another type altogether: no conversion, the reference is left.
    IntHolder stored;
    Holder read;
    read.m_Other.instanceID = 12;
    WriteAndSafeRead(stored, read);
    EXPECT_EQ(read.m_Other.instanceID, 12);
}

TEST_P(SchemaEvolution, TypelessBlobsOfAnySize)
{
    for (size_t size : {size_t(0), size_t(3), size_t(1000)})
    {
        EveryKindObject stored;
        stored.m_Blob.resize_initialized(size, 0x5C);
        EveryKindObject read;
        // Starting with two bytes shows that a stored size of 0 empties the destination and does
        // not leave it as it was.
        read.m_Blob = {1, 2};
        WriteAndSafeRead(stored, read);
        EXPECT_EQ(read.m_Blob.size(), size);
        // For an empty blob size - 1 would wrap around to a huge index.
        if (size != 0)
        {
            EXPECT_EQ(read.m_Blob[size - 1], 0x5C);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, SchemaEvolution, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Swapped" : "Native"; });

// Walks the stored tree by hand. A BeginTransfer that finds its field, even with another type, has
// to be paired with EndTransfer, while kSafeReadNotFound opens nothing and needs no end. The root
// entered first is ended last.
TEST(SafeReadTransfer, BeginTransferAnswersHowAFieldIsStored)
{
    PlayerV1 stored = MakePlayerV1();
    const dynamic_array<uint8_t> bytes = WriteStream(stored);
    TypeTree tree;
    BuildTypeTree(stored, tree);
    MemoryCacheReader source(bytes);
    SafeReadTransfer transfer;
    transfer.SetupRead(tree.Root(), 0, bytes.size(), 0, MemLabel::DynamicArray);
    transfer.GetCachedReader().InitRead(source, 0, bytes.size());

    ConversionFunction* conversion = nullptr;
    EXPECT_EQ(transfer.BeginTransfer("Base", "Player", &conversion, true), kSafeReadMatchVariable);
    EXPECT_EQ(transfer.BeginTransfer("m_Missing", "int", &conversion, false), kSafeReadNotFound);
    EXPECT_FALSE(transfer.DidReadLastField());

    EXPECT_EQ(transfer.BeginTransfer("m_Speed", "float", &conversion, false), kSafeReadOtherType);
    EXPECT_NE(conversion, nullptr);
    transfer.EndTransfer();
    // True although no value was taken from m_Speed: the answer is that the field was found, not
    // that it was converted.
    EXPECT_TRUE(transfer.DidReadLastField());
    // The same result as for m_Speed but with a null conversion, so a caller has to test the
    // pointer before using it.
    EXPECT_EQ(transfer.BeginTransfer("m_Big", "int", &conversion, false), kSafeReadOtherType);
    EXPECT_EQ(conversion, nullptr);
    transfer.EndTransfer();
    // m_Active carries kMetaAlignAfter, so its bytes are not "plain".
    EXPECT_EQ(transfer.BeginTransfer("m_Active", "bool", &conversion, false), kSafeReadMatchVariable);
    transfer.EndTransfer();

    ASSERT_EQ(transfer.BeginTransfer("m_Bytes", "vector", &conversion, false), kSafeReadMatchVariable);
    int32_t count = -1;
    // An array is entered in two steps, the "vector" field and then the "Array" inside it, and is
    // left in the reverse order. The count starts at -1, so the 10 has to come from the data.
    ASSERT_TRUE(transfer.BeginArrayTransfer("Array", "Array", count));
    EXPECT_EQ(count, 10);
    EXPECT_EQ(transfer.BeginTransfer("data", "UInt8", &conversion, false), kSafeReadMatchFixed);
    // Elements of fixed size lie side by side, so the place of the first one gives the others.
    // Element 7 of these one-byte elements is at first + 7 and holds 2.
    const size_t first = transfer.GetFieldPosition();
    transfer.EndTransfer();
    uint8_t seventh = 0;
    transfer.GetCachedReader().ReadByteAt(seventh, first + 7);
    EXPECT_EQ(seventh, 2);
    transfer.EndArrayTransfer();
    transfer.EndTransfer();

    ASSERT_EQ(transfer.BeginTransfer("m_Names", "vector", &conversion, false), kSafeReadMatchVariable);
    ASSERT_TRUE(transfer.BeginArrayTransfer("Array", "Array", count));
    EXPECT_EQ(count, 6);
    // Elements of variable size, asked for in order.
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(transfer.BeginTransfer("data", "string", &conversion, false), kSafeReadMatchVariable);
        EngineString name;
        // The element is already open, so its content is read directly. Going through a named
        // transfer would look for a field inside the string.
        SerializeTraits<EngineString>::Transfer(name, transfer);
        transfer.EndTransfer();
        EXPECT_EQ(name, stored.m_Names[i]);
    }
    transfer.EndArrayTransfer();
    transfer.EndTransfer();

    EXPECT_TRUE(transfer.IsCurrentVersion());
    // SetVersion states the version of the reading class. The stored root has version 1, so it was
    // current before this call and counts as old after it.
    transfer.SetVersion(2);
    EXPECT_FALSE(transfer.IsCurrentVersion());
    EXPECT_TRUE(transfer.IsOldVersion(1));
    EXPECT_TRUE(transfer.IsVersionSmallerOrEqual(1));
    transfer.EndTransfer();
    // Only what was asked for is read.
    EXPECT_LT(transfer.GetCachedReader().End(), bytes.size());
    EXPECT_FALSE(transfer.GetCachedReader().HasError());
}

TEST(SafeReadTransfer, ARootOfAnotherNameIsReportedAndReadAnyway)
{
    LogCapture log;
    PlayerV1 stored = MakePlayerV1();
    const dynamic_array<uint8_t> bytes = WriteStream(stored);
    TypeTree tree;
    BuildTypeTree(stored, tree);
    // Only the name of the root changes. Its type and fields still match, so the read can go on
    // after the report.
    tree.SetName(tree.Root(), "Other");
    PlayerV1 read;
    SafeRead(read, tree, bytes);
    // The captured text is the checked condition itself, and it is expected once for the whole
    // read.
    EXPECT_EQ(log.Count("name != m_OldBaseType.Name ()"), 1u);
    EXPECT_EQ(read.m_Speed, 12);
}
