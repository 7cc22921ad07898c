// Collection: what nothing references dies, what a handle or a registered
// thread's stack holds lives, weak handles clear.
#include "tests/platform/zarvik/TestImage.h"

#include "platform/zarvik/Heap.h"

#include <algorithm>
#include <string>
#include <thread>

namespace {

using HeapTest = ZarvikTest;

// Held from the program's own static data only.
TestCounter* g_HeldByAStatic = nullptr;

TEST_F(HeapTest, HandlesKeepObjectsWhileUnreferencedOnesDie) {
    uint32_t weak_only = 0, normal = 0, pinned = 0, weak_of_normal = 0;
    // The objects are made on another thread, and only handle numbers come out. Had they been made
    // here, pointers left on this thread's stack could keep the unreferenced one alive and spoil
    // the check.
    run_on_attached_thread([&] {
        auto* lost = zarvik_object_new(test_image().counter);
        auto* kept = reinterpret_cast<TestCounter*>(zarvik_object_new(test_image().counter));
        auto* stuck = reinterpret_cast<TestCounter*>(zarvik_object_new(test_image().counter));
        kept->value = 41;
        // Kept only through a field of a handled object.
        kept->next = reinterpret_cast<TestCounter*>(zarvik_object_new(test_image().counter));
        kept->next->value = 42;
        stuck->value = 43;
        // A weak handle does not keep its target, so nothing holds this object once the thread is
        // done.
        weak_only = zarvik_gchandle_new_weakref(lost, false);
        normal = zarvik_gchandle_new(kept, false);
        pinned = zarvik_gchandle_new(stuck, true);
        // A weak handle beside the normal one on the same object: it must go on answering for as
        // long as the normal handle holds the object.
        weak_of_normal = zarvik_gchandle_new_weakref(kept, false);
    });
    // Several rounds, so the held objects have to survive repeated collections and not just the
    // first.
    for (int i = 0; i < 3; ++i) zarvik_gc_collect();

    EXPECT_EQ(zarvik_gchandle_get_target(weak_only), nullptr);
    auto* kept = reinterpret_cast<TestCounter*>(zarvik_gchandle_get_target(normal));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->value, 41);
    ASSERT_NE(kept->next, nullptr);
    // No handle was made for this object, so reaching it with its value intact shows that marking
    // follows fields.
    EXPECT_EQ(kept->next->value, 42);
    EXPECT_EQ(zarvik_gchandle_get_target(weak_of_normal), kept);
    auto* stuck = reinterpret_cast<TestCounter*>(zarvik_gchandle_get_target(pinned));
    ASSERT_NE(stuck, nullptr);
    EXPECT_EQ(stuck->value, 43);

    zarvik_gchandle_free(normal);
    zarvik_gchandle_free(pinned);
    EXPECT_EQ(zarvik_gchandle_get_target(normal), nullptr);  // a freed handle has no target
    zarvik_gchandle_free(weak_only);
    zarvik_gchandle_free(weak_of_normal);
}

// The program's statics are roots: the engine is linked into it.
TEST_F(HeapTest, TheProgramsStaticDataKeepsObjectsAlive) {
    uint32_t watch = 0;
    run_on_attached_thread([&] {
        g_HeldByAStatic = reinterpret_cast<TestCounter*>(zarvik_object_new(test_image().counter));
        g_HeldByAStatic->value = 44;
        // Weak, so it only observes; the static pointer alone has to keep the object.
        watch = zarvik_gchandle_new_weakref(g_HeldByAStatic, false);
    });
    for (int i = 0; i < 3; ++i) zarvik_gc_collect();
    ASSERT_EQ(zarvik_gchandle_get_target(watch), g_HeldByAStatic);
    EXPECT_EQ(g_HeldByAStatic->value, 44);
    // Cleared so that the object is not held for the rest of the program.
    g_HeldByAStatic = nullptr;
    zarvik_gchandle_free(watch);
}

// A slot freed and reused gets a new generation: the old handle neither
// answers for the new object nor frees the new owner's handle.
TEST_F(HeapTest, StaleHandlesAndSecondFreesAreRefusedAndReported) {
    auto* first = zarvik_object_new(test_image().counter);
    auto* second = zarvik_object_new(test_image().counter);
    const uint32_t stale = zarvik_gchandle_new(first, false);
    zarvik_gchandle_free(stale);
    const uint32_t fresh = zarvik_gchandle_new(second, false);
    // Both handles are meant to use the same slot, one after the other, and still differ in
    // number. If they were equal, the stale uses below would act on the new owner's handle.
    ASSERT_NE(fresh, stale);

    // Only the two uses of the stale handle happen while the output is captured, so the report
    // holds what they wrote and nothing from the set-up.
    testing::internal::CaptureStderr();
    EXPECT_EQ(zarvik_gchandle_get_target(stale), nullptr);
    zarvik_gchandle_free(stale);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(zarvik_gchandle_get_target(fresh), second) << "the second free left the new owner's handle alone";
    EXPECT_NE(report.find("a read of handle"), std::string::npos) << report;
    EXPECT_NE(report.find("a free of handle"), std::string::npos) << report;
    zarvik_gchandle_free(fresh);
}

TEST_F(HeapTest, MarkerCountIsTheSettingBoundedByTheProcessors) {
    // The library may answer 0 when the number of processors is unknown, so the bound is at least
    // 1.
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    EXPECT_EQ(zarvik::heap_marker_count(), 1u) << "the default";
    // More than many machines have: with 8 processors the setting of 64 gives 8 markers.
    zarvik::heap_set_marker_count(64);
    EXPECT_EQ(zarvik::heap_marker_count(), processors);
    zarvik::heap_set_marker_count(1);
    EXPECT_EQ(zarvik::heap_marker_count(), 1u);
    zarvik::heap_set_marker_count(0);
}

TEST_F(HeapTest, FinaliserRunsOnTheFinaliserThread) {
    auto& record = test_finalizer_record();
    // The record is shared between tests, so runs are counted relative to this value.
    int before = record.runs.load();
    uint32_t weak = 0;
    run_on_attached_thread(
        [&] { weak = zarvik_gchandle_new_weakref(zarvik_object_new(test_image().finalizable), false); });
    zarvik_gc_collect();
    // The finaliser runs on another thread, so the counts mean something only after this wait has
    // succeeded.
    ASSERT_TRUE(zarvik_gc_wait_for_pending_finalizers(10000));
    EXPECT_EQ(zarvik_gchandle_get_target(weak), nullptr);
    EXPECT_EQ(record.runs.load(), before + 1);
    // Compares the totals, so every run recorded so far must have been on the finaliser thread,
    // not just the latest.
    EXPECT_EQ(record.on_finalizer_thread.load(), record.runs.load());
    zarvik_gchandle_free(weak);
}

TEST_F(HeapTest, SuppressedFinaliserDoesNotRun) {
    auto& record = test_finalizer_record();
    int before = record.runs.load();
    // Suppressed while the new object is still in hand, before any collection can find it
    // unreferenced and queue its finaliser.
    run_on_attached_thread([] { zarvik_gc_suppress_finalize(zarvik_object_new(test_image().finalizable)); });
    zarvik_gc_collect();
    // Waits although nothing should run: without it, an unchanged count could also mean that the
    // finaliser had not got its turn yet.
    ASSERT_TRUE(zarvik_gc_wait_for_pending_finalizers(10000));
    EXPECT_EQ(record.runs.load(), before);
}

}  // namespace
