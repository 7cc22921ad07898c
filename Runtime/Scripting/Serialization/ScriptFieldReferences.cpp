#include "Runtime/Scripting/Serialization/ScriptFieldReferences.h"

#include <mutex>
#include <vector>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Serialization/ScriptFieldSerialization.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace ScriptFields
{
namespace
{
// A reference read from a file to a script behaviour the load produced but
// has not read yet: the behaviour has no managed instance until its read
// makes it, so the reference is stored once the load's reads are done. The
// holder (the object whose field, or the array whose element, takes the
// reference) is kept alive by a handle until then.
struct PendingBehaviourReference
{
    ScriptingGCHandle holder;
    int32_t offset; // the field's offset in the holder, or -1 for an element
    int32_t index;
    int32_t instanceID;
    ScriptingClassPtr expected;
};

std::mutex& PendingReferencesMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<PendingBehaviourReference>& PendingReferences()
{
    static std::vector<PendingBehaviourReference> pending;
    return pending;
}

constexpr uint32_t kFieldsReadFromFile = kTransferProduceUnreadReferences;
} // namespace

bool DeferUnreadBehaviourReference(int32_t instanceID, ScriptingClassPtr expected, uint32_t flags,
                                   ScriptingObjectPtr holder, int32_t offset, int32_t index)
{
    if ((flags & kFieldsReadFromFile) == 0 || instanceID == 0 || holder == nullptr)
        return false;
    Object* object = InstanceIDToObject(instanceID, true);
    if (object == nullptr || !object->IsDerivedFromClassID(kClassMonoBehaviour) ||
        object->GetCachedScriptingObject() != nullptr)
        return false;
    std::lock_guard<std::mutex> lock(PendingReferencesMutex());
    PendingReferences().push_back({scripting_gchandle_new(holder), offset, index, instanceID, expected});
    return true;
}

ScriptingObjectPtr InstanceIDToScriptingObject(int32_t instanceID, ScriptingClassPtr expected, uint32_t flags)
{
    ScriptingObjectPtr wrapper = ScriptingWrapperForInstanceIDLoading(instanceID, flags);
    if (wrapper != nullptr && expected != nullptr &&
        !scripting_class_is_subclass_of(scripting_object_get_class(wrapper), expected))
        return nullptr;
    return wrapper;
}
} // namespace ScriptFields

void ResolvePendingScriptReferences()
{
    using namespace ScriptFields;
    if (!Thread::IsMainThread())
        return;
    std::vector<PendingBehaviourReference> pending;
    {
        std::lock_guard<std::mutex> lock(PendingReferencesMutex());
        pending.swap(PendingReferences());
    }
    std::vector<PendingBehaviourReference> unread;
    for (const PendingBehaviourReference& entry : pending)
    {
        Object* object = InstanceIDToObject(entry.instanceID, true);
        ScriptingObjectPtr holder = scripting_gchandle_get_target(entry.holder);
        // Still unread (a later read of the same load): kept for then.
        if (object != nullptr && holder != nullptr && object->GetCachedScriptingObject() == nullptr &&
            FindInstanceIDInMap(entry.instanceID) == nullptr)
        {
            unread.push_back(entry);
            continue;
        }
        scripting_gchandle_free(entry.holder);
        if (object == nullptr || holder == nullptr)
            continue;
        ScriptingObjectPtr wrapper = object->GetCachedScriptingObject();
        if (wrapper == nullptr ||
            (entry.expected != nullptr &&
             !scripting_class_is_subclass_of(scripting_object_get_class(wrapper), entry.expected)))
            continue;
        if (entry.offset < 0)
        {
            if (entry.index <
                    static_cast<int32_t>(scripting_array_length(reinterpret_cast<ScriptingArrayPtr>(holder))) &&
                scripting_array_get_element(reinterpret_cast<ScriptingArrayPtr>(holder), entry.index) == nullptr)
                scripting_array_set_element(reinterpret_cast<ScriptingArrayPtr>(holder), entry.index, wrapper);
            continue;
        }
        auto* slot = reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<uint8_t*>(holder) + entry.offset);
        // A script that set the field meanwhile keeps its value.
        if (*slot == nullptr)
            *slot = wrapper;
    }
    if (unread.empty())
        return;
    std::lock_guard<std::mutex> lock(PendingReferencesMutex());
    PendingReferences().insert(PendingReferences().end(), unread.begin(), unread.end());
}
