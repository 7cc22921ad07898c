// One-dimensional arrays: their classes, made on first use per element class
// and rank, and their allocation, checked before any memory is taken.
#include "platform/zarvik/Heap.h"
#include "platform/zarvik/Registry.h"
#include "platform/zarvik/Zarvik.h"

#include <cstring>
#include <limits>
#include <mutex>

namespace zarvik {
// An element class becomes an array class in zarvik_array_class_get, and new_array turns that
// class and a length into a heap object. The creators that take an element class ask for rank 1
// and leave it to new_array to raise for a null class or a bad length. The registry lock covers
// both the search for an array class and its registration, so threads asking for the same one get
// the same class.
std::recursive_mutex& registry_lock();

namespace {

ZarvikArray* new_array(ZarvikClass* array_class, intptr_t length, bool toFill) {
    if (!array_class || array_class->rank == 0) zarvik_raise_exception(zarvik_get_exception_argument(nullptr));
    // The length word is read as 32 bits: longer arrays cannot be described.
    if (length < 0 || length > std::numeric_limits<int32_t>::max())
        zarvik_raise_exception(zarvik_get_exception_overflow());
    size_t element_size = static_cast<size_t>(array_class->element_size);
    size_t count = static_cast<size_t>(length);
    // Dividing the limit keeps the check itself from wrapping, and a zero element size is tested
    // first because it cannot divide. With a 32-bit size_t, 1073741824 elements of 4 bytes would
    // multiply to 0 and pass as a tiny array; here they raise.
    if (element_size && count > (std::numeric_limits<size_t>::max() - sizeof(ZarvikArray)) / element_size)
        zarvik_raise_exception(zarvik_get_exception_overflow());
    const size_t size = sizeof(ZarvikArray) + count * element_size;
    auto* array =
        reinterpret_cast<ZarvikArray*>(toFill ? allocate_instance_to_fill(array_class, size, sizeof(ZarvikArray))
                                              : allocate_instance(array_class, size));
    array->max_length = count;
    return array;
}

}  // namespace

ZarvikArray* new_array_to_fill(ZarvikClass* element_class, uintptr_t length) {
    // A length too large for intptr_t turns negative in the cast, and new_array then raises the
    // overflow exception.
    return new_array(zarvik_array_class_get(element_class, 1), static_cast<intptr_t>(length), true);
}
}  // namespace zarvik

extern "C" {

ZarvikClass* zarvik_array_class_get(ZarvikClass* element_class, uint32_t rank) {
    if (!element_class || rank == 0 || rank > 32) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(zarvik::registry_lock());
    // Only rank 1 has this shortcut; other ranks are found by scanning the image's classes.
    if (rank == 1 && element_class->array_class) return element_class->array_class;
    for (ZarvikClass* klass : element_class->image->classes)
        if (klass->element_class == element_class && klass->rank == static_cast<int32_t>(rank)) return klass;
    // Rank 1 of Int32 is named Int32[], rank 3 Int32[,,].
    std::string name = element_class->name + "[";
    for (uint32_t i = 1; i < rank; ++i) name += ",";
    name += "]";
    const zarvik::Corlib& c = zarvik::corlib();
    ZarvikClass* klass =
        zarvik::register_class(element_class->image, element_class->name_space.c_str(), name.c_str(), c.array);
    klass->element_class = element_class;
    klass->rank = static_cast<int32_t>(rank);
    klass->kind = kZarvikTypeSzArray;
    klass->instance_size = sizeof(ZarvikArray);
    klass->element_size = zarvik_class_array_element_size(element_class);
    klass->flags = kZarvikClassPublic | kZarvikClassSealed;
    // An array of references always holds references; an array of values does only when the value
    // type has some inside.
    klass->has_references = !element_class->value_type || element_class->has_references;
    klass->declaring_type = element_class->declaring_type;
    zarvik::finish_class(klass);
    // Stored after finish_class, so the shortcut above hands out a finished class.
    if (rank == 1) element_class->array_class = klass;
    return klass;
}

ZarvikArray* zarvik_array_new_specific(ZarvikClass* array_class, intptr_t length) {
    return zarvik::new_array(array_class, length, false);
}

ZarvikArray* zarvik_array_new(ZarvikClass* element_class, uintptr_t length) {
    return zarvik_array_new_specific(zarvik_array_class_get(element_class, 1), static_cast<intptr_t>(length));
}

uint32_t zarvik_array_length(const ZarvikArray* array) { return array ? static_cast<uint32_t>(array->max_length) : 0; }

int32_t zarvik_array_element_size(const ZarvikClass* array_class) {
    return array_class ? array_class->element_size : 0;
}

}  // extern "C"
