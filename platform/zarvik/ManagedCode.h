// What the bodies of managed code use: raising, the null, bounds, store
// and cast checks, the class-initialisation test, internal-call binding
// through a per-key cache cell, and delegate construction and invocation.
// Everything here is inline: these run on every managed call.
#pragma once

#include "platform/zarvik/NativeCall.h"
#include "platform/zarvik/Zarvik.h"

#include <atomic>
#include <cstdint>
#include <type_traits>

[[noreturn]] inline void ZarvikRaiseException(ZarvikException* exception) { zarvik_raise_exception(exception); }

// Test cast against a sealed class: one compare. Against any other class: the
// object's ancestor at the target's depth must be the target. Interfaces and
// arrays go through the runtime's assignability test.
inline ZarvikObject* ZarvikIsInstSealed(ZarvikObject* object, const ZarvikClass* klass) {
    return object && object->klass == klass ? object : nullptr;
}
inline ZarvikObject* ZarvikIsInstClass(ZarvikObject* object, const ZarvikClass* klass) {
    if (!object) return nullptr;
    const ZarvikClass* own = object->klass;
    int depth = klass->depth();
    return own->depth() >= depth && own->hierarchy[depth - 1] == klass ? object : nullptr;
}
inline ZarvikObject* ZarvikIsInst(ZarvikObject* object, const ZarvikClass* klass) {
    if (klass->is_sealed() && klass->rank == 0) return ZarvikIsInstSealed(object, klass);
    if (!klass->is_interface() && klass->rank == 0) return ZarvikIsInstClass(object, klass);
    return zarvik_isinst(object, klass);
}

// Throwing cast: null passes; a failure raises InvalidCastException naming
// both classes.
inline ZarvikObject* ZarvikCastClassOrThrow(ZarvikObject* object, const ZarvikClass* klass) {
    if (!object || ZarvikIsInst(object, klass)) return object;
    char* message = zarvik_cast_message(object, klass);
    ZarvikException* exception = zarvik_get_exception_invalid_cast(message);
    zarvik_free(message);
    ZarvikRaiseException(exception);
}

namespace zarvik {

template <typename T>
inline T* NullCheck(T* reference) {
    if (!reference) ZarvikRaiseException(zarvik_get_exception_null_reference());
    return reference;
}

// The index compared as unsigned: a negative index is beyond any length.
inline void BoundsCheck(const ZarvikArray* array, int64_t index) {
    NullCheck(array);
    if (static_cast<uint64_t>(index) >= static_cast<uint32_t>(array->max_length))
        ZarvikRaiseException(zarvik_get_exception_index_out_of_range());
}

template <typename T>
inline T& ArrayAt(ZarvikArray* array, int64_t index) {
    BoundsCheck(array, index);
    return reinterpret_cast<T*>(zarvik_array_data(array))[index];
}

// Storing a reference: its class must be assignable to the element class.
inline void ArrayStore(ZarvikArray* array, int64_t index, ZarvikObject* value) {
    BoundsCheck(array, index);
    if (value && !zarvik_class_is_assignable_from(array->header.klass->element_class, value->klass))
        ZarvikRaiseException(zarvik_get_exception_array_type_mismatch());
    reinterpret_cast<ZarvikObject**>(zarvik_array_data(array))[index] = value;
}

// Before touching statics or calling into a class whose static constructor
// has not finished.
inline void ClassInit(ZarvikClass* klass) {
    if (klass->has_cctor && !klass->cctor_finished.load(std::memory_order_acquire)) zarvik_runtime_class_init(klass);
}

template <typename S>
inline S* Statics(ZarvikClass* klass) {
    ClassInit(klass);
    return static_cast<S*>(klass->static_fields);
}

// One cell per internal-call key, shared by every wrapper of the key. It goes
// from null to the function once; a missing function leaves it null so that
// a later registration is found by the next call.
struct ICallCell {
    std::atomic<void*> function{nullptr};
};

// The first call through a cell: resolves the key, stores the function in
// the cell and answers it; raises the missing-method exception when nothing
// is registered under the key. Out of line and cold, so that a wrapper's
// path through a filled cell is a load, a test and a jump: with the
// resolution inline, every wrapper saved and restored registers around it
// on each call.
[[gnu::cold, gnu::noinline]] void* ResolveICallSlow(ICallCell& cell, const char* key);

template <typename Fn>
inline Fn ResolveICall(ICallCell& cell, const char* key) {
    void* function = cell.function.load(std::memory_order_relaxed);
    if (__builtin_expect(function == nullptr, 0)) function = ResolveICallSlow(cell, key);
    return reinterpret_cast<Fn>(function);
}

// A delegate's constructor: the code, the target and the method.
inline void DelegateCtor(ZarvikDelegate* d, ZarvikObject* target, const ZarvikMethod* method) {
    d->method_ptr = method ? method->code : nullptr;
    d->target = target;
    d->method = method;
}

inline ZarvikDelegate* NewDelegate(ZarvikClass* delegate_class, ZarvikObject* target, const ZarvikMethod* method) {
    auto* d = reinterpret_cast<ZarvikDelegate*>(zarvik_object_new(delegate_class));
    DelegateCtor(d, target, method);
    return d;
}

[[noreturn]] void RaiseNoCode(const ZarvikMethod* method);

// One delegate's own method, which receives the target as its first
// argument when static and bound, takes its first argument as receiver when
// an instance method without a target, and is called on the target otherwise.
// A delegate of a native function calls it through the native-call wrapper.
template <typename R, typename... A>
R DelegateCallOne(ZarvikDelegate* d, A... args) {
    const ZarvikMethod* method = d->method;
    if (method && (method->flags & kZarvikMethodNativeFunction)) return DelegateNativeCall<R, A...>(d, args...);
    if (!method || !method->code) RaiseNoCode(method);
    void* code = method->code;
    bool is_static = (method->flags & kZarvikMethodStatic) != 0;
    if (is_static && d->target)
        return reinterpret_cast<R (*)(void*, ZarvikObject*, A..., const ZarvikMethod*)>(code)(nullptr, d->target,
                                                                                              args..., method);
    if constexpr (sizeof...(A) > 0) {
        if (!is_static && !d->target) return reinterpret_cast<R (*)(A..., const ZarvikMethod*)>(code)(args..., method);
    }
    return reinterpret_cast<R (*)(ZarvikObject*, A..., const ZarvikMethod*)>(code)(d->target, args..., method);
}

// A combined delegate's invocation list, oldest first: in buffer when it
// fits, else in collector-scanned memory.
struct DelegateList {
    ZarvikDelegate** items;
    size_t count;
};
DelegateList delegate_invocation_list(ZarvikDelegate* d, ZarvikDelegate** buffer, size_t capacity);

// Invoke of a delegate of signature R(A...): the delegates combined before
// it first, in a loop, their results dropped; then its own.
template <typename R, typename... A>
R DelegateInvoke(ZarvikDelegate* d, A... args) {
    NullCheck(d);
    if (!d->prev) return DelegateCallOne<R, A...>(d, args...);
    ZarvikDelegate* buffer[16];
    const DelegateList list = delegate_invocation_list(d, buffer, 16);
    for (size_t i = 0; i + 1 < list.count; ++i) DelegateCallOne<R, A...>(list.items[i], args...);
    return DelegateCallOne<R, A...>(list.items[list.count - 1], args...);
}

}  // namespace zarvik
