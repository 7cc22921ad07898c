/*
 * Resolves animation bindings to the objects and fields they drive, then reads and writes values
 * through them. The registry picks a route by custom type and class, and keeps property tables per
 * component class and per script class so that later binds can reuse them. The resulting
 * CurveBindingTarget is handled by free functions that switch on its kind. The two frame writers
 * at the end push value arrays through those setters and notify the objects that changed. One
 * global registry is shared by all of this, and its script tables must be dropped when script
 * classes change.
 */
#include "Runtime/Animation/CurveBinding.h"

#include <cstring>

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AnimatorBoundSet.h"
#include "Runtime/Animation/HumanoidCurveNames.h"
#include "Runtime/Animation/PropertyBindingTable.h"
#include "Runtime/Animation/ScriptFieldBinding.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingClasses.h"

namespace
{
CurveBindingRegistry* g_CurveBindingRegistry = nullptr;

// This callback is registered once and can fire while no registry exists, hence the null test.
void ResetScriptTablesOfRegistry()
{
    if (g_CurveBindingRegistry != nullptr)
        g_CurveBindingRegistry->ResetScriptTables();
}

void StartCurveBindingRegistry(void*)
{
    CreateCurveBindingRegistry();
}
void StopCurveBindingRegistry(void*)
{
    DestroyCurveBindingRegistry();
}

const InitCleanupRegistration s_CurveBindingRegistryLifetime(&StartCurveBindingRegistry, &StopCurveBindingRegistry, 0);

// Animated booleans arrive as floats, so values within 0.001 of zero count as false: 0.0005 is
// false, while 1 and -1 are true. NaN fails both comparisons and is false as well.
bool IsTrue(float value)
{
    return value > 0.001f || value < -0.001f;
}

// The component a custom binding animates on the transform's GameObject.
Kovex::Component* FindBoundComponent(const GenericBinding& binding, Transform* transform)
{
    Kovex::GameObject* gameObject = transform->GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    if (binding.classID != kClassMonoBehaviour)
        return gameObject->QueryComponentDerivedFrom(binding.classID);
    MonoScript* script = dynamic_cast<MonoScript*>(PPtrToObject(binding.script.GetInstanceID()));
    if (script == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        auto* behaviour = dynamic_cast<MonoBehaviour*>(&gameObject->GetComponentAtIndex(i));
        // The script must match exactly here, unlike in BindScriptProperty, which also accepts a
        // script derived from the one named.
        if (behaviour != nullptr && behaviour->GetScript() == script)
            return behaviour;
    }
    return nullptr;
}
}

CurveBindingRegistry* GetCurveBindingRegistry()
{
    return g_CurveBindingRegistry;
}

void CreateCurveBindingRegistry()
{
    if (g_CurveBindingRegistry == nullptr)
        g_CurveBindingRegistry = KOVEX_NEW_ALIGNED(CurveBindingRegistry, MemLabel::Animation, 16)();
    // Published only once the registry exists, and withdrawn before it is deleted in
    // DestroyCurveBindingRegistry, so the two orders mirror each other. A repeated call keeps the
    // current registry but publishes again.
    PublishAnimationModule(true);
}

void DestroyCurveBindingRegistry()
{
    PublishAnimationModule(false);
    KOVEX_DELETE(g_CurveBindingRegistry, MemLabel::Animation);
    g_CurveBindingRegistry = nullptr;
}

CurveBindingRegistry::CurveBindingRegistry() : m_IsActiveHash(HashName("m_IsActive"))
{
    // Both arrays get their full size up front, so a checked ID can index them directly. A null
    // slot means no binding registered, or no table built yet.
    m_CustomBindings.resize_initialized(kCustomBindingTypeCount, nullptr);
    m_ClassTables.resize_initialized(kPerClassTableCount, nullptr);
    // Script classes may change whenever the scripting manager fills or
    // clears its class caches (the caller runs both kinds unchecked).
    static const bool s_ResetEntered = []
    {
        RegisterCommonScriptingClassesCallbacks(&ResetScriptTablesOfRegistry, &ResetScriptTablesOfRegistry);
        return true;
    }();
    (void)s_ResetEntered;
}

