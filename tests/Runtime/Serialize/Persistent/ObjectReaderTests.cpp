/*
 * Writes small serialized files, loads objects back from them through the persistent manager and
 * checks which way each object was read. A dereference of the instance ID mapped from a path and
 * an identifier triggers the load, and the layoutMatch of the file's type then tells how the
 * stored layout compared: 0 for the class's own, 1 for another. Captured log messages are part of
 * the result, since a short read and a refused file each have to leave one exact message.
 */
#include <gtest/gtest.h>

#include "Runtime/Serialize/Persistent/SerializedObjectReader.h"
#include "Runtime/Serialize/Persistent/SerializedObjectWriter.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/Runtime/Serialize/Persistent/PersistentTestSupport.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
// An older layout of PersistentTestAsset: a field since removed in front,
// no list.
struct OlderStoredAsset
{
    EngineString m_Name;
    int32_t m_Extra = 0;
    int32_t m_Value = 0;
    StoredReference m_Strong;
    // The order of these lines is the order of the stored bytes. m_Extra puts four more bytes in
    // front of m_Value, so only a read that matches fields by name still finds 7 and not 99 there.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Name);
        TRANSFER(m_Extra);
        TRANSFER(m_Value);
        TRANSFER(m_Strong);
    }
};

// Null means either that the load failed or that the object is of another class, as the cast
// yields null for both.
PersistentTestAsset* Loaded(const std::string& path, int64_t identifier)
{
    return dynamic_cast<PersistentTestAsset*>(
        PPtrToObject(GetPersistentManager().GetInstanceIDFromPathAndLocalID(path.c_str(), identifier)));
}

// The file pointer is used only while the manager is locked. A path without a file gives -2, which
// no test expects, so it can't pass for a real match.
int LayoutMatchOf(const std::string& path)
{
    PersistentManager& manager = GetPersistentManager();
    manager.Lock();
    SerializedFile* file = manager.GetFileOfPath(path.c_str());
    const int match = file != nullptr ? file->GetOrCreateType(kClassPersistentTestAsset).layoutMatch : -2;
    manager.Unlock();
    return match;
}
}

