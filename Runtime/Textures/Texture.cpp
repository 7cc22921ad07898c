#include "Runtime/Textures/Texture.h"

#include <algorithm>
#include <map>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Textures/Sprite.h"

namespace
{
constexpr int kClassProceduralTexture = 186;
constexpr int kAnisoModeMinimum = 9;
constexpr int kAnisoModeMaximum = 16;

struct TextureGlobals
{
    int masterTextureLimit = 0;
    int anisoMode = 1;
    int userMinAniso = 1;
    int userMaxAniso = 16;
    std::map<TextureID, Texture*> registry;
    void (*reloadProceduralMaterials)(bool unloadTextures, bool regenerate) = nullptr;
};

TextureGlobals& Globals()
{
    static TextureGlobals globals;
    return globals;
}

void ApplySettingsToAllTextures()
{
    dynamic_array<Object*> textures(MemLabel::TempAlloc);
    Object::FindObjectsOfType(Texture::kClassID, textures);
    for (Object* object : textures)
        static_cast<Texture*>(object)->ApplySettings();
}
}

void GLTextureSettings::CheckConsistency()
{
    m_FilterMode = std::clamp(m_FilterMode, 0, 2);
    m_WrapMode = std::clamp(m_WrapMode, 0, 1);
}

Texture::Texture(MemLabel label) : NamedObject(label), m_TexID(GetGfxDevice().CreateTextureID()) {}

Texture::~Texture() = default;

void Texture::CleanupBeforeDestroy()
{
    UnregisterTextureID(m_TexID);
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->FreeTextureID(m_TexID);
    m_TexID = 0;
    NamedObject::CleanupBeforeDestroy();
}

void Texture::Reset()
{
    NamedObject::Reset();
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
}

int Texture::GetActiveTextureColorSpace() const
{
    return GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
}

void Texture::ApplySettingsFor(TextureID id, bool hasMips)
{
    GetGfxDevice().SetTextureParams(id, GetDimension(), m_TextureSettings.m_FilterMode, m_TextureSettings.m_WrapMode,
                                    GetEffectiveAniso(m_TextureSettings), m_TextureSettings.m_MipBias, hasMips,
                                    GetActiveTextureColorSpace());
}

void Texture::ApplySettings()
{
    ApplySettingsFor(m_TexID, HasMipMap());
}

