// Registering managed classes from C++: a managed class is
// a C++ struct (a reference class derives from ZarvikObject, a value type is
// the plain value) with a static `zarvik_class` member, its methods are plain
// functions of the one shape the runtime calls
//
//     R method(Self self, Args... args, const ZarvikMethod* method)
//
// (a static method takes an unused null in the receiver's place), and one
// ClassDef chain registers the class with its fields, methods and invoker
// thunks:
//
//     struct Counter : ZarvikObject { int32_t value; static inline ZarvikClass* zarvik_class; };
//     int32_t Counter_Get(Counter* self, const ZarvikMethod*) { return self->value; }
//     zarvik::ClassDef<Counter>(image, "Game", "Counter")
//         .field("value", &Counter::value)
//         .method<&Counter_Get>("Get")
//         .done();
#pragma once

#include "platform/zarvik/Registry.h"
#include "platform/zarvik/Zarvik.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace zarvik {

// A delegate type's struct derives from ZarvikDelegate, which holds its
// header rather than deriving from ZarvikObject: it is a reference too.
template <typename T>
concept ManagedReference = std::is_base_of_v<ZarvikObject, T> || std::is_same_v<T, ZarvikString> ||
    std::is_base_of_v<ZarvikException, T> || std::is_same_v<T, ZarvikArray> || std::is_base_of_v<ZarvikDelegate, T>;

template <typename T>
concept HasManagedClass = requires {
    { T::zarvik_class } -> std::convertible_to<ZarvikClass*>;
};

// The managed type of a C++ parameter, field or result type.
template <typename T>
struct TypeOf {
    static ZarvikType* get() {
        if constexpr (HasManagedClass<T>) return &T::zarvik_class->byval_arg;
        else static_assert(sizeof(T) == 0, "no managed type for this C++ type");
    }
};
#define ZARVIK_PRIMITIVE_TYPE(cxx, member)                                                                             \
    template <>                                                                                                        \
    struct TypeOf<cxx> {                                                                                               \
        static ZarvikType* get() { return &corlib().member->byval_arg; }                                               \
    };
ZARVIK_PRIMITIVE_TYPE(void, void_class)
ZARVIK_PRIMITIVE_TYPE(bool, boolean)
ZARVIK_PRIMITIVE_TYPE(char16_t, char_class)
ZARVIK_PRIMITIVE_TYPE(int8_t, sbyte)
ZARVIK_PRIMITIVE_TYPE(uint8_t, byte)
ZARVIK_PRIMITIVE_TYPE(int16_t, int16)
ZARVIK_PRIMITIVE_TYPE(uint16_t, uint16)
ZARVIK_PRIMITIVE_TYPE(int32_t, int32)
ZARVIK_PRIMITIVE_TYPE(uint32_t, uint32)
ZARVIK_PRIMITIVE_TYPE(int64_t, int64)
ZARVIK_PRIMITIVE_TYPE(uint64_t, uint64)
ZARVIK_PRIMITIVE_TYPE(float, single)
ZARVIK_PRIMITIVE_TYPE(double, double_class)
ZARVIK_PRIMITIVE_TYPE(void*, intptr)
ZARVIK_PRIMITIVE_TYPE(ZarvikObject*, object)
ZARVIK_PRIMITIVE_TYPE(ZarvikString*, string)
ZARVIK_PRIMITIVE_TYPE(ZarvikArray*, array)
ZARVIK_PRIMITIVE_TYPE(ZarvikException*, exception)
ZARVIK_PRIMITIVE_TYPE(ZarvikDelegate*, delegate)
#undef ZARVIK_PRIMITIVE_TYPE

// A pointer is a reference to a managed class, or a by-reference argument.
template <typename T>
struct TypeOf<T*> {
    static ZarvikType* get() {
        if constexpr (ManagedReference<T>) return &T::zarvik_class->byval_arg;
        else return &TypeOf<std::remove_const_t<T>>::get()->klass->this_arg;
    }
};

template <typename F>
struct FunctionTraits;
template <typename R, typename... P>
struct FunctionTraits<R (*)(P...)> {
    using Result = R;
    using Params = std::tuple<P...>;
    static constexpr size_t kCount = sizeof...(P);
};

// An argument slot holds the reference itself, or the address of the value.
template <typename P>
P invoker_argument(void* slot) {
    if constexpr (std::is_pointer_v<P>) return static_cast<P>(slot);
    else return *static_cast<P*>(slot);
}

template <typename R>
ZarvikObject* invoker_result(const ZarvikMethod* method, R& result) {
    if constexpr (std::is_pointer_v<R> && ManagedReference<std::remove_pointer_t<R>>)
        return reinterpret_cast<ZarvikObject*>(result);
    else return zarvik_value_box(method->return_type->klass, &result);
}

