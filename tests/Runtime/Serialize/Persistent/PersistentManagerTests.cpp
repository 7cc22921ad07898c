#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <map>
#include <set>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Serialize/Persistent/LoadedObjectQueue.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/Runtime/Serialize/Persistent/PersistentTestSupport.h"

namespace
{
std::vector<std::string> AwakeNames()
{
    std::vector<std::string> names;
    for (const AwakeRecord& record : AwakeLog())
        names.push_back(record.name);
    return names;
}

std::string& ConsoleText()
{
    static std::string text;
    return text;
}

int CaptureConsole(int, const char* format, va_list args)
{
    char line[256];
    std::vsnprintf(line, sizeof(line), format, args);
    ConsoleText() += line;
    return 0;
}
}

// Following one reference reads everything it reaches, across files and
// through a cycle, before anything is awoken; the group is then awoken by
// class bucket (assets before components) and not by instance ID.
TEST_F(PersistentFilesTest, OneDereferenceLoadsTheWholeClosureBeforeAnyAwake)
{
    const std::string second = PathOf("closure-b.assets");
    SerializedFileWriter first;
    ExternalReference external;
    external.pathName = second.c_str();
    const int32_t toSecond = first.AddExternal(external);
    AddAsset(first, 1, "a1", {0, 2}, {toSecond, 6});
    AddAsset(first, 2, "a2", {toSecond, 5});
    AddAsset(first, 3, "a3 unreferenced");
    const std::string firstPath = Write("closure-a.assets", first);

    SerializedFileWriter other;
    ExternalReference back;
    back.pathName = firstPath.c_str();
    const int32_t toFirst = other.AddExternal(back);
    AddComponent(other, 5, {toFirst, 1});
    AddAsset(other, 6, "b6 weakly referenced");
    Write("closure-b.assets", other);

    PersistentManager& manager = GetPersistentManager();
    // The component gets the lowest ID, yet is awoken last.
    const int32_t componentID = manager.GetInstanceIDFromPathAndLocalID(second.c_str(), 5);
    const int32_t rootID = manager.GetInstanceIDFromPathAndLocalID(firstPath.c_str(), 1);
    PPtr<PersistentTestAsset> root;
    root.SetInstanceID(rootID);
    LogCapture log;
    PersistentTestAsset* loaded = root;
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(log.Size(), 0u) << log.Messages()[0];
    EXPECT_TRUE(loaded->IsPersistent());

    // A weak reference is still read: every reference met produces its object.
    EXPECT_EQ(AwakeNames(), (std::vector<std::string>{"a1", "a2", "b6 weakly referenced", "component"}));
    for (const AwakeRecord& record : AwakeLog())
        EXPECT_TRUE(record.referencesRegistered) << record.name;
    EXPECT_EQ(AwakeLog().back().instanceID, componentID);
    EXPECT_EQ(manager.GetThreadedObjectCount(), 0u);
    EXPECT_EQ(FindInstanceIDInMap(manager.GetInstanceIDFromPathAndLocalID(firstPath.c_str(), 3)), nullptr);

    // The component's reference back into the first file is the root itself.
    auto* component = dynamic_cast<PersistentTestComponent*>(FindInstanceIDInMap(componentID));
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->m_Strong.GetInstanceID(), rootID);
    EXPECT_EQ(loaded->m_Weak.GetInstanceID(), manager.GetInstanceIDFromPathAndLocalID(second.c_str(), 6));
}

// A chain of references, each asset naming the next, is read to its end in
// one dereference: one object a round, and every round costs what it reads.
TEST_F(PersistentFilesTest, ALongChainOfReferencesIsReadToItsEnd)
{
    constexpr int64_t kAssets = 100000;
    SerializedFileWriter writer;
    for (int64_t i = 1; i <= kAssets; ++i)
        AddAsset(writer, i, "", {0, i < kAssets ? i + 1 : 1});
    const std::string path = Write("chain.assets", writer);

    PersistentManager& manager = GetPersistentManager();
    PPtr<PersistentTestAsset> first;
    first.SetInstanceID(manager.GetInstanceIDFromPathAndLocalID(path.c_str(), 1));
    ASSERT_NE(static_cast<PersistentTestAsset*>(first), nullptr);
    EXPECT_EQ(AwakeLog().size(), size_t(kAssets));
    EXPECT_EQ(manager.GetThreadedObjectCount(), 0u);
    const int32_t lastID = manager.GetInstanceIDFromPathAndLocalID(path.c_str(), kAssets);
    auto* last = dynamic_cast<PersistentTestAsset*>(FindInstanceIDInMap(lastID));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->m_Strong.GetInstanceID(), first.GetInstanceID()) << "the chain closes on its first asset";
}

