/*
 * Opens serialized files that SerializedFileBuilder assembles and compares what was read with what
 * the builder was given. The form tests write one set of objects, types and externals in the
 * listed versions, both byte orders, with and without type trees, and a further test places such
 * files inside a larger host file. Golden bytes pin the layout apart from the builder. The refusal
 * tests change one named field of a valid file and expect an error with empty tables. Field
 * offsets, object starts and patches are used only after Build, which lays the file out.
 */
#include <gtest/gtest.h>

#include "FileSystemFolderTest.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/Log/LogCapture.h"
#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "SerializedFileTestSupport.h"
#include "tests/support/Serialize/SerializeTestObjects.h"
#include "tests/support/Serialize/SerializedFileBuilder.h"

namespace
{
// Spaces may stand between groups but not inside a byte, since digits are taken two at a time: "0f
// 10" gives 15 and 16. The digits of a group therefore have to come in pairs.
std::vector<uint8_t> FromHex(const char* hex)
{
    std::vector<uint8_t> bytes;
    for (const char* at = hex; *at != '\0';)
    {
        if (*at == ' ')
        {
            ++at;
            continue;
        }
        bytes.push_back(static_cast<uint8_t>(std::stoul(std::string(at, 2), nullptr, 16)));
        at += 2;
    }
    return bytes;
}

struct FileForm
{
    uint32_t version;
    bool bigEndian;
    bool withTypeTrees;
};

// The test framework needs a distinct name without punctuation for each parameter, for example
// "v15BigEndianWithTrees".
std::string FormName(const ::testing::TestParamInfo<FileForm>& info)
{
    return "v" + std::to_string(info.param.version) + (info.param.bigEndian ? "BigEndian" : "LittleEndian") +
           (info.param.withTypeTrees ? "WithTrees" : "WithoutTrees");
}

// Fifteen versions, two byte orders and two tree settings make 60 forms. Version 1 is absent
// because the reader refuses it, as the bare header test shows.
std::vector<FileForm> EveryForm()
{
    std::vector<FileForm> forms;
    for (uint32_t version : {15u, 14u, 13u, 12u, 11u, 10u, 9u, 8u, 7u, 6u, 5u, 4u, 3u, 2u, 0u})
        for (bool bigEndian : {false, true})
            for (bool trees : {true, false})
                forms.push_back({version, bigEndian, trees});
    return forms;
}

// The same objects, types, script types and externals in any form.
struct MatrixObjects
{
    EveryKindObject first;
    TestRecord record;
    EveryKindObject second;
    TestRecord scripted;

    MatrixObjects()
    {
        first.Fill();
        second.Fill();
        // Two fields differ from the first object, so records that point at each other's data are
        // noticed.
        second.m_Int = -77;
        second.m_Name = "second";
        record.m_Count = 7;
        record.m_Label = "seven";
        scripted.m_Count = 9;
    }

