// Threads attached to the runtime: the attach record, and managed objects
// held only on attached threads' stacks surviving collections that stop
// those threads with signals while they allocate and wait.
#include "tests/platform/zarvik/TestImage.h"

#include "platform/system/Semaphore.h"

#include <thread>
#include <vector>

namespace {

using ThreadsTest = ZarvikTest;

TEST_F(ThreadsTest, OnlyAnAttachedThreadHasACurrentThread) {
    ZarvikThread* seen_before = reinterpret_cast<ZarvikThread*>(1);
    ZarvikThread* seen_attached = nullptr;
    ZarvikThread* seen_after = reinterpret_cast<ZarvikThread*>(1);
    std::thread([&] {
        seen_before = zarvik_thread_current();
        ZarvikThread* attached = zarvik_thread_attach(zarvik_domain_get());
        seen_attached = zarvik_thread_current();
        EXPECT_EQ(seen_attached, attached);
        EXPECT_EQ(zarvik_thread_attach(zarvik_domain_get()), attached);  // attaching again is the same record
        zarvik_thread_detach(attached);
        seen_after = zarvik_thread_current();
    }).join();
    EXPECT_EQ(seen_before, nullptr);
    EXPECT_NE(seen_attached, nullptr);
    EXPECT_EQ(seen_after, nullptr);
    EXPECT_NE(zarvik_thread_current(), nullptr);  // the thread that started the runtime
}

// Each worker builds a list referenced only from its own stack while the
// other allocates and collects, then waits on a semaphore while the main thread collects, and
// checks every node afterwards.
// Not built under ThreadSanitizer: it defers a signal until the thread
// leaves the call it is in, so the collector's stop signals go unanswered
// and it aborts. The sanitized test build runs it.
#if !defined(__SANITIZE_THREAD__)
TEST_F(ThreadsTest, StacksOfAttachedThreadsAreRootsThroughCollections) {
    constexpr int kWorkers = 2;
    constexpr int kNodes = 2000;
    Semaphore attached_all, start[kWorkers], built, go;
    std::vector<int> intact(kWorkers, 0);
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            ZarvikThread* attached = zarvik_thread_attach(zarvik_domain_get());
            attached_all.Signal();
            start[w].WaitForSignal();
            TestCounter* head = nullptr;
            for (int i = 0; i < kNodes; ++i) {
                auto* node = reinterpret_cast<TestCounter*>(zarvik_object_new(test_image().counter));
                node->value = i;
                node->next = head;
                head = node;
                if (i % 500 == 0) zarvik_gc_collect();
            }
            built.Signal();
            go.WaitForSignal();  // interrupted by the collector's signals while waiting
            int count = 0;
            for (TestCounter* n = head; n; n = n->next) count += n->value == kNodes - 1 - count ? 1 : 0;
            intact[w] = count;
            zarvik_thread_detach(attached);
        });
    }
    // Every worker is registered before the first collection starts.
    for (int w = 0; w < kWorkers; ++w) attached_all.WaitForSignal();
    for (int w = 0; w < kWorkers; ++w) start[w].Signal();
    for (int w = 0; w < kWorkers; ++w) built.WaitForSignal();
    for (int i = 0; i < 3; ++i) {
        // Garbage of the main thread's own, then a full collection.
        for (int j = 0; j < 10000; ++j) zarvik_object_new(test_image().counter);
        zarvik_gc_collect();
    }
    for (int w = 0; w < kWorkers; ++w) go.Signal();
    for (auto& worker : workers) worker.join();
    for (int w = 0; w < kWorkers; ++w) EXPECT_EQ(intact[w], kNodes) << w;
}
#endif

}  // namespace
