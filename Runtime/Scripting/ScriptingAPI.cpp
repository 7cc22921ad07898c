// The entries of the scripting layer that do more than forward one call.
#include "Runtime/Scripting/ScriptingAPI.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Text/UnicodeConversion.h"

#include <cstring>

int32_t scripting_array_length_or_zero(ScriptingArrayPtr array)
{
    return array ? static_cast<int32_t>(zarvik_array_length(array)) : 0;
}

void* scripting_array_element_ptr(ScriptingArrayPtr array, int32_t index, int element_size)
{
    return zarvik_array_data(array) + static_cast<ptrdiff_t>(index) * element_size;
}

ScriptingObjectPtr* scripting_array_element_address(ScriptingArrayPtr array, int32_t index)
{
    return static_cast<ScriptingObjectPtr*>(scripting_array_element_ptr(array, index, sizeof(ScriptingObjectPtr)));
}

ScriptingObjectPtr scripting_array_get_element(ScriptingArrayPtr array, int32_t index)
{
    return *scripting_array_element_address(array, index);
}

void scripting_array_set_element(ScriptingArrayPtr array, int32_t index, ScriptingObjectPtr value)
{
    *scripting_array_element_address(array, index) = value;
}

ScriptingArrayPtr scripting_array_new(ScriptingClassPtr element, int, uint32_t length)
{
    return zarvik_array_new(element, length);
}

ScriptingObjectPtr scripting_class_get_type_object(ScriptingClassPtr klass)
{
    return klass ? zarvik_type_get_object(zarvik_class_get_type(klass)) : nullptr;
}

ScriptingClassPtr scripting_class_from_system_type(ScriptingObjectPtr type_object)
{
    return type_object ? zarvik_class_from_system_type(type_object) : nullptr;
}

bool scripting_class_is_subclass_of(ScriptingClassPtr klass, ScriptingClassPtr parent)
{
    return zarvik_class_is_subclass_of(klass, parent, true);
}

void scripting_class_get_methods(ScriptingClassPtr klass, std::vector<ScriptingMethodPtr>& out)
{
    void* iter = nullptr;
    while (ScriptingMethodPtr method = zarvik_class_get_methods(klass, &iter))
        out.push_back(method);
}

void scripting_class_get_fields(ScriptingClassPtr klass, std::vector<ScriptingFieldPtr>& out)
{
    void* iter = nullptr;
    while (ScriptingFieldPtr field = zarvik_class_get_fields(klass, &iter))
        out.push_back(field);
}

ScriptingMethodPtr scripting_class_find_method(ScriptingClassPtr klass, const char* name, int param_count, int filter)
{
    if (!name)
        return nullptr;
    for (; klass; klass = zarvik_class_get_parent(klass))
    {
        void* iter = nullptr;
        while (ScriptingMethodPtr method = zarvik_class_get_methods(klass, &iter))
        {
            int count = static_cast<int>(zarvik_method_get_param_count(method));
            bool instance = zarvik_method_is_instance(method);
            if (std::strcmp(zarvik_method_get_name(method), name) != 0)
                continue;
            if (param_count != -1 && count != param_count)
                continue;
            if ((filter & kScriptingMethodInstanceOnly) && !instance)
                continue;
            if ((filter & kScriptingMethodStaticOnly) && instance)
                continue;
            if ((filter & kScriptingMethodNoArguments) && count != 0)
                continue;
            return method;
        }
        if (filter & kScriptingMethodNoBaseClasses)
            return nullptr;
    }
    return nullptr;
}

ScriptingMethodPtr scripting_class_get_method_from_name(ScriptingClassPtr klass, const char* name, int param_count)
{
    return scripting_class_find_method(klass, name, param_count, 0);
}

bool scripting_field_has_attribute(ScriptingClassPtr, ScriptingFieldPtr field, ScriptingClassPtr attribute)
{
    return zarvik_field_has_attribute(field, attribute);
}

bool scripting_field_is_public(uint32_t field_flags)
{
    return (field_flags & 0xF) == 6;
}

ScriptingGCHandle scripting_gchandle_new(ScriptingObjectPtr object)
{
    return zarvik_gchandle_new(object, true);
}

ScriptingObjectPtr scripting_method_invoke(ScriptingMethodPtr method, ScriptingObjectPtr target, void** arguments,
                                           ScriptingExceptionPtr* exception)
{
    return zarvik_runtime_invoke(method, target, arguments, exception);
}

ScriptingMethodHandle scripting_method_handle_from_method(ScriptingMethodPtr method)
{
    return {method, 0};
}

EngineString ScriptingStringToUTF8(ScriptingStringPtr string)
{
    int32_t count = zarvik_string_length(string);
    if (!string || count <= 0)
        return EngineString();
    auto* buffer =
        static_cast<char*>(KOVEX_MALLOC(MemLabel::TempAlloc, static_cast<size_t>(count) * kUTF8BytesPerUTF16Unit));
    int length = 0;
    UTF16ToUTF8(reinterpret_cast<const uint16_t*>(zarvik_string_chars(string)), count, buffer, length);
    EngineString text(buffer, static_cast<size_t>(length));
    KOVEX_FREE(MemLabel::TempAlloc, buffer);
    return text;
}

bool IsGenericListClass(ScriptingClassPtr klass)
{
    return klass && std::strcmp(zarvik_class_get_name(klass), "List`1") == 0 &&
           zarvik_class_get_image(klass) == zarvik_get_corlib();
}

ScriptingFieldPtr GetGenericListSizeField(ScriptingClassPtr klass)
{
    if (!IsGenericListClass(klass))
        return nullptr;
    void* iter = nullptr;
    zarvik_class_get_fields(klass, &iter);
    return zarvik_class_get_fields(klass, &iter); // the second declared field: the element count
}

EngineString FormatUnsupportedEnumFieldMessage(ScriptingFieldPtr field)
{
    return FormatUnsupportedEnumFieldMessage(field, zarvik_class_from_type(zarvik_field_get_type(field)));
}

EngineString FormatUnsupportedEnumFieldMessage(ScriptingFieldPtr field, ScriptingClassPtr enumClass)
{
    char* type_name = zarvik_type_get_name(zarvik_class_get_type(enumClass));
    EngineString message("Unsupported enum type '");
    message += type_name ? type_name : "";
    message += "' used for field '";
    message += zarvik_field_get_name(field);
    message += "' in class '";
    message += zarvik_class_get_name(zarvik_field_get_parent(field));
    message += "'";
    zarvik_free(type_name); // the type name is released after use
    return message;
}
