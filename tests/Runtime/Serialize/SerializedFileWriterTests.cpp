/*
 * Checks the engine's file writer from three sides: its bytes against those of the test builder,
 * its output against the reader, and its answers to repeated or unacceptable input. Content goes
 * in through the Add and Write calls, WriteToBytes then produces the whole file, and the bytes are
 * opened again in memory. The values returned by the Add calls matter too, since objects and
 * references use them as keys and indices.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Serialize/SerializedFileWriter.h"
#include "SerializedFileTestSupport.h"
#include "tests/support/Serialize/SerializeTestObjects.h"
#include "tests/support/Serialize/SerializedFileBuilder.h"

namespace
{
struct WrittenRecord
{
    int64_t pathID;
    TestRecord record;
};

// Deliberately out of path ID order, so the output shows whether the writer sorts. The last ID
// needs more than 32 bits: cut down to its low half it would be 1 and would sort first instead of
// last.
const std::vector<WrittenRecord>& Records()
{
    static const std::vector<WrittenRecord> records = {
        {9, {7, EngineString("nine")}},
        {2, {-1, EngineString("two, a little longer")}},
        {0x100000001ll, {3, EngineString("")}},
    };
    return records;
}

// The last three GUID words are fixed, so a first word of 0 still gives GUID(0, 2, 3, 4), which
// the expected externals have to repeat.
ExternalReference MakeExternal(const char* path, uint32_t first, int32_t type)
{
    ExternalReference external;
    external.pathName = path;
    external.guid = GUID(first, 2, 3, 4);
    external.type = type;
    return external;
}

// Uses EXPECT checks throughout, because the ASSERT macros return without a value and cannot be
// used in a function that returns one.
dynamic_array<uint8_t> WriteEngineFile(bool typeTrees)
{
    SerializedFileWriter writer;
    writer.SetWriteTypeTrees(typeTrees);
    for (const WrittenRecord& entry : Records())
    {
        // Works on a copy, so the shared static table stays unchanged for the next run and for the
        // comparison.
        TestRecord record = entry.record;
        EXPECT_TRUE(writer.WriteObject(entry.pathID, 114, record, TestRecord::GetTypeString(), 0));
    }
    // The result is the entry's index in the script table. Adding the same reference again returns
    // 0 rather than a new index 2. External file 1 may be named here before it has been added
    // below.
    EXPECT_EQ(writer.AddScriptType({1, 0x7000000000ll}), 0);
    EXPECT_EQ(writer.AddScriptType({0, 5}), 1);
    EXPECT_EQ(writer.AddScriptType({1, 0x7000000000ll}), 0);
    // External indices start at 1, unlike script indices, which leaves 0 for the file itself.
    EXPECT_EQ(writer.AddExternal(MakeExternal("sharedassets0.assets", 1, 2)), 1);
    EXPECT_EQ(writer.AddExternal(MakeExternal("library/kovex default resources", 0, 0)), 2);
    dynamic_array<uint8_t> bytes;
    EXPECT_TRUE(writer.WriteToBytes(bytes));
    return bytes;
}
}

// The engine's writer and the independent test builder lay the same content
// out byte for byte, and the reader gets back what was written.
TEST(SerializedFileWriter, WritesWhatTheReaderReadsAndTheBuilderLaysOut)
{
    for (bool typeTrees : {true, false})
    {
        SCOPED_TRACE(typeTrees ? "with type trees" : "without type trees");
        const dynamic_array<uint8_t> written = WriteEngineFile(typeTrees);

        SerializedFileBuilder builder;
        builder.withTypeTrees = typeTrees;
        std::vector<WrittenRecord> sorted = Records();
        // The builder is fed in ascending path ID order, 2, 9, then 0x100000001, to match the
        // order expected from the writer. The same sorted list later pairs up with the reader's
        // objects by position.
        std::sort(sorted.begin(), sorted.end(),
                  [](const WrittenRecord& a, const WrittenRecord& b) { return a.pathID < b.pathID; });
        for (WrittenRecord& entry : sorted)
            builder.AddObject(entry.pathID, 114, entry.record);
        builder.scriptTypes = {{1, 0x7000000000ll}, {0, 5}};
        builder.externals = {{"", "sharedassets0.assets", GUID(1, 2, 3, 4), 2},
                             {"", "library/kovex default resources", GUID(0, 2, 3, 4), 0}};
        EXPECT_EQ(ToVector(written), builder.Build());

        OpenedSerializedFile opened = OpenSerializedFileInMemory(ToVector(written));
        ASSERT_EQ(opened.result, kSerializedFileOpened);
        const SerializedFile& file = *opened.file;
        EXPECT_EQ(file.GetVersion(), kCurrentSerializedFileVersion);
        EXPECT_FALSE(file.IsBigEndian());
        EXPECT_EQ(file.HasTypeTrees(), typeTrees);
        ASSERT_EQ(file.GetObjects().size(), 3u);
        for (size_t i = 0; i < sorted.size(); ++i)
        {
            const auto& [pathID, record] = file.GetObjects()[i];
            EXPECT_EQ(pathID, sorted[i].pathID);
            // Object data must start on an 8-byte boundary. The offset counts from the first byte
            // of the file, so it can index the written bytes directly.
            EXPECT_EQ(record.dataStart % 8, 0u);
            dynamic_array<uint8_t> data;
            data.assign(written.begin() + record.dataStart, written.begin() + record.dataStart + record.dataSize);
            TestRecord read;
            // The count of bytes consumed must equal the record's size, so neither a short read
            // nor leftover bytes can pass.
            EXPECT_EQ(ReadStream(read, data), data.size());
            EXPECT_EQ(read, sorted[i].record);
        }
        ASSERT_EQ(file.GetExternalCount(), 2u);
        // The reader's list is indexed from 0: the external for which AddExternal returned 1 is
        // entry 0 here.
        EXPECT_EQ(file.GetExternal(0).pathName, "sharedassets0.assets");
        EXPECT_EQ(file.GetExternal(1).guid, GUID(0, 2, 3, 4));
        EXPECT_EQ(file.GetExternal(0).type, 2);
        ASSERT_EQ(file.GetTypes().count(114), 1u);
        if (typeTrees)
        {
            TestRecord current;
            TypeTree tree;
            BuildTypeTree(current, tree);
            EXPECT_TRUE(TypeTree::IsEqual(file.GetTypes().at(114).tree->Root(), tree.Root()));
        }
    }
}

// Objects of one class whose layout varies with their script: every
// layout and script gets its own type, the first script-less one the class
// itself, and the file holds each with its tree and script key.
TEST(SerializedFileWriter, GivesEveryScriptLayoutOfAClassItsOwnType)
{
    TypeTree plain, scriptA, scriptB;
    Single<int32_t> plainObject;
    Single<float> aObject;
    TestRecord bObject;
    BuildTypeTree(plainObject, plain);
    BuildTypeTree(aObject, scriptA);
    BuildTypeTree(bObject, scriptB);
    // Two distinct script keys, and a default one that stands for an object without a script.
    const Hash128 none, keyA(1, 2), keyB(3, 4);
    struct Call
    {
        const char* what;
        int32_t classID;
        const TypeTree* tree;
        Hash128 scriptKey;
        int32_t key; // worked by hand
    };
    // A type is reused only when class, layout and script key all match. So scriptB with keyA
    // matches neither -1, which has another layout, nor -2, which has another key, and gets -3.
    // The plain layout already holds 114, so a second script-less layout gets -4. Class 115 has no
    // type yet and takes its own ID as key.
    const Call calls[] = {
        {"first script, before any plain object", 114, &scriptA, keyA, -1},
        {"first plain object takes the class", 114, &plain, none, 114},
        {"second script", 114, &scriptB, keyB, -2},
        {"first script again", 114, &scriptA, keyA, -1},
        {"plain again", 114, &plain, none, 114},
        {"second script again", 114, &scriptB, keyB, -2},
        {"a script whose layout changed", 114, &scriptB, keyA, -3},
        {"a script-less object of another layout", 114, &scriptA, none, -4},
        {"another class with the same layout", 115, &plain, none, 115},
    };
    SerializedFileWriter writer;
    int64_t pathID = 1;
    const uint8_t data[4] = {};
    for (const Call& call : calls)
    {
        EXPECT_EQ(writer.AddLayoutType(call.classID, *call.tree, call.scriptKey), call.key) << call.what;
        // All objects share the same four bytes, as only the type bookkeeping is compared and the
        // data is not read back.
        EXPECT_TRUE(writer.AddObject(pathID++, call.key, int16_t(call.classID), data, sizeof(data))) << call.what;
    }
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToBytes(bytes));
    OpenedSerializedFile opened = OpenSerializedFileInMemory(ToVector(bytes));
    ASSERT_EQ(opened.result, kSerializedFileOpened);
    const SerializedFile& file = *opened.file;
    // Nine calls leave six types: 114, 115 and -1 to -4. The three repeated calls add none.
    ASSERT_EQ(file.GetTypes().size(), 6u);
    pathID = 1;
    for (const Call& call : calls)
    {
        const ObjectRecord* record = file.GetObjectRecord(pathID++);
        ASSERT_NE(record, nullptr) << call.what;
        EXPECT_EQ(record->typeKey, call.key) << call.what;
        EXPECT_EQ(record->classID, call.classID) << call.what;
        const TypeRecord& type = file.GetTypes().at(call.key);
        // Types keyed by the class ID carry no script key. Negative ones carry the key they were
        // added with, which for -4 is also the empty one.
        EXPECT_TRUE(type.scriptKey == (call.key < 0 ? call.scriptKey : none)) << call.what;
        ASSERT_NE(type.tree, nullptr) << call.what;
        EXPECT_TRUE(TypeTree::IsEqual(type.tree->Root(), call.tree->Root())) << call.what;
    }
}

// Path ID 0 and an ID already in use are refused by returning false. A refusal does not spoil the
// writer: it still produces a file that opens, holding just the one accepted object.
TEST(SerializedFileWriter, RefusesObjectsTheFormatCannotHold)
{
    SerializedFileWriter writer;
    const uint8_t data[4] = {1, 2, 3, 4};
    EXPECT_FALSE(writer.AddObject(0, 1, 1, data, sizeof(data)));
    EXPECT_TRUE(writer.AddObject(5, 1, 1, data, sizeof(data)));
    EXPECT_FALSE(writer.AddObject(5, 1, 1, data, sizeof(data)));
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToBytes(bytes));
    OpenedSerializedFile opened = OpenSerializedFileInMemory(ToVector(bytes));
    ASSERT_EQ(opened.result, kSerializedFileOpened);
    EXPECT_EQ(opened.file->GetObjects().size(), 1u);
}
