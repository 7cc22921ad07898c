// The material asset: one shader, saved property values, keywords, a
// render-queue override and tags. Its runtime half (the shader's property
// sheet overlaid with the saved values, keywords and hashes) is shared
// copy-on-write with the render queues that hold it.
#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Pools/ThreadSharedObject.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

struct KovexTexEnv
{
    Vector2f m_Scale = Vector2f(1, 1);
    Vector2f m_Offset = Vector2f(0, 0);
    PPtr<ShaderTexture> m_Texture;
};

struct KovexPropertySheet
{
    std::map<FastPropertyName, KovexTexEnv> m_TexEnvs;
    std::map<FastPropertyName, float> m_Floats;
    std::map<FastPropertyName, ColorRGBAf> m_Colors;
};

class SharedMaterialData : public ThreadSharedObject
{
public:
    enum Flags : uint8_t
    {
        kBuilt = 1 << 1,
        kHashesStale = 1 << 2,
    };
    SharedMaterialData();
    SharedMaterialData(const SharedMaterialData& source);

    bool IsBuilt() const { return (flags & kBuilt) != 0; }
    bool AreHashesStale() const { return (flags & kHashesStale) != 0; }

    Shader* shader = nullptr;
    ShaderPropertySheet properties;
    ShaderKeywordSet keywords;
    int32_t shadowCasterHash = 0;
    int32_t stateKey = 0;
    uint8_t flags = 0;
};

namespace Kovex
{
class Material : public NamedObject
{
public:
    static constexpr int kClassID = kClassMaterial;
    explicit Material(MemLabel label);
    ~Material() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "Material"; }
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void Reset() override;
    size_t GetRuntimeMemorySize() const override;

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static Material* CreateMaterial(Shader& shader, int hideFlags);
    static Material* CreateMaterialCopy(const Material& source, int hideFlags);
    static Material* CreateMaterialFromText(const char* text, int hideFlags);
    static Material* GetDefaultMaterial();
    static Material* GetEmptyMaterial();
    static Material* GetInstantiatedMaterial(Material* material, Object& owner, int flags);
    // The clone routine GetInstantiatedMaterial uses for a procedural
    // material (installed with the procedural classes).
    static void SetProceduralMaterialCloner(Material* (*clone)(Material& source));
    static void CleanupClass();

    void SetShader(Shader* shader);
    Shader* GetShader() const;
    int32_t GetShaderInstanceID() const { return m_Shader.GetInstanceID(); }
    int GetPassCount() const;
    int GetActualRenderQueue() const;
    int32_t GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int32_t queue) { m_CustomRenderQueue = queue; }
    int32_t GetTag(int32_t tagNameID) const;
    void SetTag(int32_t tagNameID, int32_t tagValueID) { m_Tags[tagNameID] = tagValueID; }
    const std::map<int32_t, int32_t>& GetTags() const { return m_Tags; }

    bool HasProperty(FastPropertyName name);
    void SetFloat(FastPropertyName name, float value);
    float GetFloat(FastPropertyName name);
    void SetColor(FastPropertyName name, const ColorRGBAf& color);
    Vector4f GetVector(FastPropertyName name);
    void SetColorIndexed(FastPropertyName name, int component, float value);
    // The texture's object ID goes to the saved map; the texture itself to
    // the runtime sheet.
    void SetTexture(FastPropertyName name, const ShaderTexture* texture, int32_t textureInstanceID);
    int32_t GetTextureInstanceID(FastPropertyName name) const;
    void SetTextureScaleAndOffset(FastPropertyName name, const Vector2f& scale, const Vector2f& offset);
    Vector4f GetTextureScaleAndOffset(FastPropertyName name);
    void SetTextureScaleAndOffsetIndexed(FastPropertyName name, int component, float value);
    void CopyPropertiesFromMaterial(const Material& source);
    void EnableKeyword(const char* name);
    void DisableKeyword(const char* name);
    const EngineString& GetShaderKeywords() const { return m_ShaderKeywords; }
    void SetShaderKeywords(const char* keywords) { m_ShaderKeywords = keywords; }
    uint32_t GetLightmapFlags() const { return m_LightmapFlags; }
    void SetLightmapFlags(uint32_t flags) { m_LightmapFlags = flags; }

    const ChannelAssigns* SetPass(int passIndex, ShaderPassContext& context, int subShaderIndex);
    const ChannelAssigns* ApplyPass(Prismel::Pass& pass, ShaderPassContext& context, Shader& shader, int passIndex);
    SharedMaterialData* AcquireSharedMaterialData();
    // The shared data brought up to date as AcquireSharedMaterialData does,
    // without taking a reference: for a holder that already has one on it.
    SharedMaterialData* PrepareSharedMaterialData();
    SharedMaterialData& GetSharedMaterialData();
    bool HasSharedMaterialData() const { return m_SharedData != nullptr; }
    void UnshareMaterialData();
    void CopySettingsFrom(const Material& source);
    void ClearProperties();
    void BuildProperties();
    void AddShaderDefaultsToSaved();
    void UpdateHashes();
    void MarkHashesStale();
    void PropertyChanged(FastPropertyName name);

    KovexPropertySheet& GetSavedProperties() { return m_SavedProperties; }
    const KovexPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
    int32_t GetOwnerInstanceID() const { return m_OwnerInstanceID; }

private:
    bool IsBuilt() const { return m_SharedData != nullptr && m_SharedData->IsBuilt(); }
    // A material woken before the shader it names could be found (a load
    // that integrates it first) was built from the error shader; once its
    // own shader is there it is built again from that.
    void BuildIfNeeded()
    {
        if (!IsBuilt() || (m_BuiltWithoutOwnShader && static_cast<Shader*>(m_Shader) != nullptr))
            BuildProperties();
    }
    void RebuildKeywordSet();
    void ReleaseSharedData();

    PPtr<Shader> m_Shader;
    bool m_BuiltWithoutOwnShader = false;
    int32_t m_CustomRenderQueue = -1;
    int32_t m_OwnerInstanceID = 0;
    KovexPropertySheet m_SavedProperties;
    EngineString m_ShaderKeywords;
    uint32_t m_LightmapFlags = 5;
    SharedMaterialData* m_SharedData = nullptr;
    std::map<int32_t, int32_t> m_Tags;
};
}

// Installs the factories of the shader and material classes and the
// object model's default-material query; for the object model's start-up
// hook that registers classes.
void RegisterShaderRuntimeClasses();
