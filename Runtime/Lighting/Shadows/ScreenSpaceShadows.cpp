/*
 * Draws one viewport-filling quad whose shader turns a cascaded shadow map into a screen-space
 * texture. The material and subshader are chosen first, then a temporary target is taken from the
 * pool, and the quad carries a view ray at its corners so that depth can be turned back into
 * position. Shadow keywords are set before the draw and again after it, with command buffers run
 * at both ends. The checks that can fail come before any keyword or render target changes.
 */
#include "Runtime/Lighting/Shadows/ScreenSpaceShadows.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/PixelSpaceMatrices.h"
#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Lighting/Shadows/ShadowKeywords.h"
#include "Runtime/Lighting/Shadows/ShadowSettings.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ScriptMapper.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Lighting/Shadows/ShadowSettings.h"

namespace
{
// Made once from the collection shader and kept for the process; held by
// ID so a material or shader destroyed with the scene data is made again.
Kovex::Material* CollectionMaterial()
{
    static PPtr<Kovex::Material> kept;
    Kovex::Material* material = kept;
    // A kept material can outlast its shader, so both are checked before it is reused.
    if (material != nullptr && material->GetShader() != nullptr)
        return material;
    const ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(kCollectShadowsShaderName) : nullptr;
    // A failure is not remembered: kept stays as it was and the next call looks the shader up
    // again.
    if (shader == nullptr || !shader->IsSupported())
        return nullptr;
    material = Kovex::Material::CreateMaterial(*shader, 61);
    kept = PPtr<Kovex::Material>(material);
    return material;
}

// Subshader 0 is the fallback. The tagged one is looked up only for shadow type 2 with soft
// shadows enabled and shaderCaps of at least 30, and a result that is not above 0 also ends as 0.
int CollectionSubShader(const Shader& shader, int shadowType)
{
    if (shadowType != 2 || !IsSoftShadowsEnabled() || GetGraphicsCaps().shaderCaps < 30)
        return 0;
    static const int32_t tag = GetShaderTagID("ShadowmapFilter");
    static const int32_t value = GetShaderTagID("PCF_5x5");
    const int index = shader.GetSubShaderWithTagValue(tag, value);
    return index > 0 ? index : 0;
}
} // namespace

// Null returns come before the map is released, so a caller that gets null can still sample the
// map itself.
RenderTexture* RenderScreenSpaceShadows(const Camera& camera, const SharedLightData& light, RenderTexture* shadowMap,
                                        int shadowType, ShaderPassContext& context)
{
    RenderBufferManager* pool = GetRenderBufferManager();
    Kovex::Material* material = CollectionMaterial();
    if (pool == nullptr || material == nullptr || shadowMap == nullptr)
        return nullptr;
    RenderTexture* texture = pool->GetTempBuffer(-1, -1, 0, 0, 0, 1, 1);
    if (texture == nullptr)
        return nullptr;
    texture->SetName("Screenspace ShadowMap");
    if (!texture->IsCreated() && !texture->Create())
    {
        // The texture was already taken from the pool, so a failed Create must hand it back here.
        pool->ReleaseTempBuffer(texture);
        return nullptr;
    }
    SetShadowKeywords(context, light.m_Type, shadowType, false, false);
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(texture, 0, -1, 0);
    // The map's last cascade tile may still be the viewport.
    device.SetViewport(RectInt{0, 0, texture->GetDataWidth(), texture->GetDataHeight()});
    const float clearColour[4] = {1, 0, 1, 0};
    device.Clear(1, clearColour, 1.0f, 0);
    LoadUnitOrthoMatrix(false, device, -1.0f, 100.0f);
    device.SetWorldMatrix(Matrix4x4f::identity);
    static const FastPropertyName mapName(FastPropertyName::GetID("_ShadowMapTexture"));
    // Bound before SetPass, which reads the same context. The Begin command buffers also run
    // before it, so state they change cannot come between the pass and the quad.
    context.properties.SetTexture(mapName, shadowMap);
    light.ExecuteCommandBuffers(kLightEventScreenShadowMaskBegin, context);

    const ChannelAssigns* channels =
        material->SetPass(0, context, CollectionSubShader(*material->GetShader(), shadowType));
    // Negates camera-space z: a corner at z -1000 gives a ray with z 1000.
    Matrix4x4f view = Matrix4x4f::identity;
    view.Get(2, 2) = -1.0f;
    view *= camera.GetWorldToCameraMatrix();
    const float far = camera.GetProjectionFar();
    static const float kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    device.ImmediateBegin(kPrimitiveQuads, channels);
    for (const auto& corner : kCorners)
    {
        // The view-space ray through the corner to the far plane, for the
        // shader to scale by each pixel's linear depth.
        Vector3f world;
        camera.ViewportToWorldPoint(Vector3f(corner[0], corner[1], far), world);
        const Vector3f ray = view.MultiplyPoint3(world);
        device.ImmediateTexCoord(0, corner[0], corner[1], 0.0f);
        device.ImmediateNormal(ray.x, ray.y, ray.z);
        // The unit projection maps 0..1 to the whole viewport, so the corner values serve as
        // position and texture coordinate alike; depth 0.1 lies inside its -1..100 range.
        device.ImmediateVertex(corner[0], corner[1], 0.1f);
    }
    device.ImmediateEnd();
    // A stereo camera's second eye collects from the same map again.
    if (!camera.IsStereoEnabled())
        pool->ReleaseTempBuffer(shadowMap);
    // Both flags turn true only now, after the quad was drawn with them false.
    SetShadowKeywords(context, light.m_Type, shadowType, true, true);
    light.ExecuteCommandBuffers(kLightEventScreenShadowMaskEnd, context);
    return texture;
}
