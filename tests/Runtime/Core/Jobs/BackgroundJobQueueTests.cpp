/*
 * Exercises the queue that runs low-priority background jobs and passes callbacks back to the main
 * thread. The fixture marks the test's thread as the main one, creates the queue before each test
 * and destroys it afterwards. Jobs are waited for through fences, while callbacks are held until
 * RunMainThreadCallbacks is called. Log entries and a handoff record carry the results back to the
 * checks.
 */
#include "Runtime/Core/Jobs/BackgroundJobQueue.h"

#include "tests/Runtime/Core/Jobs/JobTestSupport.h"

#include "platform/system/SystemInfo.h"

#include <atomic>
#include <thread>
#include <vector>

namespace
{
struct CallbackLog
{
    std::vector<int> order;
    // Needed only by the callback that schedules another one.
    BackgroundJobQueue* queue = nullptr;
};

struct Entry
{
    CallbackLog* log;
    int number;
};

void Record(void* data)
{
    Entry* entry = static_cast<Entry*>(data);
    entry->log->order.push_back(entry->number);
}

// Static because it is read in a later frame, after the callback that filled it has returned.
Entry s_Late;

// While the callbacks run, another one is added: it waits for the next frame.
void RecordAndAddAnother(void* data)
{
    Entry* entry = static_cast<Entry*>(data);
    entry->log->order.push_back(entry->number);
    s_Late = Entry{entry->log, 99};
    entry->log->queue->ScheduleMainThreadCallback(&Record, &s_Late);
}

void IncrementIndexed(void* data, unsigned)
{
    // Jobs may run on several threads at once, hence the atomic addition.
    static_cast<std::atomic<int>*>(data)->fetch_add(1);
}
}

class BackgroundJobQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Thread::SetMainThreadID();
        m_Queue = GetBackgroundJobQueue();
        ASSERT_NE(nullptr, m_Queue);
        m_Queue->Create();
    }
    // Destroying the queue each time lets the next SetUp create it afresh.
    void TearDown() override { m_Queue->Destroy(); }

    BackgroundJobQueue* m_Queue = nullptr;
};

TEST_F(BackgroundJobQueueTest, OneLowPriorityWorkerPerProcessor)
{
    ASSERT_TRUE(m_Queue->IsCreated());
    JobQueue* jobs = m_Queue->GetJobQueue();
    ASSERT_NE(nullptr, jobs);
    EXPECT_STREQ("Background Workers", jobs->GetQueueName());
    const uint32_t processors = static_cast<uint32_t>(systeminfo::GetProcessorCount());
    ASSERT_EQ(processors, jobs->GetWorkerCount());
    for (uint32_t i = 0; i < processors; ++i)
    {
        EXPECT_STREQ("BackgroundWorker", jobs->GetWorkerThread(i)->GetName());
        EXPECT_EQ(kLowPriority, jobs->GetWorkerThread(i)->GetPriority());
    }
}

TEST_F(BackgroundJobQueueTest, CreatingTwiceKeepsTheFirstQueue)
{
    JobQueue* first = m_Queue->GetJobQueue();
    // The second call must report false and leave the running workers in place.
    EXPECT_FALSE(m_Queue->Create());
    EXPECT_EQ(first, m_Queue->GetJobQueue());
    EXPECT_EQ(m_Queue, GetBackgroundJobQueue());
}

TEST_F(BackgroundJobQueueTest, MainThreadCallbacksRunInOrderAndLateOnesWaitAFrame)
{
    CallbackLog log;
    log.queue = m_Queue;
    // The entries are passed by address, so they have to live until the callbacks have run.
    Entry entries[] = {{&log, 1}, {&log, 2}, {&log, 3}};
    m_Queue->ScheduleMainThreadCallback(&Record, &entries[0]);
    m_Queue->ScheduleMainThreadCallback(&RecordAndAddAnother, &entries[1]);
    m_Queue->ScheduleMainThreadCallback(&Record, &entries[2]);

    m_Queue->RunMainThreadCallbacks();
    EXPECT_EQ((std::vector<int>{1, 2, 3}), log.order);
    // 99 was added during the previous call and appears only now. The third call finds nothing
    // left, so the log stays at four entries.
    m_Queue->RunMainThreadCallbacks();
    EXPECT_EQ((std::vector<int>{1, 2, 3, 99}), log.order);
    m_Queue->RunMainThreadCallbacks();
    EXPECT_EQ(4u, log.order.size());
}

TEST_F(BackgroundJobQueueTest, BackgroundJobsRunAndHandResultsToTheMainThread)
{
    std::atomic<int> count{0};
    JobFence fence;
    m_Queue->GetJobQueue()->ScheduleJobForEach(fence, &IncrementIndexed, &count, 50, nullptr);
    // The count is read only after the fence, when all 50 indices have run.
    SyncFence(fence);
    EXPECT_EQ(50, count.load());

    // A callback scheduled from a worker thread runs on the main thread.
    struct Handoff
    {
        BackgroundJobQueue* queue;
        std::atomic<bool> scheduled{false};
        std::thread::id ranOn;
    } handoff;
    handoff.queue = m_Queue;
    JobFence job;
    m_Queue->GetJobQueue()->ScheduleJob(
        job,
        [](void* data)
        {
            Handoff* h = static_cast<Handoff*>(data);
            // These lambdas capture nothing so that they convert to plain function pointers; the
            // record travels through the data argument instead.
            h->queue->ScheduleMainThreadCallback(
                [](void* d) { static_cast<Handoff*>(d)->ranOn = std::this_thread::get_id(); }, h);
            h->scheduled = true;
        },
        &handoff);
    // Once the job is done its callback is already queued, so a single run below is enough to
    // execute it.
    SyncFence(job);
    ASSERT_TRUE(handoff.scheduled.load());
    m_Queue->RunMainThreadCallbacks();
    EXPECT_EQ(std::this_thread::get_id(), handoff.ranOn);
}
