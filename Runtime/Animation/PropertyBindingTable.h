// The animatable fields of a class, found once from its type tree: every
// float, bool and boolean-flagged byte with a fixed offset, keyed by the
// CRC-32 of its property path (member names joined with "."), sorted for a
// binary search.
#pragma once

#include <cstdint>

#include "Runtime/Animation/CurveBinding.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Serialize/TypeTree.h"

class MonoBehaviour;

struct PropertyBindingEntry
{
    uint32_t attributeHash;
    uint32_t offset;
    int32_t kind;
    int32_t referencedClassID;
};

struct PropertyBindingTable
{
    // The script class of a script's table; null for an engine class.
    ScriptingClassPtr scriptClass = nullptr;
    int32_t classID = 0;
    dynamic_array<PropertyBindingEntry> entries{MemLabel::Animation};
};

// Meta flag of fields never animated.
constexpr uint32_t kMetaNotAnimatable = 0x800000;
// Meta flag of a byte shown as a boolean.
constexpr uint32_t kMetaByteAsBool = 0x100;

// 5 float, 6 boolean, 0 not animatable.
int GetPropertyValueKind(const TypeTreeIterator& node);
// From a tree whose nodes carry the object's byte offsets.
PropertyBindingTable* BuildPropertyBindingTable(int32_t classID, const TypeTree& tree);
// The table of an engine object's own fields.
PropertyBindingTable* BuildPropertyBindingTable(int32_t classID, Object& object);
// The table of a behaviour's script class: the float and bool fields inside
// its managed instance and the top-level fields holding engine objects
// (offsets into the instance). Null without an instance.
PropertyBindingTable* BuildScriptPropertyBindingTable(MonoBehaviour& behaviour);
void DestroyPropertyBindingTable(PropertyBindingTable* table);
int32_t LookupPropertyBinding(const PropertyBindingTable& table, const GenericBinding& binding, Object* owner,
                              void* baseAddress, CurveBindingTarget& out);