    void AddTo(SerializedFileBuilder& builder)
    {
        const uint32_t version = builder.version;
        // Files before version 15 do not store this flag, and ExpectSameTables expects 0 for them.
        builder.AddObject(1, 1001, first).objectFlags = 1;
        builder.AddObject(2, 1002, record);
        // From version 14 on the identifier needs more than 32 bits, so a reader that cuts it
        // would be caught. The type is the one of the first object, so two objects share one type
        // record.
        builder.AddObject(version >= 14 ? int64_t(1) << 40 : 100000, 1001, second);
        builder.FindType(1001)->typeHash = Hash128(0x1111, 0x2222);
        if (version >= 13)
        {
            // A script type: a negative key with its script hash.
            SerializedFileBuilder::Type& script = builder.AddType(-3);
            script.scriptKey = Hash128(5, 6);
            script.typeHash = Hash128(7, 8);
            BuildTypeTree(scripted, script.tree);
            // Filled in by hand because the type key and the class ID differ here, while AddObject
            // takes a single number for the type.
            SerializedFileBuilder::Object& behaviour = builder.objects.emplace_back();
            // Has to be greater than the identifier of the object before it, since a file whose
            // identifiers do not ascend is refused.
            behaviour.pathID = version >= 14 ? (int64_t(1) << 40) + 1 : 100001;
            behaviour.typeKey = -3;
            behaviour.classID = 114;
            behaviour.scriptIndex = 1;
            // The data has to be written in the file's own byte order, because the builder stores
            // these bytes as they are.
            behaviour.data = ToVector(builder.bigEndian ? WriteStreamSwapped(scripted) : WriteStream(scripted));
        }
        // The second identifier goes past 32 bits where the version can store that, and is
        // negative in the older ones.
        if (version >= 11)
            builder.scriptTypes = {{1, 5000}, {2, version >= 14 ? int64_t(1) << 33 : -5}};
        builder.externals = {{"", "library/shared.assets", GUID(1, 2, 3, 4), 3}, {"ignored", "level1", GUID(), 0}};
        builder.userText = "user";
    }
};

std::vector<uint8_t> ReadRange(const SerializedFile& file, const ObjectRecord& record)
{
    std::vector<uint8_t> bytes(record.dataSize);
    // dataStart counts from the beginning of the serialized file. Adding the read offset makes it
    // a position in the reader, which matters when the file lies inside a host file.
    EXPECT_TRUE(
        ReadCacheBlocks(*file.GetReader(), bytes.data(), file.GetReadOffset() + record.dataStart, bytes.size()));
    return bytes;
}

// Every table of the file against what the builder was given, with the
// fields the version lacks at their defaults.
void ExpectSameTables(const SerializedFile& file, const SerializedFileBuilder& builder)
{
    const uint32_t version = builder.version;
    EXPECT_EQ(file.GetVersion(), version);
    EXPECT_EQ(file.IsBigEndian(), builder.bigEndian);
    EXPECT_EQ(file.GetEngineVersion(), version >= 7 ? "5.3.1f1" : "");
    // The build target is stored from version 8 on, and -2 is what the file reports when none was
    // stored.
    EXPECT_EQ(file.GetBuildTarget(), version >= 8 ? 9 : -2);
    EXPECT_EQ(file.HasTypeTrees(), builder.withTypeTrees);

    // From version 13 on types are listed even without trees, because their hashes are stored.
    // Before that the list exists only together with the trees, so otherwise the table has to be
    // empty.
    const bool typesListed = version >= 13 || builder.withTypeTrees;
    ASSERT_EQ(file.GetTypes().size(), typesListed ? builder.types.size() : 0u);
    for (size_t i = 0; typesListed && i < builder.types.size(); ++i)
    {
        const SerializedFileBuilder::Type& given = builder.types[i];
        const auto found = file.GetTypes().find(given.classID);
        ASSERT_NE(found, file.GetTypes().end()) << given.classID;
        const TypeRecord& type = found->second;
        EXPECT_EQ(type.typeHash, version >= 13 ? given.typeHash : Hash128());
        EXPECT_EQ(type.scriptKey, version >= 13 ? given.scriptKey : Hash128());
        // Opening a file does not compare layouts, so each record still has -1 here.
        EXPECT_EQ(type.layoutMatch, -1);
        ASSERT_EQ(type.tree != nullptr, builder.withTypeTrees);
        // Version 3 trees store no meta flags.
        TypeTree expected = given.tree;
        for (TypeTreeNode& node : expected.GetNodes())
            node.metaFlags = version == 3 ? 0 : node.metaFlags;
        if (type.tree != nullptr)
        {
            EXPECT_TRUE(TypeTree::IsEqual(type.tree->Root(), expected.Root())) << given.classID;
        }
    }

    // The sizes are asserted before the loop, which indexes both lists with the same i.
    ASSERT_EQ(file.GetObjects().size(), builder.objects.size());
    for (size_t i = 0; i < builder.objects.size(); ++i)
    {
        const SerializedFileBuilder::Object& given = builder.objects[i];
        const auto& [pathID, record] = file.GetObjects()[i];
        EXPECT_EQ(pathID, given.pathID);
        EXPECT_EQ(record.dataStart, builder.GetObjectStarts()[i]);
        EXPECT_EQ(record.dataSize, given.data.size());
        EXPECT_EQ(record.typeKey, given.typeKey);
        EXPECT_EQ(record.classID, given.classID);
        EXPECT_EQ(record.scriptIndex, version >= 11 ? given.scriptIndex : -1);
        EXPECT_EQ(record.objectFlags, version >= 15 ? given.objectFlags : 0);
        EXPECT_EQ(ReadRange(file, record), given.data);
        EXPECT_TRUE(file.HasObject(given.pathID));
    }
    // No object has identifier 3. It falls in the gap after 2, so finding it would mean that the
    // search settles for a neighbour.
    EXPECT_FALSE(file.HasObject(3));

    const std::vector<FileRelativeID> expectedScripts =
        version >= 11 ? builder.scriptTypes : std::vector<FileRelativeID>();
    EXPECT_EQ(std::vector<FileRelativeID>(file.GetScriptTypes().begin(), file.GetScriptTypes().end()), expectedScripts);

    ASSERT_EQ(file.GetExternalCount(), builder.externals.size());
    for (size_t i = 0; i < builder.externals.size(); ++i)
    {
        const ExternalReference& external = file.GetExternal(i);
        // The path, the GUID and the type are compared. The first string of each external given to
        // the builder is not.
        EXPECT_EQ(external.pathName, builder.externals[i].pathName.c_str());
        EXPECT_EQ(external.guid, version >= 5 ? builder.externals[i].guid : GUID());
        EXPECT_EQ(external.type, version >= 5 ? builder.externals[i].type : 0);
    }
}

class SerializedFileForms : public ::testing::TestWithParam<FileForm>
{
};
}

