// The albedo and emission the GI kit takes per system: every renderer of the
// system drawn with its Meta pass at twice the albedo size and halved into
// the store's texture data, then turned into the kit's buffers; and the
// fast path that sets an animated emissive colour in the kit directly.
#include <cstring>
#include <vector>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIEnvironmentCapture.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Scene/GIAlbedoRendering.h"
#include "Runtime/GI/Scene/GIImage.h"
#include "Runtime/GI/Scene/GIInputHashes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Renderers/Renderer.h"

namespace
{
// Both functions below pass this same maximum when they fill the emissive buffer, so a change here
// reaches the rendered path and the fast path alike.
constexpr float kFixedPointMaximum = 97.0f;

// Describes tightly packed four-byte pixels. The pointer is only borrowed, so the pixels must
// outlive the use of the result. A width of 256 gives rows of 1024 bytes.
Enlighten::TextureParams ImageOf(const uint8_t* pixels, int w, int h)
{
    Enlighten::TextureParams image;
    image.pixels = pixels;
    image.width = w;
    image.height = h;
    image.rowBytes = w * 4;
    return image;
}
} // namespace

bool RenderSystemAlbedo(const Hash128& inputSystemHash, bool renderEmission)
{
    EnlightenRuntimeManager* manager = EnlightenRuntimeManager::Get();
    if (manager == nullptr)
        return false;
    // The store is keyed by radiosity hash and the scene mapping by input system hash, so the
    // given hash is translated here but used as it stands for the mapping lookup below.
    RadiosityData* record = manager->GetDataStore().FindSystemData(manager->GetRadiosityHash(inputSystemHash));
    if (record == nullptr)
        return false;
    uint8_t* albedo = record->GetAlbedoTextureData();
    uint8_t* emissive = record->GetEmissiveTextureData();
    // The getters make missing buffers on demand; past this check the record's fields can be used
    // directly.
    if (albedo == nullptr || emissive == nullptr || record->GetAlbedoBuffer() == nullptr ||
        record->GetEmissiveBuffer() == nullptr || record->GetDynamicMaterialWorkspace() == nullptr ||
        record->albedoMaterial == nullptr)
        return false;
    int w = 0, h = 0;
    if (!record->GetAlbedoTextureSize(w, h) || w <= 0 || h <= 0)
        return false;
    // Sized for the halved result, not for the drawing: a 64x64 albedo is drawn at 128x128 but
    // fills 64 * 64 * 4 = 16384 bytes. Drawing here first keeps the store's texture as it was when
    // the render fails.
    std::vector<uint8_t> scratch(size_t(w) * size_t(h) * 4);

    std::vector<GIAlbedoRequest> requests;
    // Without settings, or for a system the mapping lacks, the requests stay empty and the render
    // still runs with a count of 0.
    if (const LightmapSettings* settings = GetLightmapSettings())
    {
        const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
        const int index = mapping.FindSystemIndex(inputSystemHash);
        if (index >= 0)
        {
            const EnlightenSystemInformation& system = mapping.m_Systems[size_t(index)];
            for (uint32_t i = 0; i < system.rendererSize; ++i)
            {
                // The range is cut at the end of the list: index 10 and size 5 in a mapping of 12
                // renderers take entries 10 and 11, then stop.
                const size_t at = size_t(system.rendererIndex) + i;
                if (at >= mapping.m_Renderers.size())
                    break;
                const EnlightenRendererInformation& entry = mapping.m_Renderers[at];
                GIAlbedoRequest request;
                request.rendererID = entry.renderer.GetInstanceID();
                request.lightmapST = GetRendererDynamicLightmapST(
                    dynamic_cast<const BaseRenderer*>(FindLiveObject(request.rendererID)), entry);
                requests.push_back(request);
            }
        }
    }
    // The system's value map keeps the clean-up's dilation inside its charts.
    const std::vector<int32_t> guide = GIDilationGuide(record->valueMap, 2 * w, 2 * h);
    const int32_t* guideValues = guide.empty() ? nullptr : guide.data();
    if (!RenderGIAlbedo(2 * w, 2 * h, requests.data(), requests.size(), scratch.data(), 1, 1, kGIRenderAlbedo, true,
                        guideValues))
        return false;
    // This copy must come before the emission render, which reuses the scratch memory.
    std::memcpy(albedo, scratch.data(), scratch.size());
    // Without emission the texture is zeroed and its buffer still rebuilt, so emission from an
    // earlier call does not linger.
    if (renderEmission)
    {
        // A failure here leaves the new albedo texture in the store, with neither kit buffer
        // rebuilt yet.
        if (!RenderGIEmission(2 * w, 2 * h, requests.data(), requests.size(), scratch.data(), 1, 1,
                              kGIRenderRealtimeEmission, true, guideValues))
            return false;
        std::memcpy(emissive, scratch.data(), scratch.size());
    }
    else
        std::memset(emissive, 0, scratch.size());
    if (!Enlighten::InitialiseAlbedoBufferFromTexture(record->dynamicMaterialWorkspace, record->albedoMaterial,
                                                      ImageOf(albedo, w, h), 1, record->albedoBuffer))
        return false;
    return Enlighten::InitialiseEmissiveBufferFromTexture(record->dynamicMaterialWorkspace, record->albedoMaterial,
                                                          ImageOf(emissive, w, h), 1, record->emissiveBuffer,
                                                          kFixedPointMaximum);
}