template <auto Fn, size_t... I>
ZarvikObject* invoker_call(const ZarvikMethod* method, void* target, void** args, std::index_sequence<I...>) {
    using Traits = FunctionTraits<decltype(Fn)>;
    using Params = typename Traits::Params;
    using Self = std::tuple_element_t<0, Params>;
    Self self = static_cast<Self>(target);
    if constexpr (std::is_void_v<typename Traits::Result>) {
        Fn(self, invoker_argument<std::tuple_element_t<I + 1, Params>>(args[I])..., method);
        return nullptr;
    } else {
        typename Traits::Result result =
            Fn(self, invoker_argument<std::tuple_element_t<I + 1, Params>>(args[I])..., method);
        return invoker_result(method, result);
    }
}

// The invoker thunk of one method with code.
template <auto Fn>
ZarvikObject* invoker(const ZarvikMethod* method, void* target, void** args) {
    using Traits = FunctionTraits<decltype(Fn)>;
    static_assert(Traits::kCount >= 2, "managed methods take a receiver and a method descriptor");
    return invoker_call<Fn>(method, target, args, std::make_index_sequence<Traits::kCount - 2>{});
}

template <auto Fn, size_t... I>
ZarvikMethod* add_method_with_code(ZarvikClass* klass, const char* name, uint16_t flags, std::index_sequence<I...>) {
    using Traits = FunctionTraits<decltype(Fn)>;
    using Params = typename Traits::Params;
    return add_method(klass, name, reinterpret_cast<void*>(Fn), &invoker<Fn>, TypeOf<typename Traits::Result>::get(),
                      {TypeOf<std::tuple_element_t<I + 1, Params>>::get()...}, flags);
}

template <typename T>
class ClassDef {
public:
    static constexpr bool kValueType = !ManagedReference<T>;

    ClassDef(ZarvikImage* image, const char* name_space, const char* name, ZarvikClass* parent = nullptr) {
        if (!parent) parent = kValueType ? corlib().value_type : corlib().object;
        klass_ = register_class(image, name_space, name, parent);
        klass_->value_type = kValueType;
        if constexpr (HasManagedClass<T>) T::zarvik_class = klass_;
    }

    // More methods of a class registered and finished earlier, for methods
    // whose types name classes registered after it. Non-virtual only: the
    // finished class's vtable is fixed.
    static ClassDef more() { return ClassDef(T::zarvik_class, 0); }
    // The same for a class without a struct of its own (an enum): its
    // attributes and its place inside another class.
    static ClassDef more(ZarvikClass* existing) { return ClassDef(existing, 0); }

    template <typename M, typename Owner>
    ClassDef& field(const char* name, M Owner::*member, uint16_t flags = kZarvikFieldPublic) {
        return typed_field(name, member, TypeOf<M>::get(), flags);
    }

    // A field whose managed type its C++ type does not tell: the element
    // class of an array (a string array is what marshaling copies).
    template <typename M, typename Owner>
    ClassDef& typed_field(const char* name, M Owner::*member, ZarvikType* type, uint16_t flags = kZarvikFieldPublic) {
        int32_t offset = offset_of(member) + (kValueType ? static_cast<int32_t>(sizeof(ZarvikObject)) : 0);
        last_field_ = add_field(klass_, name, type, offset, flags);
        return *this;
    }

    // A field that is element I of a member array: a managed class that
    // names each slot of an array its C++ struct indexes.
    template <size_t I, typename M, size_t N, typename Owner>
    ClassDef& element_field(const char* name, M (Owner::*array)[N], uint16_t flags = kZarvikFieldPublic) {
        static_assert(I < N, "the element is outside the array");
        int32_t offset = offset_of(array) + static_cast<int32_t>(I * sizeof(M)) +
                         (kValueType ? static_cast<int32_t>(sizeof(ZarvikObject)) : 0);
        last_field_ = add_field(klass_, name, TypeOf<M>::get(), offset, flags);
        return *this;
    }

    // Static fields live in one block per class, described by a struct S.
    template <typename M, typename S>
    ClassDef& static_field(const char* name, M S::*member, uint16_t flags = kZarvikFieldPublic) {
        if (klass_->static_size < static_cast<int32_t>(sizeof(S))) klass_->static_size = sizeof(S);
        last_field_ = add_field(klass_, name, TypeOf<M>::get(), offset_of(member), flags | kZarvikFieldStatic);
        return *this;
    }

