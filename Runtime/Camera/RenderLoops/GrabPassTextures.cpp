/*
 * Copies the camera's screen area into a pooled texture and binds it for the shaders that follow.
 * A grab without a name takes a fresh copy each time, while a named one is copied once and then
 * shared by later passes asking for that name. The textures stay taken until ReleaseGrabTextures
 * returns them to the pool and ends the sharing.
 */
#include "Runtime/Camera/RenderLoops/GrabPassTextures.h"

#include <cmath>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
struct NamedGrab
{
    FastPropertyName name;
    int32_t textureID;
};

// Kept by instance ID: a pool emptied with the graphics leaves no pointer.
int32_t g_DefaultGrabID = 0;
std::vector<NamedGrab> g_NamedGrabs;

// Null for ID 0, and also when the object is gone or is no render texture.
RenderTexture* TextureOf(int32_t instanceID)
{
    return instanceID != 0 ? dynamic_cast<RenderTexture*>(InstanceIDToObject(instanceID)) : nullptr;
}

void ReleaseToPool(int32_t instanceID)
{
    RenderTexture* texture = TextureOf(instanceID);
    if (texture != nullptr && GetRenderBufferManager() != nullptr)
        GetRenderBufferManager()->ReleaseTempBuffer(texture);
}

// Sized like the active render texture, or like the camera's viewport when none is active. Null
// without a pool.
RenderTexture* TakeGrabTexture(const Camera& camera)
{
    RenderBufferManager* pool = GetRenderBufferManager();
    if (pool == nullptr)
        return nullptr;
    int width, height;
    if (RenderTexture* active = RenderTexture::GetActive(0))
    {
        width = active->GetDataWidth();
        height = active->GetDataHeight();
    }
    else
    {
        const Rectf pixels = camera.GetScreenViewportRect();
        width = static_cast<int>(pixels.width + 0.5f);
        height = static_cast<int>(pixels.height + 0.5f);
    }
    RenderTexture* texture =
        pool->GetTempBuffer(width, height, 2, camera.GetHDR() ? kRTFormatDefaultHDR : kRTFormatDefault, 0, 0, 1);
    if (texture != nullptr)
        texture->SetName("GrabPass Temp");
    return texture;
}

void Grab(RenderTexture& texture, const Camera& camera)
{
    const Rectf rect = camera.GetScreenViewportRect();
    const int x = static_cast<int>(std::round(rect.x));
    const int y = static_cast<int>(std::round(rect.y));
    // Rounds both edges instead of the width: x 10.4 and width 20.4 give edges 10 and 31, so 21
    // pixels, where rounding the width alone would give 20.
    const int width = static_cast<int>(std::round(rect.x + rect.width)) - x;
    const int height = static_cast<int>(std::round(rect.y + rect.height)) - y;
    texture.GrabPixels(x, y, width, height);
    texture.SetTexelSizeYSign(false);
}

void Bind(RenderTexture& texture, FastPropertyName name, ShaderPassContext& context)
{
    static const FastPropertyName kDefaultName(FastPropertyName::GetID("_GrabTexture"));
    texture.SetFilterMode(1);
    context.properties.SetTexture(name.IsValid() ? name : kDefaultName, &texture);
}
}

void ApplyGrabPass(FastPropertyName grabTextureName, ShaderPassContext& context)
{
    const Camera* camera = GetRenderManager().GetCurrentCamera();
    if (camera == nullptr)
        return;
    if (!grabTextureName.IsValid())
    {
        // The previous copy goes back first, so the pool may hand the same texture out again.
        ReleaseToPool(g_DefaultGrabID);
        RenderTexture* texture = TakeGrabTexture(*camera);
        g_DefaultGrabID = texture != nullptr ? texture->GetInstanceID() : 0;
        if (texture == nullptr)
            return;
        Grab(*texture, *camera);
        Bind(*texture, grabTextureName, context);
        return;
    }
    // An entry whose texture no longer exists is passed over, and a new copy is then taken and
    // added.
    for (const NamedGrab& named : g_NamedGrabs)
        if (named.name == grabTextureName)
            if (RenderTexture* texture = TextureOf(named.textureID))
            {
                Bind(*texture, grabTextureName, context);
                return;
            }
    RenderTexture* texture = TakeGrabTexture(*camera);
    if (texture == nullptr)
        return;
    g_NamedGrabs.push_back(NamedGrab{grabTextureName, texture->GetInstanceID()});
    Grab(*texture, *camera);
    Bind(*texture, grabTextureName, context);
}

void ReleaseGrabTextures()
{
    ReleaseToPool(g_DefaultGrabID);
    g_DefaultGrabID = 0;
    for (const NamedGrab& named : g_NamedGrabs)
        ReleaseToPool(named.textureID);
    g_NamedGrabs.clear();
}

// Drops the IDs without touching the pool, unlike ReleaseGrabTextures.
void ForgetGrabTextures()
{
    g_DefaultGrabID = 0;
    g_NamedGrabs.clear();
}
