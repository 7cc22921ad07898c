// The one layer through which engine code outside start-up reaches the
// managed runtime. Most entries forward one call unchanged; the others add
// null handling, fixed arguments, in-place layout knowledge, conversions or
// searches. Nothing above this layer names the runtime's own functions.
#pragma once

#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <vector>

// Plain forwarders.
inline bool scripting_method_is_instance(ScriptingMethodPtr m)
{
    return zarvik_method_is_instance(m);
}
inline int scripting_method_get_param_count(ScriptingMethodPtr m)
{
    return static_cast<int>(zarvik_method_get_param_count(m));
}
inline ScriptingClassPtr scripting_method_get_class(ScriptingMethodPtr m)
{
    return zarvik_method_get_class(m);
}
inline ScriptingTypePtr scripting_method_get_param(ScriptingMethodPtr m, int index)
{
    return index < 0 ? nullptr : zarvik_method_get_param(m, static_cast<uint32_t>(index));
}
inline const char* scripting_method_get_name(ScriptingMethodPtr m)
{
    return zarvik_method_get_name(m);
}
inline bool scripting_method_has_attribute(ScriptingMethodPtr m, ScriptingClassPtr a)
{
    return zarvik_method_has_attribute(m, a);
}
inline ScriptingTypePtr scripting_method_get_return_type(ScriptingMethodPtr m)
{
    return zarvik_method_get_return_type(m);
}
inline ScriptingClassPtr scripting_class_from_name(ScriptingImagePtr image, const char* ns, const char* name)
{
    return zarvik_class_from_name(image, ns, name);
}
inline bool scripting_class_is_valuetype(ScriptingClassPtr k)
{
    return zarvik_class_is_valuetype(k);
}
inline int scripting_class_instance_size(ScriptingClassPtr k)
{
    return zarvik_class_instance_size(k);
}
inline ScriptingTypePtr scripting_class_get_type(ScriptingClassPtr k)
{
    return zarvik_class_get_type(k);
}
inline ScriptingClassPtr scripting_class_get_parent(ScriptingClassPtr k)
{
    return zarvik_class_get_parent(k);
}
inline ScriptingClassPtr scripting_class_get_declaring_type(ScriptingClassPtr k)
{
    return zarvik_class_get_declaring_type(k);
}
inline bool scripting_class_is_enum(ScriptingClassPtr k)
{
    return zarvik_class_is_enum(k);
}
inline const char* scripting_class_get_name(ScriptingClassPtr k)
{
    return zarvik_class_get_name(k);
}
inline const char* scripting_class_get_namespace(ScriptingClassPtr k)
{
    return zarvik_class_get_namespace(k);
}
inline bool scripting_class_has_parent(ScriptingClassPtr k, ScriptingClassPtr parent)
{
    return zarvik_class_has_parent(k, parent);
}
inline uint32_t scripting_class_get_flags(ScriptingClassPtr k)
{
    return zarvik_class_get_flags(k);
}
inline ScriptingFieldPtr scripting_class_get_field_from_name(ScriptingClassPtr k, const char* name)
{
    return zarvik_class_get_field_from_name(k, name);
}
inline ScriptingClassPtr scripting_class_enum_basetype(ScriptingClassPtr k)
{
    return zarvik_class_enum_basetype(k);
}
inline bool scripting_class_is_abstract(ScriptingClassPtr k)
{
    return zarvik_class_is_abstract(k);
}
inline bool scripting_class_is_interface(ScriptingClassPtr k)
{
    return zarvik_class_is_interface(k);
}
inline bool scripting_class_is_generic(ScriptingClassPtr k)
{
    return zarvik_class_is_generic(k);
}
inline bool scripting_class_is_inflated(ScriptingClassPtr k)
{
    return zarvik_class_is_inflated(k);
}
inline int scripting_class_array_element_size(ScriptingClassPtr k)
{
    return zarvik_class_array_element_size(k);
}
inline ScriptingClassPtr scripting_class_from_type(ScriptingTypePtr t)
{
    return zarvik_class_from_type(t);
}
inline bool scripting_class_has_attribute(ScriptingClassPtr k, ScriptingClassPtr a)
{
    return zarvik_class_has_attribute(k, a);
}
inline ScriptingImagePtr scripting_class_get_image(ScriptingClassPtr k)
{
    return zarvik_class_get_image(k);
}
inline const char* scripting_class_get_assembly_name(ScriptingClassPtr k)
{
    return zarvik_class_get_assemblyname(k);
}
inline ScriptingObjectPtr scripting_object_new(ScriptingClassPtr k)
{
    return zarvik_object_new(k);
}
inline void scripting_object_init(ScriptingObjectPtr o)
{
    zarvik_runtime_object_init(o);
}
inline void scripting_object_init_exception(ScriptingObjectPtr o, ScriptingExceptionPtr* e)
{
    zarvik_runtime_object_init_exception(o, e);
}
inline ScriptingObjectPtr scripting_value_box(ScriptingClassPtr k, const void* value)
{
    return zarvik_value_box(k, value);
}
inline void* scripting_object_unbox(ScriptingObjectPtr o)
{
    return zarvik_object_unbox(o);
}
inline ScriptingClassPtr scripting_object_get_class(ScriptingObjectPtr o)
{
    return zarvik_object_get_class(o);
}
inline ScriptingMethodPtr scripting_object_get_virtual_method(ScriptingObjectPtr o, ScriptingMethodPtr m)
{
    return zarvik_object_get_virtual_method(o, m);
}
// What an instance of the class would call for m, without making one.
inline ScriptingMethodPtr scripting_class_get_virtual_method(ScriptingClassPtr k, ScriptingMethodPtr m)
{
    return zarvik_class_get_virtual_method(k, m);
}
// The class's own parameterless constructor, or null.
inline ScriptingMethodPtr scripting_class_get_default_constructor(ScriptingClassPtr k)
{
    return zarvik_class_get_default_constructor(k);
}
inline const char* scripting_field_get_name(ScriptingFieldPtr f)
{
    return zarvik_field_get_name(f);
}
inline uint32_t scripting_field_get_flags(ScriptingFieldPtr f)
{
    return zarvik_field_get_flags(f);
}
inline ScriptingClassPtr scripting_field_get_parent(ScriptingFieldPtr f)
{
    return zarvik_field_get_parent(f);
}
inline int scripting_field_get_offset(ScriptingFieldPtr f)
{
    return zarvik_field_get_offset(f);
}
inline ScriptingTypePtr scripting_field_get_type(ScriptingFieldPtr f)
{
    return zarvik_field_get_type(f);
}
inline int scripting_type_get_type(ScriptingTypePtr t)
{
    return zarvik_type_get_type(t);
}
inline ScriptingClassPtr scripting_type_get_class_or_element_class(ScriptingTypePtr t)
{
    return zarvik_type_get_class_or_element_class(t);
}
inline char* scripting_type_get_name(ScriptingTypePtr t)
{
    return zarvik_type_get_name(t);
} // zarvik_free
inline ScriptingImagePtr scripting_get_corlib()
{
    return zarvik_get_corlib();
}
inline ScriptingDomainPtr scripting_domain_get()
{
    return zarvik_domain_get();
}
inline ScriptingThreadPtr scripting_thread_current()
{
    return zarvik_thread_current();
}
inline ScriptingThreadPtr scripting_thread_attach(ScriptingDomainPtr d)
{
    return zarvik_thread_attach(d);
}
inline void scripting_thread_detach(ScriptingThreadPtr t)
{
    zarvik_thread_detach(t);
}
inline void scripting_gchandle_free(ScriptingGCHandle h)
{
    zarvik_gchandle_free(h);
}
inline ScriptingObjectPtr scripting_gchandle_get_target(ScriptingGCHandle h)
{
    return zarvik_gchandle_get_target(h);
}
inline int64_t scripting_gc_heap_size()
{
    return zarvik_gc_get_heap_size();
}
inline ScriptingStringPtr scripting_string_new(const char* utf8)
{
    return zarvik_string_new(utf8);
}
inline ScriptingStringPtr scripting_string_new_len(const char* utf8, uint32_t length)
{
    return zarvik_string_new_len(utf8, length);
}
inline ScriptingClassPtr scripting_array_class_get(ScriptingClassPtr element, uint32_t rank)
{
    return zarvik_array_class_get(element, rank);
}
inline uint32_t scripting_array_length(ScriptingArrayPtr a)
{
    return zarvik_array_length(a);
}
inline int scripting_array_element_size(ScriptingClassPtr array_class)
{
    return zarvik_array_element_size(array_class);
}
inline void* scripting_liveness_calculation_begin(ScriptingClassPtr filter, int max_objects,
                                                  zarvik_liveness_report_callback report, void* user_data,
                                                  zarvik_liveness_world_callback on_stop,
                                                  zarvik_liveness_world_callback on_start)
{
    return zarvik_liveness_calculation_begin(filter, max_objects, report, user_data, on_stop, on_start);
}
inline void scripting_liveness_calculation_end(void* state)
{
    zarvik_liveness_calculation_end(state);
}
inline void scripting_liveness_calculation_from_root(ScriptingObjectPtr root, void* state)
{
    zarvik_liveness_calculation_from_root(root, state);
}
inline void scripting_liveness_calculation_from_statics(void* state)
{
    zarvik_liveness_calculation_from_statics(state);
}
inline void scripting_add_internal_call(const char* name, const void* function)
{
    zarvik_add_internal_call(name, function);
}