// The property tables belong to the registry and go with it. Custom bindings are only pointed to,
// so whoever registered them keeps ownership.
CurveBindingRegistry::~CurveBindingRegistry()
{
    for (PropertyBindingTable* table : m_ClassTables)
        DestroyPropertyBindingTable(table);
    ResetScriptTables();
}

// The class ID is ignored: the custom type alone picks the slot, and a type outside 0-25 is
// dropped silently.
void CurveBindingRegistry::Register(int32_t, int32_t customType, IAnimationBinding* binding)
{
    if (customType >= 0 && customType < kCustomBindingTypeCount)
        m_CustomBindings[size_t(customType)] = binding;
}

void CurveBindingRegistry::Unregister(int32_t, int32_t customType, IAnimationBinding* binding)
{
    if (customType >= 0 && customType < kCustomBindingTypeCount && m_CustomBindings[size_t(customType)] == binding)
        m_CustomBindings[size_t(customType)] = nullptr;
}

IAnimationBinding* CurveBindingRegistry::GetCustomBinding(int32_t customType) const
{
    return customType >= 0 && customType < kCustomBindingTypeCount ? m_CustomBindings[size_t(customType)] : nullptr;
}

// The list is emptied after its tables are destroyed, so the next BindScriptProperty finds no
// match and builds a fresh table from the current class.
void CurveBindingRegistry::ResetScriptTables()
{
    for (PropertyBindingTable* table : m_ScriptTables)
        DestroyPropertyBindingTable(table);
    m_ScriptTables.clear();
}

// Gives null for an ID out of range and also for a class that no curve has bound yet, because
// tables are built on first use.
const PropertyBindingTable* CurveBindingRegistry::GetClassTable(int classID) const
{
    return classID >= 0 && classID < kPerClassTableCount ? m_ClassTables[size_t(classID)] : nullptr;
}

int32_t CurveBindingRegistry::BindCustom(const GenericBinding& binding, Transform* transform, CurveBindingTarget& out)
{
    Kovex::Component* component = FindBoundComponent(binding, transform);
    IAnimationBinding* custom = GetCustomBinding(binding.customType);
    if (component == nullptr || custom == nullptr)
        return kNotBound;
    // Filled in a local copy so that out stays as it was if the custom binding refuses.
    CurveBindingTarget local;
    local.kind = binding.customType;
    local.binding = custom;
    local.targetObject = component;
    const int32_t classID = custom->BindCurve(component, binding, local);
    if (classID == kNotBound)
        return kNotBound;
    out = local;
    return classID;
}

// The order of the tests matters: a custom type wins over the class, and scripts and the Animator
// are taken out before the general component route. The result is the class ID of the value type,
// or kNotBound.
int32_t CurveBindingRegistry::BindFloatCurve(const GenericBinding& binding, Transform* transform,
                                             CurveBindingTarget& out)
{
    if (transform == nullptr)
        return kNotBound;
    if (binding.customType != 0)
        return BindCustom(binding, transform, out);
    if (binding.classID == kClassMonoBehaviour)
        return BindScriptProperty(binding, transform, out);
    // Reports a float value but leaves out untouched. With the zeroed target that callers pass in,
    // the curve counts as bound yet the frame writers skip it.
    if (binding.classID == kClassAnimator)
        return kFloatValueClassID;
    if (binding.classID != kClassGameObject)
        return BindComponentProperty(binding, transform, out);
    // The animated root itself never deactivates.
    if (binding.attribute != m_IsActiveHash || binding.path == 0)
        return kNotBound;
    out = CurveBindingTarget();
    out.kind = kBindGameObjectActive;
    out.targetObject = transform->GetGameObjectPtr();
    return kBoolValueClassID;
}

// Object references are reached only through a custom binding or a script field; built-in
// components have no other route here.
int32_t CurveBindingRegistry::BindObjectReferenceCurve(const GenericBinding& binding, Transform* transform,
                                                       CurveBindingTarget& out)
{
    if (transform == nullptr)
        return kNotBound;
    if (binding.customType != 0)
        return BindCustom(binding, transform, out);
    if (binding.classID == kClassMonoBehaviour)
        return BindScriptProperty(binding, transform, out);
    return kNotBound;
}

