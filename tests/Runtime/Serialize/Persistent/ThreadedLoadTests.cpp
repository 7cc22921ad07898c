#include <gtest/gtest.h>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Serialize/Persistent/LoadedObjectQueue.h"
#include "tests/Runtime/Serialize/Persistent/PersistentTestSupport.h"

namespace
{
struct LoadJob
{
    std::string path;
    int result = -1;
    std::vector<int32_t> readObjects;
};

void RecordRead(Object* object, void* user)
{
    static_cast<LoadJob*>(user)->readObjects.push_back(object->GetInstanceID());
}

void* LoadOnThisThread(void* user)
{
    LoadJob& job = *static_cast<LoadJob*>(user);
    ProgressRecord progress;
    progress.callbacks.push_back({&RecordRead, &job});
    job.result =
        GetPersistentManager().LoadFileObjectsThreaded(job.path.c_str(), nullptr, nullptr, -1, false, progress);
    return nullptr;
}
}

// A file read on a loading thread stays out of the instance-ID map until
// the main thread integrates it; an object asked for meanwhile is handed
// over without being read again.
TEST_F(PersistentFilesTest, ObjectsReadOnALoadingThreadWaitForIntegration)
{
    SerializedFileWriter writer;
    AddAsset(writer, 1, "first", {0, 2});
    AddAsset(writer, 2, "second");
    AddComponent(writer, 3, {0, 1});
    LoadJob job;
    job.path = Write("threaded.assets", writer);

    Thread loader;
    loader.Run(&LoadOnThisThread, &job);
    loader.WaitForExit(false);
    ASSERT_EQ(job.result, 0);
    EXPECT_EQ(job.readObjects.size(), 3u);

    PersistentManager& manager = GetPersistentManager();
    const int32_t first = manager.GetInstanceIDFromPathAndLocalID(job.path.c_str(), 1);
    const int32_t second = manager.GetInstanceIDFromPathAndLocalID(job.path.c_str(), 2);
    const int32_t component = manager.GetInstanceIDFromPathAndLocalID(job.path.c_str(), 3);
    EXPECT_EQ(manager.GetThreadedObjectCount(), 3u);
    EXPECT_TRUE(AwakeLog().empty());
    for (int32_t id : {first, second, component})
    {
        EXPECT_EQ(FindInstanceIDInMap(id), nullptr);
        EXPECT_NE(manager.FindCompletedThreadedObject(id), nullptr);
    }
    // Looked up from another thread, a completed object is found without
    // entering the map.
    EXPECT_EQ(InstanceIDToObjectThreadSafe(second, 1), manager.FindCompletedThreadedObject(second));

    // One object on demand: entered and awoken alone, nothing read again.
    Object* taken = PPtrToObject(second);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(FindInstanceIDInMap(second), taken);
    ASSERT_EQ(AwakeLog().size(), 1u);
    EXPECT_EQ(AwakeLog()[0].name, "second");

    // The rest through a queue, as the load operations integrate.
    LoadedObjectQueue queue(MemLabel::TempAlloc);
    const int32_t rest[] = {component, first};
    manager.ExtractThreadedObjects(rest, 2, queue);
    EXPECT_EQ(manager.GetThreadedObjectCount(), 0u);
    queue.RegisterAllObjects();
    queue.AwakeAllObjects();
    ASSERT_EQ(AwakeLog().size(), 3u);
    EXPECT_EQ(AwakeLog()[1].name, "first");
    EXPECT_EQ(AwakeLog()[2].name, "component");
    for (const AwakeRecord& record : AwakeLog())
        EXPECT_TRUE(record.referencesRegistered) << record.name;
}

namespace
{
// What another thread saw of the threaded table while an object was read.
struct TableSeen
{
    int32_t previous = 0;
    bool locked = false;
    bool previousCompleted = false;
};

void* LookAtTheTable(void* user)
{
    TableSeen& seen = *static_cast<TableSeen*>(user);
    PersistentManager& manager = GetPersistentManager();
    // Never waits: a table held by the reading thread would stop it here.
    seen.locked = manager.GetIntegrationMutex().TryLock();
    if (!seen.locked)
        return nullptr;
    seen.previousCompleted = manager.FindCompletedThreadedObject(seen.previous) != nullptr;
    manager.GetIntegrationMutex().Unlock();
    return nullptr;
}

std::vector<TableSeen>& SeenWhileReading()
{
    static std::vector<TableSeen> seen;
    return seen;
}
}

// A whole file read without progress callbacks keeps the table's mutex only
// between objects: while each object is read another thread takes it, and
// finds the object read before completed.
TEST_F(PersistentFilesTest, OtherThreadsReachTheTableWhileAFileIsRead)
{
    SerializedFileWriter writer;
    for (int i = 1; i <= 4; ++i)
        AddAsset(writer, i, ("asset " + std::to_string(i)).c_str());
    const std::string path = Write("watched.assets", writer);
    SeenWhileReading().clear();
    PersistentTestAsset::s_ReadHook = [](PersistentTestAsset& read)
    {
        TableSeen seen;
        seen.previous = read.GetInstanceID() - 2;
        Thread watcher;
        watcher.Run(&LookAtTheTable, &seen);
        watcher.WaitForExit(false);
        SeenWhileReading().push_back(seen);
    };
    ProgressRecord progress;
    ASSERT_EQ(GetPersistentManager().LoadFileObjectsThreaded(path.c_str(), nullptr, nullptr, -1, false, progress), 0);
    PersistentTestAsset::s_ReadHook = nullptr;
    ASSERT_EQ(SeenWhileReading().size(), 4u);
    for (size_t i = 0; i < SeenWhileReading().size(); ++i)
    {
        EXPECT_TRUE(SeenWhileReading()[i].locked) << i;
        EXPECT_EQ(SeenWhileReading()[i].previousCompleted, i > 0) << i;
    }
    GetPersistentManager().IntegrateAllThreadedObjects();
}
