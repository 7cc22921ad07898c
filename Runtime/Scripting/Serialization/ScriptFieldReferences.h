// References from script fields to engine objects: the reference as the
// transfers see it, the wrapper a read reference stands for, and references
// to script behaviours of a load that are not read yet, stored once the
// load's reads are done (ResolvePendingScriptReferences).
#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Serialize/SerializeTraits.h"

namespace ScriptFields
{
// An object reference as the transfers see it.
struct ScriptObjectReference
{
    int32_t instanceID = 0;
    int32_t GetInstanceID() const { return instanceID; }
    void SetInstanceID(int32_t id) { instanceID = id; }
    static const char* GetTypeString() { return "PPtr<$Object>"; }
};

// The wrapper of a referenced engine object, when its class fits the field.
ScriptingObjectPtr InstanceIDToScriptingObject(int32_t instanceID, ScriptingClassPtr expected, uint32_t flags);
// True when the reference names a behaviour of the load that is not read
// yet; it is then queued for ResolvePendingScriptReferences.
bool DeferUnreadBehaviourReference(int32_t instanceID, ScriptingClassPtr expected, uint32_t flags,
                                   ScriptingObjectPtr holder, int32_t offset, int32_t index);
} // namespace ScriptFields

template <>
struct SerializeTraits<ScriptFields::ScriptObjectReference> : SerializeTraitsPPtr<ScriptFields::ScriptObjectReference>
{
};
