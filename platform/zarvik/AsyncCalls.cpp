// Asynchronous delegate calls. Each call runs on a thread of its own, which
// keeps the call's AsyncResult alive through a handle until it is done; the
// completion is published under one lock for every call, and EndInvoke waits
// on its condition.
#include "platform/zarvik/AsyncCalls.h"

#include "platform/zarvik/Heap.h"
#include "platform/zarvik/ManagedCode.h"
#include "platform/zarvik/Registry.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace zarvik {
namespace {

// An asynchronous call is one AsyncResultObject shared by the thread that begins it, the thread
// that runs it and whoever ends it. zarvik_delegate_begin_invoke fills it and starts run_call,
// which invokes the delegate, publishes the outcome and then runs the callback.
// zarvik_delegate_end_invoke waits for that outcome and returns or raises it. The fields set at
// the start are not written again, while the outcome and the two flags change only under the
// completion lock.
struct AsyncResultObject : ZarvikObject {
    ZarvikObject* async_state;
    ZarvikDelegate* async_delegate;
    ZarvikDelegate* callback;
    ZarvikArray* args;  // the packed arguments, kept alive for the call
    // This and the exception are meaningful only once completed has been seen true under the lock.
    ZarvikObject* result;
    ZarvikException* exception;
    bool completed;
    // Set by the first EndInvoke before it waits, not when the wait ends.
    bool end_invoke_called;
    static inline ZarvikClass* zarvik_class;
};

// Because waiters for different calls share this condition, a wake-up says only that some call has
// finished; each waiter must test its own flag.
struct Completion {
    std::mutex lock;
    std::condition_variable done;
};
Completion& completion() {
    // Never deleted, so detached call threads can still use the lock while static objects are
    // being destroyed at exit.
    static auto* c = new Completion;
    return *c;
}

ZarvikObject* async_result_get_state(AsyncResultObject* self, const ZarvikMethod*) {
    return NullCheck(self)->async_state;
}
bool async_result_get_completed(AsyncResultObject* self, const ZarvikMethod*) {
    NullCheck(self);
    std::lock_guard<std::mutex> guard(completion().lock);
    return self->completed;
}
// run_call has a thread of its own for each call, so none completes inside BeginInvoke.
bool async_result_get_completed_synchronously(AsyncResultObject*, const ZarvikMethod*) { return false; }

struct AsyncClasses {
    ZarvikClass *callback, *interface_class, *result;
};
const AsyncClasses& async_classes() {
    static const AsyncClasses classes = [] {
        ZarvikImage* image = corlib().image;
        AsyncClasses made{};
        ClassDef<ZarvikObject> iface(image, "System", "IAsyncResult");
        iface.flags(kZarvikClassInterface | kZarvikClassAbstract)
            .method_without_code("get_AsyncState", kZarvikMethodAbstract | kZarvikMethodVirtual)
            .method_without_code("get_IsCompleted", kZarvikMethodAbstract | kZarvikMethodVirtual)
            .method_without_code("get_CompletedSynchronously", kZarvikMethodAbstract | kZarvikMethodVirtual);
        made.interface_class = iface.done();
        ClassDef<AsyncResultObject> result(image, "System.Runtime.Remoting.Messaging", "AsyncResult");
        result.flags(kZarvikClassSealed)
            .field("async_state", &AsyncResultObject::async_state, kZarvikFieldPrivate)
            .field("async_delegate", &AsyncResultObject::async_delegate, kZarvikFieldPrivate)
            .field("async_callback", &AsyncResultObject::callback, kZarvikFieldPrivate)
            .field("args", &AsyncResultObject::args, kZarvikFieldPrivate)
            .field("return_value", &AsyncResultObject::result, kZarvikFieldPrivate)
            .field("exception", &AsyncResultObject::exception, kZarvikFieldPrivate)
            .field("completed", &AsyncResultObject::completed, kZarvikFieldPrivate)
            .field("endinvoke_called", &AsyncResultObject::end_invoke_called, kZarvikFieldPrivate);
        result.virtual_method<&async_result_get_state>("get_AsyncState");
        // last_method changes with each method added, so the pointer is kept here for implements,
        // whose list follows the interface's order of declaration.
        const ZarvikMethod* get_state = result.last_method();
        result.virtual_method<&async_result_get_completed>("get_IsCompleted");
        const ZarvikMethod* get_completed = result.last_method();
        result.virtual_method<&async_result_get_completed_synchronously>("get_CompletedSynchronously");
        result.implements(made.interface_class, {get_state, get_completed, result.last_method()});
        made.result = result.done();
        made.callback = register_class(image, "System", "AsyncCallback", corlib().multicast_delegate);
        made.callback->instance_size = sizeof(ZarvikDelegate);
        made.callback->flags |= kZarvikClassSealed;
        finish_class(made.callback);
        return made;
    }();
    return classes;
}

// Raises instead of returning null, so callers use the answer unchecked.
const ZarvikMethod* invoke_method(const ZarvikDelegate* d) {
    const ZarvikMethod* invoke = zarvik_class_get_method_from_name(d->header.klass, "Invoke", -1);
    if (!invoke) zarvik_raise_exception(zarvik_get_exception_missing_method("Invoke"));
    return invoke;
}

// Owns the handle from here on and frees it only after the callback, the last use of the call
// object.
void run_call(uint32_t handle) {
    ZarvikThread* thread = zarvik_thread_attach(zarvik_domain_get());
    {
        auto* call = reinterpret_cast<AsyncResultObject*>(zarvik_gchandle_get_target(handle));
        const ZarvikMethod* invoke = invoke_method(call->async_delegate);
        std::vector<void*> slots(invoke->params.size());
        auto** args = reinterpret_cast<ZarvikObject**>(zarvik_array_data(call->args));
        // Builds the slots an invoker expects: an int parameter gets the address inside its box,
        // while a string parameter gets the reference itself. By-reference parameters also pass
        // the stored pointer as it is.
        for (size_t i = 0; i < slots.size(); ++i)
            slots[i] = invoke->params[i]->klass->value_type && !invoke->params[i]->byref ? zarvik_object_unbox(args[i])
                                                                                         : args[i];
        ZarvikException* raised = nullptr;
        ZarvikObject* result = zarvik_runtime_invoke(invoke, call->async_delegate, slots.data(), &raised);
        {
            // Outcome and flag change together under the lock, so a waiter cannot see completed
            // without the result, nor miss the wake-up between its test and its sleep.
            std::lock_guard<std::mutex> guard(completion().lock);
            call->result = result;
            call->exception = raised;
            call->completed = true;
        }
        completion().done.notify_all();
        // Runs after completion is published: a callback that calls EndInvoke on this same thread
        // would otherwise wait forever.
        if (call->callback) {
            try {
                DelegateInvoke<void, ZarvikObject*>(call->callback, call);
            } catch (const ManagedException& escaped) {
                zarvik_domain_raise_unhandled_exception(reinterpret_cast<ZarvikObject*>(escaped.exception()));
            }
        }
    }
    zarvik_gchandle_free(handle);
    zarvik_thread_detach(thread);
}

}  // namespace

