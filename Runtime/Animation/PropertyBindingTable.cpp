#include "Runtime/Animation/PropertyBindingTable.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Hash/CRC32.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialize/CommonStringTable.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

namespace
{
uint32_t ContinuePath(uint32_t state, const char* name)
{
    if (state != CRC32Begin())
        state = CRC32Update(state, ".", 1);
    return CRC32Update(state, name, std::strlen(name));
}

// What a walk collects: an engine class's own fields, or the fields of a
// script instance (their offsets carry bit 31) and the top-level object
// fields of the script's class.
struct CollectScope
{
    bool script = false;
    ScriptingClassPtr scriptClass = nullptr;
    dynamic_array<PropertyBindingEntry>* out = nullptr;
};

// The managed element type of a class-typed field.
constexpr int kManagedClassElementType = 18;

// A top-level script field holding an engine object other than the root
// object or a behaviour: its managed offset and the object's class ID.
bool ScriptObjectField(ScriptingClassPtr klass, const char* name, PropertyBindingEntry& entry)
{
    ScriptingFieldPtr field = klass != nullptr ? scripting_class_get_field_from_name(klass, name) : nullptr;
    if (field == nullptr)
        return false;
    ScriptingTypePtr type = scripting_field_get_type(field);
    if (type == nullptr || scripting_type_get_type(type) != kManagedClassElementType)
        return false;
    const int classID = GetEngineClassIDForScriptingClass(scripting_class_from_type(type));
    const int offset = scripting_field_get_offset(field);
    if (classID == -1 || classID == 0 || classID == kClassMonoBehaviour || offset == -1)
        return false;
    entry.offset = uint32_t(offset);
    entry.kind = kBindScriptObjectReference;
    entry.referencedClassID = classID;
    return true;
}

// Walks the subtree in one pass; every node is visited once.
void CollectAnimatableProperties(const TypeTreeIterator& node, uint32_t parentState, bool topLevel,
                                 const CollectScope& scope)
{
    const uint32_t state = ContinuePath(parentState, node.Name());
    const int32_t offset = node.GetByteOffset();
    // Bit 31 marks data of a script instance.
    const bool inScript = offset != -1 && (uint32_t(offset) & 0x80000000u) != 0;
    const int kind = offset != -1 && inScript == scope.script ? GetPropertyValueKind(node) : 0;
    if (kind != 0)
        scope.out->push_back(PropertyBindingEntry{CRC32End(state), uint32_t(offset) & 0x7FFFFFFFu, kind, -1});
    else if (scope.script && topLevel)
    {
        PropertyBindingEntry entry{CRC32End(state), 0, 0, -1};
        if (ScriptObjectField(scope.scriptClass, node.Name(), entry))
            scope.out->push_back(entry);
    }
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        CollectAnimatableProperties(child, state, false, scope);
}

PropertyBindingTable* BuildTable(int32_t classID, const TypeTree& tree, bool script, ScriptingClassPtr scriptClass)
{
    dynamic_array<PropertyBindingEntry> entries(MemLabel::TempAlloc);
    const CollectScope scope{script, scriptClass, &entries};
    if (!tree.GetNodes().empty())
        for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
            CollectAnimatableProperties(child, CRC32Begin(), true, scope);
    std::sort(entries.begin(), entries.end(),
              [](const PropertyBindingEntry& a, const PropertyBindingEntry& b)
              { return a.attributeHash < b.attributeHash; });
    PropertyBindingTable* table = KOVEX_NEW_ALIGNED(PropertyBindingTable, MemLabel::Animation, 16)();
    table->classID = classID;
    table->scriptClass = scriptClass;
    table->entries.assign(entries.begin(), entries.end());
    return table;
}
}

int GetPropertyValueKind(const TypeTreeIterator& node)
{
    const TypeTreeNode& stored = node.GetNode();
    if ((stored.metaFlags & kMetaNotAnimatable) != 0)
        return 0;
    const char* type = node.Type();
    if (NamesEqual(type, KOVEX_COMMON_STRING("float")))
        return kBindFloat;
    if (NamesEqual(type, KOVEX_COMMON_STRING("bool")))
        return kBindBool;
    if (NamesEqual(type, KOVEX_COMMON_STRING("UInt8")))
        return (stored.metaFlags & kMetaByteAsBool) != 0 ? kBindBool : 0;
    return 0;
}

PropertyBindingTable* BuildPropertyBindingTable(int32_t classID, const TypeTree& tree)
{
    return BuildTable(classID, tree, false, nullptr);
}

PropertyBindingTable* BuildPropertyBindingTable(int32_t classID, Object& object)
{
    const RTTI* rtti = Object::ClassIDToRTTI(object.GetClassID());
    const size_t size = rtti != nullptr && rtti->instanceSize > 0 ? size_t(rtti->instanceSize) : 0;
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &object, size);
    object.VirtualRedirectTransfer(transfer);
    return BuildPropertyBindingTable(classID, tree);
}

PropertyBindingTable* BuildScriptPropertyBindingTable(MonoBehaviour& behaviour)
{
    ScriptingObjectPtr instance = behaviour.GetInstance();
    ScriptingClassPtr klass = behaviour.GetScriptClass();
    if (instance == nullptr || klass == nullptr)
        return nullptr;
    const RTTI* rtti = Object::ClassIDToRTTI(behaviour.GetClassID());
    const size_t size = rtti != nullptr && rtti->instanceSize > 0 ? size_t(rtti->instanceSize) : 0;
    const int instanceSize = scripting_class_instance_size(klass);
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &behaviour, size);
    transfer.SetSecondaryDataRange(instance, instanceSize > 0 ? size_t(instanceSize) : 0);
    behaviour.VirtualRedirectTransfer(transfer);
    return BuildTable(kClassMonoBehaviour, tree, true, klass);
}

void DestroyPropertyBindingTable(PropertyBindingTable* table)
{
    KOVEX_DELETE(table, MemLabel::Animation);
}

int32_t LookupPropertyBinding(const PropertyBindingTable& table, const GenericBinding& binding, Object* owner,
                              void* baseAddress, CurveBindingTarget& out)
{
    const auto found =
        std::lower_bound(table.entries.begin(), table.entries.end(), binding.attribute,
                         [](const PropertyBindingEntry& entry, uint32_t hash) { return entry.attributeHash < hash; });
    if (found == table.entries.end() || found->attributeHash != binding.attribute)
    {
        out = CurveBindingTarget();
        return kNotBound;
    }
    out.target = static_cast<uint8_t*>(baseAddress) + found->offset;
    out.kind = found->kind;
    out.targetObject = owner;
    if (binding.isPPtrCurve == 0 && found->kind == kBindBool)
        return kBoolValueClassID;
    if (binding.isPPtrCurve == 0 && found->kind == kBindFloat)
        return kFloatValueClassID;
    if (binding.isPPtrCurve != 0 && found->kind == kBindScriptObjectReference)
        return found->referencedClassID;
    out = CurveBindingTarget();
    return kNotBound;
}
