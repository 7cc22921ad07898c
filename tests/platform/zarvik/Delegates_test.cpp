// Delegates: the three call shapes, combined delegates in order with the last
// result, removal, and asynchronous calls.
#include "tests/platform/zarvik/TestImage.h"

#include "platform/zarvik/ManagedCode.h"
#include "platform/zarvik/AsyncCalls.h"
#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/StringText.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace {

using DelegatesTest = ZarvikTest;

// A log shared by the handlers below. Each one appends its own mark, so the text shows which ran,
// how often and in what order. It is never reset by the handlers, so a test clears it before each
// invocation it wants to check.
std::string delegates_calls;

// The shape of an instance method: the receiver comes first, then the managed arguments, then the
// method pointer that ends each of these signatures.
int32_t delegates_first(TestCounter* self, int32_t x, const ZarvikMethod*) {
    delegates_calls += "1";
    return self->value + x;
}
// A static method still has the leading object slot, which it ignores; its managed arguments start
// after it.
int32_t delegates_second(ZarvikObject*, int32_t x, const ZarvikMethod*) {
    delegates_calls += "2";
    return x * 10;
}
// A static method bound to a target receives it as its first argument.
int32_t delegates_third(ZarvikObject*, TestCounter* bound, int32_t x, const ZarvikMethod*) {
    delegates_calls += "3";
    // The factor of 100 keeps this result apart from the other two: with a value of 4 and x of 3
    // the handlers give 7, 30 and 403.
    return bound->value * 100 + x;
}

// The class that holds the three handlers, with one method for each call shape.
struct DelegatesMethods {
    ZarvikClass* klass;
    const ZarvikMethod *first, *second, *third;
};

