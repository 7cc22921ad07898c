/*
 * Keeps a material's values twice: in saved maps, which are what gets serialized, and in a
 * property sheet inside a reference-counted block, which passes read when they are applied.
 * BuildProperties makes the sheet from the shader's defaults with the saved values laid over them,
 * and later changes go to the sheet and to a saved entry that already exists. The setters call
 * UnshareMaterialData before they write the block, so a holder of the old block sees no change.
 * Changes that affect the block's hashes mark them stale, and ApplyPass or
 * PrepareSharedMaterialData recomputes them when they are next needed.
 */
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/MaterialStoredForm.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Objects/ProvidedClassFactories.h"
#include "Runtime/Objects/RendererLinks.h"
#include "Runtime/Shaders/Runtime/ScriptMapper.h"
#include "Runtime/Shaders/ShaderTags.h"

using MaterialStoredForm::PropertyFromStored;
using MaterialStoredForm::StoredName;
using MaterialStoredForm::StoredTexEnv;

namespace
{
const int kAwakeFromCode = 4;
const int kHideAndDontSave = 61;
// Instance IDs and not pointers: when an ID no longer resolves to a material, the getter simply
// makes another. 0 means none has been made.
int32_t g_DefaultMaterial = 0;
int32_t g_EmptyMaterial = 0;
// Procedural materials (class 185) live in a higher library, which installs
// their clone routine; the instantiation of such a material uses it.
const int kProceduralMaterialClassID = 185;
Kovex::Material* (*g_CloneProceduralMaterial)(Kovex::Material& source) = nullptr;

// The index of a property of one kind in a sheet, or -1.
int FindPropertyIndex(const ShaderPropertySheet& sheet, FastPropertyName name, int kind)
{
    // Scans only the index range of the one kind, so a vector is not taken for a float of the same
    // name.
    for (int i = sheet.GetKindBegin(kind); i < sheet.GetKindEnd(kind); ++i)
        if (sheet.GetNameAt(i) == name)
            return i;
    return -1;
}

Object* ProduceMaterial(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(Kovex::Material, label)(label);
}

Object* ProduceShader(MemLabel label, ObjectCreationMode mode)
{
    return KOVEX_NEW(Shader, label)(label, mode);
}

int32_t DefaultMaterialInstanceID()
{
    // Asking for the ID creates the default material if there is none yet. 0 is returned when no
    // shader could be found for it.
    Kovex::Material* material = Kovex::Material::GetDefaultMaterial();
    return material != nullptr ? material->GetInstanceID() : 0;
}

Kovex::Material* NewMaterialFromCode()
{
    // The new material has no shader, so Reset and AwakeAfterLoad build it from the error shader
    // if there is one. Callers that want another shader assign it afterwards and replace or
    // rebuild the sheet.
    Kovex::Material* material = KOVEX_NEW(Kovex::Material, MemLabel::BaseObject)(MemLabel::BaseObject);
    Object::AssignRuntimeInstanceID(material);
    material->Reset();
    material->AwakeAfterLoad(kAwakeFromCode);
    return material;
}
}

void RegisterShaderRuntimeClasses()
{
    ProvideClassFactory(kClassMaterial, &ProduceMaterial, static_cast<int>(sizeof(Kovex::Material)));
    ProvideClassFactory(kClassShader, &ProduceShader, static_cast<int>(sizeof(Shader)));
    SetDefaultMaterialQuery(&DefaultMaterialInstanceID);
}

SharedMaterialData::SharedMaterialData() : properties(MemLabel::Material) {}

// The hashes travel with the values they were computed from, so a copy needs no new hashing unless
// the stale flag, which is copied too, asks for it. Flag bits other than these two are dropped.
SharedMaterialData::SharedMaterialData(const SharedMaterialData& source)
    : shader(source.shader), properties(source.properties, MemLabel::Material), keywords(source.keywords),
      shadowCasterHash(source.shadowCasterHash), stateKey(source.stateKey),
      flags(source.flags & (kBuilt | kHashesStale))
{
}

