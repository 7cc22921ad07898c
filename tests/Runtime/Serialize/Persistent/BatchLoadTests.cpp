// A whole file loaded in one batch (one run of IDs, one reader for its
// objects in stored order) must leave exactly what loading its objects one
// by one leaves: the same objects under the same IDs, the same references,
// the same awakening and the same messages, on good data and bad.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Serialize/SerializedFile.h"
#include "tests/Runtime/Serialize/Persistent/PersistentTestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
enum class Route
{
    kBatch,
    kOneByOne,
};

const char* RouteName(Route route)
{
    return route == Route::kBatch ? "batch" : "one by one";
}

// What a load left behind, in a form two loads can be compared by.
struct LoadOutcome
{
    int result = 0;
    std::vector<std::string> objects; // by ascending instance ID
    std::vector<std::string> awakened;
    std::vector<std::string> messages;
    int32_t highestID = 0;
};

// An ID with the file-local object it maps to.
std::string DescribeID(int32_t instanceID)
{
    if (instanceID == 0)
        return "0";
    GlobalObjectID id;
    if (!GetPersistentManager().InstanceIDToFileLocal(instanceID, id))
        return std::to_string(instanceID) + "=unmapped";
    const std::string path = GetPersistentManager().FileIndexToPathName(id.serializedFileIndex);
    return std::to_string(instanceID) + "=" + std::filesystem::path(path).filename().string() + ":" +
           std::to_string(id.pathID);
}

std::string DescribeObject(Object& object)
{
    std::ostringstream text;
    text << DescribeID(object.GetInstanceID()) << (object.IsPersistent() ? " persistent" : " runtime");
    if (auto* asset = dynamic_cast<PersistentTestAsset*>(&object))
    {
        text << " asset '" << asset->GetName() << "' " << asset->m_Value << " strong "
             << DescribeID(asset->m_Strong.GetInstanceID()) << " weak " << DescribeID(asset->m_Weak.GetInstanceID())
             << " list";
        for (const PPtr<Object>& element : asset->m_List)
            text << " " << DescribeID(element.GetInstanceID());
    }
    else if (auto* component = dynamic_cast<PersistentTestComponent*>(&object))
    {
        text << " component strong " << DescribeID(component->m_Strong.GetInstanceID());
    }
    return text.str();
}