// No read nests inside another: a dereference while an object is read gets
// null and the message, and the object is still completed.
TEST_F(PersistentFilesTest, DereferencingWhileReadingIsRefusedAndTheReadGoesOn)
{
    SerializedFileWriter writer;
    AddAsset(writer, 1, "reader", {0, 2}, {}, 17);
    AddAsset(writer, 2, "referenced");
    const std::string path = Write("recursive.assets", writer);
    PersistentTestAsset::s_DereferenceWhileReading = true;
    LogCapture log;
    Object* object = PPtrToObject(GetPersistentManager().GetInstanceIDFromPathAndLocalID(path.c_str(), 1));
    PersistentTestAsset::s_DereferenceWhileReading = false;
    auto* reader = dynamic_cast<PersistentTestAsset*>(object);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->m_DereferencedWhileReading, nullptr);
    EXPECT_EQ(reader->m_Value, 17);
    EXPECT_GE(log.Count("Recursive Serialization is not supported. You can't dereference a PPtr while loading."), 1u);
    EXPECT_EQ(AwakeNames(), (std::vector<std::string>{"reader", "referenced"}));
}

TEST_F(PersistentFilesTest, InstanceIDsFollowTheirRules)
{
    PersistentManager& manager = GetPersistentManager();
    EXPECT_EQ(manager.GetInstanceIDFromPathAndLocalID("Assets/Foo.asset", 1), 2);
    EXPECT_EQ(manager.GetInstanceIDFromPathAndLocalID("assets/foo.asset", 2), 4);
    EXPECT_EQ(manager.GetInstanceIDFromPathAndLocalID("ASSETS/FOO.ASSET", 1), 2);
    EXPECT_EQ(manager.FileIndexToPathName(manager.InsertPathName("assets/FOO.asset", false)), "Assets/Foo.asset");
    GlobalObjectID id;
    ASSERT_TRUE(manager.InstanceIDToFileLocal(4, id));
    EXPECT_EQ(id.pathID, 2);
    EXPECT_FALSE(manager.InstanceIDToFileLocal(6, id));
    EXPECT_FALSE(manager.InstanceIDToFileLocal(-4, id));

    manager.ReserveLowInstanceIDs();
    EXPECT_EQ(manager.GetInstanceIDFromPathAndLocalID("Assets/Foo.asset", 3), 10002);
    EXPECT_LE(PeekNextRuntimeInstanceID(), -10000);

    // A scene's objects get one block above everything handed out before,
    // without map entries, and are not persistent.
    SerializedFileWriter scene;
    for (int64_t identifier : {1, 2, 10})
        AddAsset(scene, identifier, ("scene " + std::to_string(identifier)).c_str());
    const std::string path = Write("level0", scene);
    ProgressRecord progress;
    std::atomic<float> reported = 0.0f;
    progress.output = &reported;
    ASSERT_EQ(manager.LoadFileObjectsThreaded(path.c_str(), nullptr, nullptr, -1, true, progress), 0);
    manager.IntegrateThreadedObjects();
    EXPECT_FLOAT_EQ(reported.load(), 1.0f);
    const std::pair<const char*, int32_t> expected[] = {{"scene 1", 10006}, {"scene 2", 10008}, {"scene 10", 10024}};
    ASSERT_EQ(AwakeLog().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(AwakeLog()[i].name, expected[i].first);
        EXPECT_EQ(AwakeLog()[i].instanceID, expected[i].second);
        Object* object = FindInstanceIDInMap(expected[i].second);
        ASSERT_NE(object, nullptr);
        EXPECT_FALSE(object->IsPersistent());
    }
    EXPECT_EQ(manager.GetRemapper().GetHighestID(), 10024);
    EXPECT_FALSE(manager.InstanceIDToFileLocal(10006, id));
    EXPECT_EQ(manager.GetInstanceIDFromPathAndLocalID("Assets/Foo.asset", 4), 10026);
}

