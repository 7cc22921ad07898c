// The managed forms of queued message arguments.
#include "Runtime/Player/Loop/SendMessageQueue.h"

#include "Runtime/Scripting/ScriptingAPI.h"

namespace
{
ScriptingClassPtr CoreClass(const char* name)
{
    return scripting_class_from_name(scripting_get_corlib(), "System", name);
}
}

ZarvikObject* QueuedMessageValueToManaged(const QueuedMessageValue& value, int depth)
{
    if (depth > 10)
        return nullptr;
    switch (value.type)
    {
    case QueuedMessageValue::kInteger:
        return scripting_value_box(CoreClass("Int32"), &value.integer);
    case QueuedMessageValue::kFloat:
        return scripting_value_box(CoreClass("Single"), &value.real);
    case QueuedMessageValue::kString:
    {
        ScriptingStringPtr string =
            scripting_string_new_len(value.string.data(), static_cast<uint32_t>(value.string.size()));
        return string != nullptr ? &string->header : nullptr;
    }
    case QueuedMessageValue::kArray:
    {
        const uint32_t count = static_cast<uint32_t>(value.array.size());
        ScriptingArrayPtr array = scripting_array_new(CoreClass("Object"), sizeof(ScriptingObjectPtr), count);
        if (array == nullptr)
            return nullptr;
        for (uint32_t i = 0; i < count; ++i)
            scripting_array_set_element(array, static_cast<int32_t>(i),
                                        QueuedMessageValueToManaged(value.array[i], depth + 1));
        return &array->header;
    }
    default:
        return nullptr;
    }
}