namespace Kovex
{
Material::Material(MemLabel label) : NamedObject(label) {}

Material::~Material()
{
    ReleaseSharedData();
}

// Gives up this material's reference only; the block lives on for its other holders. The pointer
// is cleared so that the destructor finds nothing to release after CleanupBeforeDestroy has run.
void Material::ReleaseSharedData()
{
    if (m_SharedData != nullptr)
        m_SharedData->Release(MemLabel::Material);
    m_SharedData = nullptr;
}

void Material::CleanupBeforeDestroy()
{
    ReleaseSharedData();
    NamedObject::CleanupBeforeDestroy();
}

// Makes an empty block on first use but does not unshare. Code that is about to change values
// calls UnshareMaterialData first and takes the reference afterwards, since unsharing may move the
// material to another block.
SharedMaterialData& Material::GetSharedMaterialData()
{
    if (m_SharedData == nullptr)
        m_SharedData = KOVEX_NEW(SharedMaterialData, MemLabel::Material)();
    return *m_SharedData;
}

// Copy on write. With a count of 1 nothing happens; with a count of 2 the material moves to a copy
// of its own and gives up its reference, which leaves the old block to the other holder with its
// values unchanged.
void Material::UnshareMaterialData()
{
    if (m_SharedData == nullptr || m_SharedData->GetRefCount() == 1)
        return;
    SharedMaterialData* copy = KOVEX_NEW(SharedMaterialData, MemLabel::Material)(*m_SharedData);
    m_SharedData->Release(MemLabel::Material);
    m_SharedData = copy;
}

// The caller owns the added reference and has to release it. While it is held the count is above
// 1, so a setter copies the block before writing and the caller keeps the values as they were at
// this moment.
SharedMaterialData* Material::AcquireSharedMaterialData()
{
    SharedMaterialData* data = PrepareSharedMaterialData();
    data->AddRef();
    return data;
}

SharedMaterialData* Material::PrepareSharedMaterialData()
{
    BuildIfNeeded();
    SharedMaterialData& data = GetSharedMaterialData();
    if (data.AreHashesStale())
        UpdateHashes();
    // UpdateHashes may have moved the material to a new block, so from here on the block is
    // reached through m_SharedData and not through the reference taken above.
    if (m_SharedData->shader == nullptr)
        m_SharedData->shader = m_Shader;
    return m_SharedData;
}

Material* Material::CreateMaterial(Shader& shader, int hideFlags)
{
    Material* material = NewMaterialFromCode();
    material->SetHideFlags(hideFlags);
    material->SetName(shader.GetName());
    // The shader has to be in place before BuildProperties, which takes its defaults from
    // m_Shader.
    material->m_Shader = &shader;
    material->GetSharedMaterialData().shader = &shader;
    material->BuildProperties();
    return material;
}

Material* Material::CreateMaterialCopy(const Material& source, int hideFlags)
{
    Material* material = NewMaterialFromCode();
    material->SetHideFlags(hideFlags);
    material->SetName(source.NamedObject::GetName());
    material->m_Shader = source.m_Shader;
    material->GetSharedMaterialData().shader = source.m_Shader;
    KovexPropertySheet& saved = material->m_SavedProperties;
    saved.m_Floats.insert(source.m_SavedProperties.m_Floats.begin(), source.m_SavedProperties.m_Floats.end());
    saved.m_Colors.insert(source.m_SavedProperties.m_Colors.begin(), source.m_SavedProperties.m_Colors.end());
    saved.m_TexEnvs.insert(source.m_SavedProperties.m_TexEnvs.begin(), source.m_SavedProperties.m_TexEnvs.end());
    // The sheet is built anew from the shader's defaults and the saved maps; the source's own
    // sheet is not read. GetInstantiatedMaterial, in contrast, copies the block itself.
    material->BuildProperties();
    material->CopySettingsFrom(source);
    return material;
}

Material* Material::CreateMaterialFromText(const char* text, int hideFlags)
{
    // Two objects are made, a shader from the text and a material that refers to it, both with the
    // same hide flags.
    Shader* shader = KOVEX_NEW(Shader, MemLabel::BaseObject)(MemLabel::BaseObject);
    Object::AssignRuntimeInstanceID(shader);
    shader->Reset();
    shader->SetHideFlags(hideFlags);
    shader->SetScript(text);
    shader->AwakeAfterLoad(kAwakeFromCode);
    return CreateMaterial(*shader, hideFlags);
}

Material* Material::GetDefaultMaterial()
{
    Material* material = dynamic_cast<Material*>(InstanceIDToObject(g_DefaultMaterial));
    if (material != nullptr)
        return material;
    // The Standard shader is preferred and the error shader is the fallback. With neither, null is
    // returned and no ID is kept, so a later call tries again.
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Standard") : nullptr;
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    if (shader == nullptr)
        return nullptr;
    material = CreateMaterial(*shader, kHideAndDontSave);
    g_DefaultMaterial = material->GetInstanceID();
    return material;
}

Material* Material::GetEmptyMaterial()
{
    Material* material = dynamic_cast<Material*>(InstanceIDToObject(g_EmptyMaterial));
    if (material != nullptr)
        return material;
    // No shader is assigned, so what the sheet holds comes from the error shader, if there is one.
    material = NewMaterialFromCode();
    material->SetHideFlags(kHideAndDontSave);
    g_EmptyMaterial = material->GetInstanceID();
    return material;
}

void Material::SetProceduralMaterialCloner(Material* (*clone)(Material& source))
{
    g_CloneProceduralMaterial = clone;
}

// Only forgets the IDs; the materials themselves are not destroyed here. The next call of either
// getter makes a new one.
void Material::CleanupClass()
{
    g_DefaultMaterial = 0;
    g_EmptyMaterial = 0;
}

// Gives an owner its own copy of a material. The copy remembers the owner's ID, so passing it in
// again returns it unchanged: owner 12 gets one copy however often it asks, but owner 15 passing
// that same copy gets another. A null material stands for the default one.
Material* Material::GetInstantiatedMaterial(Material* material, Object& owner, int flags)
{
    if (material == nullptr)
        material = GetDefaultMaterial();
    if (material == nullptr)
        return nullptr;
    if (material->m_OwnerInstanceID == owner.GetInstanceID())
        return material;
    // Bit 0 of flags only silences the message; the copy is made either way.
    if ((flags & 1) == 0 && !IsPlayModeActive())
        KOVEX_REPORT("Instantiating material due to calling renderer.material during edit mode. This will leak "
                     "materials into the scene. You most likely want to use renderer.sharedMaterial instead.",
                     kLogError, owner.GetInstanceID());
    // Built before the copy, so that the duplicated block already holds the source's full sheet.
    material->BuildIfNeeded();
    Material* copy = g_CloneProceduralMaterial != nullptr && material->GetClassID() == kProceduralMaterialClassID
                         ? g_CloneProceduralMaterial(*material)
                         : NewMaterialFromCode();
    copy->SetName((std::string(material->NamedObject::GetName()) + " (Instance)").c_str());
    copy->m_Shader = material->m_Shader;
    copy->m_OwnerInstanceID = owner.GetInstanceID();
    // The block the new material came with is dropped for a duplicate of the source's. It is
    // duplicated rather than shared, so the two materials start with separate blocks.
    copy->ReleaseSharedData();
    if (material->m_SharedData != nullptr)
        copy->m_SharedData = KOVEX_NEW(SharedMaterialData, MemLabel::Material)(*material->m_SharedData);
    copy->CopySettingsFrom(*material);
    copy->m_SavedProperties = material->m_SavedProperties;
    return copy;
}

void Material::SetShader(Shader* shader)
{
    // Clearing the shader leaves the sheet, the saved maps and the render queue as they are.
    if (shader == nullptr)
    {
        m_Shader = nullptr;
        UnshareMaterialData();
        GetSharedMaterialData().shader = nullptr;
        return;
    }
    m_Shader = shader;
    UnshareMaterialData();
    GetSharedMaterialData().shader = shader;
    // Saved values survive a change of shader: a float saved as 0.3 is still 0.3 if the new shader
    // declares the same name, and otherwise waits in the saved map.
    BuildProperties();
    Prismel::RuntimeShader* runtime = shader->GetRuntimeShader();
    // Replaces a custom queue set earlier, so a caller that wants its own queue has to set it
    // after the shader.
    m_CustomRenderQueue = runtime != nullptr ? runtime->queue : -1;
}

// Null only when the error shader is missing too. Code that must know the material's own shader,
// such as UpdateHashes and PropertyChanged, reads m_Shader instead.
Shader* Material::GetShader() const
{
    Shader* shader = m_Shader;
    return shader != nullptr ? shader : Shader::GetErrorShader();
}

int Material::GetPassCount() const
{
    Shader* shader = GetShader();
    Prismel::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->subShaders.empty())
        return 0;
    return runtime->GetActiveSubShader().GetPassCount();
}