TEST_F(PersistentFilesTest, PreallocatedRangesMapBothWaysAndRefuseToWrap)
{
    InstanceIDRemapper remapper;
    remapper.RaiseHighestID(4998);
    ASSERT_TRUE(remapper.OpenPreallocatedRange(3, 20));
    EXPECT_EQ(remapper.GetPreallocatedBase(), 5000);
    EXPECT_EQ(remapper.FileLocalToInstanceID(3, 7), 5014);
    GlobalObjectID id;
    ASSERT_TRUE(remapper.InstanceIDToFileLocal(5014, id));
    EXPECT_EQ(id.serializedFileIndex, 3);
    EXPECT_EQ(id.pathID, 7);
    // Other files keep their own counter, past the range.
    EXPECT_EQ(remapper.FileLocalToInstanceID(4, 1), 5042);
    remapper.ClosePreallocatedRange();
    EXPECT_FALSE(remapper.InstanceIDToFileLocal(5014, id));

    // Identifiers whose IDs would pass 32 bits open no range at all.
    const int64_t tooLarge[] = {int64_t(1) << 30, int64_t(1) << 40, INT64_MAX};
    for (int64_t identifier : tooLarge)
    {
        EXPECT_FALSE(remapper.OpenPreallocatedRange(5, identifier)) << identifier;
        EXPECT_EQ(remapper.GetHighestID(), 5042);
    }
    EXPECT_EQ(remapper.FileLocalToInstanceID(5, 1), 5044);

    // The manager refuses such a file instead of loading it with wrapped IDs.
    SerializedFileWriter scene;
    AddAsset(scene, int64_t(1) << 31, "far");
    const std::string path = Write("level1", scene);
    LogCapture log;
    ProgressRecord progress;
    EXPECT_EQ(GetPersistentManager().LoadFileObjectsThreaded(path.c_str(), nullptr, nullptr, -1, true, progress), 1);
    EXPECT_EQ(log.Count("instance IDs beyond 32 bits"), 1u);
    EXPECT_EQ(GetPersistentManager().GetThreadedObjectCount(), 0u);

    // Nor with a negative identifier, whose ID would fall below the range
    // onto the last object loaded before it.
    SerializedFileWriter negative;
    AddAsset(negative, -1, "before");
    AddAsset(negative, 1, "after");
    const std::string negativePath = Write("level2", negative);
    const int32_t highest = GetPersistentManager().GetRemapper().GetHighestID();
    EXPECT_EQ(
        GetPersistentManager().LoadFileObjectsThreaded(negativePath.c_str(), nullptr, nullptr, -1, true, progress), 1);
    EXPECT_EQ(log.Count("have negative identifiers"), 1u);
    EXPECT_EQ(GetPersistentManager().GetThreadedObjectCount(), 0u);
    EXPECT_EQ(GetPersistentManager().GetRemapper().GetHighestID(), highest);
}