TEST_P(SerializedFileForms, EveryFormReadsTheSameTablesAndObjectBytes)
{
    SerializedFileBuilder builder;
    builder.version = GetParam().version;
    builder.bigEndian = GetParam().bigEndian;
    builder.withTypeTrees = GetParam().withTypeTrees;
    MatrixObjects objects;
    objects.AddTo(builder);
    const std::vector<uint8_t> bytes = builder.Build();

    // Files before version 7 store no engine version, so without trees they
    // are read only as built-in resources, which are not checked.
    const bool unversioned = builder.version < 7 && !builder.withTypeTrees;
    LogCapture log;
    if (unversioned)
    {
        // Without the option the open fails on the version check and logs one message, in which
        // the actual version is empty.
        EXPECT_EQ(OpenSerializedFileInMemory(bytes).result, kSerializedFileFailed);
        EXPECT_EQ(log.Count("Expected version: 5.3.1f1. Actual version: ."), 1u);
    }
    OpenedSerializedFile opened = OpenSerializedFileInMemory(bytes, unversioned ? kSerializedFileBuiltinResources : 0);
    ASSERT_EQ(opened.result, kSerializedFileOpened);
    // The one message is left from the refused attempt above. Opening with the built-in option
    // adds none.
    EXPECT_EQ(log.Size(), unversioned ? 1u : 0u);
    ExpectSameTables(*opened.file, builder);

    // The stored bytes are the objects as the transfer of the file's byte
    // order reads them.
    for (size_t index : {size_t(0), size_t(2)})
    {
        const dynamic_array<uint8_t> data = ToBytes(ReadRange(*opened.file, opened.file->GetObjects()[index].second));
        EveryKindObject read;
        const size_t consumed = builder.bigEndian ? ReadStreamSwapped(read, data) : ReadStream(read, data);
        // Taking all the bytes shows that dataSize covers the object exactly, without a rest that
        // belongs to a neighbour.
        EXPECT_EQ(consumed, data.size());
        EXPECT_TRUE(read == (index == 0 ? objects.first : objects.second));
    }
}

INSTANTIATE_TEST_SUITE_P(AllVersions, SerializedFileForms, ::testing::ValuesIn(EveryForm()), FormName);

namespace
{
class SerializedFileOnDisk : public FileSystemFolderTest
{
protected:
    // Writes under one fixed name, so a second call in a test replaces the file of the first.
    // Readers of the earlier content have to be gone by then, as they are when the loop variables
    // below are destroyed.
    std::string WriteFile(const std::vector<uint8_t>& bytes)
    {
        return FileSystemFolderTest::WriteFile("host.assets", bytes);
    }
};
}

