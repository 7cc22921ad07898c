/*
 * Draws a source texture over a whole target through a material's passes, or grabs pixels from the
 * current target when there is a destination but no source. BlitCopy chooses between the two.
 * BlitWithMaterial binds the destination through SetBlitTarget, which asks GetBlitTargetSurfaces
 * for the surfaces, then draws a quad per pass under a unit orthographic projection and puts the
 * device matrices back. The filter-chain state is shared by the whole process and read while the
 * surfaces are chosen, so a chain has to fill it in before it blits.
 */
#include "Runtime/Camera/Effects/Blit.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Effects/EffectGeometry.h"
#include "Runtime/Camera/PixelSpaceMatrices.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ScriptMapper.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
ImageFilterBlitState g_BlitState;
// Null until the first successful request, and null again after the clean-up, which makes the next
// request build a new one.
Kovex::Material* g_BlitCopyMaterial = nullptr;

FastPropertyName MainTexName()
{
    static const FastPropertyName name(FastPropertyName::GetID("_MainTex"));
    return name;
}

// The unit quad at z 0.1, white, with texture coordinates up to (u, v),
// v flipped on request; drawn from the dynamic vertex buffer, which every
// device here draws.
void DrawBlitQuad(const ChannelAssigns& channels, bool flip, float u, float v)
{
    EffectChunk chunk;
    if (!chunk.Begin(4, 6, kPrimitiveTriangles))
        return;
    const ColorRGBA32 white(255, 255, 255, 255);
    // With v = 1 and no flip the lower vertices get 0 and the upper ones 1; flipped they get 1 and
    // 0, so the image is read from its other end while the vertex positions and the winding stay
    // the same.
    const float v0 = flip ? v : 0.0f, v1 = flip ? 0.0f : v;
    EffectVertex* out = chunk.Vertices();
    out[0] = {Vector3f(0, 0, 0.1f), white, Vector2f(0, v0)};
    out[1] = {Vector3f(0, 1, 0.1f), white, Vector2f(0, v1)};
    out[2] = {Vector3f(1, 1, 0.1f), white, Vector2f(u, v1)};
    out[3] = {Vector3f(1, 0, 0.1f), white, Vector2f(u, v0)};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    std::copy(indices, indices + 6, chunk.Indices());
    chunk.End(4, 6);
    chunk.Draw(channels);
}

void GrabCurrentTargetInto(RenderTexture& destination)
{
    // Without a current camera the grab starts at the origin and has the destination's size. With
    // one, the camera's rectangle replaces both origin and size, whatever the destination
    // measures.
    Rectf rect(0, 0, float(destination.GetDataWidth()), float(destination.GetDataHeight()));
    if (Camera* camera = GetRenderManager().GetCurrentCamera())
        rect = GetCameraRenderRectangle(*camera);
    const RectInt pixels = RectfToRectInt(rect);
    destination.GrabPixels(pixels.x, pixels.y, pixels.width, pixels.height);
}
} // namespace

ImageFilterBlitState& GetImageFilterBlitState()
{
    return g_BlitState;
}

Kovex::Material* GetBlitCopyMaterial()
{
    if (g_BlitCopyMaterial != nullptr)
        return g_BlitCopyMaterial;
    const ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/BlitCopy") : nullptr;
    // The failure is not remembered: the pointer stays null, so a later call looks the shader up
    // again and succeeds once it exists. The error is logged a single time.
    if (shader == nullptr)
    {
        ReportDebugMessageOnce("Unable to use Blit. Shader is not yet initialized!", kLogError, 0);
        return nullptr;
    }
    g_BlitCopyMaterial = Kovex::Material::CreateMaterial(*shader, 61);
    return g_BlitCopyMaterial;
}

void CleanupBlitCopyMaterial()
{
    g_BlitCopyMaterial = nullptr;
}

