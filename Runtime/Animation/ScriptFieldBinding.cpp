/*
 * Binds animation curves to fields inside a script's managed instance and reads and writes them
 * there. BindScriptField looks the attribute up in the class's table and packs the field's offset
 * and class into the target's pointer slot. From then on each access goes through FieldOf, which
 * asks the behaviour for its present instance and adds the offset. The binding object's setters
 * forward to the two free functions, which also report whether the field changed.
 */
#include "Runtime/Animation/ScriptFieldBinding.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Animation/PropertyBindingTable.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
// Where a bound field lies: its offset in the instance and, for an object
// field, the engine class its objects must derive from. Held in the
// target's pointer slot.
struct ScriptFieldPlace
{
    uint32_t offset = 0;
    int32_t classID = -1;
};
// Two 32-bit members take 8 bytes, so they fit a 64-bit pointer. A further member would overflow
// the slot and stop the build here.
static_assert(sizeof(void*) >= sizeof(ScriptFieldPlace), "a field's place fits the target's slot");

// The slot holds packed bytes and not an address, so it is copied out with memcpy and must never
// be dereferenced.
ScriptFieldPlace PlaceOf(const CurveBindingTarget& target)
{
    ScriptFieldPlace place;
    std::memcpy(static_cast<void*>(&place), &target.target, sizeof(place));
    return place;
}

// The field in the behaviour's current instance; null while it has none.
uint8_t* FieldOf(const CurveBindingTarget& target)
{
    auto* behaviour = static_cast<MonoBehaviour*>(target.targetObject);
    ScriptingObjectPtr instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
    return instance != nullptr ? reinterpret_cast<uint8_t*>(instance) + PlaceOf(target).offset : nullptr;
}

class ScriptFieldAnimationBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const CurveBindingTarget& target) const override
    {
        const uint8_t* field = FieldOf(target);
        if (field == nullptr)
            return 0;
        // A bool is one byte in the instance; reading four bytes as a float would take in its
        // neighbours.
        if (target.kind == kBindScriptBool)
            return *field != 0 ? 1.0f : 0.0f;
        float value;
        std::memcpy(&value, field, sizeof(value));
        return value;
    }
    void SetFloatValue(const CurveBindingTarget& target, float value) const override
    {
        SetScriptFieldFloat(target, value);
    }
    void SetObjectReferenceValue(const CurveBindingTarget& target, int32_t instanceID) const override
    {
        SetScriptFieldObjectReference(target, instanceID);
    }
    int32_t GetObjectReferenceValue(const CurveBindingTarget& target) const override
    {
        const uint8_t* field = FieldOf(target);
        if (field == nullptr)
            return 0;
        ScriptingObjectPtr wrapper;
        std::memcpy(&wrapper, field, sizeof(wrapper));
        return wrapper != nullptr ? ScriptingWrapperGetInstanceID(wrapper) : 0;
    }
    // Names and curves are not bound through this interface. Targets get this binding from
    // BindScriptField, which has the table and the behaviour it needs.
    bool BindAttributeName(const std::string&, uint32_t, GenericBinding&) const override { return false; }
    int32_t BindCurve(Object*, const GenericBinding&, CurveBindingTarget&) const override { return -1; }
};

// The binding has no state of its own, so one instance serves all targets.
ScriptFieldAnimationBinding g_ScriptFieldBinding;
} // namespace

bool SetScriptFieldFloat(const CurveBindingTarget& target, float value)
{
    uint8_t* field = FieldOf(target);
    if (field == nullptr)
        return false;
    if (target.kind == kBindScriptBool)
    {
        // Values within 0.001 of zero count as false: 0.0005 stores 0, while 0.5 and -1 both store
        // 1. NaN fails both comparisons and stores 0.
        const uint8_t next = value > 0.001f || value < -0.001f ? 1 : 0;
        const bool changed = *field != next;
        *field = next;
        return changed;
    }
    float stored;
    std::memcpy(&stored, field, sizeof(stored));
    std::memcpy(field, &value, sizeof(value));
    // The value is written even when equal; only the result depends on the comparison. NaN differs
    // from itself, so writing it reports a change each time.
    return stored != value;
}

bool SetScriptFieldObjectReference(const CurveBindingTarget& target, int32_t instanceID)
{
    uint8_t* field = FieldOf(target);
    if (field == nullptr)
        return false;
    // An object of another class than the field's leaves the field null.
    Object* object = PPtrToObject(instanceID);
    ScriptingObjectPtr wrapper = object != nullptr && object->IsDerivedFromClassID(PlaceOf(target).classID)
                                     ? GetOrCreateScriptingWrapper(object)
                                     : nullptr;
    // Wrappers are compared by pointer, so writing the same object again reports no change, and
    // neither does writing null over null.
    ScriptingObjectPtr stored;
    std::memcpy(&stored, field, sizeof(stored));
    std::memcpy(field, &wrapper, sizeof(wrapper));
    return stored != wrapper;
}

int32_t BindScriptField(const PropertyBindingTable& table, const GenericBinding& binding, MonoBehaviour& behaviour,
                        CurveBindingTarget& out)
{
    out = CurveBindingTarget();
    // The search needs the entries sorted by attributeHash. It yields the first entry not below
    // the hash, so equality is tested separately: looking for 7 among 3, 5, 9 lands on 9 and
    // fails.
    const auto found =
        std::lower_bound(table.entries.begin(), table.entries.end(), binding.attribute,
                         [](const PropertyBindingEntry& entry, uint32_t hash) { return entry.attributeHash < hash; });
    if (found == table.entries.end() || found->attributeHash != binding.attribute)
        return -1;
    // The curve's type and the field's kind must agree. A float curve on an object field, or the
    // reverse, returns -1 while out is still cleared.
    int32_t classID = -1;
    int32_t kind = kUnbound;
    if (binding.isPPtrCurve == 0 && found->kind == kBindBool)
    {
        kind = kBindScriptBool;
        classID = kBoolValueClassID;
    }
    else if (binding.isPPtrCurve == 0 && found->kind == kBindFloat)
    {
        kind = kBindScriptFloat;
        classID = kFloatValueClassID;
    }
    else if (binding.isPPtrCurve != 0 && found->kind == kBindScriptObjectReference)
    {
        kind = kBindScriptObjectReference;
        classID = found->referencedClassID;
    }
    else
        return -1;
    ScriptFieldPlace place;
    place.offset = found->offset;
    place.classID = found->referencedClassID;
    std::memcpy(&out.target, &place, sizeof(place));
    out.kind = kind;
    out.binding = &g_ScriptFieldBinding;
    // FieldOf casts this back to MonoBehaviour without a check, so no object of another type may
    // be stored with this binding.
    out.targetObject = &behaviour;
    return classID;
}