void Texture::SetFilterMode(int mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

void Texture::SetUsageMode(int mode)
{
    if (m_LightmapFormat == mode)
        return;
    m_LightmapFormat = mode;
    ApplySettings();
}

void Texture::SetColorSpace(int colorSpace)
{
    if (m_ColorSpace == colorSpace)
        return;
    m_ColorSpace = colorSpace;
    ApplySettings();
}

void* Texture::GetNativeTextureID() const
{
    return GetGfxDevice().GetNativeTexturePointer(m_TexID);
}

int GetEffectiveAniso(const GLTextureSettings& settings)
{
    if (settings.m_FilterMode == 0 || settings.m_Aniso == 0)
        return 1;
    const TextureGlobals& g = Globals();
    if (settings.m_Aniso < g.userMinAniso)
        return g.userMinAniso;
    return std::min(settings.m_Aniso, g.userMaxAniso);
}

void Texture::SetMasterTextureLimit(int limit, bool reloadAll)
{
    TextureGlobals& g = Globals();
    if (g.masterTextureLimit == limit)
        return;
    g.masterTextureLimit = limit;
    if (!reloadAll)
        return;
    dynamic_array<Object*> textures(MemLabel::TempAlloc);
    Object::FindObjectsOfType(kClassID, textures);
    for (Object* object : textures)
    {
        if (object->GetClassID() == kClassProceduralTexture)
            continue;
        Texture* texture = static_cast<Texture*>(object);
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
    if (g.reloadProceduralMaterials != nullptr)
        g.reloadProceduralMaterials(true, true);
    Sprite::MarkAllRenderDataDirty();
}

void Texture::SetProceduralMaterialReloader(void (*reload)(bool unloadTextures, bool regenerate))
{
    Globals().reloadProceduralMaterials = reload;
}

int Texture::GetMasterTextureLimit()
{
    return Globals().masterTextureLimit;
}

void Texture::ReloadAll(bool unload, bool load, bool forceUnloadAll)
{
    dynamic_array<Object*> textures(MemLabel::TempAlloc);
    Object::FindObjectsOfType(kClassID, textures, true);
    for (Object* object : textures)
    {
        if (object->GetClassID() == kClassProceduralTexture)
            continue;
        Texture* texture = static_cast<Texture*>(object);
        if (unload)
            texture->UnloadFromGfxDevice(forceUnloadAll);
        if (load)
            texture->UploadToGfxDevice();
    }
    if (Globals().reloadProceduralMaterials != nullptr)
        Globals().reloadProceduralMaterials(unload, load);
    Sprite::MarkAllRenderDataDirty();
}

void Texture::SetGlobalAnisoMode(int mode, bool force)
{
    TextureGlobals& g = Globals();
    if (g.anisoMode == mode && !force)
        return;
    g.anisoMode = mode;
    if (mode == 2)
        SetAnisoLimits(kAnisoModeMinimum, kAnisoModeMaximum);
    else if (mode == 1)
        SetAnisoLimits(1, kAnisoModeMaximum);
    else
        SetAnisoLimits(1, 1);
    ApplySettingsToAllTextures();
}

int Texture::GetGlobalAnisoMode()
{
    return Globals().anisoMode;
}

void Texture::SetAnisoLimits(int minimum, int maximum)
{
    TextureGlobals& g = Globals();
    g.userMinAniso = minimum;
    g.userMaxAniso = maximum;
    if (minimum <= 0)
        ErrorString("gUserMinAniso < 1");
    if (maximum > 16)
        ErrorString("gUserMaxAniso > 16");
}

void Texture::GetAnisoLimits(int& minimum, int& maximum)
{
    minimum = Globals().userMinAniso;
    maximum = Globals().userMaxAniso;
}

void Texture::RegisterTextureID(TextureID id, Texture* texture)
{
    Globals().registry.emplace(id, texture);
}

bool Texture::UnregisterTextureID(TextureID id)
{
    return Globals().registry.erase(id) != 0;
}

Texture* Texture::FindTextureByID(TextureID id)
{
    const auto& registry = Globals().registry;
    const auto found = registry.find(id);
    return found == registry.end() ? nullptr : found->second;
}

void UploadTexture2DData(TextureID id, const uint8_t* data, size_t dataSize, int width, int height, int mipCount,
                         TextureFormat format, uint32_t uploadFlags, int /*usageMode*/, int colorSpace, int masterLimit,
                         GfxDevice& device)
{
    int drop = std::min(masterLimit, mipCount - 1);
    while (drop > 0 && ((width >> drop) < 8 || (height >> drop) < 8))
        --drop;
    const uint8_t* level = data;
    const uint8_t* const end = data + dataSize;
    int skipped = 0;
    auto skipLevel = [&]
    {
        level += std::min<int64_t>(CalculateImageSize(width, height, format), end - level);
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        ++skipped;
    };
    for (int i = 0; i < drop; ++i)
        skipLevel();
    const int maxSize = GetGraphicsCaps().maxTextureSize;
    while (skipped < mipCount - 1 && (width > maxSize || height > maxSize))
        skipLevel();
    if (width > maxSize || height > maxSize)
    {
        static const uint8_t kTooLarge[4] = {0xFF, 0x80, 0x80, 0xFF};
        device.UploadTexture2D(id, kTexDim2D, kTooLarge, sizeof(kTooLarge), 1, 1, kTexFormatARGB32, 1, uploadFlags,
                               colorSpace);
        return;
    }
    device.UploadTexture2D(id, kTexDim2D, level, size_t(end - level), width, height, format, mipCount - skipped,
                           uploadFlags, colorSpace);
}