// Any 64-bit identifier maps both ways, including the extremes; a file's
// IDs are collected and removed in ascending identifier order.
TEST(InstanceIDRemapper, EveryIdentifierMapsBothWaysAndFilesComeOutInOrder)
{
    InstanceIDRemapper remapper;
    const int64_t identifiers[] = {INT64_MAX, 5, INT64_MIN + 1, -3, INT64_MIN, 1};
    std::map<int64_t, int32_t> expected;
    for (int64_t identifier : identifiers)
        expected[identifier] = remapper.FileLocalToInstanceID(2, identifier);
    EXPECT_EQ(remapper.FileLocalToInstanceID(7, 5), 14); // another file, its own ID
    for (const auto& [identifier, instanceID] : expected)
    {
        EXPECT_EQ(remapper.FileLocalToInstanceID(2, identifier), instanceID) << identifier;
        GlobalObjectID id;
        ASSERT_TRUE(remapper.InstanceIDToFileLocal(instanceID, id)) << identifier;
        EXPECT_EQ(id.serializedFileIndex, 2);
        EXPECT_EQ(id.pathID, identifier);
    }
    std::vector<int32_t> inOrder;
    for (const auto& entry : expected)
        inOrder.push_back(entry.second);
    dynamic_array<int32_t> collected;
    remapper.CollectFile(2, collected);
    EXPECT_EQ(std::vector<int32_t>(collected.begin(), collected.end()), inOrder);

    remapper.RemoveInstanceID(expected[INT64_MIN]);
    remapper.RemoveInstanceID(expected[5]);
    inOrder.erase(std::find(inOrder.begin(), inOrder.end(), expected[5]));
    inOrder.erase(inOrder.begin());
    dynamic_array<int32_t> removed;
    remapper.RemoveFile(2, &removed);
    EXPECT_EQ(std::vector<int32_t>(removed.begin(), removed.end()), inOrder);
    GlobalObjectID id;
    for (const auto& entry : expected)
        EXPECT_FALSE(remapper.InstanceIDToFileLocal(entry.second, id)) << entry.first;
    EXPECT_TRUE(remapper.InstanceIDToFileLocal(14, id));
    // Identifiers of a removed file get new IDs.
    EXPECT_EQ(remapper.FileLocalToInstanceID(2, 5), 16);
}

// A whole file mapped while none of its identifiers had an ID gets one run
// of IDs that maps both ways like any other; identifiers outside it, or
// removed from it, get IDs of their own, and the file still comes out in
// identifier order.
TEST(InstanceIDRemapper, AWholeFileMappedAtOnceIsOneRunOfIDs)
{
    InstanceIDRemapper remapper;
    EXPECT_EQ(remapper.FileLocalToInstanceID(1, 40), 2);
    const int64_t identifiers[] = {3, 4, 5, 9, 100};
    int32_t ids[5] = {};
    ASSERT_TRUE(remapper.MapIdentifiers(2, identifiers, 5, ids));
    EXPECT_EQ(std::vector<int32_t>(ids, ids + 5), (std::vector<int32_t>{4, 6, 8, 10, 12}));
    EXPECT_EQ(remapper.GetHighestID(), 12);
    GlobalObjectID id;
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(remapper.FileLocalToInstanceID(2, identifiers[i]), ids[i]) << identifiers[i];
        ASSERT_TRUE(remapper.InstanceIDToFileLocal(ids[i], id)) << identifiers[i];
        EXPECT_EQ(id.serializedFileIndex, 2);
        EXPECT_EQ(id.pathID, identifiers[i]);
    }
    EXPECT_FALSE(remapper.InstanceIDToFileLocal(5, id)); // inside the run's span, not one of its IDs
    EXPECT_EQ(remapper.FileLocalToInstanceID(2, 6), 14);
    ASSERT_TRUE(remapper.InstanceIDToFileLocal(14, id));
    EXPECT_EQ(id.pathID, 6);

    // Mapped again, the file's identifiers keep their IDs (no second run);
    // identifiers out of order never make one.
    int32_t again[5] = {};
    EXPECT_FALSE(remapper.MapIdentifiers(2, identifiers, 5, again));
    EXPECT_EQ(std::vector<int32_t>(again, again + 5), std::vector<int32_t>(ids, ids + 5));
    const int64_t unordered[] = {7, 2};
    int32_t two[2] = {};
    EXPECT_FALSE(remapper.MapIdentifiers(3, unordered, 2, two));
    EXPECT_EQ(std::vector<int32_t>(two, two + 2), (std::vector<int32_t>{16, 18}));

    // Removed from the run: found neither way, and a new ID when asked again.
    remapper.RemoveInstanceID(ids[1]);
    EXPECT_FALSE(remapper.InstanceIDToFileLocal(ids[1], id));
    EXPECT_EQ(remapper.FileLocalToInstanceID(2, 4), 20);
    dynamic_array<int32_t> collected;
    remapper.CollectFile(2, collected);
    const std::vector<int32_t> inOrder = {4, 20, 8, 14, 10, 12}; // identifiers 3, 4, 5, 6, 9, 100
    EXPECT_EQ(std::vector<int32_t>(collected.begin(), collected.end()), inOrder);

    dynamic_array<int32_t> removed;
    remapper.RemoveFile(2, &removed);
    EXPECT_EQ(std::vector<int32_t>(removed.begin(), removed.end()), inOrder);
    for (int32_t instanceID : inOrder)
        EXPECT_FALSE(remapper.InstanceIDToFileLocal(instanceID, id)) << instanceID;
    EXPECT_TRUE(remapper.InstanceIDToFileLocal(2, id));
    // A removed file maps afresh, as one run again.
    ASSERT_TRUE(remapper.MapIdentifiers(2, identifiers, 2, ids));
    EXPECT_EQ(ids[0], 22);
    EXPECT_EQ(remapper.FileLocalToInstanceID(2, 4), 24);
}

