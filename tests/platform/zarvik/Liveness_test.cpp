// The precise heap walk: wrappers reachable from statics or from a root are
// reported in batches, other classes are not, and the budget is kept.
#include "tests/platform/zarvik/TestImage.h"

#include "platform/zarvik/ManagedCode.h"
#include "platform/zarvik/Registry.h"

#include <set>

namespace {

using LivenessTest = ZarvikTest;

struct LivenessSeen {
    std::set<ZarvikObject*> objects;
    int batches = 0;
    int stops = 0, starts = 0;
};
LivenessSeen* liveness_seen = nullptr;

void liveness_report(ZarvikObject** objects, size_t count, void* user) {
    auto* seen = static_cast<LivenessSeen*>(user);
    ++seen->batches;
    for (size_t i = 0; i < count; ++i) seen->objects.insert(objects[i]);
}
void liveness_stop() { ++liveness_seen->stops; }
void liveness_start() { ++liveness_seen->starts; }

TEST_F(LivenessTest, FindsAWrapperReferencedOnlyFromAStaticField) {
    const TestImage& t = test_image();
    ZarvikObject* wrapper = zarvik_object_new(t.wrapper);
    zarvik::Statics<TestHolderStatics>(t.holder)->s_Held = wrapper;
    LivenessSeen seen;
    liveness_seen = &seen;
    void* state =
        zarvik_liveness_calculation_begin(t.wrapper, 100, &liveness_report, &seen, &liveness_stop, &liveness_start);
    zarvik_liveness_calculation_from_statics(state);
    zarvik_liveness_calculation_end(state);
    EXPECT_EQ(seen.objects.count(wrapper), 1u);
    EXPECT_EQ(seen.stops, 1);
    EXPECT_EQ(seen.starts, 1);
    zarvik::Statics<TestHolderStatics>(t.holder)->s_Held = nullptr;
}

TEST_F(LivenessTest, FollowsFieldsAndArraysFromARootWithinTheBudget) {
    const TestImage& t = test_image();
    // An array of wrappers and counters, and a root with a chain of two
    // counters behind it.
    ZarvikArray* items = zarvik_array_new(zarvik_class_from_name(zarvik_get_corlib(), "System", "Object"), 200);
    std::set<ZarvikObject*> wrappers;
    for (int i = 0; i < 200; ++i) {
        ZarvikObject* item = zarvik_object_new(i % 2 ? t.wrapper : t.counter);
        if (i % 2) wrappers.insert(item);
        zarvik::ArrayStore(items, i, item);
    }
    auto* root = reinterpret_cast<TestCounter*>(zarvik_object_new(t.counter));
    ZarvikObject* holder = zarvik_object_new(t.counter);
    root->next = reinterpret_cast<TestCounter*>(holder);
    auto* special = reinterpret_cast<TestSpecialCounter*>(zarvik_object_new(t.special));
    root->next->next = special;
    ZarvikObject* unseen = zarvik_object_new(t.wrapper);  // not reachable from root

    struct Case {
        int32_t budget;
        size_t reported;
    } cases[] = {{1000, 204}, {30, 30}};  // the array, its 200 items and the root's chain of 3
    for (const Case& c : cases) {
        LivenessSeen seen;
        liveness_seen = &seen;
        void* state = zarvik_liveness_calculation_begin(zarvik::corlib().object, c.budget, &liveness_report, &seen,
                                                        nullptr, nullptr);
        zarvik_liveness_calculation_from_root(&items->header, state);
        zarvik_liveness_calculation_from_root(root, state);
        zarvik_liveness_calculation_end(state);
        EXPECT_EQ(seen.objects.size(), c.reported);
        EXPECT_EQ(seen.objects.count(unseen), 0u);
        if (c.budget == 1000) {
            EXPECT_EQ(seen.objects.count(special), 1u);
            EXPECT_GT(seen.batches, 1);
        }
    }

    LivenessSeen only_wrappers;
    void* state =
        zarvik_liveness_calculation_begin(t.wrapper, 1000, &liveness_report, &only_wrappers, nullptr, nullptr);
    zarvik_liveness_calculation_from_root(&items->header, state);
    zarvik_liveness_calculation_end(state);
    EXPECT_EQ(only_wrappers.objects, wrappers);
}

}  // namespace