int Material::GetActualRenderQueue() const
{
    // A negative value means the shader decides: -1 with a shader queue of 3000 gives 3000, while
    // a custom 2450 is used as it is.
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    Shader* shader = GetShader();
    Prismel::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    return runtime != nullptr ? runtime->queue : 2000;
}

// -1 means that the material itself sets no such tag; the shader's tags are not consulted.
int32_t Material::GetTag(int32_t tagNameID) const
{
    std::map<int32_t, int32_t>::const_iterator found = m_Tags.find(tagNameID);
    return found != m_Tags.end() ? found->second : -1;
}

// Completes the saved maps with the shader's defaults. emplace leaves an existing entry alone, so
// a saved value wins over a default, and entries this shader does not declare stay as well.
void Material::AddShaderDefaultsToSaved()
{
    Shader* shader = GetShader();
    Prismel::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return;
    const ShaderPropertySheet& defaults = runtime->GetDefaultProperties();
    for (int i = defaults.GetKindBegin(kShaderPropFloat); i < defaults.GetKindEnd(kShaderPropFloat); ++i)
        m_SavedProperties.m_Floats.emplace(defaults.GetNameAt(i), defaults.GetFloatAt(i));
    for (int i = defaults.GetKindBegin(kShaderPropVector); i < defaults.GetKindEnd(kShaderPropVector); ++i)
    {
        // Vectors that belong to a texture property are not saved as colours of their own.
        if ((defaults.GetFlagsAt(i) & kShaderPropFlagTextureCompanion) != 0)
            continue;
        const Vector4f v = defaults.GetVectorAt(i);
        m_SavedProperties.m_Colors.emplace(defaults.GetNameAt(i), ColorRGBAf(v.x, v.y, v.z, v.w));
    }
    for (int i = defaults.GetKindBegin(kShaderPropTexture); i < defaults.GetKindEnd(kShaderPropTexture); ++i)
    {
        const FastPropertyName name = defaults.GetNameAt(i);
        if (m_SavedProperties.m_TexEnvs.count(name) != 0)
            continue;
        KovexTexEnv env;
        // A negative index means the texture has no scale and offset slot, and the entry keeps its
        // initial values. Otherwise (2, 2, 0.5, 0) becomes scale (2, 2) and offset (0.5, 0). The
        // texture reference is left unset in either case.
        const int scaleOffset = defaults.GetTextureRecordAt(defaults.GetOffsetAt(i)).scaleOffset;
        if (scaleOffset >= 0)
        {
            const Vector4f st = defaults.GetScaleOffset(scaleOffset);
            env.m_Scale = Vector2f(st.x, st.y);
            env.m_Offset = Vector2f(st.z, st.w);
        }
        m_SavedProperties.m_TexEnvs.emplace(name, env);
    }
}