TEST_F(PersistentFilesTest, ReferencesReadFromAFileResolveThroughItsExternals)
{
    SerializedFileWriter writer;
    ExternalReference a, b;
    a.pathName = "other-a.assets";
    b.pathName = "other-b.assets";
    writer.AddExternal(a);
    writer.AddExternal(b);
    AddAsset(writer, 9, "nine");
    const std::string path = Write("refs.assets", writer);
    PersistentManager& manager = GetPersistentManager();
    manager.Lock();
    ASSERT_NE(manager.GetFileOfPath(path.c_str()), nullptr);
    const int32_t index = manager.InsertPathName(path.c_str(), false);
    EXPECT_EQ(manager.FileRelativeIDToInstanceID(index, 3, 9), 0);
    EXPECT_EQ(manager.FileRelativeIDToInstanceID(index, 1, 0), 0);
    EXPECT_EQ(manager.FileRelativeIDToInstanceID(index, 0, 9),
              manager.GetInstanceIDFromPathAndLocalID(path.c_str(), 9));
    EXPECT_EQ(manager.FileRelativeIDToInstanceID(index, 2, 4),
              manager.GetInstanceIDFromPathAndLocalID("OTHER-B.assets", 4));
    manager.Unlock();
}

TEST_F(PersistentFilesTest, UnloadNonDirtyStreamsKeepsExternalStreamsAndFilesWithDestroyedObjects)
{
    std::vector<std::string> paths;
    for (const char* name : {"plain.assets", "bundle.assets", "dirty.assets"})
    {
        SerializedFileWriter writer;
        AddAsset(writer, 1, name);
        paths.push_back(Write(name, writer));
    }
    PersistentManager& manager = GetPersistentManager();
    manager.Lock();
    ASSERT_NE(manager.GetFileOfPath(paths[0].c_str()), nullptr);
    manager.Unlock();
    ASSERT_TRUE(manager.LoadExternalStream(paths[1].c_str(), paths[1].c_str(), 0x100));
    EXPECT_TRUE(manager.IsExternalStreamLoaded(paths[1].c_str()));
    {
        LogCapture log;
        EXPECT_FALSE(manager.LoadExternalStream(paths[1].c_str(), paths[1].c_str(), 0x100));
        EXPECT_EQ(log.Count("Tryng to load a stream which is already loaded."), 1u);
    }
    const int32_t dirtyID = manager.GetInstanceIDFromPathAndLocalID(paths[2].c_str(), 1);
    Object* dirty = PPtrToObject(dirtyID);
    ASSERT_NE(dirty, nullptr);
    EXPECT_TRUE(manager.CanLoadObject(dirtyID));
    UnloadAndDestroyObject(dirty);
    EXPECT_EQ(manager.GetSerializedClassID(dirtyID), -1);
    dynamic_array<int64_t> loadable;
    manager.GetLoadableObjectIDs(paths[2].c_str(), loadable);
    EXPECT_TRUE(loadable.empty());

    ConsoleText().clear();
    SetConsoleHook(&CaptureConsole);
    EXPECT_EQ(manager.UnloadNonDirtyStreams(), 1);
    SetConsoleHook(nullptr);
    EXPECT_EQ(ConsoleText(), "Unloading 1 Unused Serialized files (Serialized files now loaded: 2)\n");
    EXPECT_FALSE(manager.IsFileOpen(paths[0].c_str()));
    EXPECT_TRUE(manager.IsFileOpen(paths[1].c_str()));
    EXPECT_TRUE(manager.IsFileOpen(paths[2].c_str()));
    // The unloaded file's objects keep their IDs and load again.
    const int32_t plainID = manager.GetInstanceIDFromPathAndLocalID(paths[0].c_str(), 1);
    std::set<int32_t> loaded;
    manager.CollectLoadedIDsOfPath(paths[0].c_str(), loaded);
    EXPECT_TRUE(loaded.empty());
    EXPECT_NE(PPtrToObject(plainID), nullptr);
    manager.CollectLoadedIDsOfPath(paths[0].c_str(), loaded);
    EXPECT_EQ(loaded, std::set<int32_t>{plainID});
    // Collecting maps nothing new.
    EXPECT_EQ(manager.GetInstanceIDFromPathAndLocalID("next.assets", 1), plainID + 2);
}