LoadOutcome Observe(int result, const LogCapture& log)
{
    LoadOutcome outcome;
    outcome.result = result;
    dynamic_array<Object*> found(MemLabel::TempAlloc);
    Object::FindObjectsOfType(kClassPersistentTestAsset, found);
    Object::FindObjectsOfType(kClassPersistentTestComponent, found);
    std::sort(found.begin(), found.end(), [](Object* a, Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    for (Object* object : found)
        outcome.objects.push_back(DescribeObject(*object));
    for (const AwakeRecord& record : AwakeLog())
        outcome.awakened.push_back(record.name + " " + DescribeID(record.instanceID) +
                                   (record.referencesRegistered ? "" : " (references not registered)"));
    outcome.messages = log.Messages();
    outcome.highestID = GetPersistentManager().GetRemapper().GetHighestID();
    return outcome;
}

void ExpectSameOutcome(const LoadOutcome& batch, const LoadOutcome& oneByOne)
{
    EXPECT_EQ(batch.result, oneByOne.result);
    EXPECT_EQ(batch.objects, oneByOne.objects);
    EXPECT_EQ(batch.awakened, oneByOne.awakened);
    EXPECT_EQ(batch.messages, oneByOne.messages);
    EXPECT_EQ(batch.highestID, oneByOne.highestID);
}

class BatchLoadTest : public PersistentFilesTest
{
protected:
    // The file's loadable objects, mapped in table order and each loaded
    // through the single-object path.
    static int LoadOneByOne(const std::string& path)
    {
        PersistentManager& manager = GetPersistentManager();
        dynamic_array<int64_t> identifiers(MemLabel::TempAlloc);
        manager.GetLoadableObjectIDs(path.c_str(), identifiers);
        if (!manager.IsFileOpen(path.c_str()))
            return 1;
        std::vector<int32_t> ids;
        for (int64_t identifier : identifiers)
            ids.push_back(manager.GetInstanceIDFromPathAndLocalID(path.c_str(), identifier));
        manager.LoadObjectsAndIntegrate(ids.data(), static_cast<int>(ids.size()));
        return 0;
    }

    // A fresh manager each time; before runs first on both routes alike.
    LoadOutcome LoadBy(Route route, const std::string& path, const std::function<void()>& before)
    {
        DestroyLoadedTestObjects();
        CleanupPersistentManager();
        InitPersistentManager();
        AwakeLog().clear();
        LogCapture log;
        if (before)
            before();
        const int result =
            route == Route::kBatch ? GetPersistentManager().LoadWholeFile(path.c_str()) : LoadOneByOne(path);
        LoadOutcome outcome = Observe(result, log);
        // Loaded again, nothing changes.
        if (route == Route::kBatch)
            GetPersistentManager().LoadWholeFile(path.c_str());
        else
            LoadOneByOne(path);
        EXPECT_EQ(Observe(result, log).objects, outcome.objects) << RouteName(route) << ", loaded again";
        return outcome;
    }

    void ExpectRoutesAgree(const char* name, const std::string& path, const std::function<void()>& before = {})
    {
        SCOPED_TRACE(name);
        const LoadOutcome batch = LoadBy(Route::kBatch, path, before);
        const LoadOutcome oneByOne = LoadBy(Route::kOneByOne, path, before);
        ExpectSameOutcome(batch, oneByOne);
        m_Outcomes.push_back(batch);
    }

    static StoredReference Local(int64_t pathID) { return StoredReference{0, pathID}; }
    static std::vector<uint8_t> ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::vector<LoadOutcome> m_Outcomes;
};

// Cases of good and bad data, each loaded both ways on a fresh manager.
TEST_F(BatchLoadTest, ABatchLoadLeavesWhatLoadingOneByOneLeaves)
{
    // Identifiers with gaps, references to objects before and after, to a
    // missing identifier, and a list.
    {
        SerializedFileWriter writer;
        AddAsset(writer, 1, "one", Local(2), Local(40), 1);
        AddAsset(writer, 2, "two", Local(10), {}, 2);
        AddAsset(writer, 3, "three", Local(7), Local(1), 3);
        AddAsset(writer, 10, "ten", {}, Local(11), 10);
        AddAsset(writer, 11, "eleven", Local(3), {}, 11);
        const std::string path = Write("gaps.assets", writer);
        ExpectRoutesAgree("a run with gaps", path);

        // Part of the file already loaded: its IDs are mapped before the
        // whole file is, and what is loaded is not loaded twice.
        ExpectRoutesAgree("objects already loaded", path,
                          [path]
                          {
                              PersistentManager& manager = GetPersistentManager();
                              const int32_t id = manager.GetInstanceIDFromPathAndLocalID(path.c_str(), 11);
                              ASSERT_NE(PPtrToObject(id), nullptr);
                          });
        // Only mapped, not loaded: the IDs stay those first handed out.
        ExpectRoutesAgree("identifiers already mapped", path,
                          [path]
                          {
                              PersistentManager& manager = GetPersistentManager();
                              manager.GetInstanceIDFromPathAndLocalID(path.c_str(), 10);
                              manager.GetInstanceIDFromPathAndLocalID(path.c_str(), 99);
                          });
        // Other files mapped first: the run starts above their IDs.
        ExpectRoutesAgree("other files mapped first", path,
                          [] { GetPersistentManager().GetInstanceIDFromPathAndLocalID("elsewhere.assets", 5); });
    }

    // Negative and extreme identifiers, far apart, and a null reference.
    {
        SerializedFileWriter writer;
        AddAsset(writer, INT64_MIN, "lowest", Local(INT64_MAX));
        AddAsset(writer, -5, "negative", Local(0));
        AddAsset(writer, 1, "one", Local(-5));
        AddAsset(writer, int64_t(1) << 40, "far", Local(INT64_MIN));
        AddAsset(writer, INT64_MAX, "highest", Local(-5));
        ExpectRoutesAgree("extreme identifiers", Write("extremes.assets", writer));
    }

    // References across files, back into the file loaded, to a file that
    // is missing and to an object its file lacks.
    {
        const std::string secondPath = PathOf("across-b.assets");
        SerializedFileWriter first;
        ExternalReference toSecond, toMissing;
        toSecond.pathName = secondPath.c_str();
        toMissing.pathName = PathOf("missing.assets").c_str();
        const int32_t second = first.AddExternal(toSecond);
        const int32_t missing = first.AddExternal(toMissing);
        AddAsset(first, 1, "a1", {second, 5}, {missing, 3});
        AddAsset(first, 2, "a2", {second, 6}, {second, 77});
        AddComponent(first, 3, Local(1));
        const std::string firstPath = Write("across-a.assets", first);
        SerializedFileWriter other;
        ExternalReference back;
        back.pathName = firstPath.c_str();
        const int32_t toFirst = other.AddExternal(back);
        AddAsset(other, 5, "b5", {toFirst, 2}, {toFirst, 3});
        AddComponent(other, 6, {toFirst, 1});
        Write("across-b.assets", other);
        ExpectRoutesAgree("references across files", firstPath);
        // The other file loaded first: its references mapped part of this one.
        ExpectRoutesAgree("references across files, the other loaded first", firstPath,
                          [secondPath] { GetPersistentManager().LoadWholeFile(secondPath.c_str()); });
    }

    // Types the build cannot produce: a class it does not know (skipped,
    // and an error where a reference reaches it), and objects stored as
    // another class (read short or past their end, and reported).
    {
        SerializedFileWriter writer;
        StoredAsset unknown;
        unknown.m_Name = "unknown class";
        EXPECT_TRUE(writer.WriteObject(2, 9999, unknown, "Unknown", 0));
        AddAsset(writer, 1, "refers to the unknown", Local(2));
        StoredAsset wrong;
        wrong.m_Name = "an asset's bytes under a component's class";
        wrong.m_Value = 1 << 20;
        EXPECT_TRUE(writer.WriteObject(3, kClassPersistentTestComponent, wrong, "PersistentTestComponent", 0));
        // A component's few bytes under the asset's class: the read runs
        // past the object's end into the next one's bytes.
        StoredComponent tooShort;
        tooShort.m_Strong = Local(1);
        EXPECT_TRUE(writer.WriteObject(4, kClassPersistentTestAsset, tooShort, "PersistentTestAsset", 0));
        AddAsset(writer, 5, "after the bad ones", Local(3), Local(4), 5);
        ExpectRoutesAgree("bad types", Write("types.assets", writer));
    }

    // Many objects over many cache blocks, some cut by a block end, with
    // references forwards and backwards.
    constexpr int64_t kMany = 1500;
    SerializedFileWriter many;
    for (int64_t i = 1; i <= kMany; ++i)
        AddAsset(many, 3 * i, ("asset number " + std::to_string(i) + std::string(size_t(i % 37), 'x')).c_str(),
                 Local(3 * ((i * 7) % kMany + 1)), Local(3 * i - 1), int32_t(i));
    const std::string manyPath = Write("many.assets", many);
    const std::vector<uint8_t> manyBytes = ReadFile(manyPath);
    ExpectRoutesAgree("many objects over many blocks", manyPath);

    // The file cut short after it was opened: the blocks read with its
    // tables still load, the rest fail with the read reported.
    ExpectRoutesAgree("a file truncated mid-run", manyPath,
                      [&]
                      {
                          WriteFile("many.assets", manyBytes);
                          PersistentManager& manager = GetPersistentManager();
                          manager.Lock();
                          ASSERT_NE(manager.GetFileOfPath(manyPath.c_str()), nullptr);
                          manager.Unlock();
                          std::filesystem::resize_file(manyPath, manyBytes.size() / 2);
                      });

    // Every case loaded something, and the bad ones said why.
    ASSERT_EQ(m_Outcomes.size(), 10u);
    for (const LoadOutcome& outcome : m_Outcomes)
        EXPECT_FALSE(outcome.objects.empty());
    EXPECT_EQ(m_Outcomes[7].objects.size(), 4u) << "the unknown class is not produced";
    EXPECT_FALSE(m_Outcomes[7].messages.empty());
    EXPECT_TRUE(m_Outcomes[8].messages.empty());
    EXPECT_FALSE(m_Outcomes[9].messages.empty());
}

// Corrupt object data: a count past the object's end is reported and the
// objects after it are read as they would be alone.
TEST_F(BatchLoadTest, CorruptObjectDataIsReportedTheSameWayInABatch)
{
    SerializedFileWriter writer;
    for (int64_t i = 1; i <= 20; ++i)
        AddAsset(writer, i, ("asset " + std::to_string(i)).c_str(), Local(i % 20 + 1), {}, int32_t(i));
    const std::string path = Write("corrupt.assets", writer);
    // The name lengths of three objects made huge.
    SerializedFile* file = new SerializedFile();
    ASSERT_EQ(file->OpenForReading(path.c_str(), 7168, 2, 0), kSerializedFileOpened);
    std::vector<uint8_t> corrupt = ReadFile(path);
    for (int64_t identifier : {4, 5, 17})
    {
        const ObjectRecord* record = file->GetObjectRecord(identifier);
        ASSERT_NE(record, nullptr);
        const size_t at = size_t(file->GetReadOffset()) + record->dataStart;
        for (size_t i = 0; i < 4; ++i)
            corrupt[at + i] = 0xFF;
    }
    file->Release();
    WriteFile("corrupt.assets", corrupt);
    ExpectRoutesAgree("corrupt counts", path);
    ASSERT_EQ(m_Outcomes.size(), 1u);
    EXPECT_EQ(m_Outcomes[0].objects.size(), 20u);
    EXPECT_FALSE(m_Outcomes[0].messages.empty());
}
}
