/*
 * Lets animation curves drive a renderer's material slots and the property values it draws with.
 * BindAttributeName turns a curve's property name into a 32-bit attribute, BindCurve puts that
 * attribute into the target's pointer field, and the get and set methods unpack it on each call.
 * The two binding objects hold no state, so one of each serves all renderers. Property writes go
 * to the renderer's own property sheet and leave its materials untouched; reads try that sheet
 * first and then the materials.
 */
#include "Runtime/Renderers/RendererAnimationBindings.h"

#include <cstring>

#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/IEnlighten.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
constexpr int32_t kMaterialReferenceValue = 21;
constexpr const char kMaterialSlotPrefix[] = "m_Materials.Array.data[";
constexpr const char kMaterialPropertyPrefix[] = "material.";

// A text shorter than the prefix is compared at its own length and comes out unequal, so it needs
// no length check.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Undoes the cast made in BindCurve. The field holds a number and not an address, so it must not
// be dereferenced.
uint32_t AttributeOf(const CurveBindingTarget& target)
{
    return uint32_t(reinterpret_cast<uintptr_t>(target.target));
}

// Null for a missing target as well as for an object of another class, so callers test the result.
Renderer* RendererOf(const CurveBindingTarget& target)
{
    return dynamic_cast<Renderer*>(target.targetObject);
}

// The slot index written as decimal digits up to the closing bracket; -1
// for anything else (a sign, no digits, more than an int holds).
int64_t ParseMaterialSlot(const std::string& name)
{
    size_t at = std::strlen(kMaterialSlotPrefix);
    const size_t close = name.find(']', at);
    // Nine digits reach 999999999 at most, which fits in an int. Leading zeros count as digits, so
    // ten characters are refused whatever their value.
    if (close == std::string::npos || close == at || close - at > 9)
        return -1;
    int64_t index = 0;
    for (; at < close; ++at)
    {
        if (name[at] < '0' || name[at] > '9')
            return -1;
        // For "m_Materials.Array.data[12]" the index goes 0, 1, 12.
        index = index * 10 + (name[at] - '0');
    }
    return index;
}

class MaterialSlotBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const CurveBindingTarget&) const override { return 0.0f; }
    void SetFloatValue(const CurveBindingTarget&, float) const override {}

    void SetObjectReferenceValue(const CurveBindingTarget& target, int32_t instanceID) const override
    {
        Renderer* renderer = RendererOf(target);
        const uint32_t slot = AttributeOf(target);
        // The slot is checked on each write and not just when bound, because the material list can
        // shrink while the curve stays bound.
        if (renderer != nullptr && slot < uint32_t(renderer->GetMaterialCount()))
            renderer->SetMaterial(instanceID, int(slot));
    }

    int32_t GetObjectReferenceValue(const CurveBindingTarget& target) const override
    {
        Renderer* renderer = RendererOf(target);
        const uint32_t slot = AttributeOf(target);
        if (renderer == nullptr || slot >= uint32_t(renderer->GetMaterialCount()))
            return 0;
        return renderer->GetMaterialID(int(slot));
    }

    bool BindAttributeName(const std::string& name, uint32_t flags, GenericBinding& binding) const override
    {
        // Bit 0 of the flags has to be set here and clear in MaterialPropertyBinding, so the two
        // bindings never claim the same curve.
        if ((flags & 1u) == 0 || !StartsWith(name, kMaterialSlotPrefix))
            return false;
        const int64_t slot = ParseMaterialSlot(name);
        if (slot < 0)
            return false;
        binding.attribute = uint32_t(slot);
        return true;
    }

    int32_t BindCurve(Object* component, const GenericBinding& binding, CurveBindingTarget& target) const override
    {
        if (dynamic_cast<Renderer*>(component) == nullptr)
            return kNotBound;
        target.target = reinterpret_cast<void*>(uintptr_t(binding.attribute));
        return kMaterialReferenceValue;
    }
};

FastPropertyName EmissionColorName()
{
    return FastPropertyName(FastPropertyName::GetID("_EmissionColor"));
}