TEST_F(PersistentFilesTest, FilesThatDoNotLoadLeaveTheirReason)
{
    SerializedFileWriter writer;
    AddAsset(writer, 1, "newer");
    const std::string newer = Write("newer.assets", writer);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToBytes(bytes));
    bytes[11] = 16; // the version word
    WriteFile("newer.assets", std::vector<uint8_t>(bytes.begin(), bytes.end()));
    WriteFile("broken.assets", std::vector<uint8_t>(10, 0));
    const std::string broken = PathOf("broken.assets");

    PersistentManager& manager = GetPersistentManager();
    EXPECT_EQ(manager.LoadWholeFile(newer.c_str()), 1);
    EXPECT_EQ(manager.LoadFileCompletelyError(newer.c_str()), FormatNewerVersionMessage(newer.c_str()));
    EXPECT_EQ(manager.LoadWholeFile(broken.c_str()), 1);
    EXPECT_EQ(manager.LoadFileCompletelyError(broken.c_str()),
              "Unknown error occurred while loading '" + broken + "'.");
    // A missing file is no error at this level.
    EXPECT_EQ(manager.LoadWholeFile(PathOf("missing.assets").c_str()), 1);
    EXPECT_EQ(manager.LoadFileCompletelyError(PathOf("missing.assets").c_str()), "");
    EXPECT_EQ(PPtrToObject(manager.GetInstanceIDFromPathAndLocalID(newer.c_str(), 1)), nullptr);
}

// A file opened for its objects keeps the side files beside it that are
// read whole (".resG", ".res"); a streamed ".resS" side file is left to the
// objects that name it. External streams (asset bundles) get none.
TEST_F(PersistentFilesTest, AFileKeepsTheSideFilesReadWholeBesideIt)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<uint8_t>> sides; // by kind; empty: no side file
        bool external;
    };
    const Case cases[] = {
        {"res.assets", {{}, {1, 2, 3}, {9}}, false},
        {"gpu.assets", {{7, 7}, {}, {}}, false},
        {"both.assets", {{5}, {6, 6, 6, 6}, {8, 8}}, false},
        {"none.assets", {{}, {}, {}}, false},
        {"bundle.assets", {{4}, {4}, {4}}, true},
    };
    PersistentManager& manager = GetPersistentManager();
    for (const Case& c : cases)
    {
        SerializedFileWriter writer;
        AddAsset(writer, 1, c.name);
        const std::string path = Write(c.name, writer);
        for (int kind = 0; kind < kResourceImageKindCount; ++kind)
            if (!c.sides[size_t(kind)].empty())
                WriteFile((std::string(c.name) + "." + ResourceImageSuffix(ResourceImageKind(kind))).c_str(),
                          c.sides[size_t(kind)]);
        if (c.external)
        {
            ASSERT_TRUE(manager.LoadExternalStream(c.name, path.c_str(), 0x100));
        }
        manager.Lock();
        SerializedFile* file = manager.GetFileOfPath(c.external ? c.name : path.c_str());
        ASSERT_NE(file, nullptr) << c.name;
        for (int kind = 0; kind < kResourceImageKindCount; ++kind)
        {
            const ResourceImage* image = file->GetResourceImage(ResourceImageKind(kind));
            const bool kept = !c.external && kind != kResourceImageStreamed && !c.sides[size_t(kind)].empty();
            ASSERT_EQ(image != nullptr, kept) << c.name << " kind " << kind;
            if (kept)
            {
                EXPECT_EQ(std::vector<uint8_t>(image->GetBytes().begin(), image->GetBytes().end()),
                          c.sides[size_t(kind)])
                    << c.name << " kind " << kind;
            }
        }
        manager.Unlock();
    }
}

