/*
 * Lets animation curves read and write a light's properties. The constructor hashes each property
 * path into a key; binding hashes the clip's attribute name in the same way and stores the address
 * of the matching key in the curve's target. Reads and writes turn that address back into an index
 * and switch on it. Bound targets therefore point into the one shared binding object and are valid
 * only while it lives, from CreateLightPropertyBinding to DestroyLightPropertyBinding.
 */
#include "Runtime/Animation/LightBinding/LightPropertyBinding.h"

#include <cstring>

#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Core/Hash/CRC32.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"

namespace
{
// The values index kPropertyPaths and m_Keys, so both lists must keep the same order. The four
// colour channels must also stay adjacent, because SetFloatValue subtracts kColorR to pick one.
enum LightProperty
{
    kColorR,
    kColorG,
    kColorB,
    kColorA,
    kCookieSize,
    kDrawHalo,
    kIntensity,
    kRange,
    kShadowStrength,
    kShadowBias,
    kShadowNormalBias,
    kSpotAngle,
};

// Needs exactly kPropertyCount strings: with fewer, the rest would be null and the constructor
// would pass null to strlen.
const char* const kPropertyPaths[LightPropertyBinding::kPropertyCount] = {
    "m_Color.r",
    "m_Color.g",
    "m_Color.b",
    "m_Color.a",
    "m_CookieSize",
    "m_DrawHalo",
    "m_Intensity",
    "m_Range",
    "m_Shadows.m_Strength",
    "m_Shadows.m_Bias",
    "m_Shadows.m_NormalBias",
    "m_SpotAngle",
};

// Used for the table as well as for names from clips; the two match only while they are hashed
// alike.
uint32_t KeyOf(const char* text, size_t length)
{
    return CRC32End(CRC32Update(CRC32Begin(), text, length));
}

// Gives null for a null target or an object that is not a Light. BindCurve fills in only
// target.target, so targetObject has to be set by its caller.
Light* LightOf(const CurveBindingTarget& target)
{
    return dynamic_cast<Light*>(target.targetObject);
}

LightPropertyBinding* g_LightPropertyBinding = nullptr;
}

LightPropertyBinding::LightPropertyBinding()
{
    for (int i = 0; i < kPropertyCount; ++i)
        m_Keys[i] = KeyOf(kPropertyPaths[i], std::strlen(kPropertyPaths[i]));
}

int LightPropertyBinding::FindProperty(uint32_t key) const
{
    for (int i = 0; i < kPropertyCount; ++i)
        if (m_Keys[i] == key)
            return i;
    return -1;
}

// A bound curve keeps the address of its property's key.
int LightPropertyBinding::IndexOf(const CurveBindingTarget& target) const
{
    // The offset from the first key is the property's index: m_Keys + 5 is kDrawHalo. An address
    // outside the table gives -1, which the switches treat as no property.
    const uint32_t* key = static_cast<const uint32_t*>(target.target);
    if (key < m_Keys || key >= m_Keys + kPropertyCount)
        return -1;
    return static_cast<int>(key - m_Keys);
}

bool LightPropertyBinding::BindAttributeName(const std::string& attributeName, uint32_t, GenericBinding& binding) const
{
    // The attribute is overwritten even when the name turns out to be unknown; the return value
    // alone tells whether it can be used.
    binding.attribute = KeyOf(attributeName.data(), attributeName.size());
    return FindProperty(binding.attribute) >= 0;
}

int32_t LightPropertyBinding::BindCurve(Object* component, const GenericBinding& binding,
                                        CurveBindingTarget& target) const
{
    // Light properties are plain numbers or flags, so a curve of object references is turned down
    // before its key is looked up.
    if (binding.isPPtrCurve || dynamic_cast<Light*>(component) == nullptr)
        return kNotBound;
    const int index = FindProperty(binding.attribute);
    if (index < 0)
        return kNotBound;
    // The const_cast only satisfies the field's type; this class never writes through the address.
    target.target = const_cast<uint32_t*>(&m_Keys[index]);
    // The returned class ID tells the caller the kind of value; the halo is the one flag among the
    // twelve.
    return index == kDrawHalo ? kBoolValueClassID : kFloatValueClassID;
}

