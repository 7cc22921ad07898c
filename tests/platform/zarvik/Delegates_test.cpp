// Delegates: the three call shapes, combined delegates in order with the last
// result, and removal.
#include "tests/platform/zarvik/TestImage.h"

#include "platform/zarvik/ManagedCode.h"
#include "platform/zarvik/ClassDef.h"

#include <string>

namespace {

using DelegatesTest = ZarvikTest;

std::string delegates_calls;

int32_t delegates_first(TestCounter* self, int32_t x, const ZarvikMethod*) {
    delegates_calls += "1";
    return self->value + x;
}
int32_t delegates_second(ZarvikObject*, int32_t x, const ZarvikMethod*) {
    delegates_calls += "2";
    return x * 10;
}
// A static method bound to a target receives it as its first argument.
int32_t delegates_third(ZarvikObject*, TestCounter* bound, int32_t x, const ZarvikMethod*) {
    delegates_calls += "3";
    return bound->value * 100 + x;
}

struct DelegatesMethods {
    ZarvikClass* klass;
    const ZarvikMethod *first, *second, *third;
};

const DelegatesMethods& delegates_methods() {
    static DelegatesMethods m = [] {
        DelegatesMethods made{};
        made.klass = zarvik::register_class(test_image().image, "Game", "Handlers", zarvik::corlib().object);
        ZarvikType* i32 = &zarvik::corlib().int32->byval_arg;
        made.first = zarvik::add_method(made.klass, "First", reinterpret_cast<void*>(&delegates_first),
                                        &zarvik::invoker<&delegates_first>, i32, {i32}, 0);
        made.second = zarvik::add_method(made.klass, "Second", reinterpret_cast<void*>(&delegates_second),
                                         &zarvik::invoker<&delegates_second>, i32, {i32}, kZarvikMethodStatic);
        made.third = zarvik::add_method(made.klass, "Third", reinterpret_cast<void*>(&delegates_third),
                                        &zarvik::invoker<&delegates_third>, i32,
                                        {&test_image().counter->byval_arg, i32}, kZarvikMethodStatic);
        zarvik::finish_class(made.klass);
        return made;
    }();
    return m;
}

TEST_F(DelegatesTest, CombinedDelegateCallsAllInOrderAndReturnsTheLastResult) {
    const DelegatesMethods& m = delegates_methods();
    ZarvikClass* callback = test_image().callback;
    auto* counter = reinterpret_cast<TestCounter*>(zarvik_object_new(test_image().counter));
    counter->value = 4;
    ZarvikDelegate* a = zarvik::NewDelegate(callback, counter, m.first);
    ZarvikDelegate* b = zarvik::NewDelegate(callback, nullptr, m.second);
    ZarvikDelegate* c = zarvik::NewDelegate(callback, counter, m.third);
    ZarvikDelegate* all = zarvik_delegate_combine(zarvik_delegate_combine(a, b), c);

    delegates_calls.clear();
    EXPECT_EQ((zarvik::DelegateInvoke<int32_t, int32_t>(all, 3)), 403);
    EXPECT_EQ(delegates_calls, "123");

    delegates_calls.clear();
    EXPECT_EQ((zarvik::DelegateInvoke<int32_t, int32_t>(a, 3)), 7);  // the parts are unchanged
    EXPECT_EQ(delegates_calls, "1");

    ZarvikDelegate* without_b = zarvik_delegate_remove(all, zarvik::NewDelegate(callback, nullptr, m.second));
    delegates_calls.clear();
    EXPECT_EQ((zarvik::DelegateInvoke<int32_t, int32_t>(without_b, 1)), 401);
    EXPECT_EQ(delegates_calls, "13");
    EXPECT_EQ(zarvik_delegate_remove(a, a), nullptr);
    EXPECT_EQ(zarvik_delegate_combine(nullptr, b), b);
}

TEST_F(DelegatesTest, OpenInstanceDelegateTakesItsReceiverFromTheArguments) {
    const DelegatesMethods& m = delegates_methods();
    auto* counter = reinterpret_cast<TestCounter*>(zarvik_object_new(test_image().counter));
    counter->value = 9;
    ZarvikDelegate* open = zarvik::NewDelegate(test_image().callback, nullptr, m.first);
    EXPECT_EQ((zarvik::DelegateInvoke<int32_t, TestCounter*, int32_t>(open, counter, 1)), 10);
}

int32_t delegates_count(ZarvikObject*, int32_t x, const ZarvikMethod*) {
    delegates_calls.push_back('c');
    return x + 1;
}

// A long handler list built one at a time: each combine copies only what is
// added (the chain so far is shared), and invoking walks the list in a loop
// (a call per delegate on the stack would overflow it at this length).
TEST_F(DelegatesTest, LongHandlerListsCombineByAppendingAndInvokeWithoutRecursion) {
    const DelegatesMethods& m = delegates_methods();
    static const ZarvikMethod* count_method = zarvik::add_method(
        m.klass, "Count", reinterpret_cast<void*>(&delegates_count), &zarvik::invoker<&delegates_count>,
        &zarvik::corlib().int32->byval_arg, {&zarvik::corlib().int32->byval_arg}, kZarvikMethodStatic);
    ZarvikClass* callback = test_image().callback;
    constexpr int kHandlers = 200000;
    ZarvikDelegate* all = nullptr;
    for (int i = 0; i < kHandlers; ++i) {
        ZarvikDelegate* before = all;
        all = zarvik_delegate_combine(all, zarvik::NewDelegate(callback, nullptr, count_method));
        if (before) {
            ASSERT_EQ(all->prev, before) << "the chain so far is shared, not copied";
        }
    }
    delegates_calls.clear();
    EXPECT_EQ((zarvik::DelegateInvoke<int32_t, int32_t>(all, 5)), 6);
    EXPECT_EQ(delegates_calls.size(), size_t(kHandlers));

    // Removing the newest handler gives back the chain before it.
    ZarvikDelegate* older = all->prev;
    EXPECT_EQ(zarvik_delegate_remove(all, zarvik::NewDelegate(callback, nullptr, count_method)), older);
}

}  // namespace