// Leaves the material as it was when there is no shader data to build from. Otherwise defaults go
// in first and saved values over them: with a default of 0.5 and a saved 0.8 the sheet ends at
// 0.8; without a saved entry, 0.5 is added to the saved map and the sheet keeps 0.5.
void Material::BuildProperties()
{
    Shader* own = m_Shader;
    Shader* shader = own != nullptr ? own : Shader::GetErrorShader();
    Prismel::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return;
    // True only when the material refers to a shader that does not resolve at present, not when it
    // has no shader at all, which is ID 0.
    m_BuiltWithoutOwnShader = own == nullptr && m_Shader.GetInstanceID() != 0;
    UnshareMaterialData();
    SharedMaterialData& data = GetSharedMaterialData();
    data.properties.CopyFrom(runtime->GetDefaultProperties());
    AddShaderDefaultsToSaved();
    ShaderPropertySheet& sheet = data.properties;
    // The lookups in these loops keep values saved for other shaders out of the sheet. They remain
    // in the saved maps for a shader that does declare them.
    for (const auto& entry : m_SavedProperties.m_Floats)
        if (sheet.FindFloatOffset(entry.first) >= 0)
            sheet.SetFloat(entry.first, entry.second, false);
    for (const auto& entry : m_SavedProperties.m_Colors)
        if (sheet.FindVectorOffset(entry.first) >= 0)
            sheet.SetVector(entry.first, Vector4f(entry.second.r, entry.second.g, entry.second.b, entry.second.a),
                            false);
    for (const auto& entry : m_SavedProperties.m_TexEnvs)
        if (sheet.FindTextureProperty(entry.first) >= 0)
            sheet.SetTextureWithScaleOffset(entry.first, static_cast<const ShaderTexture*>(entry.second.m_Texture),
                                            entry.second.m_Scale.x, entry.second.m_Scale.y, entry.second.m_Offset.x,
                                            entry.second.m_Offset.y);
    data.shader = shader;
    // Has to be set before UpdateHashes, which leaves both hashes at 0 for a block that is not
    // built.
    data.flags |= SharedMaterialData::kBuilt;
    UpdateHashes();
}

