// Objects: allocation, boxing, type tests and casts, and the System.Type
// object of a class.
#include "platform/zarvik/Heap.h"
#include "platform/zarvik/Registry.h"
#include "platform/zarvik/Zarvik.h"

#include <cstring>
#include <mutex>
#include <string>

namespace zarvik {
// Creates managed objects, boxes values, decides casts, hands out type objects and copies static
// fields. The type tests build on one another: a cast asks the instance test, which asks the
// assignability rule, and a failed cast of a non-null object builds a message and raises. A class
// has at most one type object, reached through a GC handle kept on the class and guarded by the
// registry lock declared here.
std::recursive_mutex& registry_lock();
}

extern "C" {

ZarvikObject* zarvik_object_new(ZarvikClass* klass) {
    if (!klass) return nullptr;
    return zarvik::allocate_instance(klass, static_cast<size_t>(klass->instance_size));
}

ZarvikObject* zarvik_object_new_of_class(ZarvikClass* klass) { return zarvik_object_new(klass); }

ZarvikClass* zarvik_object_get_class(const ZarvikObject* object) { return object ? object->klass : nullptr; }

ZarvikObject* zarvik_value_box(ZarvikClass* klass, const void* value) {
    if (!klass) return nullptr;
    // For a reference class, value is the address of a reference, and the object it refers to is
    // returned as it is, with no new box.
    if (!klass->value_type) return value ? *static_cast<ZarvikObject* const*>(value) : nullptr;
    ZarvikObject* box = zarvik_object_new(klass);
    if (value && klass->native_size > 0)
        std::memcpy(zarvik_box_data(box), value, static_cast<size_t>(klass->native_size));
    return box;
}

// The pointer leads into the box itself, so a write through it changes the boxed value. The
// object's class is not checked here.
void* zarvik_object_unbox(ZarvikObject* object) { return object ? zarvik_box_data(object) : nullptr; }

// Works from the target's side: identity, then interfaces, then arrays, then the parent chain. For
// string[][] to object[][] the ranks match and the call repeats on string[] and object[], then on
// string and object, where the parent chain decides. For int32[] to object[] the element is a
// value type, so covariance does not apply and the parent chain decides.
bool zarvik_class_is_assignable_from(const ZarvikClass* to, const ZarvikClass* from) {
    if (!to || !from) return false;
    if (to == from) return true;
    if (to->is_interface()) return zarvik_class_is_subclass_of(from, to, true);
    // Arrays of references are covariant: string[] is an object[].
    if (to->rank > 0 && from->rank == to->rank && !from->element_class->value_type && !to->element_class->value_type)
        return zarvik_class_is_assignable_from(to->element_class, from->element_class);
    return zarvik_class_has_parent(from, to);
}

ZarvikObject* zarvik_isinst(ZarvikObject* object, const ZarvikClass* klass) {
    if (!object || !klass) return nullptr;
    return zarvik_class_is_assignable_from(klass, object->klass) ? object : nullptr;
}

// The text is allocated for the caller, who must free it. A null object or target appears as an
// empty name.
char* zarvik_cast_message(const ZarvikObject* object, const ZarvikClass* target) {
    auto full = [](const ZarvikClass* klass) {
        char* name = zarvik_type_get_name(&klass->byval_arg);
        std::string text = name ? name : "";
        zarvik_free(name);
        return text;
    };
    std::string message = "Unable to cast object of type '" + (object ? full(object->klass) : std::string()) +
                          "' to type '" + (target ? full(target) : std::string()) + "'.";
    return strdup(message.c_str());
}

// Null passes a cast to any class. A non-null object with a null class fails, because the instance
// test answers null for it.
ZarvikObject* zarvik_castclass(ZarvikObject* object, const ZarvikClass* klass) {
    if (!object) return nullptr;
    if (zarvik_isinst(object, klass)) return object;
    char* message = zarvik_cast_message(object, klass);
    ZarvikException* exception = zarvik_get_exception_invalid_cast(message);
    // Freed before the raise, since control does not come back from it.
    zarvik_free(message);
    zarvik_raise_exception(exception);
}

// The object hangs on the class, so a by-value and a by-reference type of one class give the same
// object, which lets callers compare by identity.
ZarvikObject* zarvik_type_get_object(const ZarvikType* type) {
    if (!type) return nullptr;
    ZarvikClass* klass = type->klass;
    {
        std::lock_guard<std::recursive_mutex> guard(zarvik::registry_lock());
        if (klass->type_object) return zarvik_gchandle_get_target(klass->type_object);
    }
    // Allocated with the lock released, so another thread may get here for the same class at the
    // same time.
    auto* made = reinterpret_cast<ZarvikReflectionType*>(zarvik_object_new(zarvik::corlib().runtime_type));
    made->type_class = klass;
    std::lock_guard<std::recursive_mutex> guard(zarvik::registry_lock());
    // The handle is tested again under the lock: the first thread to arrive stores its object, and
    // a later one drops its own and returns the stored one.
    if (!klass->type_object) klass->type_object = zarvik_gchandle_new(&made->header, false);
    return zarvik_gchandle_get_target(klass->type_object);
}

ZarvikClass* zarvik_class_from_system_type(ZarvikObject* type_object) {
    if (!type_object || !zarvik_class_has_parent(type_object->klass, zarvik::corlib().runtime_type)) return nullptr;
    return reinterpret_cast<ZarvikReflectionType*>(type_object)->type_class;
}

void zarvik_field_static_get_value(const ZarvikField* field, void* value) {
    if (!field || !value || !(field->flags & kZarvikFieldStatic) || !field->parent->static_fields) return;
    // Runs before the copy so that the value read is the initialised one. When the guard above
    // fails, value is left untouched.
    zarvik_runtime_class_init(field->parent);
    size_t size = static_cast<size_t>(zarvik_class_array_element_size(field->type->klass));
    std::memcpy(value, static_cast<char*>(field->parent->static_fields) + field->offset, size);
}

void zarvik_field_static_set_value(const ZarvikField* field, const void* value) {
    if (!field || !value || !(field->flags & kZarvikFieldStatic) || !field->parent->static_fields) return;
    // Has to come before the write, or a static constructor run later could overwrite the value
    // stored here.
    zarvik_runtime_class_init(field->parent);
    size_t size = static_cast<size_t>(zarvik_class_array_element_size(field->type->klass));
    std::memcpy(static_cast<char*>(field->parent->static_fields) + field->offset, value, size);
}

}  // extern "C"
