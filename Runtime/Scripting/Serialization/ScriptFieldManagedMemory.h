// What the script-field commands know of managed memory: the runtime's
// type codes and field and class flags, where a field of an object or a
// value-type record lies, objects made through their default constructor,
// and arrays and generic lists seen as one array and its count. Shared by
// the command bodies and the command builder.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/Serialization/ScriptFieldSerialization.h"

namespace ScriptFields
{
constexpr int32_t kTypeBoolean = 2, kTypeChar = 3, kTypeI1 = 4, kTypeU1 = 5, kTypeI2 = 6, kTypeU2 = 7, kTypeI4 = 8,
                  kTypeU4 = 9, kTypeI8 = 10, kTypeU8 = 11, kTypeR4 = 12, kTypeR8 = 13, kTypeString = 14,
                  kTypeValueType = 17, kTypeClass = 18, kTypeSzArray = 29;
constexpr int32_t kHeaderSize = 16;
constexpr int32_t kMaxDepth = 8;
constexpr uint32_t kFieldStatic = 0x10, kFieldInitOnly = 0x20, kFieldNotSerialized = 0x80;
constexpr uint32_t kClassSerializable = 0x2000;
constexpr int32_t kMetaSelected = 0x800, kMetaBool = 0x100, kMetaChar = 0x2000000;

// Type names built while lists are built live as long as the process, like
// the runtime metadata the other argument pointers lead to.
const char* InternTypeName(const std::string& name);
int32_t TypeCodeOfClass(ScriptingClassPtr klass);
uint8_t* FieldAddress(const ScriptingInstance& instance, int32_t offset);
ScriptingObjectPtr NewConstructedObject(ScriptingClassPtr klass);

// The list's item array: its first instance field of an array type; the
// 32-bit count follows it in memory.
ScriptingFieldPtr ListItemsField(ScriptingClassPtr list);
bool IsListClass(ScriptingClassPtr klass);
// The object a class-typed field at offset holds, made (and stored when
// asked) when the field is null.
ScriptingInstance GetOrCreateObjectAt(int32_t offset, ScriptingClassPtr klass, const ScriptingInstance& instance,
                                      bool store);

// An array field, or a list field seen through its item array and count;
// what it needs of the field was worked out when the command was built.
class ScriptingArrayAccessor
{
public:
    ScriptingArrayAccessor(const ScriptingInstance& instance, const ScriptingFieldAccessor& field)
        : m_IsArray(field.typeCode == kTypeSzArray)
    {
        if (m_IsArray)
        {
            m_ItemsOffset = field.offset;
            m_Holder = instance;
        }
        else
        {
            m_ItemsOffset = field.listItemsOffset;
            m_ListOffset = field.offset;
            m_Owner = instance;
            if (instance.data != nullptr)
                m_Holder = GetOrCreateObjectAt(field.offset, field.fieldClass, instance, false);
        }
    }

    ScriptingArrayRef Get() const
    {
        uint8_t* address = FieldAddress(m_Holder, m_ItemsOffset);
        ScriptingArrayPtr array = address ? *reinterpret_cast<ScriptingArrayPtr*>(address) : nullptr;
        if (array == nullptr)
            return ScriptingArrayRef{};
        const int32_t length = zarvik_array_length32(array);
        if (m_IsArray)
            return ScriptingArrayRef{array, length};
        int32_t size;
        std::memcpy(&size, address + sizeof(ScriptingArrayPtr), sizeof(size));
        // A size the item array cannot hold is treated as the array's length.
        return ScriptingArrayRef{array, size < 0 || size > length ? length : size};
    }

    void Set(const ScriptingArrayRef& ref)
    {
        uint8_t* address = FieldAddress(m_Holder, m_ItemsOffset);
        if (address == nullptr)
            return;
        *reinterpret_cast<ScriptingArrayPtr*>(address) = ref.array;
        if (m_IsArray)
            return;
        std::memcpy(address + sizeof(ScriptingArrayPtr), &ref.count, sizeof(ref.count));
        if (uint8_t* list = FieldAddress(m_Owner, m_ListOffset))
            *reinterpret_cast<ScriptingObjectPtr*>(list) = static_cast<ScriptingObjectPtr>(m_Holder.data);
    }

private:
    bool m_IsArray;
    int32_t m_ItemsOffset = 0;
    ScriptingInstance m_Holder;
    int32_t m_ListOffset = 0;
    ScriptingInstance m_Owner;
};

// The item field of an array or list field's class (the field itself for
// an array), found once when its command is built.
ScriptingFieldPtr ArrayItemsField(ScriptingFieldPtr field, ScriptingClassPtr fieldClass);
ScriptingArrayPtr NewScriptingArray(ScriptingClassPtr elementClass, int32_t count);
int32_t ElementSize(ScriptingArrayPtr array);
void ResizeScriptingArrayRef(ScriptingArrayRef& ref, ScriptingClassPtr elementClass, int32_t count);
} // namespace ScriptFields