// The saved maps are not touched, so BuildProperties can fill the sheet again from them.
void Material::ClearProperties()
{
    UnshareMaterialData();
    SharedMaterialData& data = GetSharedMaterialData();
    data.properties.Clear(false);
    data.flags &= static_cast<uint8_t>(~SharedMaterialData::kBuilt);
}

void Material::UpdateHashes()
{
    UnshareMaterialData();
    SharedMaterialData& data = GetSharedMaterialData();
    // The flag and both values are cleared first, so the early return below leaves 0 and not the
    // result for an earlier shader. A material that only falls back to the error shader therefore
    // keeps 0 in both.
    data.flags &= static_cast<uint8_t>(~SharedMaterialData::kHashesStale);
    data.shadowCasterHash = 0;
    data.stateKey = 0;
    Shader* shader = m_Shader;
    if (shader == nullptr || !data.IsBuilt() || shader->GetRuntimeShader() == nullptr)
        return;
    ShaderPassContext& context = GetDefaultPassContext();
    if (Prismel::Pass* caster = shader->GetShadowCasterPass())
        data.shadowCasterHash =
            static_cast<int32_t>(Prismel::ComputeProgramValueHash(*caster, data.keywords, &data.properties, context));
    Prismel::RuntimeShader& runtime = *shader->GetRuntimeShader();
    // Carries nothing but the shader's list of state properties, so the key stands for the values
    // of those properties. There is one key per material, whichever pass is applied later.
    Prismel::PassState keyState;
    keyState.stateProperties = runtime.statePropertyIDs;
    data.stateKey =
        static_cast<int32_t>(Prismel::ComputeStateValueHash(keyState, &data.properties, &context.properties));
    // Prepared under the same key that ApplyPass later hands to the pass, so the two must not get
    // out of step.
    runtime.PrepareStateBlocks(static_cast<uint32_t>(data.stateKey), &data.properties, &context.properties);
}

// Only sets the flag. The work waits until the hashes are needed, so ten changes in a row cost one
// recomputation. Without a block there is nothing to mark.
void Material::MarkHashesStale()
{
    if (m_SharedData == nullptr)
        return;
    UnshareMaterialData();
    m_SharedData->flags |= SharedMaterialData::kHashesStale;
}

// Marks the hashes stale only if the property feeds one of them, either as a name the shadow
// caster pass refers to or as one of the shader's state properties. Other changes keep the hashes
// valid and cost no recomputation.
void Material::PropertyChanged(FastPropertyName name)
{
    Shader* shader = m_Shader;
    if (shader == nullptr || !IsBuilt())
        return;
    UnshareMaterialData();
    m_SharedData->shader = shader;
    if (Prismel::Pass* caster = shader->GetShadowCasterPass())
    {
        const std::vector<int32_t>& names = caster->state.referencedNames;
        // Needs referencedNames in ascending order; in an unsorted list a name could be missed and
        // an outdated hash kept. The state property list below is searched one by one and needs no
        // order.
        if (std::binary_search(names.begin(), names.end(), name.index))
        {
            m_SharedData->flags |= SharedMaterialData::kHashesStale;
            return;
        }
    }
    Prismel::RuntimeShader* runtime = shader->GetRuntimeShader();
    if (runtime != nullptr && std::find(runtime->statePropertyIDs.begin(), runtime->statePropertyIDs.end(), name) !=
                                  runtime->statePropertyIDs.end())
        m_SharedData->flags |= SharedMaterialData::kHashesStale;
}

bool Material::HasProperty(FastPropertyName name)
{
    BuildIfNeeded();
    return m_SharedData != nullptr && m_SharedData->properties.HasProperty(name);
}

