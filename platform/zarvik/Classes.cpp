// Metadata queries: all of them answer null, false or 0 for a null argument
// or a lookup that finds nothing, and none raises.
#include "platform/zarvik/Registry.h"
#include "platform/zarvik/Zarvik.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace zarvik {
namespace {

// An attribute of the given class, or of a class derived from it.
bool classes_attributes_match(const std::vector<ZarvikClass*>& attributes, const ZarvikClass* wanted) {
    if (!wanted) return false;
    for (const ZarvikClass* a : attributes)
        if (zarvik_class_has_parent(a, wanted)) return true;
    return false;
}

}  // namespace
}  // namespace zarvik

extern "C" {

ZarvikClass* zarvik_class_from_name(const ZarvikImage* image, const char* name_space, const char* name) {
    if (!image || !name_space || !name) return nullptr;
    // A nested class is named "Outer/Inner".
    const char* slash = std::strrchr(name, '/');
    if (slash) {
        ZarvikClass* outer = zarvik_class_from_name(image, name_space, std::string(name, slash).c_str());
        if (!outer) return nullptr;
        for (ZarvikClass* inner : outer->nested)
            if (inner->name == slash + 1) return inner;
        return nullptr;
    }
    for (ZarvikClass* klass : image->classes)
        if (!klass->declaring_type && klass->rank == 0 && klass->name == name && klass->name_space == name_space)
            return klass;
    return nullptr;
}

ZarvikClass* zarvik_class_get_parent(const ZarvikClass* klass) { return klass ? klass->parent : nullptr; }
ZarvikClass* zarvik_class_get_declaring_type(const ZarvikClass* klass) {
    return klass ? klass->declaring_type : nullptr;
}
const char* zarvik_class_get_name(const ZarvikClass* klass) { return klass ? klass->name.c_str() : nullptr; }
const char* zarvik_class_get_namespace(const ZarvikClass* klass) { return klass ? klass->name_space.c_str() : nullptr; }
ZarvikImage* zarvik_class_get_image(const ZarvikClass* klass) { return klass ? klass->image : nullptr; }
const char* zarvik_class_get_assemblyname(const ZarvikClass* klass) {
    return klass && klass->image ? klass->image->assembly->name.c_str() : nullptr;
}
uint32_t zarvik_class_get_flags(const ZarvikClass* klass) { return klass ? klass->flags : 0; }
int32_t zarvik_class_instance_size(const ZarvikClass* klass) { return klass ? klass->instance_size : 0; }
int32_t zarvik_class_array_element_size(const ZarvikClass* klass) {
    if (!klass) return 0;
    return klass->value_type ? klass->native_size : static_cast<int32_t>(sizeof(void*));
}
bool zarvik_class_is_valuetype(const ZarvikClass* klass) { return klass && klass->value_type; }
bool zarvik_class_is_enum(const ZarvikClass* klass) { return klass && klass->is_enum; }
const char* zarvik_enum_get_name(const ZarvikClass* klass, int64_t value) {
    if (!klass || !klass->is_enum) return nullptr;
    for (const ZarvikEnumMember& member : klass->enum_members)
        if (member.value == value) return member.name.c_str();
    return nullptr;
}
ZarvikClass* zarvik_class_enum_basetype(const ZarvikClass* klass) {
    return klass && klass->is_enum ? klass->element_class : nullptr;
}
bool zarvik_class_is_abstract(const ZarvikClass* klass) { return klass && (klass->flags & kZarvikClassAbstract); }
bool zarvik_class_is_interface(const ZarvikClass* klass) { return klass && klass->is_interface(); }
bool zarvik_class_is_generic(const ZarvikClass* klass) { return klass && klass->generic; }
bool zarvik_class_is_inflated(const ZarvikClass* klass) { return klass && klass->inflated; }

bool zarvik_class_has_parent(const ZarvikClass* klass, const ZarvikClass* parent) {
    if (!klass || !parent) return false;
    int depth = parent->depth();
    return depth > 0 && klass->depth() >= depth && klass->hierarchy[depth - 1] == parent;
}

bool zarvik_class_is_subclass_of(const ZarvikClass* klass, const ZarvikClass* parent, bool check_interfaces) {
    if (!klass || !parent) return false;
    if (check_interfaces && parent->is_interface()) {
        for (const auto& impl : klass->interfaces)
            if (impl.interface_class == parent) return true;
        return false;
    }
    return zarvik_class_has_parent(klass, parent);
}

bool zarvik_class_has_attribute(const ZarvikClass* klass, const ZarvikClass* attribute) {
    return klass && zarvik::classes_attributes_match(klass->attributes, attribute);
}

ZarvikType* zarvik_class_get_type(ZarvikClass* klass) { return klass ? &klass->byval_arg : nullptr; }
ZarvikClass* zarvik_class_from_type(const ZarvikType* type) { return type ? type->klass : nullptr; }

const ZarvikMethod* zarvik_class_get_methods(const ZarvikClass* klass, void** iter) {
    if (!klass || !iter) return nullptr;
    auto next = reinterpret_cast<uintptr_t>(*iter);
    if (next >= klass->methods.size()) return nullptr;
    *iter = reinterpret_cast<void*>(next + 1);
    return klass->methods[next];
}

ZarvikField* zarvik_class_get_fields(const ZarvikClass* klass, void** iter) {
    if (!klass || !iter) return nullptr;
    auto next = reinterpret_cast<uintptr_t>(*iter);
    if (next >= klass->fields.size()) return nullptr;
    *iter = reinterpret_cast<void*>(next + 1);
    return klass->fields[next];
}

ZarvikField* zarvik_class_get_field_from_name(const ZarvikClass* klass, const char* name) {
    if (!name) return nullptr;
    for (; klass; klass = klass->parent)
        for (ZarvikField* field : klass->fields)
            if (field->name == name) return field;
    return nullptr;
}

const ZarvikMethod* zarvik_class_get_method_from_name(const ZarvikClass* klass, const char* name, int param_count) {
    if (!name) return nullptr;
    for (; klass; klass = klass->parent)
        for (const ZarvikMethod* method : klass->methods)
            if (method->name == name && (param_count < 0 || method->params.size() == static_cast<size_t>(param_count)))
                return method;
    return nullptr;
}

const char* zarvik_method_get_name(const ZarvikMethod* method) { return method ? method->name.c_str() : nullptr; }
ZarvikClass* zarvik_method_get_class(const ZarvikMethod* method) { return method ? method->klass : nullptr; }
bool zarvik_method_is_instance(const ZarvikMethod* method) { return method && !(method->flags & kZarvikMethodStatic); }
uint32_t zarvik_method_get_param_count(const ZarvikMethod* method) {
    return method ? static_cast<uint32_t>(method->params.size()) : 0;
}
ZarvikType* zarvik_method_get_param(const ZarvikMethod* method, uint32_t index) {
    return method && index < method->params.size() ? method->params[index] : nullptr;
}
ZarvikType* zarvik_method_get_return_type(const ZarvikMethod* method) { return method ? method->return_type : nullptr; }
bool zarvik_method_has_attribute(const ZarvikMethod* method, const ZarvikClass* attribute) {
    return method && zarvik::classes_attributes_match(method->attributes, attribute);
}

const char* zarvik_field_get_name(const ZarvikField* field) { return field ? field->name.c_str() : nullptr; }
uint32_t zarvik_field_get_flags(const ZarvikField* field) { return field ? field->flags : 0; }
ZarvikClass* zarvik_field_get_parent(const ZarvikField* field) { return field ? field->parent : nullptr; }
int32_t zarvik_field_get_offset(const ZarvikField* field) { return field ? field->offset : 0; }
ZarvikType* zarvik_field_get_type(const ZarvikField* field) { return field ? field->type : nullptr; }
bool zarvik_field_has_attribute(const ZarvikField* field, const ZarvikClass* attribute) {
    return field && zarvik::classes_attributes_match(field->attributes, attribute);
}

int zarvik_type_get_type(const ZarvikType* type) {
    if (!type) return kZarvikTypeEnd;
    return type->byref ? kZarvikTypeByRef : type->klass->kind;
}

ZarvikClass* zarvik_type_get_class_or_element_class(const ZarvikType* type) {
    if (!type) return nullptr;
    return type->klass->rank > 0 ? type->klass->element_class : type->klass;
}

void zarvik_free(void* memory) { std::free(memory); }

char* zarvik_type_get_name(const ZarvikType* type) {
    if (!type) return nullptr;
    std::string name;
    const ZarvikClass* klass = type->klass;
    std::string suffix;
    while (klass->rank > 0) {
        suffix = "[]" + suffix;
        klass = klass->element_class;
    }
    std::string nested;
    for (const ZarvikClass* k = klass; k; k = k->declaring_type) {
        nested = nested.empty() ? k->name : k->name + "+" + nested;
        if (!k->declaring_type && !k->name_space.empty()) nested = k->name_space + "." + nested;
    }
    name = nested + suffix + (type->byref ? "&" : "");
    return strdup(name.c_str());
}

}  // extern "C"