float LightPropertyBinding::GetFloatValue(const CurveBindingTarget& target) const
{
    const Light* light = LightOf(target);
    if (light == nullptr)
        return 0.0f;
    const SharedLightData& data = light->GetSharedLightData();
    switch (IndexOf(target))
    {
    case kColorR:
        return data.m_Color.r;
    case kColorG:
        return data.m_Color.g;
    case kColorB:
        return data.m_Color.b;
    case kColorA:
        return data.m_Color.a;
    case kCookieSize:
        return data.m_CookieSize;
    case kDrawHalo:
        return data.m_DrawHalo ? 1.0f : 0.0f;
    case kIntensity:
        return data.m_Intensity;
    case kRange:
        return data.m_Range;
    case kShadowStrength:
        return data.m_Shadows.m_Strength;
    case kShadowBias:
        return data.m_Shadows.m_Bias;
    case kShadowNormalBias:
        return data.m_Shadows.m_NormalBias;
    case kSpotAngle:
        return data.m_SpotAngle;
    default:
        return 0.0f;
    }
}

void LightPropertyBinding::SetFloatValue(const CurveBindingTarget& target, float value) const
{
    Light* light = LightOf(target);
    if (light == nullptr)
        return;
    const int index = IndexOf(target);
    switch (index)
    {
    case kColorR:
    case kColorG:
    case kColorB:
    case kColorA:
    {
        // A curve carries one channel, so the whole colour is read, one entry replaced and the
        // colour set again. This keeps the other three: kColorB gives index 2 - 0 = 2, the address
        // of b.
        ColorRGBAf color = light->GetColor();
        float* const channels[] = {&color.r, &color.g, &color.b, &color.a};
        *channels[index - kColorR] = value;
        light->SetColor(color);
        break;
    }
    // These two check the cookie and clamp the angle before the derived data.
    case kCookieSize:
        light->SetCookieSize(value);
        break;
    case kSpotAngle:
        light->SetSpotAngle(value);
        break;
    case kDrawHalo:
        // Anything but zero switches the halo on, so a blended 0.25 does too; reading it back
        // gives 1.
        light->SetDrawHalo(value != 0.0f);
        break;
    case kIntensity:
        light->SetIntensity(value);
        break;
    case kRange:
        light->SetRange(value);
        break;
    // Shadow values are stored as they come; the next consistency check clamps them.
    case kShadowStrength:
    case kShadowBias:
    case kShadowNormalBias:
    {
        // The reference below points into this local copy, so the light changes only when
        // SetShadows hands the whole set back.
        ShadowSettings shadows = light->GetShadows();
        float& field = index == kShadowStrength ? shadows.m_Strength
                       : index == kShadowBias   ? shadows.m_Bias
                                                : shadows.m_NormalBias;
        field = value;
        light->SetShadows(shadows);
        break;
    }
    default:
        break;
    }
}

void LightPropertyBinding::SetObjectReferenceValue(const CurveBindingTarget&, int32_t) const {}

int32_t LightPropertyBinding::GetObjectReferenceValue(const CurveBindingTarget&) const
{
    return 0;
}

void CreateLightPropertyBinding()
{
    // Without the animation system nothing could use the binding.
    CurveBindingRegistry* registry = GetCurveBindingRegistry();
    if (registry == nullptr)
        return;
    // A repeated call registers the same object again, so curves already bound keep valid key
    // addresses.
    if (g_LightPropertyBinding == nullptr)
        g_LightPropertyBinding = KOVEX_NEW(LightPropertyBinding, MemLabel::Animation)();
    registry->Register(kClassLight, kLightBindingType, g_LightPropertyBinding);
}

void DestroyLightPropertyBinding()
{
    if (g_LightPropertyBinding == nullptr)
        return;
    CurveBindingRegistry* registry = GetCurveBindingRegistry();
    // Unregistered only if the registry still holds this object, so another binding registered for
    // the type is left in place. It must happen before the delete, or the registry would keep a
    // dangling pointer.
    if (registry != nullptr && registry->GetCustomBinding(kLightBindingType) == g_LightPropertyBinding)
        registry->Register(kClassLight, kLightBindingType, nullptr);
    KOVEX_DELETE(g_LightPropertyBinding, MemLabel::Animation);
    g_LightPropertyBinding = nullptr;
}

const LightPropertyBinding* GetLightPropertyBinding()
{
    return g_LightPropertyBinding;
}

void RegisterLightAnimationBinding()
{
    // Nothing is created here; the two functions are only handed over as the class's callbacks.
    SetClassLifecycleCallbacks(kClassLight, &CreateLightPropertyBinding, &DestroyLightPropertyBinding);
}
