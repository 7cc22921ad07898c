/*
 * Hands out temporary render textures from a pool and takes them back. Textures are tracked by
 * instance ID rather than by pointer, so one destroyed elsewhere resolves to null and is passed
 * over. A request is first normalised (default formats, sRGB, camera-relative size), then matched
 * against the free list; a new texture is produced when nothing fits. The ID moves to the free
 * list on release and back to the taken set on reuse. GarbageCollect advances the frame counter
 * that free entries are aged by.
 */
#include "Runtime/Textures/RenderBufferManager.h"

#include <cstdio>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTextureCameraHooks.h"

namespace
{
constexpr uint32_t kTempBufferHideFlags = 61;

}

RenderBufferManager* GetRenderBufferManager()
{
    static RenderBufferManager manager;
    return &manager;
}

RenderTexture* RenderBufferManager::GetTempBuffer(int width, int height, int depthFormat, int colorFormat,
                                                  uint32_t flags, int readWrite, int antiAliasing)
{
    GfxDevice& device = GetGfxDevice();
    // Default formats are resolved before the search, since pooled textures are compared by their
    // concrete format.
    if (colorFormat == kRTFormatDefaultHDR)
        colorFormat = device.GetDefaultHDRRTFormat();
    else if (colorFormat == kRTFormatDefault)
        colorFormat = device.GetDefaultRTFormat();
    const bool sRGB = (readWrite == 2 || (readWrite == 0 && GetActiveColorSpace() == 1)) &&
                      colorFormat != device.GetDefaultHDRRTFormat();
    const bool cube = (flags & kTempBufferCube) != 0;
    // A size below 1 is relative to the current camera: -n divides its pixel
    // size by n, anything else takes it whole.
    if (width < 1 || height < 1)
    {
        int cameraWidth = 0, cameraHeight = 0;
        const auto cameraSize = GetRenderTextureCameraHooks().currentCameraPixelSize;
        if (cube || cameraSize == nullptr || !cameraSize(cameraWidth, cameraHeight))
            return nullptr;
        // On a 1920x1080 camera, width -2 and height 0 give 1920 / 2 = 960 by the full 1080.
        width = width < 0 ? cameraWidth / -width : cameraWidth;
        height = height < 0 ? cameraHeight / -height : cameraHeight;
    }
    if (antiAliasing != 1 && antiAliasing != 2 && antiAliasing != 4 && antiAliasing != 8)
        return nullptr;
    if (cube && (width != height || !IsPowerOfTwoSize(width)))
        return nullptr;
    const int dimension = cube ? kTexDimCube : kTexDim2D;
    const bool depthSurfaceFlag = (flags & kTempBufferDepthSurfaceFlag) != 0;
    const bool fromScript = (flags & kTempBufferFromScript) != 0;

    for (auto it = m_Free.begin(); it != m_Free.end(); ++it)
    {
        RenderTexture* texture = dynamic_cast<RenderTexture*>(InstanceIDToObject(it->instanceID));
        // These properties must match exactly because the setters refuse to change them once a
        // texture has surfaces.
        if (texture == nullptr || texture->GetDepthFormat() != depthFormat ||
            texture->GetColorFormat() != colorFormat || texture->GetDimension() != dimension ||
            texture->GetSRGBReadWrite() != sRGB || texture->GetAntiAliasing() != antiAliasing ||
            texture->GetDepthSurfaceFlag() != depthSurfaceFlag || texture->GetDataWidth() != width ||
            texture->GetDataHeight() != height)
            continue;
        // The ID is copied into the taken set before the erase, which invalidates the iterator;
        // the loop is left by the return below.
        m_Taken.insert(it->instanceID);
        m_Free.erase(it);
        // The previous user may have changed the sampling settings, so a reused texture goes back
        // to fixed values.
        GLTextureSettings& settings = texture->GetSettings();
        settings.m_FilterMode = 1;
        settings.m_Aniso = 0;
        settings.m_MipBias = 0;
        settings.m_WrapMode = 1;
        texture->ApplySettings();
        texture->SetCreatedFromScript(fromScript);
        if (fromScript && texture->IsCreated())
            texture->DiscardContents(true, true);
        return texture;
    }

    ++m_CreatedCount;
    RenderTexture* texture = dynamic_cast<RenderTexture*>(
        Object::Produce(RenderTexture::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->SetHideFlags(kTempBufferHideFlags);
    char name[64];
    std::snprintf(name, sizeof(name), "TempBuffer %d %ix%i", m_CreatedCount, width, height);
    texture->SetName(name);
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(colorFormat);
    texture->SetDepthFormat(depthFormat);
    texture->SetDimension(dimension);
    // Has to follow SetColorFormat, because the sRGB setter tests the format already stored.
    texture->SetSRGBReadWrite(sRGB);
    texture->SetAntiAliasing(antiAliasing);
    texture->SetDepthSurfaceFlag(depthSurfaceFlag);
    texture->SetCreatedFromScript(fromScript);
    texture->AwakeAfterLoad(0);
    // Script textures get their surfaces on first use, for instance when SetActive calls Create.
    if (!fromScript)
        texture->Create();
    m_Taken.insert(texture->GetInstanceID());
    return texture;
}

void RenderBufferManager::ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    const int32_t id = texture->GetInstanceID();
    // The erase doubles as the ownership check: a second release of the same texture, or one from
    // outside the pool, finds no ID and must not reach the free list.
    if (m_Taken.erase(id) == 0)
    {
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer", id);
        return;
    }
    m_Free.push_back(FreeEntry{id, m_Frame});
}

void RenderBufferManager::GarbageCollect(int framesToKeep)
{
    ++m_Frame;
    for (auto it = m_Free.begin(); it != m_Free.end();)
    {
        // With framesToKeep 2, a texture released at frame 10 survives the calls that reach 11 and
        // 12 and is destroyed at 13, where its age is 3.
        const int age = m_Frame - it->releaseFrame;
        if (age > framesToKeep || age < 0)
        {
            if (Object* texture = InstanceIDToObject(it->instanceID))
                UnloadAndDestroyObject(texture);
            // The entry goes even when its object no longer exists, so dead IDs do not pile up.
            it = m_Free.erase(it);
        }
        else
            ++it;
    }
}

void RenderBufferManager::Cleanup()
{
    for (int32_t id : m_Taken)
        if (Object* texture = InstanceIDToObject(id))
            UnloadAndDestroyObject(texture);
    for (const FreeEntry& entry : m_Free)
        if (Object* texture = InstanceIDToObject(entry.instanceID))
            UnloadAndDestroyObject(texture);
    m_Taken.clear();
    m_Free.clear();
}
