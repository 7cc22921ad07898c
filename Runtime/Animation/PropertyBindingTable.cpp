#include "Runtime/Animation/PropertyBindingTable.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Hash/CRC32.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ClassRegistry.h"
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

// Walks the subtree in one pass; every node is visited once.
void CollectAnimatableProperties(const TypeTreeIterator& node, uint32_t parentState,
                                 dynamic_array<PropertyBindingEntry>& out)
{
    const uint32_t state = ContinuePath(parentState, node.Name());
    const int32_t offset = node.GetByteOffset();
    // Native fields only: bit 31 marks data of a script instance.
    if (offset != -1 && (uint32_t(offset) & 0x80000000u) == 0)
    {
        const int kind = GetPropertyValueKind(node);
        if (kind != 0)
            out.push_back(PropertyBindingEntry{CRC32End(state), uint32_t(offset), kind, -1});
    }
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        CollectAnimatableProperties(child, state, out);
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
    dynamic_array<PropertyBindingEntry> entries(MemLabel::TempAlloc);
    if (!tree.GetNodes().empty())
        for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
            CollectAnimatableProperties(child, CRC32Begin(), entries);
    std::sort(entries.begin(), entries.end(),
              [](const PropertyBindingEntry& a, const PropertyBindingEntry& b)
              { return a.attributeHash < b.attributeHash; });
    PropertyBindingTable* table = KOVEX_NEW_ALIGNED(PropertyBindingTable, MemLabel::Animation, 16)();
    table->classID = classID;
    table->entries.assign(entries.begin(), entries.end());
    return table;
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