// The value setters share this order. The saved entry is changed if there is one, the sheet is
// built before it is written because a build starts again from the defaults, and PropertyChanged
// comes last to judge the hashes. A name without a saved entry reaches the sheet only.
void Material::SetFloat(FastPropertyName name, float value)
{
    auto saved = m_SavedProperties.m_Floats.find(name);
    if (saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    BuildIfNeeded();
    UnshareMaterialData();
    GetSharedMaterialData().properties.SetFloat(name, value, false);
    PropertyChanged(name);
}

float Material::GetFloat(FastPropertyName name)
{
    BuildIfNeeded();
    if (m_SharedData == nullptr)
        return 0.0f;
    const int index = FindPropertyIndex(m_SharedData->properties, name, kShaderPropFloat);
    // A missing property also gives 0, so the result does not tell whether the property exists.
    return index >= 0 ? m_SharedData->properties.GetFloatAt(index) : 0.0f;
}

void Material::SetColor(FastPropertyName name, const ColorRGBAf& color)
{
    auto saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second = color;
    BuildIfNeeded();
    UnshareMaterialData();
    GetSharedMaterialData().properties.SetVector(name, Vector4f(color.r, color.g, color.b, color.a), false);
    PropertyChanged(name);
}

Vector4f Material::GetVector(FastPropertyName name)
{
    BuildIfNeeded();
    if (m_SharedData == nullptr)
        return Vector4f(0, 0, 0, 0);
    const int index = FindPropertyIndex(m_SharedData->properties, name, kShaderPropVector);
    return index >= 0 ? m_SharedData->properties.GetVectorAt(index) : Vector4f(0, 0, 0, 0);
}

void Material::SetColorIndexed(FastPropertyName name, int component, float value)
{
    // Components 0 to 3 are r, g, b and a; anything else is ignored. Component 3 with 0.5 changes
    // the alpha and keeps the other three in the saved colour.
    if (component < 0 || component > 3)
        return;
    auto saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second.GetPtr()[component] = value;
    BuildIfNeeded();
    UnshareMaterialData();
    GetSharedMaterialData().properties.SetVectorComponent(name, component, Vector4f(0, 0, 0, 0), false, value);
    PropertyChanged(name);
}

// The saved entry keeps the instance ID for serialization and the sheet keeps the pointer, so the
// two arguments must describe the same texture. A null texture stores ID 0 whatever ID is passed.
void Material::SetTexture(FastPropertyName name, const ShaderTexture* texture, int32_t textureInstanceID)
{
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture.SetInstanceID(texture != nullptr ? textureInstanceID : 0);
    Shader* shader = m_Shader;
    // Without shader data of its own the material changes only the saved entry, and a later build
    // brings that texture into the sheet.
    if (shader != nullptr && shader->GetRuntimeShader() != nullptr)
    {
        BuildIfNeeded();
        UnshareMaterialData();
        GetSharedMaterialData().properties.SetTexture(name, texture);
    }
    PropertyChanged(name);
}

// Answers from the saved map and not from the sheet; 0 means no entry or no texture.
int32_t Material::GetTextureInstanceID(FastPropertyName name) const
{
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    return saved != m_SavedProperties.m_TexEnvs.end() ? saved->second.m_Texture.GetInstanceID() : 0;
}

void Material::SetTextureScaleAndOffset(FastPropertyName name, const Vector2f& scale, const Vector2f& offset)
{
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        saved->second.m_Scale = scale;
        saved->second.m_Offset = offset;
    }
    BuildIfNeeded();
    UnshareMaterialData();
    GetSharedMaterialData().properties.SetTextureScaleOffset(name, scale.x, scale.y, offset.x, offset.y);
    PropertyChanged(name);
}

// The sheet answers first, then the saved entry. A name known to neither gives scale 1 and offset
// 0.
Vector4f Material::GetTextureScaleAndOffset(FastPropertyName name)
{
    BuildIfNeeded();
    if (m_SharedData != nullptr)
    {
        const ShaderPropertySheet& sheet = m_SharedData->properties;
        const int record = sheet.FindTextureProperty(name);
        if (record >= 0)
            return sheet.GetScaleOffset(sheet.GetTextureRecordAt(record).scaleOffset);
    }
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        return Vector4f(saved->second.m_Scale.x, saved->second.m_Scale.y, saved->second.m_Offset.x,
                        saved->second.m_Offset.y);
    return Vector4f(1, 1, 0, 0);
}

void Material::SetTextureScaleAndOffsetIndexed(FastPropertyName name, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        // Same order as the vector form: 0 and 1 are the scale's x and y, 2 and 3 the offset's.
        // Component 2 with 0.25 sets the offset's x.
        float* parts[4] = {&saved->second.m_Scale.x, &saved->second.m_Scale.y, &saved->second.m_Offset.x,
                           &saved->second.m_Offset.y};
        *parts[component] = value;
    }
    BuildIfNeeded();
    UnshareMaterialData();
    GetSharedMaterialData().properties.SetTextureScaleOffsetComponent(name, component, value);
    PropertyChanged(name);
}

