// Materials and shaders as scripts reach them: creation, properties by
// interned property ID, texture placement by name, passes for immediate
// drawing and keywords; the shader lookup by name and the property IDs.
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/Objects/Creation/ScriptedCreation.h"
#include "Runtime/Renderers/Managed/BindingSupport.h"
#include "Runtime/Renderers/Managed/RenderingBindings.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ScriptedPassCache.h"
#include "Runtime/Shaders/Runtime/ScriptMapper.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Textures/Texture.h"
#include "platform/zarvik/Zarvik.h"

namespace
{
using namespace RenderingBindings;
using Kovex::Material;

std::string Utf8(ScriptingStringPtr text)
{
    return text != nullptr ? std::string(ScriptingStringToUTF8(text).c_str()) : std::string();
}

// Shader: by name through the script mapper only (its legacy aliases
// included); a loaded shader the mapper does not list is not found.
ScriptingObjectPtr Shader_CUSTOM_Find(ScriptingStringPtr name)
{
    const std::string wanted = Utf8(name);
    ScriptMapper* mapper = GetScriptMapper();
    return mapper != nullptr ? WrapperOrNull(mapper->FindShader(wanted.c_str())) : nullptr;
}

// A new level makes every loaded shader choose its sub-shader again.
void Shader_Set_Custom_PropGlobalMaximumLOD(int lod)
{
    Shader::SetGlobalMaximumLOD(lod);
}

// Called for every by-name property a script sets: a short ASCII name is
// copied into a stack buffer, anything else goes through the full UTF-8
// conversion; no name at all is no property (-1).
int Shader_CUSTOM_PropertyToID(ScriptingStringPtr name)
{
    if (name == nullptr)
        return PropertyNameToID(nullptr);
    const int32_t length = zarvik_string_length(name);
    const char16_t* units = zarvik_string_chars(name);
    char ascii[64];
    bool plain = length < int32_t(sizeof(ascii));
    for (int32_t i = 0; plain && i < length; ++i)
    {
        plain = units[i] != 0 && units[i] < 0x80;
        ascii[i] = char(units[i]);
    }
    if (plain)
    {
        ascii[length] = 0;
        return PropertyNameToID(ascii);
    }
    return PropertyNameToID(Utf8(name).c_str());
}

// A class-ID test instead of a dynamic cast: these run for every property
// a script sets.
Material& Self(ScriptingObjectPtr self)
{
    Object* object = ScriptingObjectToObject<Object>(self);
    if (object == nullptr || !object->IsDerivedFromClassID(Material::kClassID))
        RaiseNullExceptionForObject(self);
    return *static_cast<Material*>(object);
}

void Material_CUSTOM_Internal_CreateWithString(ScriptingObjectPtr self, ScriptingStringPtr source)
{
    const std::string text = Utf8(source);
    Material* material = Material::CreateMaterialFromText(text.c_str(), 0);
    if (material == nullptr)
        RaiseKovexException("Failed to create a material from the shader text");
    BindScriptingWrapper(self, material);
}

void Material_CUSTOM_Internal_CreateWithShader(ScriptingObjectPtr self, ScriptingObjectPtr shader)
{
    Shader& native = Receiver<Shader>(shader);
    BindScriptingWrapper(self, Material::CreateMaterial(native, 0));
}

void Material_CUSTOM_Internal_CreateWithMaterial(ScriptingObjectPtr self, ScriptingObjectPtr source)
{
    Material& native = Receiver<Material>(source);
    BindScriptingWrapper(self, Material::CreateMaterialCopy(native, 0));
}

ScriptingObjectPtr Material_Get_Custom_PropShader(ScriptingObjectPtr self)
{
    return WrapperOrNull(Self(self).GetShader());
}

void Material_Set_Custom_PropShader(ScriptingObjectPtr self, ScriptingObjectPtr shader)
{
    Self(self).SetShader(OptionalArgument<Shader>(shader));
}

void Material_CUSTOM_INTERNAL_CALL_SetColor(ScriptingObjectPtr self, int nameID, const ColorRGBAf* color)
{
    Self(self).SetColor(FastPropertyName(nameID), *color);
}

void Material_CUSTOM_INTERNAL_CALL_GetColor(ScriptingObjectPtr self, int nameID, ColorRGBAf* color)
{
    const Vector4f value = Self(self).GetVector(FastPropertyName(nameID));
    *color = ColorRGBAf(value.x, value.y, value.z, value.w);
}

void Material_CUSTOM_SetTexture(ScriptingObjectPtr self, int nameID, ScriptingObjectPtr texture)
{
    Material& material = Self(self);
    Texture* native = OptionalArgument<Texture>(texture);
    material.SetTexture(FastPropertyName(nameID), native, native != nullptr ? native->GetInstanceID() : 0);
}

ScriptingObjectPtr Material_CUSTOM_GetTexture(ScriptingObjectPtr self, int nameID)
{
    const int32_t id = Self(self).GetTextureInstanceID(FastPropertyName(nameID));
    return WrapperOrNull(ObjectOfID<Texture>(id));
}

// Placement by name: one half replaced, the other kept.
void Material_CUSTOM_INTERNAL_CALL_SetTextureOffset(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                    const Vector2f* offset)
{
    Material& material = Self(self);
    const FastPropertyName property(Shader_CUSTOM_PropertyToID(name));
    const Vector4f placement = material.GetTextureScaleAndOffset(property);
    material.SetTextureScaleAndOffset(property, Vector2f(placement.x, placement.y), *offset);
}

void Material_CUSTOM_INTERNAL_CALL_SetTextureScale(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                   const Vector2f* scale)
{
    Material& material = Self(self);
    const FastPropertyName property(Shader_CUSTOM_PropertyToID(name));
    const Vector4f placement = material.GetTextureScaleAndOffset(property);
    material.SetTextureScaleAndOffset(property, *scale, Vector2f(placement.z, placement.w));
}

void Material_CUSTOM_SetFloat(ScriptingObjectPtr self, int nameID, float value)
{
    Self(self).SetFloat(FastPropertyName(nameID), value);
}

bool Material_CUSTOM_HasProperty(ScriptingObjectPtr self, int nameID)
{
    return Self(self).HasProperty(FastPropertyName(nameID));
}

bool Material_CUSTOM_SetPass(ScriptingObjectPtr self, int pass)
{
    Material& material = Self(self);
    Shader* shader = material.GetShader();
    Prismel::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    // The passes of the sub-shader the shader chose for its level of detail.
    const int passes = material.GetPassCount();
    if (pass < 0 || pass >= passes)
    {
        ErrorStringObject(FormatString("Trying to access pass %d, but material '%s' subshader (0) has only %d valid "
                                       "passes.",
                                       pass, material.GetName(), passes),
                          &material);
        return false;
    }
    // A pass that needs soft vegetation is not applied while the quality
    // level turns it off, as the render loops skip it.
    const Prismel::SubShader& active = runtime->GetActiveSubShader();
    if (pass < active.GetPassCount() && active.GetPass(pass)->requiresSoftVegetation)
    {
        const QualitySettings* quality = GetQualitySettingsIfLoaded();
        if (quality == nullptr || !quality->GetCurrent().softVegetation)
            return false;
    }
    const ChannelAssigns* channels = material.SetPass(pass, GetDefaultPassContext(), 0);
    ScriptedPassCache::Set(shader != nullptr ? shader->GetInstanceID() : 0, channels);
    return channels != nullptr;
}

void Material_CUSTOM_CopyPropertiesFromMaterial(ScriptingObjectPtr self, ScriptingObjectPtr source)
{
    Material& material = Self(self);
    Material* from = OptionalArgument<Material>(source);
    if (from == nullptr)
    {
        ErrorStringObject("Trying to copy properties from null material.", &material);
        return;
    }
    material.CopyPropertiesFromMaterial(*from);
}

void Material_CUSTOM_EnableKeyword(ScriptingObjectPtr self, ScriptingStringPtr keyword)
{
    const std::string text = Utf8(keyword);
    Self(self).EnableKeyword(text.c_str());
}

void Material_CUSTOM_DisableKeyword(ScriptingObjectPtr self, ScriptingStringPtr keyword)
{
    const std::string text = Utf8(keyword);
    Self(self).DisableKeyword(text.c_str());
}

int QualitySettings_CUSTOM_GetQualityLevel()
{
    return GetQualityLevel();
}

// The player settings' desired space (1 linear, 0 gamma), read afresh: the
// engine's cached colour space is the engine's to refresh. Without player
// settings, gamma, their default.
int QualitySettings_Get_Custom_PropActiveColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetDesiredColorSpace() : 0;
}

void RegisterRenderingCalls()
{
    RegisterMeshCalls();
    RegisterMaterialCalls();
    RegisterScreenCalls();
    RegisterGLCalls();
    RegisterSpriteCalls();
    RegisterDrawTextureCalls();
}

bool g_Entered = false;
}

namespace RenderingBindings
{
// The calls of the managed classes' tables (scripts/engine/Shader.bindings,
// Material.bindings, QualitySettings.bindings).
#include "Runtime/Renderers/Managed/MaterialBindings.calls.inc"

void RegisterMaterialCalls()
{
    RegisterModuleCalls(kMaterialBindingsCalls);
}
}

void RegisterRenderingInternalCalls()
{
    if (!g_Entered)
        g_Entered = AddInternalCallRegistrar(&RegisterRenderingCalls);
}

bool RenderingInternalCallsEntered()
{
    return g_Entered;
}