// Stored with the class's own layout an object is stream-read; stored with
// another, it is read field by field by name.
TEST_F(PersistentFilesTest, TheStoredLayoutDecidesHowAnObjectIsRead)
{
    StoredAsset current;
    current.m_Name = "current";
    current.m_Value = 5;
    // File index 0 is the file itself, so this names the asset with identifier 2 added below.
    current.m_Strong = {0, 2};
    PersistentTestAsset* probe = static_cast<PersistentTestAsset*>(
        Object::Produce(kClassPersistentTestAsset, 0, MemLabel::BaseObject, kCreateObjectDefault));
    // The layout is taken from a live object of the class, which is needed only until the tree is
    // built.
    TypeTree own;
    BuildObjectTypeTree(*probe, own, kTransferBuildingComparisonTree);
    DestroySingleObject(probe);
    SerializedFileWriter same;
    // Registered before the object is written, so the file carries the class's own tree. The
    // second file skips this step and gets layoutMatch 1.
    same.AddType(kClassPersistentTestAsset, &own);
    same.WriteObject(1, kClassPersistentTestAsset, current, "PersistentTestAsset", 0);
    AddAsset(same, 2, "target");
    const std::string samePath = PathOf("same.assets");
    ASSERT_TRUE(same.WriteToFile(samePath.c_str()));

    OlderStoredAsset older;
    older.m_Name = "older";
    older.m_Extra = 99;
    older.m_Value = 7;
    older.m_Strong = {0, 2};
    SerializedFileWriter other;
    other.WriteObject(1, kClassPersistentTestAsset, older, "PersistentTestAsset", 0);
    AddAsset(other, 2, "target");
    const std::string otherPath = PathOf("other.assets");
    ASSERT_TRUE(other.WriteToFile(otherPath.c_str()));

    // Capture starts after both files are written, so the final count covers the loads alone.
    LogCapture log;
    const struct
    {
        const std::string& path;
        const char* name;
        int32_t value;
        int layoutMatch;
    } cases[] = {{samePath, "current", 5, 0}, {otherPath, "older", 7, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PersistentTestAsset* asset = Loaded(c.path, 1);
        ASSERT_NE(asset, nullptr);
        EXPECT_STREQ(asset->GetName(), c.name);
        EXPECT_EQ(asset->m_Value, c.value);
        // Both files store the same pair {0, 2}, yet each must resolve to the target in its own
        // file.
        EXPECT_EQ(asset->m_Strong.GetInstanceID(),
                  GetPersistentManager().GetInstanceIDFromPathAndLocalID(c.path.c_str(), 2));
        // One file stored an empty list and the other has no such field; both must end up empty.
        EXPECT_TRUE(asset->m_List.empty());
        EXPECT_EQ(LayoutMatchOf(c.path), c.layoutMatch);
    }
    EXPECT_EQ(log.Size(), 0u);
}

TEST_F(PersistentFilesTest, AStreamReadThatLeavesBytesOverIsReported)
{
    StoredAsset stored;
    stored.m_Name = "short";
    dynamic_array<uint8_t> bytes = WriteStream(stored);
    // Taken before the padding: the read uses this many bytes, while the file records four more
    // for the object.
    const size_t consumed = bytes.size();
    for (int i = 0; i < 4; ++i)
        bytes.push_back(0);
    SerializedFileWriter writer;
    writer.AddObject(1, kClassPersistentTestAsset, kClassPersistentTestAsset, bytes.data(), bytes.size());
    const std::string path = Write("mismatch.assets", writer);
    LogCapture log;
    PersistentTestAsset* asset = Loaded(path, 1);
    ASSERT_NE(asset, nullptr);
    // The surplus is only reported; the object is still loaded and keeps its values.
    EXPECT_STREQ(asset->GetName(), "short");
    ASSERT_EQ(log.Size(), 1u);
    EXPECT_EQ(log.Messages()[0], "Mismatched serialization in the builtin class 'PersistentTestAsset'. (Read " +
                                     std::to_string(consumed) + " bytes but expected " + std::to_string(consumed + 4) +
                                     " bytes)");
}

// Built-in resource files skip the engine-version check and hide their
// objects; any other file of another engine version is refused.
TEST_F(PersistentFilesTest, BuiltinResourceFilesAreReadWhateverTheirVersionAndHidden)
{
    SerializedFileWriter writer;
    writer.SetEngineVersion("5.3.0f4");
    AddAsset(writer, 1, "builtin");
    const std::string path = Write("kovex default resources", writer);
    PersistentManager& manager = GetPersistentManager();
    manager.SetPathRemap("Library/Kovex Default Resources", path.c_str());
    // A second remap of the same path leaves the first in force, or the load below would look in
    // "/elsewhere".
    manager.SetPathRemap("Library/Kovex Default Resources", "/elsewhere");
    LogCapture log;
    // Spelled in lower case on purpose: the remap is found whatever the case.
    PersistentTestAsset* builtin = Loaded("library/kovex default resources", 1);
    ASSERT_NE(builtin, nullptr);
    EXPECT_EQ(builtin->GetHideFlags(), 0x3Fu);
    EXPECT_EQ(log.Size(), 0u);

    // The same file asked for by its real path doesn't count as built-in, so its version is
    // checked and the load yields null.
    EXPECT_EQ(Loaded(path, 1), nullptr);
    ASSERT_EQ(log.Size(), 1u);
    EXPECT_EQ(log.Messages()[0], "Invalid serialized file version. File: \"" + path +
                                     "\". Expected version: 5.3.1f1. Actual version: 5.3.0f4.");
}

// An object written from memory with its class's layout reads back by the
// stream read.
TEST_F(PersistentFilesTest, ObjectsWrittenFromMemoryReadBackWithTheirOwnLayout)
{
    auto* source = static_cast<PersistentTestAsset*>(
        Object::Produce(kClassPersistentTestAsset, 0, MemLabel::BaseObject, kCreateObjectDefault));
    source->SetName("from memory");
    source->m_Value = 31;
    SerializedFileWriter writer;
    ASSERT_TRUE(AddObjectToSerializedFile(writer, 4, *source, 0));
    // Destroyed before the load, so the values checked below can only come from the file.
    DestroySingleObject(source);
    const std::string path = PathOf("written.assets");
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));
    PersistentTestAsset* loaded = Loaded(path, 4);
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetName(), "from memory");
    EXPECT_EQ(loaded->m_Value, 31);
    EXPECT_EQ(LayoutMatchOf(path), 0);
}
