// Calling managed code: invocation through the invoker thunks, constructors,
// static constructors (once, others wait), and virtual and interface dispatch.
#include "platform/zarvik/ManagedCode.h"
#include "platform/zarvik/Registry.h"
#include "platform/zarvik/Zarvik.h"

#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace zarvik {
// Runs managed methods for native callers and picks the method a call lands on.
// zarvik_runtime_invoke turns a raised managed exception into an out value; default construction
// and static constructors go through it and test that value afterwards. Invocation and class
// initialisation call each other: invoking a static method initialises its class, and initialising
// a class invokes its static constructor. The per-class state and the runner recorded in one
// shared, locked table end that recursion. The dispatch functions only choose a method; the caller
// makes the call.
ZarvikException* new_exception(ZarvikClass* klass, const char* message);
void record_caught_stack(ZarvikException* exception, size_t entry_depth);

namespace {

// A null type name leaves the left part empty, so a method Run would give "::Run".
std::string invoke_full_name(const ZarvikMethod* method) {
    char* type_name = zarvik_type_get_name(&method->klass->byval_arg);
    std::string name = std::string(type_name ? type_name : "") + "::" + method->name;
    zarvik_free(type_name);
    return name;
}

[[noreturn]] void invoke_raise_no_code(const ZarvikMethod* method) {
    std::string message = "Attempting to call method '" + invoke_full_name(method) +
                          "' for which no ahead of time (AOT) code was generated.";
    zarvik_raise_exception(zarvik_get_exception_execution_engine(message.c_str()));
}

// Lets zarvik_virtual_method and zarvik_interface_method hand out only methods that can be called:
// a null entry raises the null reference exception, an entry without code the execution engine
// one.
const ZarvikMethod* invoke_checked(const ZarvikMethod* method) {
    if (!method || !method->code) {
        if (method) invoke_raise_no_code(method);
        zarvik_raise_exception(zarvik_get_exception_null_reference());
    }
    return method;
}

// One lock and one condition serve every class. runners holds an entry only while that class's
// static constructor runs, and is used only under the lock.
struct ClassInitState {
    std::mutex lock;
    std::condition_variable done;
    std::map<const ZarvikClass*, std::thread::id> runners;
};

// Never deleted, so the table stays usable until the process ends, even while static objects are
// being destroyed.
ClassInitState& class_init_state() {
    static ClassInitState* s = new ClassInitState;
    return *s;
}

[[noreturn]] void class_init_raise_failure(ZarvikClass* klass) {
    char* type_name = zarvik_type_get_name(&klass->byval_arg);
    char message[512];
    std::snprintf(message, sizeof message, "The type initializer for '%s' threw an exception.", type_name);
    zarvik_free(type_name);
    ZarvikException* failure = new_exception(corlib().type_initialization, message);
    // The handle was stored under the lock before the state became kFailed, so it can be read here
    // after the unlock. Each raise builds a new outer exception around the same inner one.
    failure->inner = reinterpret_cast<ZarvikException*>(zarvik_gchandle_get_target(klass->cctor_failure));
    zarvik_raise_exception(failure);
}

}  // namespace
}  // namespace zarvik

