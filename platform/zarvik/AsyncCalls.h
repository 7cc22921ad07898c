// A delegate's asynchronous call, what its BeginInvoke and EndInvoke do:
// the call runs on a thread of its own attached to the runtime, and its
// System.IAsyncResult (a System.Runtime.Remoting.Messaging.AsyncResult)
// tells when it is over and keeps its result.
#pragma once

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/Zarvik.h"

#include <type_traits>

extern "C" {

// Starts the delegate's call with args, one reference per parameter of its
// type's Invoke (value types boxed), and answers the call's IAsyncResult;
// once the call is over the callback, when given, receives it on the call's
// thread. Raises NullReferenceException for a null delegate and
// MissingMethodException when its type has no Invoke.
ZarvikObject* zarvik_delegate_begin_invoke(ZarvikDelegate* d, ZarvikObject** args, ZarvikDelegate* callback,
                                           ZarvikObject* state);
// Waits until the call is over and answers its result (boxed for a value
// type, null for none), or raises what the call raised. Raises
// InvalidOperationException when EndInvoke was already called for it.
ZarvikObject* zarvik_delegate_end_invoke(ZarvikObject* async_result);

}  // extern "C"

namespace zarvik {

// System.AsyncCallback (one System.IAsyncResult argument) and the classes
// behind an asynchronous call, made on first use.
ZarvikClass* async_callback_class();
ZarvikClass* iasync_result_class();
ZarvikClass* async_result_class();

template <typename A>
ZarvikObject* PackArgument(A value) {
    if constexpr (std::is_pointer_v<A> && ManagedReference<std::remove_pointer_t<A>>)
        return reinterpret_cast<ZarvikObject*>(value);
    else return zarvik_value_box(TypeOf<A>::get()->klass, &value);
}

// A delegate type's BeginInvoke: its arguments packed, value types boxed.
template <typename... A>
ZarvikObject* DelegateBeginInvoke(ZarvikDelegate* d, ZarvikDelegate* callback, ZarvikObject* state, A... args) {
    ZarvikObject* packed[sizeof...(A) + 1] = {PackArgument<A>(args)..., nullptr};
    return zarvik_delegate_begin_invoke(d, packed, callback, state);
}

// A delegate type's EndInvoke: the call's result as its Invoke returns it
// (a value type unboxed; nothing for void). The delegate itself is not
// needed: the IAsyncResult names the call.
template <typename R>
R DelegateEndInvoke(ZarvikDelegate*, ZarvikObject* async_result) {
    ZarvikObject* result = zarvik_delegate_end_invoke(async_result);
    if constexpr (std::is_void_v<R>) return;
    else if constexpr (std::is_pointer_v<R>) return reinterpret_cast<R>(result);
    else {
        R value{};
        if (result != nullptr) value = *static_cast<R*>(zarvik_object_unbox(result));
        return value;
    }
}

}  // namespace zarvik
