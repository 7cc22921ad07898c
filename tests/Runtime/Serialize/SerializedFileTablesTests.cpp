/*
 * Checks what the reader works out about scripts and classes while opening a file. Each test fills
 * a SerializedFileBuilder with types, records and reference tables, opens the built bytes in
 * memory, then queries the opened file by position or by path ID. Behaviour records go through a
 * shared byte layout and a matching type tree, so the place of the script reference in the data
 * has to agree with the fields declared in the tree.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/Log/LogCapture.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "SerializedFileTestSupport.h"
#include "tests/support/Serialize/SerializedFileBuilder.h"

namespace
{
// One child of the behaviour's root node. A byteSize of -1 marks a field without a fixed size, as
// the string case uses it.
struct Field
{
    const char* type;
    const char* name;
    int32_t byteSize;
    uint32_t metaFlags;
};

// Children are appended in list order, and that order is the layout: a field's offset follows from
// the sizes and alignment flags of those before it.
void MakeBehaviourTree(TypeTree& tree, std::initializer_list<Field> fields)
{
    tree.SetType(tree.Root(), "MonoBehaviour");
    tree.SetName(tree.Root(), "Base");
    for (const Field& field : fields)
    {
        TypeTreeIterator child = tree.AddChild(tree.Root());
        tree.SetType(child, field.type);
        tree.SetName(child, field.name);
        TypeTreeNode& node = tree.GetNode(child.GetIndex());
        node.byteSize = field.byteSize;
        node.metaFlags = field.metaFlags;
    }
}

// Takes the value by copy, so swapping leaves the caller's variable alone. The swap reverses the
// host's byte order; the callers pass their big-endian flag here, which gives big-endian bytes on
// a little-endian host.
template <class T>
void Append(std::vector<uint8_t>& out, T value, bool swap)
{
    if (swap)
        SwapEndianBytesInPlace(value);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// An int, a bool padded to 4, then the script reference of 4 + 4 bytes.
std::vector<uint8_t> BehaviourData(int32_t fileID, int32_t pathID, bool swap)
{
    std::vector<uint8_t> data;
    Append<int32_t>(data, 11, swap);
    // Appended raw, since single bytes have no order to swap. The int fills bytes 0 to 3, this
    // fills 4 to 7, so the file ID lands at 8 and the path ID at 12, 16 bytes in all.
    data.insert(data.end(), {1, 0, 0, 0});
    Append(data, fileID, swap);
    Append(data, pathID, swap);
    return data;
}

// The type key starts out equal to the class ID. The record is returned by reference so that a
// caller can point it at another type before the file is built.
SerializedFileBuilder::Object& AddRecord(SerializedFileBuilder& builder, int64_t pathID, int16_t classID,
                                         std::vector<uint8_t> data, int16_t scriptIndex = -1)
{
    SerializedFileBuilder::Object& object = builder.objects.emplace_back();
    object.pathID = pathID;
    object.typeKey = classID;
    object.classID = classID;
    object.scriptIndex = scriptIndex;
    object.data = std::move(data);
    return object;
}
}

// Files before script-type tables keep each behaviour's script reference
// in its data; the table is rebuilt from where the stored layout puts it.
TEST(SerializedFileScriptTypes, OldFilesFindTheScriptReferenceThroughTheStoredLayout)
{
    for (uint32_t version : {10u, 9u, 5u})
        for (bool bigEndian : {false, true})
        {
            SCOPED_TRACE("v" + std::to_string(version) + (bigEndian ? " big-endian" : ""));
            SerializedFileBuilder builder;
            builder.version = version;
            builder.bigEndian = bigEndian;
            // The stored layout leads to offset 8: the int takes 4, the bool takes 1 and its
            // align-after flag rounds 5 up to 8. The script node declares 12 bytes while the data
            // has 8 left there, and the file must still open.
            MakeBehaviourTree(
                builder.AddType(114).tree,
                {{"int", "m_A", 4, 0}, {"bool", "m_B", 1, kMetaAlignAfter}, {"PPtr<MonoScript>", "m_Script", 12, 0}});
            AddRecord(builder, 1, 114, BehaviourData(1, 77, bigEndian));
            AddRecord(builder, 2, 114, BehaviourData(0, 5, bigEndian));
            AddRecord(builder, 3, 114, BehaviourData(1, 77, bigEndian));
            OpenedSerializedFile opened = OpenSerializedFileInMemory(builder.Build());
            ASSERT_EQ(opened.result, kSerializedFileOpened);
            // Objects 1 and 3 hold the same reference, so the rebuilt table has two entries, in
            // order of first appearance.
            const std::vector<FileRelativeID> expected = {{1, 77}, {0, 5}};
            EXPECT_EQ(
                std::vector<FileRelativeID>(opened.file->GetScriptTypes().begin(), opened.file->GetScriptTypes().end()),
                expected);
            const int16_t indices[] = {0, 1, 0};
            for (size_t i = 0; i < 3; ++i)
                EXPECT_EQ(opened.file->GetObjects()[i].second.scriptIndex, indices[i]);

            int classID = 0;
            FileRelativeID script;
            // Starts at a value other than the expected one, so the later check shows that
            // GetObjectInfo really set it.
            MemLabel label = MemLabel::DynamicArray;
            ASSERT_TRUE(opened.file->GetObjectInfo(2, classID, script, label));
            EXPECT_EQ(classID, 114);
            EXPECT_EQ(script, (FileRelativeID{0, 5}));
            EXPECT_EQ(label, MemLabel::BaseObject);
        }
}

// Failure covers the whole file: the open reports failure, exactly one message is logged and no
// objects remain listed.
TEST(SerializedFileScriptTypes, ABehaviourWhoseScriptCannotBeLocatedRefusesTheFile)
{
    // The string has no fixed size, so nothing after it has a fixed offset. The second layout has
    // no script node at all. In the third the reference starts at 4 and needs bytes up to 12, but
    // the data ends at 8.
    const struct
    {
        const char* what;
        std::initializer_list<Field> fields;
        size_t dataSize;
    } cases[] = {
        {"a string in front", {{"string", "m_Name", -1, kMetaAlignAfter}, {"PPtr<MonoScript>", "m_Script", 12, 0}}, 16},
        {"no script field", {{"int", "m_A", 4, 0}, {"int", "m_B", 4, 0}}, 16},
        {"the reference past the data", {{"int", "m_A", 4, 0}, {"PPtr<MonoScript>", "m_Script", 12, 0}}, 8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SerializedFileBuilder builder;
        builder.version = 10;
        MakeBehaviourTree(builder.AddType(114).tree, c.fields);
        std::vector<uint8_t> data = BehaviourData(1, 77, false);
        data.resize(c.dataSize);
        AddRecord(builder, 1, 114, data);
        // Must exist before the open, whose message it captures.
        LogCapture log;
        OpenedSerializedFile opened = OpenSerializedFileInMemory(builder.Build());
        EXPECT_EQ(opened.result, kSerializedFileFailed);
        ASSERT_EQ(log.Size(), 1u);
        EXPECT_EQ(log.Messages()[0], "Script extraction failure");
        EXPECT_TRUE(opened.file->GetObjects().empty());
    }
}

TEST(SerializedFileClassIDs, ObsoleteClassIDsAreReadAsTheirSuccessors)
{
    SerializedFileBuilder builder;
    builder.withTypeTrees = false;
    builder.externals = {{"", "library/kovex default resources", GUID(), 0},
                         {"", "elsewhere", GUID(0, 0, 14, 0), 0},
                         {"", "Library/Kovex Default Resources", GUID(), 0}};
    // The first number of each pair counts externals from 1, with 0 meaning the file itself: {2,
    // 12000} is object 12000 in the external named "elsewhere".
    builder.scriptTypes = {{1, 12000}, {2, 12000}, {1, 12001}, {3, 12000}, {0, 12000}};
    const struct
    {
        int16_t stored;
        int16_t scriptIndex;
        // What the reader should report. When 114 becomes 218 the script index is dropped to -1 as
        // well; a 114 that stays keeps its index.
        int16_t read;
        int16_t readScriptIndex;
    } cases[] = {
        {241, -1, 240, -1},   {243, -1, 273, -1}, {245, -1, 272, -1},
        {1012, -1, 1011, -1}, {114, 0, 218, -1}, // the default resources' built-in behaviour, by path
        {114, 1, 218, -1},                       // the same by its GUID
        {114, 2, 114, 2},                        // another object of that file
        {114, 3, 114, 3},                        // the path differs in case
        {114, 4, 114, 4},                        // a script of this file
        {114, -1, 114, -1},   {240, -1, 240, -1},
    };
    int64_t pathID = 1;
    for (const auto& c : cases)
        AddRecord(builder, pathID++, c.stored, std::vector<uint8_t>(4, 0), c.scriptIndex).typeKey = 1;
    // One type serves all the records, because each had its type key overridden with 1. The class
    // IDs read back therefore come from the records and not from a type per class.
    builder.AddType(1);
    OpenedSerializedFile opened = OpenSerializedFileInMemory(builder.Build());
    ASSERT_EQ(opened.result, kSerializedFileOpened);
    pathID = 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(pathID);
        EXPECT_EQ(opened.file->GetClassID(pathID), c.read);
        int classID = 0;
        FileRelativeID script;
        MemLabel label;
        ASSERT_TRUE(opened.file->GetObjectInfo(pathID, classID, script, label));
        EXPECT_EQ(classID, c.read);
        // An object without a script reports file ID -1 and path ID 0, not a table entry.
        const FileRelativeID expected =
            c.readScriptIndex < 0 ? FileRelativeID{-1, 0} : builder.scriptTypes[size_t(c.readScriptIndex)];
        EXPECT_EQ(script, expected);
        ++pathID;
    }
    // The counter has moved one past the last record, so this ID, 12 after eleven cases, is absent
    // and the lookup must return false.
    int classID = 0;
    FileRelativeID script;
    MemLabel label;
    EXPECT_FALSE(opened.file->GetObjectInfo(pathID, classID, script, label));
    EXPECT_FALSE(opened.file->HasObject(0));
}