extern "C" {

ZarvikObject* zarvik_runtime_invoke(const ZarvikMethod* method, void* target, void** args,
                                    ZarvikException** exception) {
    if (exception) *exception = nullptr;
    // Taken before the frame scope exists, so the depth leaves out this call's own frame;
    // unwinding has destroyed that scope by the time the handler runs.
    const size_t entry_depth = zarvik_stack_frame_count();
    try {
        if (!method) return nullptr;
        zarvik::StackFrameScope frame(method);
        if (!method->code || !method->invoker) zarvik::invoke_raise_no_code(method);
        void* self = target;
        if (!(method->flags & kZarvikMethodStatic)) {
            if (!target) zarvik_raise_exception(zarvik_get_exception_null_reference());
            // A value type's instance method receives the address of the value.
            if (method->klass->value_type) self = zarvik_object_unbox(static_cast<ZarvikObject*>(target));
        } else {
            // Inside the try, so a failing static constructor reaches the caller through the out
            // value. When the method is the static constructor itself, this returns at once
            // because its thread is the recorded runner.
            zarvik_runtime_class_init(method->klass);
        }
        return method->invoker(method, self, args);
    } catch (const zarvik::ManagedException& raised) {
        zarvik::record_caught_stack(raised.exception(), entry_depth);
        if (exception) *exception = raised.exception();
        return nullptr;
    }
}

void zarvik_runtime_object_init(ZarvikObject* object) {
    if (!object) zarvik_raise_exception(zarvik_get_exception_null_reference());
    const ZarvikMethod* ctor = object->klass->default_ctor;
    if (!ctor) {
        std::string message =
            "Default constructor not found for type " + object->klass->name_space + "." + object->klass->name;
        zarvik_raise_exception(zarvik_get_exception_missing_method(message.c_str()));
    }
    // Needed because zarvik_runtime_invoke initialises the class only for static methods, and a
    // constructor is invoked on an instance.
    zarvik_runtime_class_init(object->klass);
    ZarvikException* exception = nullptr;
    zarvik_runtime_invoke(ctor, object, nullptr, &exception);
    if (exception) zarvik_raise_exception(exception);
}

void zarvik_runtime_object_init_exception(ZarvikObject* object, ZarvikException** exception) {
    if (exception) *exception = nullptr;
    try {
        zarvik_runtime_object_init(object);
    } catch (const zarvik::ManagedException& raised) {
        if (exception) *exception = raised.exception();
    }
}

void zarvik_runtime_class_init(ZarvikClass* klass) {
    // The acquire load pairs with the release store below, so a thread that skips the lock still
    // sees the statics the constructor wrote. A failed class never sets the flag, so each later
    // use takes the lock and raises again.
    if (!klass || !klass->has_cctor || klass->cctor_finished.load(std::memory_order_acquire)) return;
    auto& s = zarvik::class_init_state();
    std::unique_lock<std::mutex> guard(s.lock);
    for (;;) {
        switch (klass->cctor_state) {
        case ZarvikCctorState::kDone: return;
        case ZarvikCctorState::kFailed: guard.unlock(); zarvik::class_init_raise_failure(klass);
        case ZarvikCctorState::kRunning:
            // The running thread itself sees the class as initialised (a static
            // constructor that touches its own statics).
            if (s.runners[klass] == std::this_thread::get_id()) return;
            // The condition is shared, so the end of another class's constructor also wakes this
            // thread; the loop tests the state again.
            s.done.wait(guard);
            continue;
        case ZarvikCctorState::kNotRun: break;
        }
        // State and runner must be set before the unlock: the invoke below re-enters this function
        // on the same thread, which has to find itself as the runner and must not already hold the
        // lock.
        klass->cctor_state = ZarvikCctorState::kRunning;
        s.runners[klass] = std::this_thread::get_id();
        guard.unlock();
        ZarvikException* exception = nullptr;
        // A static constructor without code runs nothing and counts as finished.
        if (klass->cctor->code) zarvik_runtime_invoke(klass->cctor, nullptr, nullptr, &exception);
        uint32_t failure = exception ? zarvik_gchandle_new(&exception->header, false) : 0;
        guard.lock();
        s.runners.erase(klass);
        klass->cctor_failure = failure;
        klass->cctor_state = exception ? ZarvikCctorState::kFailed : ZarvikCctorState::kDone;
        if (!exception) klass->cctor_finished.store(true, std::memory_order_release);
        // The loop then goes round once more with the lock held, and the kDone or kFailed case
        // ends the call for this thread too.
        s.done.notify_all();
    }
}

// A method that needs no dispatch comes back unchanged; null means klass does not implement it.
// The slot counts within the interface's own method list for an interface method, and within the
// vtable otherwise.
const ZarvikMethod* zarvik_class_get_virtual_method(const ZarvikClass* klass, const ZarvikMethod* method) {
    if (!klass || !method) return method;
    if (method->klass->is_interface()) {
        for (const auto& impl : klass->interfaces)
            if (impl.interface_class == method->klass && static_cast<size_t>(method->slot) < impl.methods.size())
                return impl.methods[method->slot];
        return nullptr;
    }
    if (!(method->flags & kZarvikMethodVirtual) || method->slot < 0) return method;
    // In an unrelated class the same slot could hold another method or lie past the end, so the
    // vtable is indexed only after this test.
    if (!zarvik_class_has_parent(klass, method->klass)) return nullptr;
    return klass->vtable[method->slot];
}

const ZarvikMethod* zarvik_object_get_virtual_method(ZarvikObject* object, const ZarvikMethod* method) {
    if (!object || !method) return method;
    return zarvik_class_get_virtual_method(object->klass, method);
}

const ZarvikMethod* zarvik_class_get_default_constructor(const ZarvikClass* klass) {
    return klass ? klass->default_ctor : nullptr;
}

const ZarvikMethod* zarvik_virtual_method(int32_t slot, ZarvikObject* object) {
    if (!object) zarvik_raise_exception(zarvik_get_exception_null_reference());
    const auto& vtable = object->klass->vtable;
    // With 5 entries, slots 0 to 4 pass, while -1 and 5 raise.
    if (slot < 0 || static_cast<size_t>(slot) >= vtable.size())
        zarvik_raise_exception(zarvik_get_exception_execution_engine("Invalid virtual method slot."));
    return zarvik::invoke_checked(vtable[slot]);
}

const ZarvikMethod* zarvik_interface_method(const ZarvikClass* interface_class, int32_t slot, ZarvikObject* object) {
    if (!object) zarvik_raise_exception(zarvik_get_exception_null_reference());
    for (const auto& impl : object->klass->interfaces)
        if (impl.interface_class == interface_class && slot >= 0 && static_cast<size_t>(slot) < impl.methods.size())
            return zarvik::invoke_checked(impl.methods[slot]);
    char* message = zarvik_cast_message(object, interface_class);
    ZarvikException* exception = zarvik_get_exception_invalid_cast(message);
    // The raise does not return, so the message has to be freed before it.
    zarvik_free(message);
    zarvik_raise_exception(exception);
}

}  // extern "C"

namespace zarvik {

void* ResolveICallSlow(ICallCell& cell, const char* key) {
    void* function = zarvik_resolve_icall(key);
    if (!function) ZarvikRaiseException(zarvik_get_exception_missing_method(key));
    cell.function.store(function, std::memory_order_relaxed);
    return function;
}

void RaiseNoCode(const ZarvikMethod* method) {
    if (!method) zarvik_raise_exception(zarvik_get_exception_null_reference());
    invoke_raise_no_code(method);
}

}  // namespace zarvik
