// A delegate type's native-call wrapper: how a delegate that stands for a
// native function (zarvik_delegate_from_function_pointer) calls it. Each
// argument goes over in the form native code takes: a string as a
// NUL-terminated UTF-8 copy freed after the call, a boolean as a 32-bit
// word, a value type through its marshaling (its own bytes when blittable),
// numbers, enums and addresses as they are. An argument or result of any
// other reference type cannot be passed: the wrapper raises
// NotSupportedException "Cannot marshal type '<full name>'." before it
// converts anything.
#pragma once

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/Zarvik.h"

#include <cstdlib>
#include <tuple>
#include <type_traits>

namespace zarvik {

[[noreturn]] void RaiseCannotMarshalType(const ZarvikType* type);

template <typename T>
inline constexpr bool kManagedReferencePointer = std::is_pointer_v<T>&& ManagedReference<std::remove_pointer_t<T>>;

template <typename T>
inline constexpr bool kMarshaledValue = !std::is_pointer_v<T> && HasManagedClass<T>;

// What native code receives for a managed T.
template <typename T>
using NativeTypeOf = std::conditional_t<std::is_same_v<T, bool>, int32_t,
                                        std::conditional_t<std::is_same_v<T, ZarvikString*>, char*,
                                                           std::conditional_t<kManagedReferencePointer<T>, void*, T>>>;

// Raises unless a T can cross to native code. A value type crosses when its
// native layout is its own bytes, or when the layout has the value's size
// and so travels in the value's place.
template <typename T>
void RequireNativeType() {
    if constexpr (kManagedReferencePointer<T> && !std::is_same_v<T, ZarvikString*>) {
        RaiseCannotMarshalType(TypeOf<T>::get());
    } else if constexpr (kMarshaledValue<T>) {
        if (!zarvik_marshal_is_blittable(T::zarvik_class) &&
            zarvik_marshal_native_size(T::zarvik_class) != static_cast<int32_t>(sizeof(T)))
            RaiseCannotMarshalType(TypeOf<T>::get());
    }
}

// One argument on its way to native code; frees what it made when the call
// is over.
template <typename A>
class NativeArgument {
public:
    explicit NativeArgument(A value) {
        if constexpr (std::is_same_v<A, ZarvikString*>) {
            native_ = value ? zarvik_string_to_utf8(value) : nullptr;
        } else if constexpr (std::is_same_v<A, bool>) {
            native_ = value ? 1 : 0;
        } else if constexpr (kMarshaledValue<A>) {
            marshaled_ = !zarvik_marshal_is_blittable(A::zarvik_class);
            if (marshaled_) zarvik_marshal(A::zarvik_class, &value, &native_);
            else native_ = value;
        } else {
            native_ = value;
        }
    }
    ~NativeArgument() {
        if constexpr (std::is_same_v<A, ZarvikString*>) zarvik_free_utf8(native_);
        if constexpr (kMarshaledValue<A>)
            if (marshaled_) zarvik_marshal_cleanup(A::zarvik_class, &native_);
    }
    NativeArgument(const NativeArgument&) = delete;
    NativeArgument& operator=(const NativeArgument&) = delete;

    NativeTypeOf<A> get() const { return native_; }

private:
    NativeTypeOf<A> native_{};
    bool marshaled_ = false;
};

// A native result as managed code sees it: a returned text becomes a new
// string and its buffer, the native side's malloc, is freed.
template <typename R>
R ManagedResult(NativeTypeOf<R> native) {
    if constexpr (std::is_same_v<R, ZarvikString*>) {
        ZarvikString* text = native ? zarvik_string_new(native) : nullptr;
        std::free(native);
        return text;
    } else if constexpr (std::is_same_v<R, bool>) {
        return native != 0;
    } else if constexpr (kMarshaledValue<R>) {
        if (zarvik_marshal_is_blittable(R::zarvik_class)) return native;
        R value{};
        zarvik_marshal_back(R::zarvik_class, &native, &value);
        zarvik_marshal_cleanup(R::zarvik_class, &native);
        return value;
    } else {
        return native;
    }
}

template <typename R, typename... A>
R DelegateNativeCall(ZarvikDelegate* d, A... args) {
    (RequireNativeType<A>(), ...);
    if constexpr (!std::is_void_v<R>) RequireNativeType<R>();
    using Function = NativeTypeOf<R> (*)(NativeTypeOf<A>...);
    auto function = reinterpret_cast<Function>(d->method_ptr);
    const std::tuple<NativeArgument<A>...> natives(args...);
    if constexpr (std::is_void_v<R>) {
        std::apply([function](const NativeArgument<A>&... n) { function(n.get()...); }, natives);
    } else {
        return ManagedResult<R>(
            std::apply([function](const NativeArgument<A>&... n) { return function(n.get()...); }, natives));
    }
}

}  // namespace zarvik