// A serialized file may sit inside a larger host file; the readable range
// the opener gives bounds it.
TEST_F(SerializedFileOnDisk, AFileInsideAHostFileIsReadFromItsOffsetWithinTheReadableRange)
{
    // The two versions keep the endianness byte in different places, which the builder calls
    // "endianness" and "endiannessAtEnd".
    for (uint32_t version : {15u, 8u})
    {
        SerializedFileBuilder builder;
        builder.version = version;
        MatrixObjects objects;
        objects.AddTo(builder);
        const std::vector<uint8_t> file = builder.Build();
        // The filler in front and behind is not zero, so reading from the start of the host or
        // past the end of the inner file gives bytes that do not fit.
        std::vector<uint8_t> host(24, 0xEE);
        host.insert(host.end(), file.begin(), file.end());
        host.insert(host.end(), 10, 0xEE);
        const std::string path = WriteFile(host);

        SerializedFilePtr inside(new SerializedFile());
        // Reading starts at offset 24. No end is given, so the ten bytes of filler behind the file
        // must not disturb the open.
        ASSERT_EQ(inside->OpenForReading(path.c_str(), FileCacherRead::kSerializedFileBlockSize, 2, 0, 24),
                  kSerializedFileOpened)
            << version;
        ExpectSameTables(*inside, builder);

        SerializedFilePtr cut(new SerializedFile());
        // The limit is a position in the host file, not a length. Stopping one byte before 24 +
        // file.size() cuts off the last byte of the inner file, and the open has to refuse it.
        EXPECT_EQ(cut->OpenForReading(path.c_str(), FileCacherRead::kSerializedFileBlockSize, 2, 0, 24,
                                      int64_t(24 + file.size() - 1)),
                  kSerializedFileFailed);
        EXPECT_TRUE(cut->GetObjects().empty());
    }
}

// The header takes 20 bytes and is big-endian even in a little-endian file. The positions in the
// byte comments count from its end, except for the data offset. The metadata is 0x4e = 78 bytes
// long and ends at 98, zeros fill up to 0x70 = 112, and the four bytes of data end at 0x74 = 116,
// the file size.
TEST(SerializedFileHeader, GoldenBytesOfASmallFilePadTheFirstPathIDFrom41To44)
{
    // Version 15, little-endian, no trees: one type, one object of 4 bytes.
    const std::vector<uint8_t> expected =
        FromHex("0000004e 00000074 0000000f 00000070 00000000" // header
                "352e332e31663100 09000000 00 01000000"        // "5.3.1f1", target 9, no trees, 1 type
                "01000000 00000000000000000000000000000000"    // class 1, type hash
                "01000000 000000"                              // 1 object at 37, padding 41..43
                "0100000000000000 00000000 04000000"           // pathID at 44, data start, size
                "01000000 0100 ffff 00"                        // type key, class, no script, flags
                "00000000 00000000 00"                         // no scripts, no externals, user text
                "0000000000000000000000000000"                 // to the data offset 112
                "01020304");
    SerializedFileBuilder builder;
    builder.withTypeTrees = false;
    builder.AddType(1);
    SerializedFileBuilder::Object& object = builder.objects.emplace_back();
    object.pathID = 1;
    object.typeKey = 1;
    object.classID = 1;
    object.data = {1, 2, 3, 4};
    const std::vector<uint8_t> bytes = builder.Build();
    // Asserted first so that the loop cannot index past the shorter vector.
    ASSERT_EQ(bytes.size(), expected.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], expected[i]) << "at " << i;
    // The field offset counts from the start of the file, so the 20 bytes of the header are added
    // to position 44 of the metadata.
    EXPECT_EQ(builder.GetField("object0.pathID").offset, 20u + 44u);

    // Opens the bytes written out above and not the builder's, so the reader is checked without
    // help from the builder.
    OpenedSerializedFile opened = OpenSerializedFileInMemory(expected);
    ASSERT_EQ(opened.result, kSerializedFileOpened);
    ASSERT_EQ(opened.file->GetObjects().size(), 1u);
    EXPECT_EQ(opened.file->GetObjects()[0].first, 1);
    EXPECT_EQ(opened.file->GetObjects()[0].second.dataStart, 112u);
    EXPECT_EQ(opened.file->GetObjects()[0].second.dataSize, 4u);
}