ZarvikClass* async_callback_class() { return async_classes().callback; }
ZarvikClass* iasync_result_class() { return async_classes().interface_class; }
ZarvikClass* async_result_class() { return async_classes().result; }

}  // namespace zarvik

extern "C" {

ZarvikObject* zarvik_delegate_begin_invoke(ZarvikDelegate* d, ZarvikObject** args, ZarvikDelegate* callback,
                                           ZarvikObject* state) {
    using namespace zarvik;
    NullCheck(d);
    const ZarvikMethod* invoke = invoke_method(d);
    auto* call = reinterpret_cast<AsyncResultObject*>(zarvik_object_new(async_result_class()));
    call->async_state = state;
    call->async_delegate = d;
    call->callback = callback;
    call->args = zarvik_array_new(corlib().object, invoke->params.size());
    // args must hold at least as many entries as Invoke has parameters. For two parameters,
    // args[0] and args[1] are copied and the closing null that DelegateBeginInvoke adds is not
    // read.
    for (size_t i = 0; i < invoke->params.size(); ++i)
        reinterpret_cast<ZarvikObject**>(zarvik_array_data(call->args))[i] = args[i];
    // Taken before the thread starts, since the caller may drop the returned object while the call
    // is still running.
    const uint32_t handle = zarvik_gchandle_new(call, false);
    try {
        std::thread(run_call, handle).detach();
    } catch (const std::system_error&) {
        // run_call never started, so the handle is still this function's to free.
        zarvik_gchandle_free(handle);
        raise_out_of_memory();
    }
    return call;
}

ZarvikObject* zarvik_delegate_end_invoke(ZarvikObject* async_result) {
    using namespace zarvik;
    auto* call =
        reinterpret_cast<AsyncResultObject*>(ZarvikCastClassOrThrow(NullCheck(async_result), async_result_class()));
    std::unique_lock<std::mutex> guard(completion().lock);
    if (call->end_invoke_called)
        zarvik_raise_exception(
            zarvik_exception_from_name_msg(corlib().image, "System", "InvalidOperationException",
                                           "EndInvoke can only be called once for each asynchronous operation."));
    // Waiting releases the lock, so the flag must be set first; a second EndInvoke arriving
    // meanwhile then raises rather than waiting too.
    call->end_invoke_called = true;
    // Returns at once when the call is already over, and goes back to sleep when another call
    // caused the wake-up.
    completion().done.wait(guard, [call] { return call->completed; });
    ZarvikException* raised = call->exception;
    ZarvikObject* result = call->result;
    guard.unlock();
    if (raised) zarvik_raise_exception(raised);
    return result;
}

}  // extern "C"