TEST(LoadedObjectQueue, ClassesGoToTheirBuckets)
{
    const std::pair<int, int> cases[] = {
        {kClassAnimator, 8},
        {kClassMonoBehaviour, 9},
        {156, 1},
        {50, 5},
        {kClassRigidbody, 5},
        {kClassGameObject, 7},
        {kClassCanvas, 3},
        {kClassRectTransform, 4},
        {kClassTransform, 7},
        {kClassTagManager, 0},
        {kClassTexture2D, 2},
        {kClassPersistentTestAsset, 2},
        {kClassPersistentTestComponent, 7},
    };
    for (const auto& [classID, bucket] : cases)
        EXPECT_EQ(LoadedObjectQueue::BucketOfClass(classID), bucket) << classID;
}

TEST(LoadedObjectQueue, BehavioursAwakeByExecutionOrderThenDescendingID)
{
    const std::pair<int32_t, int> behaviours[] = {{100, 10}, {102, -5}, {104, 10}};
    LoadedObjectQueue queue(MemLabel::TempAlloc);
    std::vector<Object*> made;
    for (const auto& [id, order] : behaviours)
    {
        auto* script =
            static_cast<MonoScript*>(Object::Produce(kClassMonoScript, 0, MemLabel::BaseObject, kCreateObjectDefault));
        script->SetExecutionOrder(order);
        auto* behaviour = static_cast<MonoBehaviour*>(
            Object::Produce(kClassMonoBehaviour, id, MemLabel::BaseObject, kCreateObjectDefault));
        behaviour->SetScriptReference(script->GetInstanceID());
        queue.Add(*behaviour);
        made.push_back(script);
        made.push_back(behaviour);
    }
    queue.AwakeAllWithExecutionOrder(3, true);
    std::vector<int32_t> order;
    for (const LoadedObjectQueue::Entry& entry : queue.GetBucket(9))
        order.push_back(entry.instanceID);
    EXPECT_EQ(order, (std::vector<int32_t>{102, 104, 100}));
    for (Object* object : made)
        DestroySingleObject(object);
}

// A bucket awakes in ascending ID whatever order its objects were queued in
// (a file's objects come in ID order, several files' or referenced ones
// do not) and whatever bytes the IDs differ in (small buckets and large
// ones, IDs below zero and up to the 32-bit limit).
TEST(LoadedObjectQueue, ObjectsAwakeInAscendingID)
{
    enum Order
    {
        kScrambled,
        kAscending,
        kAscendingButTheLastTwo,
        kAscendingButTheFirstTwo
    };
    for (const size_t count : {size_t(5), size_t(700)})
        for (const Order queued : {kScrambled, kAscending, kAscendingButTheLastTwo, kAscendingButTheFirstTwo})
        {
            std::set<int32_t> ids = {-2000000000, -70000, -4, 2, 256, 65536, 2147483646};
            uint32_t state = 12345;
            while (ids.size() < count)
            {
                state = state * 1664525u + 1013904223u;
                const int32_t id = static_cast<int32_t>(state & ~1u);
                if (id != 0 && id != -2) // 0 asks for a new ID, -2 is the ID map's deleted key
                    ids.insert(id);
            }
            std::vector<int32_t> scrambled(ids.begin(), ids.end());
            if (queued == kScrambled)
            {
                std::reverse(scrambled.begin(), scrambled.end());
                std::rotate(scrambled.begin(), scrambled.begin() + scrambled.size() / 3, scrambled.end());
            }
            else if (queued == kAscendingButTheLastTwo)
                std::swap(scrambled[scrambled.size() - 2], scrambled.back());
            else if (queued == kAscendingButTheFirstTwo)
                std::swap(scrambled[0], scrambled[1]);
            LoadedObjectQueue queue(MemLabel::TempAlloc);
            std::vector<Object*> made;
            for (int32_t id : scrambled)
            {
                made.push_back(
                    Object::Produce(kClassPersistentTestAsset, id, MemLabel::BaseObject, kCreateObjectDefault));
                queue.Add(*made.back());
            }
            queue.AwakeAllObjects(3);
            std::vector<int32_t> order;
            for (const LoadedObjectQueue::Entry& entry : queue.GetBucket(2))
                order.push_back(entry.instanceID);
            EXPECT_EQ(order, std::vector<int32_t>(ids.begin(), ids.end())) << count << " queued in order " << queued;
            for (Object* object : made)
                DestroySingleObject(object);
        }
}