TEST(SerializedFileHeader, BareHeadersAreRefusedOrReportedNewer)
{
    struct Case
    {
        const char* bytes;
        int result;
    };
    // The words are metadata size, file size, version and data offset, followed by the endianness
    // byte and its padding where the version has one. Versions above 15 are reported as newer and
    // not as failed, so a caller can tell an unknown format from a broken file.
    const Case cases[] = {
        {"00000010 00000014 00000001 00000000 00000000", kSerializedFileFailed},       // version 1
        {"00000010 00000014 00000010 00000000 00000000", kSerializedFileNewerVersion}, // version 16
        {"00000010 00000014 7fffffff 00000000 00000000", kSerializedFileNewerVersion},
        {"ffffffff 00000014 0000000f 00000014 00000000", kSerializedFileFailed}, // metadata size -1
        {"00000000 00000014 0000000f 00000014 00000000", kSerializedFileFailed}, // no metadata at all
        {"00000001 00000014 00000008 00000000 00000000", kSerializedFileFailed}, // only the endianness byte
        {"00000010 00000014 0000000f 00000000", kSerializedFileFailed},          // 16 bytes only
        {"", kSerializedFileFailed},
    };
    for (const Case& c : cases)
    {
        OpenedSerializedFile opened = OpenSerializedFileInMemory(FromHex(c.bytes));
        EXPECT_EQ(opened.result, c.result) << c.bytes;
    }
}

namespace
{
struct Damage
{
    uint32_t version;
    // The name under which the builder recorded the field, such as "object3.dataSize", where the
    // number is the position in the object list.
    const char* field;
    // The new value from the stored one and the file's size.
    std::function<uint32_t(uint32_t stored, uint32_t fileSize)> value;
    int result;
    const char* message; // logged when not null; nothing is logged otherwise
    // Set for fields of a single byte, since a 32-bit patch would also overwrite the three bytes
    // behind it.
    bool byte = false;
};

uint32_t Read32(const std::vector<uint8_t>& bytes, const SerializedFileBuilder::Field& field)
{
    uint32_t value;
    // Copied and not read through a pointer, because a field can lie at an offset that is not a
    // multiple of four.
    std::memcpy(&value, bytes.data() + field.offset, 4);
    // The byte order belongs to the field and not to the file, since header fields are big-endian
    // in little-endian files too.
    return field.bigEndian ? SwapEndianBytes(value) : value;
}
}

