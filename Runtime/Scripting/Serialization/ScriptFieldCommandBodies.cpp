#include "Runtime/Scripting/Serialization/ScriptFieldCommandBodies.h"

namespace ScriptFields
{
EngineString CutAtZero(const EngineString& text)
{
    return EngineString(text.c_str());
}

// The managed string for text read from a stream (cut at its first zero,
// as the managed side cannot hold more). A slot that already holds the
// same text keeps its string: strings are immutable, so a reload into a
// live object allocates only what changed.
ScriptingStringPtr ManagedStringForRead(ScriptingStringPtr current, const char* text, size_t size)
{
    if (ManagedStringEquals(current, text, size))
        return current;
    if (const void* zero = std::memchr(text, 0, size))
    {
        size = static_cast<size_t>(static_cast<const char*>(zero) - text);
        if (ManagedStringEquals(current, text, size))
            return current;
    }
    return scripting_string_new_len(text, static_cast<uint32_t>(size));
}

// The record a nested-record command runs on.
ScriptingInstance GetRecordInstance(const SerializationCommandArgs& args, const SerializationCommandContext& context)
{
    ScriptingClassPtr klass = args.accessor.fieldClass;
    if (args.accessor.typeCode == kTypeValueType)
        return ScriptingInstance{false, FieldAddress(context.instance, args.accessor.offset), klass};
    if (context.instance.data == nullptr)
        return ScriptingInstance{true, scripting_object_new(klass), klass};
    return GetOrCreateObjectAt(args.accessor.offset, klass, context.instance, true);
}

// Element i of an array of records as an instance; a null class element
// is filled with a new constructed object first.
ScriptingInstance SelectRecordElement(const ScriptingArrayRef& ref, ScriptingClassPtr elementClass, int32_t index)
{
    if (scripting_class_is_valuetype(elementClass))
        return ScriptingInstance{false, scripting_array_element_ptr(ref.array, index, ElementSize(ref.array)),
                                 elementClass};
    ScriptingObjectPtr element = scripting_array_get_element(ref.array, index);
    if (element == nullptr)
    {
        element = NewConstructedObject(elementClass);
        scripting_array_set_element(ref.array, index, element);
    }
    return ScriptingInstance{true, element, elementClass};
}

} // namespace ScriptFields
