// How one animated curve reaches what it animates. A GenericBinding names
// the target by path hash, class, attribute and script; binding it yields a
// CurveBindingTarget of a kind: a transform channel (1-4), a float field
// (5), a one-byte boolean field (6), a GameObject's active state (7), an
// object reference in a script field (9), a script's float or bool field
// (105, 106), or a custom type whose module
// binding (IAnimationBinding) reads and writes the value itself. A
// zero-filled target is an unbound curve, skipped everywhere.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Objects/AnimationBindingInterface.h"

class Object;
class Transform;
struct PropertyBindingTable;
namespace kinetra
{
struct BoundValueArray;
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
    // Float and bool fields of a script instance, reached through their
    // behaviour (ScriptFieldBinding.h).
    kBindScriptFloat = 105,
    kBindScriptBool = 106,
};

// Custom binding types 0-25.
constexpr int kCustomBindingTypeCount = 26;
constexpr int kPerClassTableCount = 327;
// The awake mode that tells an object animation rewrote its fields.
constexpr int kAnimatedAwakeMode = 16;

class CurveBindingRegistry
{
public:
    CurveBindingRegistry();
    ~CurveBindingRegistry();
    CurveBindingRegistry(const CurveBindingRegistry&) = delete;
    CurveBindingRegistry& operator=(const CurveBindingRegistry&) = delete;

    // A later registration of the same type replaces the earlier.
    void Register(int32_t classID, int32_t customType, IAnimationBinding* binding);
    // Clears the type only while it still holds this binding.
    void Unregister(int32_t classID, int32_t customType, IAnimationBinding* binding);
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
    // By the class ID of the components bound, each built from its own layout.
    dynamic_array<PropertyBindingTable*> m_ClassTables{MemLabel::DynamicArray};
    dynamic_array<PropertyBindingTable*> m_ScriptTables{MemLabel::DynamicArray};
    uint32_t m_IsActiveHash;
};

// Null before start-up and after shut-down. The animation module's
// interface (IAnimation) is published while the registry exists.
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
void WriteFloatCurveValues(const AnimatorBoundSet& set, const kinetra::BoundValueArray& values);
void WriteObjectReferenceCurveValues(const AnimatorBoundSet& set, const kinetra::BoundValueArray& values);