// One field of a valid file damaged at a time: each is refused before its
// value can steer an allocation or a read, and a refused file keeps nothing.
TEST(SerializedFileRefusals, EachDamagedFieldRefusesTheFile)
{
    // Makes a damage function that returns a constant and ignores both the stored value and the
    // file size.
    auto to = [](uint32_t v) { return [v](uint32_t, uint32_t) { return v; }; };
    const char* const kPlatform =
        "The file can not be loaded because it was created for another build target that is not compatible with this "
        "platform.\nPlease make sure to build AssetBundles using the build target platform that it is used by.\nFile's "
        "Build target is: 13\n";
    // Several values go just one step too far. A metadata size of size - 19 behind the 20 header
    // bytes ends at size + 1, one byte past the file. The huge counts describe tables that cannot
    // fit into the metadata, so they have to be refused before memory is reserved for them.
    const Damage cases[] = {
        {15, "version", to(1), kSerializedFileFailed, nullptr},
        {15, "version", to(16), kSerializedFileNewerVersion, nullptr},
        {15, "metadataSize", to(0xFFFFFFFF), kSerializedFileFailed, nullptr},
        {15, "metadataSize", [](uint32_t, uint32_t size) { return size - 19; }, kSerializedFileFailed, nullptr},
        {15, "fileSize", [](uint32_t s, uint32_t) { return s + 1; }, kSerializedFileFailed, nullptr},
        {15, "dataOffset", [](uint32_t, uint32_t size) { return size + 1; }, kSerializedFileFailed, nullptr},
        {15, "endianness", to(2), kSerializedFileFailed, nullptr, true},
        {15, "buildTarget", to(13), kSerializedFileFailed, kPlatform},
        {15, "typeCount", to(0x7FFFFFFF), kSerializedFileFailed, nullptr},
        {15, "typeCount", to(0xFFFFFFFF), kSerializedFileFailed, nullptr},
        {15, "type0.tree", to(0x10000000), kSerializedFileFailed, nullptr},
        {15, "objectCount", to(0x7FFFFFFF), kSerializedFileFailed, nullptr},
        {15, "object3.dataSize", [](uint32_t s, uint32_t) { return s + 1; }, kSerializedFileFailed, nullptr},
        {15, "object0.dataStart", to(0xFFFFFFF0), kSerializedFileFailed, nullptr},
        // Out of order, or twice: the binary search would miss objects.
        {15, "object1.pathID", to(0), kSerializedFileFailed, nullptr},
        {15, "object1.pathID", to(1), kSerializedFileFailed, nullptr},
        {8, "object2.pathID", to(2), kSerializedFileFailed, nullptr},
        {15, "scriptTypeCount", to(0x40000000), kSerializedFileFailed, nullptr},
        {15, "externalCount", to(0x40000000), kSerializedFileFailed, nullptr},
        {13, "objectCount", [](uint32_t s, uint32_t) { return s + 1; }, kSerializedFileFailed, nullptr},
        {10, "type0.tree", to(0), kSerializedFileFailed, nullptr},
        {8, "metadataSize", to(0), kSerializedFileFailed, nullptr},
        {8, "metadataSize", [](uint32_t, uint32_t size) { return size + 1; }, kSerializedFileFailed, nullptr},
        {8, "endiannessAtEnd", to(2), kSerializedFileFailed, nullptr, true},
        {8, "object2.dataSize", [](uint32_t s, uint32_t) { return s + 1; }, kSerializedFileFailed, nullptr},
        {8, "buildTarget", to(13), kSerializedFileFailed, kPlatform},
        {5, "externalCount", to(0x7FFFFFFF), kSerializedFileFailed, nullptr},
    };
    for (const Damage& damage : cases)
    {
        SCOPED_TRACE(std::string("v") + std::to_string(damage.version) + " " + damage.field);
        SerializedFileBuilder builder;
        builder.version = damage.version;
        MatrixObjects objects;
        objects.AddTo(builder);
        std::vector<uint8_t> bytes = builder.Build();
        {
            // Undamaged, the last object's data ends exactly at the limit.
            OpenedSerializedFile intact = OpenSerializedFileInMemory(bytes);
            // Proves that the file opens before the change, so the refusal below is caused by the
            // damaged field alone.
            ASSERT_EQ(intact.result, kSerializedFileOpened);
        }
        const SerializedFileBuilder::Field& field = builder.GetField(damage.field);
        // Computed from the bytes before they are patched, since some cases add one to the stored
        // value.
        const uint32_t value = damage.value(Read32(bytes, field), static_cast<uint32_t>(bytes.size()));
        if (damage.byte)
            bytes[field.offset] = static_cast<uint8_t>(value);
        else
            builder.Patch32(bytes, damage.field, value);

        // Starts after the intact file was opened, so the messages counted belong to the damaged
        // one.
        LogCapture log;
        OpenedSerializedFile opened = OpenSerializedFileInMemory(bytes);
        EXPECT_EQ(opened.result, damage.result);
        if (damage.message != nullptr)
        {
            ASSERT_EQ(log.Size(), 1u);
            EXPECT_EQ(log.Messages()[0], damage.message);
        }
        else
        {
            EXPECT_EQ(log.Count("build target"), 0u);
        }
        // The open may fail after some tables were already filled, for instance at the externals.
        // The file still has to come out empty, so that no caller works with half of it.
        EXPECT_TRUE(opened.file->GetObjects().empty());
        EXPECT_TRUE(opened.file->GetTypes().empty());
        EXPECT_EQ(opened.file->GetExternalCount(), 0u);
    }
}