const DelegatesMethods& delegates_methods() {
    // A static local, so the class and its methods are registered once, on first use, however many
    // tests ask for them.
    static DelegatesMethods m = [] {
        DelegatesMethods made{};
        made.klass = zarvik::register_class(test_image().image, "Game", "Handlers", zarvik::corlib().object);
        ZarvikType* i32 = &zarvik::corlib().int32->byval_arg;
        made.first = zarvik::add_method(made.klass, "First", reinterpret_cast<void*>(&delegates_first),
                                        &zarvik::invoker<&delegates_first>, i32, {i32}, 0);
        made.second = zarvik::add_method(made.klass, "Second", reinterpret_cast<void*>(&delegates_second),
                                         &zarvik::invoker<&delegates_second>, i32, {i32}, kZarvikMethodStatic);
        // The bound counter is listed as a parameter here because it belongs to the static
        // method's own signature. The delegate type's callers pass only the integer; the target
        // fills the first place.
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
    // Combined in two steps, so the second one appends to a delegate that already holds a list.
    ZarvikDelegate* all = zarvik_delegate_combine(zarvik_delegate_combine(a, b), c);

    delegates_calls.clear();
    // The handlers return 4 + 3 = 7, then 30, then 4 * 100 + 3 = 403, and only the last of these
    // reaches the caller.
    EXPECT_EQ((zarvik::DelegateInvoke<int32_t, int32_t>(all, 3)), 403);
    EXPECT_EQ(delegates_calls, "123");

    delegates_calls.clear();
    EXPECT_EQ((zarvik::DelegateInvoke<int32_t, int32_t>(a, 3)), 7);  // the parts are unchanged
    EXPECT_EQ(delegates_calls, "1");

    // The delegate to remove is a new object with the same target and method as b, so removal has
    // to match by what a delegate calls and not by its address.
    ZarvikDelegate* without_b = zarvik_delegate_remove(all, zarvik::NewDelegate(callback, nullptr, m.second));
    delegates_calls.clear();
    // Only the first and third handlers are left, and the last one gives 4 * 100 + 1 = 401.
    EXPECT_EQ((zarvik::DelegateInvoke<int32_t, int32_t>(without_b, 1)), 401);
    EXPECT_EQ(delegates_calls, "13");
    // Taking away the only entry leaves null and not an empty delegate, so callers must be ready
    // for null after a removal.
    EXPECT_EQ(zarvik_delegate_remove(a, a), nullptr);
    // Combining with null hands back the other delegate itself, not a copy.
    EXPECT_EQ(zarvik_delegate_combine(nullptr, b), b);
}

TEST_F(DelegatesTest, OpenInstanceDelegateTakesItsReceiverFromTheArguments) {
    const DelegatesMethods& m = delegates_methods();
    auto* counter = reinterpret_cast<TestCounter*>(zarvik_object_new(test_image().counter));
    counter->value = 9;
    // A null target together with an instance method makes the delegate open. The invocation below
    // therefore has the receiver as an extra first argument, and the result is 9 + 1 = 10.
    ZarvikDelegate* open = zarvik::NewDelegate(test_image().callback, nullptr, m.first);
    EXPECT_EQ((zarvik::DelegateInvoke<int32_t, TestCounter*, int32_t>(open, counter, 1)), 10);
}

int32_t delegates_count(ZarvikObject*, int32_t x, const ZarvikMethod*) {
    // One character per call, so the length of the log is the number of calls.
    delegates_calls.push_back('c');
    return x + 1;
}

// A long handler list built one at a time: each combine copies only what is
// added (the chain so far is shared), and invoking walks the list in a loop
// (a call per delegate on the stack would overflow it at this length).
TEST_F(DelegatesTest, LongHandlerListsCombineByAppendingAndInvokeWithoutRecursion) {
    const DelegatesMethods& m = delegates_methods();
    // Static, so the method is added to the shared class only once, even if this test runs
    // repeatedly in one process.
    static const ZarvikMethod* count_method = zarvik::add_method(
        m.klass, "Count", reinterpret_cast<void*>(&delegates_count), &zarvik::invoker<&delegates_count>,
        &zarvik::corlib().int32->byval_arg, {&zarvik::corlib().int32->byval_arg}, kZarvikMethodStatic);
    ZarvikClass* callback = test_image().callback;
    constexpr int kHandlers = 200000;
    ZarvikDelegate* all = nullptr;
    for (int i = 0; i < kHandlers; ++i) {
        ZarvikDelegate* before = all;
        all = zarvik_delegate_combine(all, zarvik::NewDelegate(callback, nullptr, count_method));
        // In the first round there is no chain yet, and the combined delegate has no earlier part
        // to compare.
        if (before) {
            ASSERT_EQ(all->prev, before) << "the chain so far is shared, not copied";
        }
    }
    delegates_calls.clear();
    // Each handler gets the same 5, not the result of the one before it, so the last one still
    // returns 6.
    EXPECT_EQ((zarvik::DelegateInvoke<int32_t, int32_t>(all, 5)), 6);
    EXPECT_EQ(delegates_calls.size(), size_t(kHandlers));

    // Removing the newest handler gives back the chain before it.
    ZarvikDelegate* older = all->prev;
    // All the entries are equal, so a match alone would not tell which one went. Getting the older
    // pointer back shows that the newest was dropped and that the rest of the chain was not
    // rebuilt.
    EXPECT_EQ(zarvik_delegate_remove(all, zarvik::NewDelegate(callback, nullptr, count_method)), older);
}

// A delegate type with its generated Invoke, as BeginInvoke reaches it.
struct AdderDelegate : ZarvikDelegate {
    static inline ZarvikClass* zarvik_class;
};
// Passes the call on to the same invocation path that compiled code uses, so a call by name
// through Invoke and a direct one behave alike.
int32_t adder_invoke(AdderDelegate* self, int32_t a, int32_t b, const ZarvikMethod*) {
    return zarvik::DelegateInvoke<int32_t, int32_t, int32_t>(self, a, b);
}

// Atomic because the thread running the asynchronous call writes it and the test's thread reads
// it.
std::atomic<std::thread::id> async_call_thread;
int32_t async_sum(ZarvikObject*, int32_t a, int32_t b, const ZarvikMethod*) {
    async_call_thread = std::this_thread::get_id();
    // A negative first argument makes the call fail on its own thread, from where the exception
    // has to be carried over to EndInvoke.
    if (a < 0) ZarvikRaiseException(zarvik_get_exception_argument("negative"));
    return a + b;
}

// Written by the completion callback and read by the waiting test, possibly on different threads.
std::atomic<ZarvikObject*> callback_saw_state{nullptr};
std::atomic<bool> callback_saw_completed{false};
std::atomic<int> callback_runs{0};
void async_done(ZarvikObject*, ZarvikObject* result, const ZarvikMethod*) {
    // The getters are looked up by name on the result's own class, so the callback needs no
    // knowledge of how that class is laid out.
    const ZarvikMethod* get_state = zarvik_class_get_method_from_name(result->klass, "get_AsyncState", 0);
    const ZarvikMethod* get_completed = zarvik_class_get_method_from_name(result->klass, "get_IsCompleted", 0);
    callback_saw_state = zarvik_runtime_invoke(get_state, result, nullptr, nullptr);
    ZarvikObject* completed = zarvik_runtime_invoke(get_completed, result, nullptr, nullptr);
    callback_saw_completed = *static_cast<bool*>(zarvik_object_unbox(completed));
    // Must stay the last step. The test waits for this count and then reads the two values above;
    // counting earlier would let it read them before they are set.
    ++callback_runs;
}

// The delegate type, the method that runs asynchronously and the one called on completion.
struct AsyncMethods {
    ZarvikClass* adder;
    const ZarvikMethod *sum, *done;
};
const AsyncMethods& async_methods() {
    static AsyncMethods m = [] {
        AsyncMethods made{};
        // Unlike the callback type of the earlier tests, this delegate class is built from a C++
        // struct and registers its own Invoke.
        made.adder =
            zarvik::ClassDef<AdderDelegate>(test_image().image, "Game", "Adder", zarvik::corlib().multicast_delegate)
                .flags(kZarvikClassSealed)
                .method<&adder_invoke>("Invoke")
                .done();
        ZarvikClass* klass =
            zarvik::register_class(test_image().image, "Game", "AsyncHandlers", zarvik::corlib().object);
        ZarvikType* i32 = &zarvik::corlib().int32->byval_arg;
        made.sum = zarvik::add_method(klass, "Sum", reinterpret_cast<void*>(&async_sum), &zarvik::invoker<&async_sum>,
                                      i32, {i32, i32}, kZarvikMethodStatic);
        // Declared to take a plain object; at run time it receives the asynchronous result.
        made.done = zarvik::add_method(klass, "Done", reinterpret_cast<void*>(&async_done),
                                       &zarvik::invoker<&async_done>, &zarvik::corlib().void_class->byval_arg,
                                       {&zarvik::corlib().object->byval_arg}, kZarvikMethodStatic);
        zarvik::finish_class(klass);
        return made;
    }();
    return m;
}

// Ends the call and puts the outcome into one text, the class name and the message, so that a
// single comparison checks both.
std::string end_invoke_failure(ZarvikObject* call) {
    try {
        zarvik_delegate_end_invoke(call);
    } catch (const zarvik::ManagedException& e) {
        return e.exception()->header.klass->name + ": " + zarvik::Utf8Of(e.exception()->message);
    }
    // An ordinary text and not an exception, so a missing failure shows up readably in the
    // comparison.
    return "(nothing raised)";
}

TEST_F(DelegatesTest, BeginInvokeRunsElsewhereAndEndInvokeAnswersTheResult) {
    const AsyncMethods& m = async_methods();
    ZarvikDelegate* sum = zarvik::NewDelegate(m.adder, nullptr, m.sum);
    ZarvikDelegate* done = zarvik::NewDelegate(zarvik::async_callback_class(), nullptr, m.done);
    ZarvikObject* state = zarvik_object_new(test_image().counter);
    // Reset because the count is global and the wait below stops as soon as it is no longer zero.
    callback_runs = 0;
    ZarvikObject* call = zarvik::DelegateBeginInvoke<int32_t, int32_t>(sum, done, state, 20, 22);
    ASSERT_NE(call, nullptr);
    EXPECT_NE(zarvik_isinst(call, zarvik::iasync_result_class()), nullptr);
    // Asked for right after the start, so EndInvoke has to wait until the call has its result, a
    // boxed 20 + 22.
    ZarvikObject* result = zarvik_delegate_end_invoke(call);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(zarvik_object_unbox(result)), 42);
    // Read only after EndInvoke has returned, by which time the call has stored its thread.
    EXPECT_NE(async_call_thread.load(), std::this_thread::get_id());
    // EndInvoke waits for the call but need not wait for the callback, so the callback gets up to
    // 500 times 10 ms, about five seconds. The loop ends as soon as it has run.
    for (int i = 0; i < 500 && callback_runs == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(callback_runs, 1);
    EXPECT_EQ(callback_saw_state, state);
    EXPECT_TRUE(callback_saw_completed);
    // The result can be collected only once; a second EndInvoke on the same call raises.
    EXPECT_EQ(end_invoke_failure(call),
              "InvalidOperationException: EndInvoke can only be called once for each asynchronous operation.");
}

TEST_F(DelegatesTest, EndInvokeRaisesWhatTheCallRaised) {
    const AsyncMethods& m = async_methods();
    ZarvikDelegate* sum = zarvik::NewDelegate(m.adder, nullptr, m.sum);
    // The -1 triggers the failure. Callback and state are both null, so this also covers a call
    // without either.
    ZarvikObject* call = zarvik::DelegateBeginInvoke<int32_t, int32_t>(sum, nullptr, nullptr, -1, 1);
    EXPECT_EQ(end_invoke_failure(call), "ArgumentException: negative");
}

// Its one field has the type of the derived delegate struct, so registration must recognise a
// pointer to such a struct as a managed reference.
struct AdderHolder : ZarvikObject {
    AdderDelegate* handler;
    static inline ZarvikClass* zarvik_class;
};

// A delegate type registered from its struct is a reference type: invoked
// by name, its Invoke receives the delegate itself; a field of that type is
// a reference the heap walk follows, and an array element is a pointer.
TEST_F(DelegatesTest, DelegateTypesAreReferenceTypes) {
    const AsyncMethods& m = async_methods();
    EXPECT_FALSE(zarvik_class_is_valuetype(m.adder));
    // The size of an instance is that of the whole struct, while an array element of this class,
    // checked further down, is only a pointer.
    EXPECT_EQ(zarvik_class_instance_size(m.adder), int32_t(sizeof(AdderDelegate)));
    static ZarvikClass* holder = zarvik::ClassDef<AdderHolder>(test_image().image, "Game", "AdderHolder")
                                     .field("handler", &AdderHolder::handler)
                                     .done();
    EXPECT_TRUE(holder->has_references);
    // The offset is measured on a real object because offsetof is only conditionally supported for
    // a struct that has data both in its base and in itself.
    const AdderHolder probe{};
    const auto handlerOffset = reinterpret_cast<const char*>(&probe.handler) - reinterpret_cast<const char*>(&probe);
    // The whole list is compared: a missing offset would hide the handler from the heap walk, and
    // an extra one would make the walk read something that is no reference.
    EXPECT_EQ(holder->reference_offsets, std::vector<int32_t>{int32_t(handlerOffset)});
    EXPECT_EQ(zarvik_class_array_element_size(m.adder), int32_t(sizeof(void*)));

    ZarvikDelegate* sum = zarvik::NewDelegate(m.adder, nullptr, m.sum);
    int32_t a = 2, b = 3;
    // Values are passed by address. The delegate itself is the receiver, which is why it goes in
    // as the object and not in this list.
    void* args[] = {&a, &b};
    ZarvikException* raised = nullptr;
    ZarvikObject* result =
        zarvik_runtime_invoke(zarvik_class_get_method_from_name(m.adder, "Invoke", 2), sum, args, &raised);
    ASSERT_EQ(raised, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(zarvik_object_unbox(result)), 5);
}

}  // namespace
