/*
 * Keeps the player-wide graphics choices and turns the built-in shader records into materials for
 * the render paths. Loading fills the records through Transfer, and ResetToContextDefaults covers
 * the modes and the shadow switch when there is nothing to load. A render path picks its record
 * with GetBuiltinShaderSettings and passes it, with its own material slot, to
 * SetupBuiltinShaderMaterial before drawing.
 */
#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Shaders/Materials/Material.h"

GraphicsSettings::GraphicsSettings(MemLabel label) : GlobalGameManager(label) {}

void GraphicsSettings::ResetToContextDefaults()
{
    m_Deferred.m_Mode = 1;
    m_DeferredReflections.m_Mode = 1;
    m_LegacyDeferred.m_Mode = 1;
    m_ShaderSettings.useScreenSpaceShadows = false;
}

template <class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    // The version and the order of the transfers below define the stored layout, so a new or moved
    // field changes what existing data means to the stream readers.
    transfer.SetVersion(5);
    TRANSFER(m_Deferred);
    TRANSFER(m_DeferredReflections);
    TRANSFER(m_LegacyDeferred);
    TRANSFER(m_AlwaysIncludedShaders);
    TRANSFER(m_PreloadedShaders);
    TRANSFER(m_ShaderSettings);
}

IMPLEMENT_OBJECT_SERIALIZE(GraphicsSettings)
INSTANTIATE_OBJECT_TRANSFER(GraphicsSettings)

void GraphicsSettings::WarmUpPreloadedShaders()
{
    for (const PPtr<ShaderVariantCollection>& reference : m_PreloadedShaders)
        if (ShaderVariantCollection* collection = reference)
            collection->WarmUp();
}

GraphicsSettings* GetGraphicsSettingsPtr()
{
    // The cast gives null both for an empty manager slot and for an object of another type, so
    // callers that may run early test this pointer. GetGraphicsSettings dereferences it at once
    // and needs the manager to exist.
    return dynamic_cast<GraphicsSettings*>(GetGlobalManager(kGraphicsSettings));
}

GraphicsSettings& GetGraphicsSettings()
{
    return *GetGraphicsSettingsPtr();
}

BuiltinShaderSettings& GetBuiltinShaderSettings(GraphicsSettings& settings, int kind)
{
    if (kind == kBuiltinShaderDeferredReflections)
        return settings.m_DeferredReflections;
    if (kind == kBuiltinShaderLegacyDeferred)
        return settings.m_LegacyDeferred;
    return settings.m_Deferred;
}

void SetupBuiltinShaderMaterial(const BuiltinShaderSettings& settings, Kovex::Material*& slot, int minimumPassCount)
{
    Shader* shader = settings.m_Shader;
    if (shader == nullptr)
        return;
    Prismel::RuntimeShader* runtime = shader->GetRuntimeShader();
    // The sub-shader count is tested before the active sub-shader is asked for its passes. With a
    // minimum of 3, a shader with 2 passes is reported and the slot stays as it was.
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0 ||
        runtime->GetActiveSubShader().GetPassCount() < minimumPassCount)
    {
        ErrorStringObject(
            FormatString("This custom render path shader needs to have at least %i passes.", minimumPassCount), shader);
        return;
    }
    if (slot == nullptr)
    {
        slot = Kovex::Material::CreateMaterial(*shader, 61);
        return;
    }
    // The existing material is kept and only its shader changes, so pointers to it stay valid.
    // When the shader already matches, nothing is set again.
    if (slot->GetShader() != shader)
        slot->SetShader(shader);
}

bool UseScreenSpaceShadows()
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    return settings != nullptr && settings->m_ShaderSettings.useScreenSpaceShadows;
}