    template <auto Fn>
    ClassDef& method(const char* name, uint16_t flags = 0) {
        using Traits = FunctionTraits<decltype(Fn)>;
        last_method_ = add_method_with_code<Fn>(klass_, name, flags, std::make_index_sequence<Traits::kCount - 2>{});
        return *this;
    }
    template <auto Fn>
    ClassDef& static_method(const char* name) {
        return method<Fn>(name, kZarvikMethodStatic);
    }
    template <auto Fn>
    ClassDef& virtual_method(const char* name) {
        return method<Fn>(name, kZarvikMethodVirtual);
    }
    // A method that has no code: calling it raises.
    ClassDef& method_without_code(const char* name, uint16_t flags = 0) {
        last_method_ = add_method(klass_, name, nullptr, nullptr, nullptr, {}, flags);
        return *this;
    }

    // Attributes apply to the member declared last, or to the class. The
    // init, when given, is what the attribute's constructor stores: it runs
    // on each attribute object reflection makes.
    ClassDef& attribute(ZarvikClass* attribute_class, std::function<void(ZarvikObject*)> init = {}) {
        klass_->attributes.push_back(attribute_class);
        klass_->attribute_records.push_back({attribute_class, std::move(init)});
        return *this;
    }
    ClassDef& field_attribute(ZarvikClass* attribute_class, std::function<void(ZarvikObject*)> init = {}) {
        last_field_->attributes.push_back(attribute_class);
        last_field_->attribute_records.push_back({attribute_class, std::move(init)});
        return *this;
    }
    ClassDef& method_attribute(ZarvikClass* attribute_class, std::function<void(ZarvikObject*)> init = {}) {
        last_method_->attributes.push_back(attribute_class);
        last_method_->attribute_records.push_back({attribute_class, std::move(init)});
        return *this;
    }
    // An exception class whose constructors set their own result code.
    ClassDef& exception_hresult(uint32_t code) {
        klass_->exception_hresult = static_cast<int32_t>(code);
        return *this;
    }
    ClassDef& flags(uint32_t class_flags) {
        klass_->flags |= class_flags;
        return *this;
    }
    ClassDef& nested_in(ZarvikClass* outer) {
        klass_->declaring_type = outer;
        outer->nested.push_back(klass_);
        return *this;
    }
    ClassDef& implements(ZarvikClass* interface_class, std::vector<const ZarvikMethod*> methods) {
        add_interface(klass_, interface_class, std::move(methods));
        return *this;
    }
    // The last method's result, or its parameter at the index, is of the
    // enum of that name in the class's image (registered before it), whose
    // underlying integer the C++ code passes: a member typed by an enum
    // over a plain int.
    ClassDef& enum_result(const char* name_space, const char* name) {
        last_method_->return_type = enum_in_place_of(klass_->image, name_space, name, last_method_->return_type);
        return *this;
    }
    ClassDef& enum_param(size_t index, const char* name_space, const char* name) {
        ZarvikType*& type = last_method_->params.at(index);
        type = enum_in_place_of(klass_->image, name_space, name, type);
        return *this;
    }
    const ZarvikMethod* last_method() const { return last_method_; }

    ZarvikClass* done() {
        klass_->instance_size =
            static_cast<int32_t>(sizeof(T)) + (kValueType ? static_cast<int32_t>(sizeof(ZarvikObject)) : 0);
        if constexpr (kValueType) klass_->native_size = sizeof(T);
        klass_->alignment = alignof(T) < 8 ? static_cast<int32_t>(alignof(T)) : 8;
        finish_class(klass_);
        return klass_;
    }

private:
    ClassDef(ZarvikClass* existing, int) : klass_(existing) {}

    template <typename M, typename Owner>
    static int32_t offset_of(M Owner::*member) {
        alignas(Owner) static unsigned char storage[sizeof(Owner)];
        auto* object = reinterpret_cast<Owner*>(storage);
        return static_cast<int32_t>(reinterpret_cast<unsigned char*>(&(object->*member)) - storage);
    }

    ZarvikClass* klass_;
    ZarvikField* last_field_ = nullptr;
    ZarvikMethod* last_method_ = nullptr;
};

// The nth (from 0) own method of that name and parameter count, in the
// order of registration: one of overloads that share an arity.
inline const ZarvikMethod* nth_method(const ZarvikClass* klass, const char* name, uint32_t params, int nth) {
    void* iter = nullptr;
    while (const ZarvikMethod* method = zarvik_class_get_methods(klass, &iter))
        if (std::strcmp(zarvik_method_get_name(method), name) == 0 && zarvik_method_get_param_count(method) == params &&
            nth-- == 0)
            return method;
    return nullptr;
}

}  // namespace zarvik