// A group registered together awakes without looking each object up again
// while nothing leaves the map; an object destroyed by an earlier one's
// awakening is still skipped.
TEST_F(PersistentFilesTest, AnObjectDestroyedByAnEarlierAwakeningIsNotAwoken)
{
    static Object* s_Doomed = nullptr;
    LoadedObjectQueue queue(MemLabel::TempAlloc);
    const char* names[] = {"first", "doomed", "last"};
    std::vector<Object*> made;
    for (int i = 0; i < 3; ++i)
    {
        made.push_back(Object::Produce(kClassPersistentTestAsset, 900002 + 2 * i, MemLabel::BaseObject,
                                       kCreateObjectFromNonMainThread));
        made.back()->SetName(names[i]);
        queue.Add(*made.back());
    }
    s_Doomed = made[1];
    AwakeHook() = [](Object& awoken)
    {
        if (s_Doomed != nullptr && &awoken != s_Doomed)
        {
            DestroySingleObject(s_Doomed);
            s_Doomed = nullptr;
        }
    };
    queue.RegisterAllObjects();
    for (Object* object : made)
        EXPECT_EQ(FindInstanceIDInMap(object->GetInstanceID()), object);
    queue.AwakeAllObjects(3);
    EXPECT_EQ(AwakeNames(), (std::vector<std::string>{"first", "last"}));
    DestroySingleObject(made[0]);
    DestroySingleObject(made[2]);
}

// Scene loading sorts a file's objects by class before it reads them:
// the pairs come in table order, without objects of classes this build
// cannot produce and without destroyed ones.
TEST_F(PersistentFilesTest, LoadableObjectsComeWithTheirClasses)
{
    constexpr int16_t kUnknownClass = 31999;
    SerializedFileWriter writer;
    AddComponent(writer, 1);
    const uint8_t unknownData[8] = {};
    writer.AddType(kUnknownClass, nullptr);
    ASSERT_TRUE(writer.AddObject(2, kUnknownClass, kUnknownClass, unknownData, sizeof(unknownData)));
    AddAsset(writer, 3, "kept");
    AddAsset(writer, 7, "destroyed");
    const std::string path = Write("classes.assets", writer);
    PersistentManager& manager = GetPersistentManager();
    Object* destroyed = PPtrToObject(manager.GetInstanceIDFromPathAndLocalID(path.c_str(), 7));
    ASSERT_NE(destroyed, nullptr);
    UnloadAndDestroyObject(destroyed);

    dynamic_array<int64_t> identifiers;
    dynamic_array<int32_t> classIDs;
    manager.GetLoadableObjectIDsAndClasses(path.c_str(), identifiers, classIDs);
    EXPECT_EQ(std::vector<int64_t>(identifiers.begin(), identifiers.end()), (std::vector<int64_t>{1, 3}));
    EXPECT_EQ(std::vector<int32_t>(classIDs.begin(), classIDs.end()),
              (std::vector<int32_t>{kClassPersistentTestComponent, kClassPersistentTestAsset}));
}