int32_t CurveBindingRegistry::BindComponentProperty(const GenericBinding& binding, Transform* transform,
                                                    CurveBindingTarget& out)
{
    Kovex::GameObject* gameObject = transform->GetGameObjectPtr();
    Kovex::Component* component =
        gameObject != nullptr ? gameObject->QueryComponentDerivedFrom(binding.classID) : nullptr;
    if (component == nullptr)
        return kNotBound;
    // The table is kept per class of the component found, not per class the
    // curve names: a curve naming a base class (from clip data) can meet
    // components of different classes below it, and one class's field
    // offsets written into another would corrupt it.
    const int classID = component->GetClassID();
    if (classID < 0 || classID >= kPerClassTableCount)
        return kNotBound;
    // This is a reference to the slot itself, so assigning to table also stores the new table for
    // later binds. The first component met of a class serves as the model for its layout.
    PropertyBindingTable*& table = m_ClassTables[size_t(classID)];
    if (table == nullptr)
        table = BuildPropertyBindingTable(classID, *component);
    return LookupPropertyBinding(*table, binding, component, component, out);
}

// Clears out before anything can fail, so a failed bind leaves an unbound target rather than the
// previous one.
int32_t CurveBindingRegistry::BindScriptProperty(const GenericBinding& binding, Transform* transform,
                                                 CurveBindingTarget& out)
{
    out = CurveBindingTarget();
    auto* script = dynamic_cast<MonoScript*>(PPtrToObject(binding.script.GetInstanceID()));
    ScriptingClassPtr scriptClass = script != nullptr ? script->GetScriptClass() : nullptr;
    Kovex::GameObject* gameObject = transform->GetGameObjectPtr();
    if (scriptClass == nullptr || gameObject == nullptr)
        return kNotBound;
    // The first behaviour running the script or a script derived from it.
    MonoBehaviour* behaviour = nullptr;
    for (int i = 0; i < gameObject->GetComponentCount() && behaviour == nullptr; ++i)
    {
        auto* candidate = dynamic_cast<MonoBehaviour*>(&gameObject->GetComponentAtIndex(i));
        ScriptingClassPtr klass = candidate != nullptr ? candidate->GetScriptClass() : nullptr;
        if (klass != nullptr && (klass == scriptClass || scripting_class_is_subclass_of(klass, scriptClass)))
            behaviour = candidate;
    }
    // A behaviour without a script instance has no fields to animate, so the bind fails even
    // though the component was found.
    if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
        return kNotBound;
    // Tables are keyed by the class the behaviour really has, not the one the binding names. A
    // curve naming a base script that lands on a derived one uses the derived class's table.
    ScriptingClassPtr klass = behaviour->GetScriptClass();
    PropertyBindingTable* table = nullptr;
    for (PropertyBindingTable* candidate : m_ScriptTables)
        if (candidate->scriptClass == klass)
            table = candidate;
    if (table == nullptr)
    {
        table = BuildScriptPropertyBindingTable(*behaviour);
        // A failed build is not remembered, so the next bind of this class tries again.
        if (table == nullptr)
            return kNotBound;
        m_ScriptTables.push_back(table);
    }
    return BindScriptField(*table, binding, *behaviour, out);
}

float GetCurveFloatValue(const CurveBindingTarget& target)
{
    switch (target.kind)
    {
    case kBindFloat:
        return *static_cast<const float*>(target.target);
    case kBindBool:
        return *static_cast<const uint8_t*>(target.target) != 0 ? 1.0f : 0.0f;
    case kBindGameObjectActive:
        return static_cast<Kovex::GameObject*>(target.targetObject)->IsSelfActive() ? 1.0f : 0.0f;
    default:
        // Script floats and bools have no case above, so they land here too. Without a binding the
        // value reads as 0.
        return target.binding != nullptr ? target.binding->GetFloatValue(target) : 0.0f;
    }
}

