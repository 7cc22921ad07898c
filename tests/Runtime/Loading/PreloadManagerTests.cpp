/*
 * Checks the order in which PreloadManager performs and integrates queued operations, how its
 * waits and its stop behave, and the queue and the lock that a LoadOperation integrates through.
 * Journal operations write each perform, integrate and delete into a shared journal, and the tests
 * compare the entries. An operation starts with one reference for its creator and the queue takes
 * a second, so a test has to release its own. The fixture sets the wait sleep to zero before a
 * test, and afterwards deletes the manager and puts the sleep back to 0.010 seconds.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Loading/LoadOperation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/Runtime/Objects/StoredObjectProvider.h"

namespace
{
// Written by the loading thread and the main thread, in the order in which they get the mutex. The
// tests read the entries without the mutex, so they do it once the operations are done or the
// thread has been joined.
struct OperationJournal
{
    std::mutex mutex;
    std::vector<std::string> entries;
    void Add(const std::string& entry)
    {
        std::lock_guard<std::mutex> lock(mutex);
        entries.push_back(entry);
    }
};

// Holds the journal by reference, and even the destructor writes to it, so the journal has to
// outlive the operation.
class JournalOperation : public PreloadManagerOperation
{
public:
    JournalOperation(OperationJournal& journal, std::string name, int priority, bool mustComplete = false)
        : m_Journal(journal), m_Name(std::move(name)), m_MustComplete(mustComplete)
    {
        SetPriority(priority);
    }
    ~JournalOperation() override { m_Journal.Add(m_Name + ":deleted"); }
    void Perform() override { m_Journal.Add(m_Name + ":perform"); }
    void IntegrateMainThread() override { m_Journal.Add(m_Name + ":integrate"); }
    bool MustCompleteNextFrame() const override { return m_MustComplete; }

private:
    OperationJournal& m_Journal;
    std::string m_Name;
    bool m_MustComplete;
};

// Both callbacks get the user data given to SetCompletionCallback, which has to be an
// OperationJournal for the cast to hold.
void JournalCleanup(void* journal)
{
    static_cast<OperationJournal*>(journal)->Add("cleanup");
}
void JournalCompletion(Object*, void* journal)
{
    static_cast<OperationJournal*>(journal)->Add("completion");
}

class PreloadManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { PreloadManager::SetWaitSleepSeconds(0); }
    void TearDown() override
    {
        // Deleted while the journal member still exists, since an operation released here may
        // write its last entry.
        DeletePreloadManager();
        PreloadManager::SetWaitSleepSeconds(0.010);
    }
    OperationJournal journal;
};
}

TEST_F(PreloadManagerTest, HighestPriorityFirstTiesInQueueOrderAndTheWaitKeepsThePriority)
{
    PreloadManager& manager = GetPreloadManager();
    struct Case
    {
        const char* name;
        int priority;
    };
    // Added in the order a, b, c, d and expected to be performed as c, d (priority 5) and then a,
    // b (priority 0). All four are queued before the thread starts, so none can be performed
    // before the higher priorities are there.
    const Case cases[] = {{"a", 0}, {"b", 0}, {"c", 5}, {"d", 5}};
    std::vector<JournalOperation*> operations;
    for (const Case& entry : cases)
    {
        operations.push_back(new JournalOperation(journal, entry.name, entry.priority));
        manager.AddToQueue(operations.back());
        EXPECT_EQ(operations.back()->GetReferenceCount(), 2);
    }
    EXPECT_FALSE(manager.IsThreadRunning()) << "started lazily by the first main-thread step";
    // Set to a value of the test's own, so that the check after the wait shows whether the wait
    // hands back the priority it found.
    manager.SetThreadPriority(2);
    manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ(manager.GetThreadPriority(), 2);
    EXPECT_FALSE(manager.IsLoadingOrQueued());

    std::vector<std::string> performed;
    // The integrate entries are left out, as this test makes no claim about where they fall
    // between the performs.
    for (const std::string& entry : journal.entries)
        if (entry.find(":perform") != std::string::npos)
            performed.push_back(entry);
    EXPECT_EQ(performed, (std::vector<std::string>{"c:perform", "d:perform", "a:perform", "b:perform"}));
    for (JournalOperation* operation : operations)
    {
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(operation->GetReferenceCount(), 1) << "the queue's reference is released";
        operation->Release();
    }
    DeletePreloadManager();
    EXPECT_FALSE(HasPreloadManager());
}

namespace
{
// Holds the loading thread once performed until it is integrated, and is
// not allowed to activate, so that no ordinary main-thread step integrates
// it however soon the thread performs it: only a forced integration does.
class BlockingOperation : public JournalOperation
{
public:
    using JournalOperation::JournalOperation;
    bool CanPerformWhileIntegrating() const override { return false; }
    bool GetAllowSceneActivation() const override { return false; }
};

// Releases the test's references however the test ends, so that a failed
// assertion does not leak the operations.
struct ReleasedAtExit
{
    std::vector<PreloadManagerOperation*> operations;
    // Runs when the test body ends, before TearDown and while the fixture's journal still exists,
    // so the operations can still write their last entries.
    ~ReleasedAtExit()
    {
        for (PreloadManagerOperation* operation : operations)
            operation->Release();
    }
};

// Polls for exactly this status and returns false when the time runs out. An operation that moved
// past the status unseen would use up the whole limit; the blocking operation stays at kPerformed
// because it does not allow activation.
bool WaitForStatus(PreloadManagerOperation& operation, int status)
{
    // Bounded in real time: the loading thread does not follow the
    // virtual clock. Generous: a busy machine may not run it for a while.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < limit)
    {
        if (operation.GetStatus() == status)
            return true;
        std::this_thread::yield();
    }
    return false;
}
}

TEST_F(PreloadManagerTest, StopIntegratesWhatWasPerformedCancelsWhatIsPendingAndJoinsTheThread)
{
    PreloadManager& manager = GetPreloadManager();
    // The blocking operation holds the loading thread until it is
    // integrated, so the second one is still pending when stop comes.
    ReleasedAtExit references;
    BlockingOperation* blocking = new BlockingOperation(journal, "blocking", 0);
    references.operations.push_back(blocking);
    manager.AddToQueue(blocking);
    EXPECT_FALSE(manager.UpdatePreloadingSingleStep(0, 0)) << "starts the thread; integrates nothing";
    ASSERT_TRUE(WaitForStatus(*blocking, PreloadManagerOperation::kPerformed));
    // Priority 9 is above the blocking operation's 0, yet it has to stay pending, because the
    // thread is already held by what it has performed.
    JournalOperation* pending = new JournalOperation(journal, "pending", 9);
    references.operations.push_back(pending);
    // A cancelled operation does not complete, but its user data still has to be given back, so
    // the journal should show the cleanup without the completion.
    pending->SetCompletionCallback(&JournalCompletion, 0, &journal, &JournalCleanup);
    manager.AddToQueue(pending);

    manager.Stop();
    EXPECT_FALSE(manager.IsThreadRunning());
    // There is no deleted entry, as the references held by the test keep both operations alive,
    // and no perform entry for the pending one.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"blocking:perform", "blocking:integrate", "cleanup"}));
    EXPECT_TRUE(blocking->IsDone());
    EXPECT_EQ(pending->GetStatus(), PreloadManagerOperation::kQueued);
    EXPECT_EQ(pending->GetReferenceCount(), 1);
    EXPECT_FALSE(manager.IsLoadingOrQueued());
}

TEST_F(PreloadManagerTest, AnOperationThatMustCompleteMakesTheFrameFinishEverything)
{
    PreloadManager& manager = GetPreloadManager();
    JournalOperation* first = new JournalOperation(journal, "first", 0);
    JournalOperation* urgent = new JournalOperation(journal, "urgent", 0, true);
    first->SetCompletionCallback(&JournalCompletion, 0, &journal, &JournalCleanup);
    manager.AddToQueue(first);
    manager.AddToQueue(urgent);
    // One call has to finish both. The first operation is not urgent itself; it is completed
    // because the other one in the queue is.
    manager.UpdatePreloading();
    EXPECT_FALSE(manager.IsLoadingOrQueued());
    EXPECT_TRUE(first->IsDone() && urgent->IsDone());
    // Owner 0 no longer exists, so only the cleanup runs; a second
    // invocation does nothing.
    first->InvokeCompletionEvent();
    std::vector<std::string> callbacks;
    for (const std::string& entry : journal.entries)
        if (entry == "completion" || entry == "cleanup")
            callbacks.push_back(entry);
    EXPECT_EQ(callbacks, (std::vector<std::string>{"cleanup"}));
    first->Release();
    urgent->Release();
}

TEST(PreloadOperationTest, BudgetsByThreadPriorityAndANegativeScriptPriority)
{
    // Pairs of thread priority and expected budget. Priorities 0, 1, 2 and 4 give 2, 4, 10 and 50;
    // the others tried, 3, 5 and -1, give 4, the same as priority 1.
    const int budgets[][2] = {{0, 2}, {1, 4}, {2, 10}, {3, 4}, {4, 50}, {5, 4}, {-1, 4}};
    for (const auto& entry : budgets)
        EXPECT_EQ(PreloadManager::GetIntegrationBudget(entry[0]), entry[1]) << entry[0];

    UnloadUnusedAssetsOperation operation(true);
    LogCapture capture;
    // The -3 leaves the priority at 0 with one message, while the 7 below is taken as it is.
    SetOperationPriorityFromScript(operation, -3);
    EXPECT_EQ(operation.GetPriority(), 0);
    EXPECT_EQ(capture.CountExactly("Priority can't be set to negative value"), 1u);
    SetOperationPriorityFromScript(operation, 7);
    EXPECT_EQ(operation.GetPriority(), 7);
}

TEST(ChainedRingQueueTest, RecordsThatDoNotFitAtAChunkEndGrowTheQueueInsteadOfBeingDropped)
{
    // 24-byte records in a 16384-byte first chunk: 682 fit, the 683rd
    // starts a new chunk as large as the queue.
    ChainedRingQueue queue(sizeof(UploadRecord), 16384);
    const int count = 3000;
    for (int i = 0; i < count; ++i)
    {
        UploadRecord record{nullptr, static_cast<uint64_t>(i), i};
        queue.Write(&record);
    }
    // Counts the records alone, 3000 * 24 = 72000 bytes, and not the unused tail of a chunk.
    EXPECT_EQ(queue.GetBytesInUse(), count * sizeof(UploadRecord));
    // The chunks are 16384, 16384, 32768 and 65536 bytes, each new one as large as the queue
    // before it. The first three hold 682 + 682 + 1365 = 2729 records and the fourth takes the
    // other 271, so the capacity is 131072, eight times the first chunk.
    EXPECT_EQ(queue.GetCapacity(), 16384u * 8);
    for (int i = 0; i < count; ++i)
    {
        // Peek leaves the record in place until Consume drops it. A record lost at a chunk end
        // would show here as a gap in the instance IDs.
        const void* record = queue.Peek();
        ASSERT_NE(record, nullptr) << i;
        EXPECT_EQ(static_cast<const UploadRecord*>(record)->instanceID, i);
        queue.Consume();
    }
    EXPECT_TRUE(queue.IsEmpty());
    // The last chunk has 65536 bytes, which is four times 16384.
    EXPECT_EQ(queue.GetCapacity(), 16384u * 4) << "drained chunks are freed, the last stays";
}

TEST(LoadOperationTest, TimeSlicedIntegrationRespectsTheBudgetAndTheIntegrationLock)
{
    // The integration mutex belongs to the persistent manager, so that has to exist first. The
    // inner block ends the operations' lives before the manager is cleaned up.
    InitPersistentManager();
    {
        LoadOperation empty;
        empty.Perform();
        EXPECT_EQ(empty.GetProgress(), 1.0f);
        // With nothing queued even a budget of 0 is enough to finish; with one ID queued, below,
        // the same budget returns false.
        EXPECT_TRUE(empty.IntegrateTimeSliced(0));

        LoadOperation queued;
        const int32_t id = 1234; // not in the threaded table: consumed
        queued.GetIntegrationQueue().Write(&id);
        EXPECT_FALSE(queued.IntegrateTimeSliced(0)) << "no time, nothing integrated";
        EXPECT_FALSE(queued.GetIntegrationQueue().IsEmpty());

        bool locked = false, release = false;
        std::mutex gate;
        std::condition_variable changed;
        Thread holder;
        // The thread function has no captures and gets a single pointer, so the locals are handed
        // over as a struct of pointers.
        struct Shared
        {
            bool* locked;
            bool* release;
            std::mutex* gate;
            std::condition_variable* changed;
        };
        Shared shared{&locked, &release, &gate, &changed};
        holder.Run(
            [](void* data) -> void*
            {
                Shared& s = *static_cast<Shared*>(data);
                // Taken before locked is set, so once the test sees locked it knows that the mutex
                // is held.
                GetPersistentManager().GetIntegrationMutex().Lock();
                std::unique_lock<std::mutex> lock(*s.gate);
                *s.locked = true;
                s.changed->notify_all();
                // The wait gives up the gate while it sleeps, which lets the test take it and set
                // release. The predicate covers an early wake and a release set beforehand.
                s.changed->wait(lock, [&] { return *s.release; });
                GetPersistentManager().GetIntegrationMutex().Unlock();
                return nullptr;
            },
            &shared);
        {
            std::unique_lock<std::mutex> lock(gate);
            ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(120), [&] { return locked; }));
        }
        // One ID is queued and the budget is 1000, so the false comes from the lock and not from a
        // lack of time.
        EXPECT_FALSE(queued.IntegrateTimeSliced(1000)) << "the loading thread holds the lock: no wait";
        {
            // Set under the gate, so that the holder cannot test the predicate, miss the change
            // and then sleep through the notification.
            std::lock_guard<std::mutex> lock(gate);
            release = true;
        }
        changed.notify_all();
        // The holder unlocks the integration mutex before it exits, so after the join the same
        // call gets the lock and empties the queue.
        holder.WaitForExit(false);
        EXPECT_TRUE(queued.IntegrateTimeSliced(1000));
    }
    CleanupPersistentManager();
    SetPersistentObjectProvider(&GetStoredObjects());
}

namespace
{
// Performs slowly, so that the main thread's first step finds it unfinished.
class SlowOperation : public JournalOperation
{
public:
    using JournalOperation::JournalOperation;
    void Perform() override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        JournalOperation::Perform();
    }
};

// Asks for one more step once it is performed, as a scene does before it
// activates.
class DeferringOperation : public SlowOperation
{
public:
    using SlowOperation::SlowOperation;
    // The first call after the perform sets the flag and returns false, the next returns true. A
    // call before kPerformed returns true and does not use up the one deferral.
    bool IntegrateTimeSliced(int) override
    {
        if (GetStatus() != kPerformed || m_Deferred)
            return true;
        m_Deferred = true;
        return false;
    }

private:
    bool m_Deferred = false;
};
}

TEST_F(PreloadManagerTest, TheWaitForAllMovesOnWhenTheOperationIsPerformedNotAtTheNextPoll)
{
    // A poll far longer than the operation: a wait that slept out the poll,
    // for the perform or for the step asked for after it (the loading
    // thread has nothing left to signal then), would take it whole.
    PreloadManager::SetWaitSleepSeconds(5.0);
    PreloadManager& manager = GetPreloadManager();
    SlowOperation* const cases[] = {new SlowOperation(journal, "slow", 0),
                                    new DeferringOperation(journal, "deferring", 0)};
    for (SlowOperation* operation : cases)
    {
        manager.AddToQueue(operation);
        const auto start = std::chrono::steady_clock::now();
        manager.WaitForAllAsyncOperationsToComplete();
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_TRUE(operation->IsDone());
        // Three seconds lie well above the 50 ms perform and below the 5 s poll, so a poll slept
        // out in full fails while a slow machine still passes.
        EXPECT_LT(waited, std::chrono::seconds(3));
        operation->Release();
    }
}
