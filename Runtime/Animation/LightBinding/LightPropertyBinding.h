// Animation of a Light's properties. Clips name twelve of them by path
// ("m_Color.r" .. "m_SpotAngle"); the binding turns a path into its key,
// says whether the value is a float or a flag, and reads and writes the
// value through the light's own setters, so copy-on-write, the clamps and
// the derived data stay right.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Animation/CurveBinding.h"

// The custom binding type lights register under.
constexpr int32_t kLightBindingType = 25;

class LightPropertyBinding : public IAnimationBinding
{
public:
    static constexpr int kPropertyCount = 12;

    LightPropertyBinding();

    float GetFloatValue(const CurveBindingTarget& target) const override;
    void SetFloatValue(const CurveBindingTarget& target, float value) const override;
    void SetObjectReferenceValue(const CurveBindingTarget& target, int32_t instanceID) const override;
    int32_t GetObjectReferenceValue(const CurveBindingTarget& target) const override;
    bool BindAttributeName(const std::string& attributeName, uint32_t flags, GenericBinding& binding) const override;
    int32_t BindCurve(Object* component, const GenericBinding& binding, CurveBindingTarget& target) const override;

    // The property's index for a key, or -1.
    int FindProperty(uint32_t key) const;
    uint32_t GetKey(int index) const { return m_Keys[index]; }

private:
    int IndexOf(const CurveBindingTarget& target) const;

    uint32_t m_Keys[kPropertyCount];
};

// Made once and registered with the animation system's binding registry
// for lights, only when that system is running; the light class's start-up
// and clean-up.
void CreateLightPropertyBinding();
void DestroyLightPropertyBinding();
// Null outside those two.
const LightPropertyBinding* GetLightPropertyBinding();

// Makes the binding part of the Light class's start-up and clean-up.
void RegisterLightAnimationBinding();