// False only when the texture cannot be created, and both handles are then left as they were. A
// null texture always succeeds, with either the rendering camera's own surfaces or the back
// buffer.
bool GetBlitTargetSurfaces(RenderTexture* texture, RenderSurfaceHandle& color, RenderSurfaceHandle& depth)
{
    if (texture == nullptr)
    {
        // A camera that draws into surfaces of its own rather than a texture
        // gets its frame there: while it renders, null means those surfaces.
        Camera* camera = GetRenderManager().GetCurrentCamera();
        if (camera != nullptr && GetCameraRenderState(*camera).isRendering &&
            camera->GetTargetColorSurface(0).IsValid())
        {
            color = camera->GetTargetColorSurface(0);
            depth = camera->GetTargetDepthSurface();
            return true;
        }
        GfxDevice& device = GetGfxDevice();
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
        return true;
    }
    if (!texture->Create())
        return false;
    color = texture->GetColorSurfaceHandle();
    depth = texture->GetDepthSurfaceHandle();
    // The sizes must match because color and depth are bound together: a 960 x 540 source in front
    // of a 1920 x 1080 final target leaves that target with its own depth.
    const ImageFilterBlitState& state = g_BlitState;
    // The last filter draws into the chain's target over the source's depth,
    // so later passes still test against the scene.
    if (state.inFilter && texture == state.finalTarget && state.currentSource != nullptr &&
        texture->GetDataWidth() == state.currentSource->GetDataWidth() &&
        texture->GetDataHeight() == state.currentSource->GetDataHeight())
        depth = state.currentSource->GetDepthSurfaceHandle();
    return true;
}

void SetBlitTarget(RenderTexture* destination, uint32_t flags, int face)
{
    RenderSurfaceHandle color, depth;
    if (!GetBlitTargetSurfaces(destination, color, depth))
        return;
    RenderTexture* textures[1] = {destination};
    RenderTexture::SetActiveSurfaces(1, &color, depth, textures, 0, face, flags);
}

void BlitCopy(Texture* source, RenderTexture* destination)
{
    // The grab below needs both a null source and a real destination. A null destination goes
    // through the material even without a source, since there is no texture to grab into.
    if (source != nullptr || destination == nullptr)
    {
        Kovex::Material* material = GetBlitCopyMaterial();
        if (material != nullptr)
            BlitWithMaterial(source, destination, material, -1, true, -1, Vector2f(1, 1), Vector2f(0, 0));
        return;
    }
    GrabCurrentTargetInto(*destination);
}

void BlitWithMaterial(Texture* source, RenderTexture* destination, Kovex::Material* material, int pass, bool setTarget,
                      int face, const Vector2f& scale, const Vector2f& offset)
{
    if (material == nullptr)
        return;
    const int passCount = material->GetPassCount();
    // For a material of three passes the accepted values are -1 to 2.
    if (pass < -1 || pass >= passCount)
    {
        ReportDebugMessageOnce(FormatString("Invalid pass number (%d) for Graphics.Blit. Material=%s, npasses=%d", pass,
                                            material->GetName(), passCount)
                                   .c_str(),
                               kLogError, 0);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    RenderTexture* active = RenderTexture::GetActive(0);
    // Read before SetBlitTarget replaces the active target. A multisampled active target forces
    // the destination to be bound even when the caller asked to keep the current one.
    const bool msaa = active != nullptr && active->GetAntiAliasing() > 1;
    if (msaa || setTarget)
        SetBlitTarget(destination, msaa ? 2u : 0u, face);

    bool flip = false;
    const float u = 1.0f, v = 1.0f;
    // A material without "_MainTex" is left untouched, and the same flag decides whether the
    // texture is taken off again at the end.
    const bool setMainTex = source != nullptr && material->HasProperty(MainTexName());
    if (setMainTex)
    {
        material->SetTexture(MainTexName(), source, source->GetInstanceID());
        material->SetTextureScaleAndOffset(MainTexName(), scale, offset);
    }
    // Every texture here fills its storage, so the quad's texture
    // coordinates run to 1.
    if (source != nullptr)
        flip = source->GetTexelSizeY() < 0.0f;

    // Taken before the orthographic set-up overwrites them, so the caller can go on drawing its
    // scene after the blit.
    const Matrix4x4f world = device.GetWorldMatrix(), view = device.GetViewMatrix(),
                     projection = device.GetProjectionMatrix();
    LoadUnitOrthoMatrix(false, device, -1.0f, 100.0f);
    ShaderPassContext& context = GetDefaultPassContext();
    // The range is half open: with three passes, -1 gives 0 to 3 and draws them all, while 1 gives
    // 1 to 2 and draws that pass alone.
    const int first = pass == -1 ? 0 : pass;
    const int last = pass == -1 ? passCount : pass + 1;
    for (int i = first; i < last; ++i)
    {
        // A pass that yields no channels is skipped, and the remaining ones still draw.
        const ChannelAssigns* channels = material->SetPass(i, context, 0);
        if (channels != nullptr)
            DrawBlitQuad(*channels, flip, u, v);
    }
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    // The material can outlive the source, as the cached copy material does, so the binding must
    // not stay behind.
    if (setMainTex)
        material->SetTexture(MainTexName(), nullptr, 0);
}
