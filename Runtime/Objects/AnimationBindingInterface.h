// What a module needs to animate its own properties: a curve's stored
// binding (GenericBinding), the target a bound curve writes through
// (CurveBindingTarget), the binding object a module implements
// (IAnimationBinding) and the animation module's interface that takes the
// registrations (IAnimation, published in the module slot while the
// animation system's binding registry exists). It sits below every library
// that registers a binding; the animation library implements it.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Objects/PPtr.h"

class Animator;
class Object;
class SharedMeshData;
class IAnimationBinding;

// What one curve of a clip's compiled form animates: the transform path
// hash, the attribute (1 position, 2 rotation, 3 scale, 4 Euler rotation on
// transforms; a property hash otherwise), the script for script fields, the
// component class, a custom binding type and whether the samples are object
// references. A stored binding is 24 bytes with no alignment inside.
struct GenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    PPtr<Object> script;
    uint16_t classID = 0;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;

    static const char* GetTypeString() { return "GenericBinding"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(path);
        TRANSFER(attribute);
        TRANSFER(script);
        TRANSFER(classID);
        TRANSFER(customType);
        TRANSFER(isPPtrCurve);
    }
};

// What a binding answers: the class of the value it takes.
constexpr int32_t kBoolValueClassID = 100001;
constexpr int32_t kFloatValueClassID = 100002;
constexpr int32_t kNotBound = -1;

// A bound curve. A zero-filled target is an unbound curve, skipped
// everywhere; a module's binding keeps what it needs in target.
struct CurveBindingTarget
{
    void* target = nullptr;
    int32_t kind = 0;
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
    virtual bool BindAttributeName(const std::string& attributeName, uint32_t flags, GenericBinding& binding) const = 0;
    // May write only target.target; the value class ID or -1.
    virtual int32_t BindCurve(Object* component, const GenericBinding& binding, CurveBindingTarget& target) const = 0;

protected:
    ~IAnimationBinding() = default;
};

// What a skinned mesh hands the skin pose job (GetSkinPoseHook) to get the
// matrices of its bones from an Animator whose hierarchy is stripped. The
// mesh allocates it under TempJobAlloc and takes a reference on its shared
// mesh data; the job releases both.
struct SkinPoseJobRecord
{
    Animator* animator = nullptr;
    // Per bone its node in the Animator's avatar skeleton.
    const int32_t* boneNodeIndices = nullptr;
    int32_t rootNodeIndex = 0;
    int32_t boneCount = 0;
    // The bind poses, one per bone; null when none are wanted.
    SharedMeshData* sharedMeshData = nullptr;
    // Each bone's global matrix as it is, not relative to the root.
    uint8_t globalPose = 0;
    Matrix4x4f* output = nullptr;
};

class IAnimation
{
public:
    // The avatar skeleton nodes of a skinned mesh's bones, by path hash:
    // false for an Animator that keeps its transform hierarchy, and (with an
    // error) when a bone is not in the avatar skeleton.
    virtual bool GetSkeletonNodeIndices(Animator& animator, const uint32_t* hashes, int count, uint16_t* indices) = 0;
    // A later registration of the same binding type replaces the earlier.
    virtual void RegisterBinding(int32_t classID, int32_t bindingType, IAnimationBinding* binding) = 0;
    // Clears the type only while it still holds this binding.
    virtual void UnregisterBinding(int32_t classID, int32_t bindingType, IAnimationBinding* binding) = 0;
    // The fence of the jobs that read the Animator's pose: a skin pose job
    // is scheduled after it and takes its place, and the Animator waits for
    // it before it evaluates or releases its pose again.
    virtual JobFence& GetAnimatorFence(Animator& animator) = 0;
    // The component as an Animator; null for any other.
    virtual Animator* AsAnimator(Object& component) = 0;

protected:
    ~IAnimation() = default;
};
