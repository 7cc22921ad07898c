#include "Runtime/Scripting/Serialization/ScriptFieldManagedMemory.h"

#include <cstring>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "Runtime/Scripting/ScriptingExceptions.h"

namespace ScriptFields
{
const char* InternTypeName(const std::string& name)
{
    static std::mutex mutex;
    static std::unordered_set<std::string> names;
    std::lock_guard<std::mutex> lock(mutex);
    return names.insert(name).first->c_str();
}

int32_t TypeCodeOfClass(ScriptingClassPtr klass)
{
    return klass ? scripting_type_get_type(scripting_class_get_type(klass)) : 0;
}

uint8_t* FieldAddress(const ScriptingInstance& instance, int32_t offset)
{
    if (instance.data == nullptr)
        return nullptr;
    return static_cast<uint8_t*>(instance.data) + offset - (instance.isObject ? 0 : kHeaderSize);
}

ScriptingObjectPtr NewConstructedObject(ScriptingClassPtr klass)
{
    ScriptingObjectPtr object = scripting_object_new(klass);
    // A class without generated constructor code keeps its zeroed fields.
    if (scripting_class_get_default_constructor(klass) == nullptr)
        return object;
    // A thrown exception is logged as it was thrown; the object is kept.
    ScriptingObjectInvokeDefaultConstructor(object);
    return object;
}

ScriptingFieldPtr ListItemsField(ScriptingClassPtr list)
{
    std::vector<ScriptingFieldPtr> fields;
    scripting_class_get_fields(list, fields);
    for (ScriptingFieldPtr field : fields)
        if ((scripting_field_get_flags(field) & kFieldStatic) == 0 &&
            scripting_type_get_type(scripting_field_get_type(field)) == kTypeSzArray)
            return field;
    return nullptr;
}

bool IsListClass(ScriptingClassPtr klass)
{
    return IsGenericListClass(klass) && ListItemsField(klass) != nullptr;
}

ScriptingInstance GetOrCreateObjectAt(int32_t offset, ScriptingClassPtr klass, const ScriptingInstance& instance,
                                      bool store)
{
    uint8_t* address = FieldAddress(instance, offset);
    if (address == nullptr)
        return ScriptingInstance{};
    ScriptingObjectPtr& slot = *reinterpret_cast<ScriptingObjectPtr*>(address);
    ScriptingObjectPtr object = slot;
    if (object == nullptr)
    {
        object = NewConstructedObject(klass);
        if (store)
            slot = object;
    }
    return ScriptingInstance{true, object, klass};
}

ScriptingFieldPtr ArrayItemsField(ScriptingFieldPtr field, ScriptingClassPtr fieldClass)
{
    return TypeCodeOfClass(fieldClass) == kTypeSzArray ? field : ListItemsField(fieldClass);
}

ScriptingArrayPtr NewScriptingArray(ScriptingClassPtr elementClass, int32_t count)
{
    ScriptingClassPtr arrayClass = scripting_array_class_get(elementClass, 1);
    return scripting_array_new(elementClass, scripting_array_element_size(arrayClass), static_cast<uint32_t>(count));
}

int32_t ElementSize(ScriptingArrayPtr array)
{
    return scripting_array_element_size(scripting_object_get_class(reinterpret_cast<ScriptingObjectPtr>(array)));
}

void ResizeScriptingArrayRef(ScriptingArrayRef& ref, ScriptingClassPtr elementClass, int32_t count)
{
    if (ref.count == count)
        return;
    ref.array = NewScriptingArray(elementClass, count);
    ref.count = count;
}
} // namespace ScriptFields