// The index of a property of one kind in a sheet, -1 without it.
int FindSheetPropertyIndex(const ShaderPropertySheet& sheet, FastPropertyName name, int kind)
{
    // Searches the range of one kind only, so a float and a vector of the same name are not mixed
    // up.
    for (int i = sheet.GetKindBegin(kind); i < sheet.GetKindEnd(kind); ++i)
        if (sheet.GetNameAt(i) == name)
            return i;
    return -1;
}

float VectorComponent(const Vector4f& v, int component)
{
    // Copying by member name avoids relying on the layout of Vector4f, and the mask keeps the
    // index within the array.
    const float values[4] = {v.x, v.y, v.z, v.w};
    return values[component & 3];
}

class MaterialPropertyBinding final : public IAnimationBinding
{
public:
    // The sheet wins, because it holds what an earlier write put there. Without an entry in it,
    // the first material that has the property answers, even if a later slot holds another value.
    // If none has it, the result is 0.
    float GetFloatValue(const CurveBindingTarget& target) const override
    {
        Renderer* renderer = RendererOf(target);
        if (renderer == nullptr)
            return 0.0f;
        const uint32_t word = AttributeOf(target);
        // The word holds the property ID in its masked bits, the component in bits 28 and 29 and
        // the kind in the top two. A top pair equal to 2 is a plain float.
        const FastPropertyName name(int32_t(word & kMaterialPropertyIDMask));
        const int component = int((word >> 28) & 3u);
        const bool vector = (word & kMaterialPropertyPlainFloat) == 0;
        const bool plainFloat = (word >> 30) == 2u;
        if (const ShaderPropertySheet* sheet = renderer->GetCustomProperties())
        {
            if (vector)
            {
                const int index = FindSheetPropertyIndex(*sheet, name, kShaderPropVector);
                if (index >= 0)
                    return VectorComponent(sheet->GetVectorAt(index), component);
            }
            else if (plainFloat)
            {
                const int index = FindSheetPropertyIndex(*sheet, name, kShaderPropFloat);
                if (index >= 0)
                    return sheet->GetFloatAt(index);
            }
        }
        if (!vector && !plainFloat)
            return 0.0f;
        for (int i = 0; i < renderer->GetMaterialCount(); ++i)
        {
            PPtr<Kovex::Material> slot;
            slot.SetInstanceID(renderer->GetMaterialID(i));
            Kovex::Material* material = slot;
            if (material == nullptr || !material->HasProperty(name))
                continue;
            return vector ? VectorComponent(material->GetVector(name), component) : material->GetFloat(name);
        }
        return 0.0f;
    }

    void SetFloatValue(const CurveBindingTarget& target, float value) const override
    {
        Renderer* renderer = RendererOf(target);
        if (renderer == nullptr)
            return;
        const uint32_t word = AttributeOf(target);
        const FastPropertyName name(int32_t(word & kMaterialPropertyIDMask));
        const int component = int((word >> 28) & 3u);
        const bool vector = (word & kMaterialPropertyPlainFloat) == 0;
        // Fetched for writing, so a sheet that others still refer to is copied before it changes.
        ShaderPropertySheet* sheet = renderer->GetPropertySheetForWriting();
        if (vector)
            sheet->SetVectorComponent(name, component, Vector4f(0, 0, 0, 0), false, value);
        else if ((word >> 30) == 2u)
            sheet->SetFloat(name, value, false);
        // The hash depends on the contents, so it is computed again once the value is in.
        sheet->ComputeHash();

        // Realtime GI hears an animated emission colour once per write of its
        // third component.
        if (!vector || component != 2 || name != EmissionColorName() || renderer->GetDynamicLightmapIndex() > 0xFFFD)
            return;
        IEnlighten* gi = GetIEnlighten();
        const int index = FindSheetPropertyIndex(*sheet, name, kShaderPropVector);
        if (gi == nullptr || index < 0)
            return;
        // The whole vector is read back from the sheet, so the colour passed on has this write and
        // whatever the other components hold by now, including the fourth.
        const Vector4f color = sheet->GetVectorAt(index);
        gi->SetRendererEmissiveColor(*renderer, ColorRGBAf(color.x, color.y, color.z, color.w));
    }