// Entries that add behaviour.
int32_t scripting_array_length_or_zero(ScriptingArrayPtr array);
// array + 32 + index x size; no bound check.
void* scripting_array_element_ptr(ScriptingArrayPtr array, int32_t index, int element_size);
ScriptingObjectPtr scripting_array_get_element(ScriptingArrayPtr array, int32_t index);
void scripting_array_set_element(ScriptingArrayPtr array, int32_t index, ScriptingObjectPtr value);
ScriptingObjectPtr* scripting_array_element_address(ScriptingArrayPtr array, int32_t index);
// The element size is not passed on: the runtime derives it from the class.
ScriptingArrayPtr scripting_array_new(ScriptingClassPtr element, int element_size, uint32_t length);
ScriptingObjectPtr scripting_class_get_type_object(ScriptingClassPtr klass);
ScriptingClassPtr scripting_class_from_system_type(ScriptingObjectPtr type_object);
bool scripting_class_is_subclass_of(ScriptingClassPtr klass, ScriptingClassPtr parent);
void scripting_class_get_methods(ScriptingClassPtr klass, std::vector<ScriptingMethodPtr>& out);
void scripting_class_get_fields(ScriptingClassPtr klass, std::vector<ScriptingFieldPtr>& out);
ScriptingMethodPtr scripting_class_find_method(ScriptingClassPtr klass, const char* name, int param_count, int filter);
ScriptingMethodPtr scripting_class_get_method_from_name(ScriptingClassPtr klass, const char* name, int param_count);
bool scripting_field_has_attribute(ScriptingClassPtr unused, ScriptingFieldPtr field, ScriptingClassPtr attribute);
bool scripting_field_is_public(uint32_t field_flags);
ScriptingGCHandle scripting_gchandle_new(ScriptingObjectPtr object); // always pinned
ScriptingObjectPtr scripting_method_invoke(ScriptingMethodPtr method, ScriptingObjectPtr target, void** arguments,
                                           ScriptingExceptionPtr* exception);
ScriptingMethodHandle scripting_method_handle_from_method(ScriptingMethodPtr method);

EngineString ScriptingStringToUTF8(ScriptingStringPtr string);
bool IsGenericListClass(ScriptingClassPtr klass);
ScriptingFieldPtr GetGenericListSizeField(ScriptingClassPtr klass);
EngineString FormatUnsupportedEnumFieldMessage(ScriptingFieldPtr field);
// The same for a field whose enum is not its own type (an array's elements).
EngineString FormatUnsupportedEnumFieldMessage(ScriptingFieldPtr field, ScriptingClassPtr enumClass);

// An internal call's string argument.
class ICallString
{
public:
    explicit ICallString(ScriptingStringPtr string) : m_String(string) {}
    bool IsNull() const { return m_String == nullptr; }
    EngineString ToUTF8() const { return ScriptingStringToUTF8(m_String); }
    EngineString GetUTF8() const { return ScriptingStringToUTF8(m_String); }

private:
    ScriptingStringPtr m_String;
};