TEST(SerializedFileRefusals, TheEngineVersionIsCheckedOnlyForFilesReadWithoutTheirLayouts)
{
    struct Case
    {
        bool withTypeTrees;
        bool withObjects;
        const char* engineVersion;
        uint32_t options;
        int result;
        // The externals' count made one the block cannot hold: the version
        // is checked right after the objects, so it is still reported.
        bool damagedExternals = false;
    };
    // Trees make the version irrelevant, and so does a file without objects. A number after a line
    // break overrides the text before it: "5.3.0f4" is refused alone but opens with 2, and
    // "5.3.1f1" is refused with 3 although it equals the expected version.
    const Case cases[] = {
        {false, true, "5.3.0f4", 0, kSerializedFileFailed},
        {false, true, "5.3.0f4\n2", 0, kSerializedFileOpened},
        {false, true, "5.3.1f1\n3", 0, kSerializedFileFailed},
        {false, false, "5.3.0f4", 0, kSerializedFileOpened},
        {true, true, "5.2.3f1", 0, kSerializedFileOpened},
        {false, true, "5.3.0f4", kSerializedFileBuiltinResources, kSerializedFileOpened},
        {false, true, "5.3.0f4", 0, kSerializedFileFailed, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.engineVersion);
        SerializedFileBuilder builder;
        builder.withTypeTrees = c.withTypeTrees;
        builder.engineVersion = c.engineVersion;
        if (c.withObjects)
        {
            // This object is gone before Build runs, so the builder must already hold its own copy
            // of the data.
            MatrixObjects objects;
            objects.AddTo(builder);
        }
        std::vector<uint8_t> bytes = builder.Build();
        if (c.damagedExternals)
            builder.Patch32(bytes, "externalCount", 0x40000000);
        LogCapture log;
        OpenedSerializedFile opened = OpenSerializedFileInMemory(bytes, c.options);
        EXPECT_EQ(opened.result, c.result);
        if (c.result == kSerializedFileFailed)
        {
            ASSERT_EQ(log.Size(), 1u);
            // The message quotes the stored text in full, including a line break and the number
            // after it.
            EXPECT_EQ(log.Messages()[0],
                      std::string("Invalid serialized file version. File: \"MemoryStream\". Expected "
                                  "version: 5.3.1f1. Actual version: ") +
                          c.engineVersion + ".");
        }
        else
        {
            EXPECT_EQ(log.Size(), 0u);
        }
    }
}

TEST(SerializedFileTables, RecordsAreFoundByIdentifierWithAndWithoutGaps)
{
    // Numbered without gaps from -2, then with gaps: every record is found
    // as itself, and no identifier between or beyond them finds one.
    SerializedFileTables tables;
    // In ascending order, as the lookup requires, because the records are appended as they come.
    const int64_t identifiers[] = {-2, -1, 0, 1, 2, 7, 8, 20, 1000};
    for (const int64_t identifier : identifiers)
    {
        ObjectRecord record;
        // Marks each record with its own identifier: -2 gives 98 and 1000 gives 1100. Finding a
        // neighbour by mistake therefore shows in dataStart.
        record.dataStart = uint32_t(identifier + 100);
        tables.objects.emplace_back(identifier, record);
    }
    for (const int64_t identifier : identifiers)
    {
        const ObjectRecord* found = FindObjectRecord(tables, identifier);
        ASSERT_NE(found, nullptr) << identifier;
        EXPECT_EQ(found->dataStart, uint32_t(identifier + 100)) << identifier;
    }
    // Covers the places before the first record, at both edges of the gaps and after the last
    // record. The two extremes catch arithmetic that overflows, such as INT64_MAX minus the first
    // identifier, -2.
    for (const int64_t missing : {int64_t(-3), int64_t(3), int64_t(6), int64_t(9), int64_t(19), int64_t(999),
                                  int64_t(1001), INT64_MIN, INT64_MAX})
        EXPECT_EQ(FindObjectRecord(tables, missing), nullptr) << missing;
    // Empty tables have no first or last record to compare with, so the lookup has to answer null
    // before it touches one.
    EXPECT_EQ(FindObjectRecord(SerializedFileTables(), 1), nullptr);
}
