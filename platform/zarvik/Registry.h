// Registration of metadata by the managed classes, and the core library's
// classes. Registration happens before main (static initialisers) or at any
// later time; it allocates nothing on the managed heap.
#pragma once

#include "platform/zarvik/Metadata.h"

#include <initializer_list>

namespace zarvik {

ZarvikImage* register_image(const char* file_name);  // "KovexEngine.dll"; returns the existing one
ZarvikClass* register_class(ZarvikImage* image, const char* name_space, const char* name, ZarvikClass* parent);
ZarvikField* add_field(ZarvikClass* klass, const char* name, ZarvikType* type, int32_t offset, uint16_t flags);
ZarvikMethod* add_method(ZarvikClass* klass, const char* name, void* code, ZarvikInvoker invoker,
                         ZarvikType* return_type, std::initializer_list<ZarvikType*> params, uint16_t flags);
void add_interface(ZarvikClass* klass, ZarvikClass* interface_class, std::vector<const ZarvikMethod*> methods);
// Computes the hierarchy, the vtable, the reference map and the finaliser;
// allocates the static block once the runtime runs. Called once per class.
void finish_class(ZarvikClass* klass);
// An enum over an integral core class ("value__" holds the value), with
// its named values when given.
struct EnumMember {
    const char* name;
    int64_t value;
};
ZarvikClass* register_enum(ZarvikImage* image, const char* name_space, const char* name, ZarvikClass* underlying,
                           std::initializer_list<EnumMember> members = {});
// The enum of that name in the image, as the type of a member whose code
// passes the integer type given; a missing enum, or one over another
// integer, is a fault of the registering code and ends the process.
ZarvikType* enum_in_place_of(ZarvikImage* image, const char* name_space, const char* name, ZarvikType* integer);
// A string literal of the image's metadata, by index (see
// zarvik_string_literal_from_index).
int32_t register_string_literal(const char* utf8);

// Runtime-internal: allocates the static blocks of every finished class.
void allocate_static_blocks();
template <typename Fn>
void for_each_class(Fn&& fn);
const std::vector<ZarvikClass*>& all_classes();

struct Corlib {
    ZarvikImage* image;
    ZarvikClass *object, *value_type, *enum_class, *string, *array, *type, *runtime_type;
    ZarvikClass *delegate, *multicast_delegate, *attribute, *void_class;
    ZarvikClass *boolean, *char_class, *sbyte, *byte, *int16, *uint16, *int32, *uint32, *int64, *uint64;
    ZarvikClass *single, *double_class, *intptr, *uintptr, *date_time;
    ZarvikClass *ienumerator, *idisposable;  // System.Collections.IEnumerator, System.IDisposable
    ZarvikClass *ilist, *idictionary;        // System.Collections.IList, System.Collections.IDictionary
    ZarvikClass *exception, *system_exception, *null_reference, *index_out_of_range, *invalid_cast,
        *array_type_mismatch, *overflow, *arithmetic, *missing_method, *missing_member, *member_access,
        *type_initialization, *execution_engine, *not_supported, *argument, *argument_null, *argument_out_of_range,
        *invalid_operation, *security, *out_of_memory;
};
const Corlib& corlib();

template <typename Fn>
void for_each_class(Fn&& fn) {
    for (ZarvikClass* klass : all_classes()) fn(klass);
}

}  // namespace zarvik