bool SetSystemEmissiveColour(const Hash128& instanceHash, RadiosityData& record, const ColorRGBAf& gammaColour)
{
    Enlighten::DynamicMaterialWorkspace* workspace = record.GetDynamicMaterialWorkspace();
    uint8_t* emissive = record.GetEmissiveTextureData();
    Enlighten::EmissiveBuffer* buffer = record.GetEmissiveBuffer();
    if (workspace == nullptr || emissive == nullptr || buffer == nullptr || record.albedoMaterial == nullptr)
        return false;
    // Only r, g and b are converted; alpha passes through unchanged.
    const float linear[4] = {GIGammaToLinear(gammaColour.r), GIGammaToLinear(gammaColour.g),
                             GIGammaToLinear(gammaColour.b), gammaColour.a};
    const size_t size = Enlighten::CalcMaterialGuidsLookupWorkspaceSize(record.albedoMaterial);
    // A computed size of 0 still asks for 16 bytes, so null means that the allocation failed.
    void* lookup = Geo::GeoAlloc(size > 0 ? size : 16, 16, __FILE__, __LINE__, "MaterialGuidsLookupWorkspace");
    if (lookup == nullptr)
        return false;
    Geo::GeoGuid all;
    all.a = all.b = ~0ull;
    const Geo::GeoGuid instance = ToGeoGuid(instanceHash);
    // The material has to become dynamic before its colour is set; if that fails, the && below
    // skips the colour.
    const bool dynamic =
        Enlighten::InitialiseMaterialEmissiveAsDynamic(workspace, record.albedoMaterial, instance, all, all, lookup);
    const bool set = dynamic && Enlighten::SetMaterialEmissiveColour(workspace, record.albedoMaterial, instance, all,
                                                                     all, linear, lookup);
    // Freed before the result is tested, so the failure returns below do not leak it.
    Geo::GeoFree(lookup, __FILE__, __LINE__, "MaterialGuidsLookupWorkspace");
    int w = 0, h = 0;
    if (!set || !record.GetAlbedoTextureSize(w, h))
        return false;
    // The colour went into the workspace, not into the texture: the stored emissive pixels are
    // passed on unchanged.
    return Enlighten::InitialiseEmissiveBufferFromTexture(workspace, record.albedoMaterial, ImageOf(emissive, w, h), 1,
                                                          buffer, kFixedPointMaximum);
}