// Takes over values and settings but not the shader, so m_Shader stays what it was. The self
// checks skip copying the maps and the sheet onto themselves.
void Material::CopyPropertiesFromMaterial(const Material& source)
{
    if (&source != this)
        m_SavedProperties = source.m_SavedProperties;
    UnshareMaterialData();
    // The source may not have been built yet, and its sheet is what gets copied below; the cast
    // allows that delayed build on a const material.
    const_cast<Material&>(source).BuildIfNeeded();
    SharedMaterialData& data = GetSharedMaterialData();
    if (source.m_SharedData != nullptr && &source != this)
        data.properties.CopyFrom(source.m_SharedData->properties);
    data.flags |= SharedMaterialData::kBuilt;
    CopySettingsFrom(source);
    // Values and keywords were replaced as a whole without going through PropertyChanged, so the
    // hashes have to be marked here.
    MarkHashesStale();
}

void Material::CopySettingsFrom(const Material& source)
{
    m_ShaderKeywords = source.m_ShaderKeywords;
    m_CustomRenderQueue = source.m_CustomRenderQueue;
    if (&source != this)
        m_Tags = source.m_Tags;
    m_LightmapFlags = source.m_LightmapFlags;
    // The keyword text and the parsed set describe the same keywords, so both are copied. A source
    // without a block has no set to give, and this material's set stays.
    if (source.m_SharedData != nullptr)
    {
        UnshareMaterialData();
        GetSharedMaterialData().keywords = source.m_SharedData->keywords;
    }
}

// The text is the serialized form and the set is derived from it, so this has to follow any
// replacement of the text.
void Material::RebuildKeywordSet()
{
    UnshareMaterialData();
    GetSharedMaterialData().keywords = ParseKeywordSet(m_ShaderKeywords.c_str());
}

void Material::EnableKeyword(const char* name)
{
    UnshareMaterialData();
    const int index = ShaderKeywordMap::Create(name);
    SharedMaterialData& data = GetSharedMaterialData();
    // Nothing changes for a keyword that is already on, which keeps the hashes valid.
    if (index < 0 || data.keywords.IsEnabled(index))
        return;
    data.keywords.Enable(index);
    // The text follows the set, so that saving the material or parsing the text again gives the
    // same keywords.
    m_ShaderKeywords = KeywordSetToString(data.keywords);
    MarkHashesStale();
}

void Material::DisableKeyword(const char* name)
{
    UnshareMaterialData();
    const int index = ShaderKeywordMap::Create(name);
    SharedMaterialData& data = GetSharedMaterialData();
    if (index < 0 || !data.keywords.IsEnabled(index))
        return;
    data.keywords.Disable(index);
    m_ShaderKeywords = KeywordSetToString(data.keywords);
    MarkHashesStale();
}

// Uses the error shader when the material's own is missing, and returns null when there is no
// shader data at all.
const ChannelAssigns* Material::SetPass(int passIndex, ShaderPassContext& context, int subShaderIndex)
{
    Shader* shader = GetShader();
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
        return nullptr;
    Prismel::Pass* pass = shader->GetRuntimeShader()->GetSubShader(subShaderIndex).GetPass(passIndex);
    return ApplyPass(*pass, context, *shader, passIndex);
}

const ChannelAssigns* Material::ApplyPass(Prismel::Pass& pass, ShaderPassContext& context, Shader& shader,
                                          int passIndex)
{
    // Restores the caller's keywords on every way out.
    struct KeywordRestore
    {
        ShaderPassContext& context;
        ShaderKeywordSet saved;
        ~KeywordRestore() { context.keywords = saved; }
    } restore{context, context.keywords};
    BuildIfNeeded();
    SharedMaterialData& data = GetSharedMaterialData();
    // The material's keywords are added to the caller's for this pass and do not replace them:
    // 0101 with 0010 gives 0111.
    context.keywords.words[0] |= data.keywords.words[0];
    context.keywords.words[1] |= data.keywords.words[1];
    if (data.AreHashesStale())
        UpdateHashes();
    GetGfxDevice().RecordSetPassCall();
    // m_SharedData is read again because UpdateHashes may have replaced the block that data refers
    // to.
    return pass.ApplyPass(static_cast<uint32_t>(m_SharedData->stateKey), &m_SharedData->properties, context, &shader,
                          passIndex);
}

void Material::Reset()
{
    NamedObject::Reset();
    m_CustomRenderQueue = -1;
    ClearProperties();
    // Emptied before the build below, which would otherwise lay the old values over the shader's
    // defaults.
    m_SavedProperties = KovexPropertySheet();
    UnshareMaterialData();
    Shader* shader = m_Shader;
    GetSharedMaterialData().shader = shader;
    // With neither a shader nor an error shader there is nothing to build from, and the material
    // stays empty and not built.
    if (shader == nullptr && Shader::GetErrorShader() == nullptr)
        return;
    RebuildKeywordSet();
    BuildProperties();
}

