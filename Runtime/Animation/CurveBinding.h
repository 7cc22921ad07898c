// How one animated curve reaches what it animates. A GenericBinding names
// the target by path hash, class, attribute and script; binding it yields a
// CurveBindingTarget of a kind: a transform channel (1-4), a float field
// (5), a one-byte boolean field (6), a GameObject's active state (7), an
// object reference in a script field (9), or a custom type whose module
// binding (IAnimationBinding) reads and writes the value itself. A
// zero-filled target is an unbound curve, skipped everywhere.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Core/Containers/dynamic_array.h"

class Object;
class Transform;
class IAnimationBinding;
struct PropertyBindingTable;
namespace kinetra
{
struct ValueArray;
}
struct AnimatorBoundSet;

enum CurveBindingKind : int32_t
{
    kUnbound = 0,
    kBindPosition = 1,
    kBindRotation = 2,
    kBindScale = 3,
    kBindEulerRotation = 4,
    kBindFloat = 5,
    kBindBool = 6,
    kBindGameObjectActive = 7,
    kBindScriptObjectReference = 9,
};

// What a binding answers: the class of the value it takes.
constexpr int32_t kBoolValueClassID = 100001;
constexpr int32_t kFloatValueClassID = 100002;
constexpr int32_t kNotBound = -1;
// Custom binding types 0-25.
constexpr int kCustomBindingTypeCount = 26;
constexpr int kPerClassTableCount = 327;
// The awake mode that tells an object animation rewrote its fields.
constexpr int kAnimatedAwakeMode = 16;

struct CurveBindingTarget
{
    void* target = nullptr;
    int32_t kind = kUnbound;
    IAnimationBinding* binding = nullptr;
    Object* targetObject = nullptr;
};

// A module's binding of its own properties; modules own the objects.
class IAnimationBinding
{
public:
    virtual float GetFloatValue(const CurveBindingTarget& target) const = 0;
    virtual void SetFloatValue(const CurveBindingTarget& target, float value) const = 0;
    virtual void SetObjectReferenceValue(const CurveBindingTarget& target, int32_t instanceID) const = 0;
    virtual int32_t GetObjectReferenceValue(const CurveBindingTarget& target) const = 0;
    // Turns a property name into the binding's attribute; bit 0 of flags
    // marks an object-reference curve.
    virtual bool BindAttributeName(const std::string& attributeName, uint32_t flags,
                                   GenericBinding& binding) const = 0;
    // May write only target.target; the value class ID or -1.
    virtual int32_t BindCurve(Object* component, const GenericBinding& binding, CurveBindingTarget& target) const = 0;

protected:
    ~IAnimationBinding() = default;
};

class CurveBindingRegistry
{
public:
    CurveBindingRegistry();
    ~CurveBindingRegistry();
    CurveBindingRegistry(const CurveBindingRegistry&) = delete;
    CurveBindingRegistry& operator=(const CurveBindingRegistry&) = delete;

    // A later registration of the same type replaces the earlier.
    void Register(int32_t classID, int32_t customType, IAnimationBinding* binding);
    IAnimationBinding* GetCustomBinding(int32_t customType) const;

    // transform is the one whose path the binding names; out starts zeroed.
    int32_t BindFloatCurve(const GenericBinding& binding, Transform* transform, CurveBindingTarget& out);
    int32_t BindObjectReferenceCurve(const GenericBinding& binding, Transform* transform, CurveBindingTarget& out);
    int32_t BindComponentProperty(const GenericBinding& binding, Transform* transform, CurveBindingTarget& out);
    int32_t BindScriptProperty(const GenericBinding& binding, Transform* transform, CurveBindingTarget& out);

    // Drops the tables of script classes (their fields may have changed).
    void ResetScriptTables();
    const PropertyBindingTable* GetClassTable(int classID) const;

private:
    int32_t BindCustom(const GenericBinding& binding, Transform* transform, CurveBindingTarget& out);

    dynamic_array<IAnimationBinding*> m_CustomBindings{MemLabel::DynamicArray};
    dynamic_array<PropertyBindingTable*> m_ClassTables{MemLabel::DynamicArray};
    dynamic_array<PropertyBindingTable*> m_ScriptTables{MemLabel::DynamicArray};
    uint32_t m_IsActiveHash;
};

// Null before start-up and after shut-down.
CurveBindingRegistry* GetCurveBindingRegistry();
void CreateCurveBindingRegistry();
void DestroyCurveBindingRegistry();

float GetCurveFloatValue(const CurveBindingTarget& target);
// Whether the stored value changed (kinds 5 and 6 only).
bool SetCurveFloatValue(const CurveBindingTarget& target, float value);
int32_t GetCurveObjectReferenceValue(const CurveBindingTarget& target);
bool SetCurveObjectReferenceValue(const CurveBindingTarget& target, int32_t instanceID);
void NotifyAnimatedObject(Object* object);

// A frame's values into every bound float and object-reference curve;
// each object rewritten hears it once per run of its curves.
void WriteFloatCurveValues(const AnimatorBoundSet& set, const kinetra::ValueArray& values);
void WriteObjectReferenceCurveValues(const AnimatorBoundSet& set, const kinetra::ValueArray& values);