    void SetObjectReferenceValue(const CurveBindingTarget&, int32_t) const override {}
    int32_t GetObjectReferenceValue(const CurveBindingTarget&) const override { return 0; }

    // Accepts "material.<name>" for a float and "material.<name>.<letter>" for one component of a
    // vector. The name ends at the first dot, and exactly one letter must follow it.
    bool BindAttributeName(const std::string& name, uint32_t flags, GenericBinding& binding) const override
    {
        if ((flags & 1u) != 0 || !StartsWith(name, kMaterialPropertyPrefix))
            return false;
        const std::string property = name.substr(std::strlen(kMaterialPropertyPrefix));
        const size_t dot = property.find('.');
        const std::string propertyName = property.substr(0, dot);
        if (propertyName.empty())
            return false;
        uint32_t word;
        if (dot == std::string::npos)
            word = kMaterialPropertyPlainFloat;
        else
        {
            if (property.size() != dot + 2)
                return false;
            static const char kComponents[] = "rgbaxyzw";
            const char* found = std::strchr(kComponents, property[dot + 1]);
            // strchr also finds the terminating zero when asked for a zero character, so a match
            // on the terminator is refused as well.
            if (found == nullptr || *found == '\0')
                return false;
            // Both spellings share the low two bits: "g" is at 1 and "y" at 5, and both give
            // component 1, or 0x10000000 once shifted. Only the colour letters, at 0 to 3, add the
            // extra flag.
            const uint32_t letter = uint32_t(found - kComponents);
            word = ((letter & 3u) << 28) | (letter < 4 ? kMaterialPropertyColorLetter : 0u);
        }
        FastPropertyName::GetID(propertyName.c_str());
        // The binding carries the hash of the name, not its ID; BindCurve exchanges one for the
        // other.
        binding.attribute = (FastPropertyName::NameHash(propertyName.c_str()) & kMaterialPropertyIDMask) | word;
        return true;
    }

    int32_t BindCurve(Object* component, const GenericBinding& binding, CurveBindingTarget& target) const override
    {
        if (dynamic_cast<Renderer*>(component) == nullptr)
            return kNotBound;
        const int32_t id = FastPropertyName::FindByHash(binding.attribute & kMaterialPropertyIDMask);
        // Only the name part is replaced, from hash to ID; the component and kind bits pass
        // through unchanged for the get and set methods.
        const uint32_t word = (uint32_t(id) & kMaterialPropertyIDMask) | (binding.attribute & ~kMaterialPropertyIDMask);
        target.target = reinterpret_cast<void*>(uintptr_t(word));
        return kFloatValueClassID;
    }
};

// Registration hands out the addresses of these two objects, so they have static storage and
// outlive the registration.
MaterialSlotBinding g_MaterialSlotBinding;
MaterialPropertyBinding g_MaterialPropertyBinding;
} // namespace

const IAnimationBinding& GetRendererMaterialSlotBinding()
{
    return g_MaterialSlotBinding;
}
const IAnimationBinding& GetRendererMaterialPropertyBinding()
{
    return g_MaterialPropertyBinding;
}

// Does nothing when there is no animation interface. Renderer::InitializeClass calls this, and
// Renderer::CleanupClass calls its counterpart.
void RegisterRendererAnimationBindings()
{
    if (IAnimation* animation = GetIAnimation())
    {
        animation->RegisterBinding(Renderer::kClassID, kRendererMaterialSlotBinding, &g_MaterialSlotBinding);
        animation->RegisterBinding(Renderer::kClassID, kRendererMaterialPropertyBinding, &g_MaterialPropertyBinding);
    }
}

// Passes the same class, binding kinds and object addresses as the registration, so a binding
// added there must be taken out here too.
void UnregisterRendererAnimationBindings()
{
    if (IAnimation* animation = GetIAnimation())
    {
        animation->UnregisterBinding(Renderer::kClassID, kRendererMaterialSlotBinding, &g_MaterialSlotBinding);
        animation->UnregisterBinding(Renderer::kClassID, kRendererMaterialPropertyBinding, &g_MaterialPropertyBinding);
    }
}