// Redoes what is derived from the loaded fields. The keywords come before the build, because the
// build ends by hashing them; the old sheet is cleared so that none of it stays if the build finds
// no shader data.
void Material::AwakeAfterLoad(int mode)
{
    NamedObject::AwakeAfterLoad(mode);
    RebuildKeywordSet();
    ClearProperties();
    BuildProperties();
}

size_t Material::GetRuntimeMemorySize() const
{
    size_t size = NamedObject::GetRuntimeMemorySize();
    // A block held by several materials is counted in full for each of them.
    if (m_SharedData != nullptr && m_SharedData->IsBuilt())
        size += m_SharedData->properties.GetValueBufferSize() + sizeof(ShaderPropertySheet);
    return size;
}

// One routine for every transfer type, with the direction chosen at compile time. The order of the
// calls and the field names form the stored layout, so both directions change together.
template <class TransferFunction>
void Material::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(6);
    if constexpr (!TransferFunction::kIsReading)
    {
        Shader* shader = m_Shader;
        // A material that is not built may still lack the shader's defaults in its saved maps.
        // They are added here so that the written sheet is complete.
        if (!IsBuilt() && shader != nullptr && shader->GetRuntimeShader() != nullptr)
            AddShaderDefaultsToSaved();
    }
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Shader, "m_Shader");
    transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
    transfer.Transfer(m_LightmapFlags, "m_LightmapFlags");
    transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");

    // Tags are stored as the registry spells them.
    std::map<EngineString, EngineString> tags;
    if constexpr (!TransferFunction::kIsReading)
        for (const auto& tag : m_Tags)
            tags[EngineString(GetShaderTagName(tag.first))] = EngineString(GetShaderTagName(tag.second));
    transfer.Transfer(tags, "stringTagMap");
    if constexpr (TransferFunction::kIsReading)
    {
        m_Tags.clear();
        // The numeric IDs are not stored; each name and value is looked up again by its text.
        for (const auto& tag : tags)
        {
            const int32_t value = GetShaderTagID(tag.second.c_str());
            const int32_t name = GetShaderTagID(tag.first.c_str());
            m_Tags[name] = value;
        }
    }

    // The saved maps pass through a temporary form keyed by stored names. It is filled only when
    // not reading, and the branches below decide what comes back from it.
    MaterialStoredForm::SheetFor<TransferFunction> stored;
    if constexpr (!TransferFunction::kIsReading)
    {
        for (const auto& entry : m_SavedProperties.m_TexEnvs)
            stored.m_TexEnvs.emplace(StoredName(entry.first), StoredTexEnv(entry.second));
        for (const auto& entry : m_SavedProperties.m_Floats)
            stored.m_Floats.emplace(StoredName(entry.first), entry.second);
        for (const auto& entry : m_SavedProperties.m_Colors)
            stored.m_Colors.emplace(StoredName(entry.first), entry.second);
    }
    transfer.Transfer(stored, "m_SavedProperties");
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        // Remapping concerns references only, so just the texture references are taken back;
        // scales, offsets, floats and colours stay as they are.
        for (auto& entry : m_SavedProperties.m_TexEnvs)
        {
            auto found = stored.m_TexEnvs.find(StoredName(entry.first));
            if (found != stored.m_TexEnvs.end())
                entry.second.m_Texture = found->second.m_Texture;
        }
    }
    else if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // A stored tree without the sheet, or without one of its maps, leaves
        // the material's maps as they were.
        if (!transfer.DidReadLastField())
            return;
        if (stored.heldTexEnvs)
            FillSaved(m_SavedProperties.m_TexEnvs, stored.m_TexEnvs);
        if (stored.heldFloats)
            FillSaved(m_SavedProperties.m_Floats, stored.m_Floats);
        if (stored.heldColors)
            FillSaved(m_SavedProperties.m_Colors, stored.m_Colors);
    }
    else if constexpr (TransferFunction::kIsReading)
    {
        FillSaved(m_SavedProperties.m_TexEnvs, stored.m_TexEnvs);
        FillSaved(m_SavedProperties.m_Floats, stored.m_Floats);
        FillSaved(m_SavedProperties.m_Colors, stored.m_Colors);
    }
}
}

IMPLEMENT_OBJECT_SERIALIZE(Kovex::Material)
INSTANTIATE_OBJECT_TRANSFER(Kovex::Material)