// The result tells WriteCurveValues whether the object needs notifying. Setting the active state
// or going through a custom binding returns false even when something changed, so no notification
// follows from there.
bool SetCurveFloatValue(const CurveBindingTarget& target, float value)
{
    switch (target.kind)
    {
    case kBindGameObjectActive:
        static_cast<Kovex::GameObject*>(target.targetObject)->SetActive(IsTrue(value));
        return false;
    case kBindBool:
    {
        uint8_t& stored = *static_cast<uint8_t*>(target.target);
        const uint8_t next = IsTrue(value) ? 1 : 0;
        // Bytes are compared, not truth values: a stored 2 already reads as true, but writing true
        // turns it into 1 and counts as a change.
        const bool changed = stored != next;
        stored = next;
        return changed;
    }
    case kBindFloat:
    {
        float& stored = *static_cast<float*>(target.target);
        // The comparison is exact, so the smallest difference counts as a change. NaN never equals
        // itself, so writing it reports a change each time.
        const bool changed = stored != value;
        stored = value;
        return changed;
    }
    case kBindScriptFloat:
    case kBindScriptBool:
        return SetScriptFieldFloat(target, value);
    default:
        if (target.binding != nullptr)
            target.binding->SetFloatValue(target, value);
        return false;
    }
}

int32_t GetCurveObjectReferenceValue(const CurveBindingTarget& target)
{
    return target.binding != nullptr ? target.binding->GetObjectReferenceValue(target) : 0;
}

bool SetCurveObjectReferenceValue(const CurveBindingTarget& target, int32_t instanceID)
{
    if (target.kind == kBindScriptObjectReference)
        return SetScriptFieldObjectReference(target, instanceID);
    if (target.binding != nullptr)
        target.binding->SetObjectReferenceValue(target, instanceID);
    return false;
}

// Null is accepted because WriteCurveValues starts with no previous object.
void NotifyAnimatedObject(Object* object)
{
    if (object != nullptr)
        object->AwakeAfterLoad(kAnimatedAwakeMode);
}

namespace
{
// Shared loop of the two frame writers: write stores value i and says whether it changed
// something. Notification waits until a change lands on another object, so changes on A, A, B, A
// notify A, B and A again. Curves that changed nothing are skipped before the comparison and do
// not break a run, so curves kept together by object cost fewer calls.
template <class Write>
void WriteCurveValues(const dynamic_array<CurveBindingTarget>& curves, bool flagRectTransforms, Write write)
{
    Object* previous = nullptr;
    for (size_t i = 0; i < curves.size(); ++i)
    {
        const CurveBindingTarget& curve = curves[i];
        if (curve.kind == kUnbound || !write(curve, i))
            continue;
        Object* object = curve.targetObject;
        // The field was written directly, bypassing the transform's own setters, so the position
        // change is flagged by hand. It has to happen before the object is notified.
        if (flagRectTransforms && object != nullptr && object->IsDerivedFromClassID(kClassRectTransform))
            static_cast<Transform*>(object)->AddPendingChanges(kPositionChanged);
        if (object != previous)
        {
            NotifyAnimatedObject(previous);
            previous = object;
        }
    }
    // The last run has no following object to trigger its notification. If nothing changed,
    // previous is still null and nothing happens.
    NotifyAnimatedObject(previous);
}
}

void WriteFloatCurveValues(const AnimatorBoundSet& set, const kinetra::BoundValueArray& values)
{
    // Curve i takes value i. If there are fewer values than curves, the surplus curves keep their
    // values and cause no notification.
    WriteCurveValues(set.floatCurves, true,
                     [&](const CurveBindingTarget& curve, size_t i)
                     { return i < values.floats.size() && SetCurveFloatValue(curve, values.floats[i]); });
}

void WriteObjectReferenceCurveValues(const AnimatorBoundSet& set, const kinetra::BoundValueArray& values)
{
    // Object references are instance IDs held in the integer array. They do not move a rect
    // transform, so that flagging is switched off.
    WriteCurveValues(set.pptrCurves, false,
                     [&](const CurveBindingTarget& curve, size_t i)
                     { return i < values.ints.size() && SetCurveObjectReferenceValue(curve, values.ints[i]); });
}
