/*
 * Draws the lights of the deferred paths into the lighting buffer, using the stencil bits in the
 * camera's depth-stencil buffer to choose pixels. PrepareDeferredShadows first pairs lights with a
 * cached shadow map or a new shadow job. RenderDeferredLights then saves the device state, runs
 * RenderDeferredLight on each record with the main light last, and restores the state. For one
 * light the order is constants, shadow map, rebinding of the lighting target, optional stencil
 * marking of its volume, and the lighting draw. ReleaseDeferredShadows frees the jobs afterwards.
 * The volume meshes and the default cookie are shared by the whole process.
 */
#include "Runtime/Camera/Deferred/DeferredLights.h"

#include <cmath>
#include <string>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Deferred/DeferredShading.h"
#include "Runtime/Camera/PixelSpaceMatrices.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightShaderSetup.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Lighting/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Lighting/Shadows/ShadowKeywords.h"
#include "Runtime/Lighting/Shadows/ShadowMapCache.h"
#include "Runtime/Lighting/Shadows/ShadowMaps.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// Indexes the name, instance ID and reported arrays below, so the values must stay consecutive
// from 0 with the count last.
enum LightVolumeMesh : int
{
    kVolumeIcosahedron = 0,
    kVolumeIcosphere = 1,
    kVolumePyramid = 2,
    kVolumeMeshCount = 3,
};
const char* const kVolumeMeshNames[kVolumeMeshCount] = {"icosahedron.fbx", "icosphere.fbx", "pyramid.fbx"};
// Instance IDs rather than pointers, resolved again at each use; 0 means no mesh is set.
int32_t g_VolumeMeshIDs[kVolumeMeshCount] = {};
// Keeps the missing-mesh error to one message per mesh instead of one per light and frame.
bool g_VolumeMeshReported[kVolumeMeshCount] = {};

// The default spot cookie, looked up once.
bool g_DefaultCookieLooked = false;
PPtr<Texture2D> g_DefaultCookie;

Mesh* ResolveMesh(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    PPtr<Mesh> reference;
    reference.SetInstanceID(instanceID);
    return reference;
}

// Applies a pass of the active sub-shader. A null result means there is no shader, no sub-shader
// or no such pass, and the caller then has no channels to draw with.
const ChannelAssigns* ApplyLightingPass(Kovex::Material& material, int pass, ShaderPassContext& context)
{
    Shader* shader = material.GetShader();
    Prismel::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return nullptr;
    const int sub = runtime->activeSubShader;
    if (pass < 0 || pass >= runtime->GetSubShader(sub).GetPassCount())
        return nullptr;
    return material.SetPass(pass, context, sub);
}

GfxStencilState DisabledStencil()
{
    GfxStencilState state;
    state.stencilEnable = false;
    state.readMask = 255;
    state.writeMask = 255;
    state.stencilFuncFront = state.stencilFuncBack = kFuncAlways;
    return state;
}

// One and Zero make the source replace the target, so the write mask alone decides what happens: 0
// leaves the colour untouched for stencil-only draws, 15 writes the four channels.
void SetBlend(GfxDevice& device, uint8_t writeMask)
{
    GfxBlendState blend;
    blend.renderTargetWriteMask = writeMask;
    blend.srcBlend = blend.srcBlendAlpha = kBlendOne;
    blend.dstBlend = blend.dstBlendAlpha = kBlendZero;
    device.SetBlendState(device.CreateBlendState(blend));
}

// Depth is tested but never written: the camera's depth buffer must still describe the scene for
// the lights that follow.
void SetRasterAndDepth(GfxDevice& device, int cullMode, int depthFunc)
{
    GfxRasterState raster;
    raster.cullMode = cullMode;
    device.SetRasterState(device.CreateRasterState(raster));
    GfxDepthState depth;
    depth.depthWrite = false;
    depth.depthFunc = int8_t(depthFunc);
    device.SetDepthState(device.CreateDepthState(depth));
}

// World-to-light-texture matrix by light type. The factors apply from right to left, so a point
// first goes into light space. Point lights use that space as it is; for types other than
// directional, spot and point, set becomes false and the result is not to be used.
Matrix4x4f LightMatrixFor(const SharedLightData& light, bool& set)
{
    Matrix4x4f result = light.m_WorldToLocal;
    set = true;
    if (light.m_Type == kLightDirectional)
    {
        // Centres the cookie on the light's axis. With a cookie size of 10, light-space x = 5
        // gives 5 * 0.1 + 0.5 = 1 and x = -5 gives 0. A size of 0 collapses the scale to 0 instead
        // of dividing by zero.
        const float inverseSize = light.m_CookieSize != 0.0f ? 1.0f / light.m_CookieSize : 0.0f;
        Matrix4x4f m;
        m.SetTranslate(Vector3f(0.5f, 0.5f, 0));
        m.Scale(Vector3f(inverseSize, inverseSize, 0));
        m *= light.m_WorldToLocal;
        result = m;
    }
    else if (light.m_Type == kLightSpot)
    {
        // The halves bring the cone's cross-section from the -1 to 1 of a projection into the 0 to
        // 1 of a texture, once the shader has divided by w.
        Matrix4x4f m;
        m.SetTranslate(Vector3f(0.5f, 0.5f, 0));
        Matrix4x4f perspective;
        perspective.SetPerspectiveCotan(light.m_SpotCotangent, 0.0f, light.m_Range);
        m *= perspective;
        Matrix4x4f scale;
        scale.SetScale(Vector3f(-0.5f, -0.5f, 1));
        m *= scale;
        m *= light.m_WorldToLocal;
        result = m;
    }
    else if (light.m_Type != kLightPoint)
        set = false;
    return result;
}

void SetVectorGlobal(ShaderPassContext& context, const char* name, const Vector4f& value)
{
    context.properties.SetVector(FastPropertyName(FastPropertyName::GetID(name)), value, false);
}

// Sets the volume bit on pixels whose surface lies inside the light's volume. The mesh is closed
// and drawn with both faces, and a face behind the surface inverts the bit. A surface inside has
// only the back face behind it, giving one flip; a surface in front of the volume gets two flips
// and one beyond it none, so both end up clear.
void MarkVolume(RenderLoop& loop, const ActiveLight& active, const SharedLightData& light, int layerBits,
                ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    const ChannelAssigns channels = SetupVolumeStencilMarking(device, context, layerBits, 192);
    DrawLightGeometry(loop, active, light.GetWorldPosition(), light.m_LocalToWorld, false, channels);
    // Marking switched colour writes off; they have to be back on before the lighting draw.
    SetBlend(device, 15);
}

// Takes the shadow of the light for its draws; answers the texture the
// lighting reads, null when it has none, and whether that texture goes back
// to the pool after the light.
RenderTexture* SetupLightShadow(RenderLoop& loop, DeferredLightShadow& record, const DeferredLightSetup& setup,
                                bool& releaseAfter)
{
    releaseAfter = false;
    const ActiveLight& active = *record.light;
    const SharedLightData& light = *active.light;
    ShaderPassContext& context = *setup.context;
    GfxDevice& device = GetGfxDevice();
    // The keywords are cleared on this path too, or the light would be drawn with the shadow
    // variant left by the light before it.
    if (setup.qualityShadows == 0 || (record.job == nullptr && record.cached == nullptr))
    {
        ClearShadowKeywords(context);
        return nullptr;
    }
    int shadowType = light.m_Shadows.m_Type;
    // Quality level 1 holds a shadowed light to type 1, whatever type it asks for.
    if (setup.qualityShadows == 1 && shadowType != 0)
        shadowType = 1;
    SetShadowKeywords(context, light.m_Type, shadowType, false, true);
    device.SetViewMatrix(loop.worldToCamera);
    device.SetStencilState(setup.disabledStencil, 0);

    // A stereo camera's eyes share the map: it stays in the camera's cache
    // and each eye collects its own screen-space shadow from it.
    const bool stereo = loop.camera->IsStereoEnabled();
    ShadowMapCacheEntry entry;
    const bool fromCache = record.cached != nullptr;
    // A copy, so that the changes to the entry further down do not touch the cached one.
    if (fromCache)
    {
        entry = *record.cached;
        // No map is rendered on this path, so the constants for the point light's distance test
        // are set here. A range of 10 gives 0.1 in w; a range of 0 gives 0.
        if (light.m_Type == kLightPoint)
        {
            const Vector3f p = light.GetWorldPosition();
            SetBuiltinVectorByName(device, "_LightPositionRange",
                                   Vector4f(p.x, p.y, p.z, light.m_Range != 0.0f ? 1.0f / light.m_Range : 0.0f));
        }
    }
    else
    {
        device.MarkCurrentTargetsUntouched();
        entry.texture = RenderCameraShadowMap(*loop.camera, *record.job, context);
        // The values are copied out of the job because ReleaseDeferredShadows deletes it, while
        // the entry may live on in the camera's cache. Five split distances bound the four
        // cascades.
        for (int i = 0; i < 4; ++i)
        {
            entry.worldToShadow[i] = record.job->worldToShadow[i];
            entry.splitSpheres[i] = record.job->splitSpheres[i];
        }
        entry.cascadeCount = record.job->splits.cascadeCount;
        for (int i = 0; i < 5; ++i)
            entry.splits[i] = record.job->splits.splits[i];
    }

    RenderTexture* texture = entry.texture;
    if (texture != nullptr)
    {
        SetBuiltinVectorByName(device, "_LightShadowData", Vector4f(1.0f - light.m_Shadows.m_Strength, 0, 0, 0));
        if (light.m_Type == kLightSpot)
            SetBuiltinMatrixByName(device, "_World2Shadow", entry.worldToShadow[0]);
        else if (light.m_Type == kLightDirectional)
        {
            SetBuiltinMatrixByName(device, "_World2Shadow", entry.worldToShadow[0]);
            SetCascadedShadowReceiverParams(device, entry.worldToShadow, entry.cascadeCount, entry.splits,
                                            entry.splitSpheres, context.keywords);
            // An entry already in screen space must not be collected a second time. A cached one
            // that is not is collected again only for a stereo camera, since each eye needs its
            // own result.
            if ((!fromCache || stereo) && !entry.screenSpace)
            {
                RenderTexture* screen =
                    RenderScreenSpaceShadows(*loop.camera, light, texture, light.m_Shadows.m_Type, context);
                if (screen != nullptr)
                {
                    texture = screen;
                    if (stereo)
                        releaseAfter = true; // this eye's own; the map stays
                    else
                    {
                        // The entry now names the screen-space result, so a later user of the
                        // cache takes it directly and skips the collection.
                        entry.texture = screen;
                        entry.screenSpace = true;
                    }
                }
            }
        }
        if (!fromCache)
        {
            // Decides who owns a freshly rendered map. Without stereo it is dropped after the
            // light if no forward object will receive it, or if it is a directional map used
            // without screen-space shadows. Otherwise the cache takes it, and it must not be
            // released here.
            if (!stereo && ((light.m_Type == kLightDirectional && !UseScreenSpaceShadows()) || !setup.forwardReceivers))
                releaseAfter = true;
            else
                GetShadowMapCache(*loop.camera).Insert(light.m_InstanceID, entry);
        }
        // Half a texel in each direction, for four samples around a point. A texture 1024 wide
        // gives 0.5 / 1024, about 0.00049. The size is that of the texture the lighting will read,
        // which may be the screen-space one.
        const float w = float(texture->GetDataWidth()), h = float(texture->GetDataHeight());
        const float hx = w > 0 ? 0.5f / w : 0.0f, hy = h > 0 ? 0.5f / h : 0.0f;
        SetBuiltinVectorByName(device, "_ShadowOffsets0", Vector4f(-hx, -hy, 0, 0));
        SetBuiltinVectorByName(device, "_ShadowOffsets1", Vector4f(hx, -hy, 0, 0));
        SetBuiltinVectorByName(device, "_ShadowOffsets2", Vector4f(-hx, hy, 0, 0));
        SetBuiltinVectorByName(device, "_ShadowOffsets3", Vector4f(hx, hy, 0, 0));
        if (setup.material != nullptr)
        {
            static const FastPropertyName shadowMap(FastPropertyName::GetID("_ShadowMapTexture"));
            setup.material->SetTexture(shadowMap, texture, texture->GetInstanceID());
        }
    }
    else
        ClearShadowKeywords(context);

    // Rendering the map and collecting the shadow can change the matrices, so the saved ones
    // return before the light is drawn. The clip plane constants are set after them.
    if (setup.savedMatrices != nullptr)
    {
        device.SetProjectionMatrix(setup.savedMatrices->projection);
        device.SetViewMatrix(setup.savedMatrices->view);
    }
    SetCameraClipPlaneBuiltins(device);
    device.SetNegativeScaleFaceFlip(false);
    return texture;
}
} // namespace

// How a light relates to baked lighting: 0 is fully dynamic, 1 is lightmapped with mode 1, and 2
// is any other lightmapped light or an area light. RenderDeferredLight picks its stencil masks and
// number of draws from this.
int GetDeferredLightmapState(const SharedLightData& light)
{
    if (light.m_Type == kLightArea)
        return 2;
    if (light.m_ActuallyLightmapped)
        return light.m_Lightmapping == 1 ? 1 : 2;
    return 0;
}

// Stencil bits of the layers this light must not touch. If the mask lacks layer 8 and that layer
// owns stencil bit 3, the result is 1 << 3 = 8. Excluded layers that own no bit add nothing, so
// the stencil cannot hold the light off them.
int GetExcludedLayerStencilBits(uint32_t cullingMask, const LayerStencilMap& layers)
{
    if (cullingMask == 0xFFFFFFFFu)
        return 0;
    int bits = 0;
    for (int layer = 0; layer < 32; ++layer)
        if ((cullingMask & (1u << layer)) == 0 && layers.stencilBit[layer] >= 0)
            bits |= 1 << layers.stencilBit[layer];
    return bits;
}

// Finds the layers that some mask leaves out and gives the lowest four of them the bits 3, 2, 1
// and 0. Masks 0xFFFFFEFF and 0xFFFFFFFE together exclude 0x101, so layer 0 gets bit 3 and layer 8
// gets bit 2. Bits 4 and up belong to DeferredStencilBits and must not be handed out.
void BuildLayerStencilMapFromMasks(const uint32_t* cullingMasks, int count, LayerStencilMap& out)
{
    out = LayerStencilMap();
    if (count <= 0)
        return;
    uint32_t lit = 0xFFFFFFFFu;
    // A mask of 0 counts as lighting all layers; taken literally it would exclude all 32 and use
    // up the four bits.
    for (int i = 0; i < count; ++i)
        lit &= cullingMasks[i] == 0 ? 0xFFFFFFFFu : cullingMasks[i];
    out.excludedLayers = ~lit;
    int given = 0;
    for (int layer = 0; layer < 32; ++layer)
    {
        if ((out.excludedLayers & (1u << layer)) == 0)
            continue;
        // The count goes on past four, so a caller can tell when there were more excluded layers
        // than bits.
        ++out.excludedLayerCount;
        if (given < 4)
            out.stencilBit[layer] = int8_t(3 - given++);
    }
}

// Works from the light manager's whole list, not from one camera's visible lights. Without a
// manager the list is empty and the map comes back reset.
void BuildLayerStencilMap(LayerStencilMap& out)
{
    dynamic_array<uint32_t> masks(MemLabel::TempAlloc);
    if (LightManager* manager = GetLightManagerPtr())
        for (Light& light : *manager)
            masks.push_back(light.GetCullingMask());
    BuildLayerStencilMapFromMasks(masks.data(), int(masks.size()), out);
}

// Prepares a stencil-only draw of a closed volume and returns the channels to draw it with. The
// states are set after the material pass, which could otherwise replace them. The channels stay at
// their defaults if the default material cannot be applied.
ChannelAssigns SetupVolumeStencilMarking(GfxDevice& device, ShaderPassContext& context, int layerBits,
                                         int baseReference)
{
    ChannelAssigns channels;
    if (Kovex::Material* material = Kovex::Material::GetDefaultMaterial())
        if (const ChannelAssigns* applied = ApplyLightingPass(*material, 0, context))
            channels = *applied;
    SetBlend(device, 0);
    SetRasterAndDepth(device, kCullOff, kFuncLEqual);
    GfxStencilState stencil;
    stencil.stencilEnable = true;
    stencil.readMask = 255;
    // Only the volume bit may change: the invert below acts on the whole stencil value, and this
    // mask protects the geometry, shadow and layer bits.
    stencil.writeMask = kStencilVolumeBit;
    stencil.stencilFuncFront = stencil.stencilFuncBack = uint8_t(layerBits != 0 ? kFuncNotEqual : kFuncAlways);
    stencil.stencilPassOpFront = stencil.stencilPassOpBack = kStencilOpKeep;
    stencil.stencilFailOpFront = stencil.stencilFailOpBack = kStencilOpKeep;
    stencil.stencilZFailOpFront = stencil.stencilZFailOpBack = kStencilOpInvert;
    device.SetStencilState(device.CreateStencilState(stencil), layerBits | baseReference);
    return channels;
}

// Cheap to call before each lights pass: a mesh that still resolves is kept, including one given
// through SetDeferredLightMesh. One that has gone is fetched again, and while the resource manager
// is not up its ID stays 0 for a later try.
void LoadDeferredLightMeshes()
{
    for (int i = 0; i < kVolumeMeshCount; ++i)
    {
        if (ResolveMesh(g_VolumeMeshIDs[i]) != nullptr)
            continue;
        g_VolumeMeshIDs[i] = 0;
        if (!IsBuiltinResourceManagerInitialized())
            continue;
        if (Object* object = GetBuiltinResourceManager().GetResource(Mesh::kClassID, kVolumeMeshNames[i]))
            g_VolumeMeshIDs[i] = object->GetInstanceID();
    }
}

// Null for an unknown name as well as for a mesh not loaded. The name itself must not be null,
// since a string is built from it.
Mesh* GetDeferredLightMesh(const char* name)
{
    for (int i = 0; i < kVolumeMeshCount; ++i)
        if (std::string(name) == kVolumeMeshNames[i])
            return ResolveMesh(g_VolumeMeshIDs[i]);
    return nullptr;
}

void SetDeferredLightMesh(const char* name, int32_t meshInstanceID)
{
    for (int i = 0; i < kVolumeMeshCount; ++i)
        if (std::string(name) == kVolumeMeshNames[i])
        {
            g_VolumeMeshIDs[i] = meshInstanceID;
            // A new mesh clears the flag, so that its absence can be reported again.
            g_VolumeMeshReported[i] = false;
        }
}

void SetLightCookieTexture(const SharedLightData& light, Kovex::Material& material)
{
    static const FastPropertyName cookieName(FastPropertyName::GetID("_LightTexture0"));
    Texture* cookie = light.m_Cookie;
    if (cookie == nullptr)
    {
        if (!g_DefaultCookieLooked)
        {
            // Raised before the settings are asked, so the lookup happens once even if it finds
            // nothing.
            g_DefaultCookieLooked = true;
            if (RenderSettings* settings = GetRenderSettingsPtr())
                g_DefaultCookie = settings->GetDefaultSpotCookie();
        }
        cookie = static_cast<Texture2D*>(g_DefaultCookie);
    }
    material.SetTexture(cookieName, cookie, cookie != nullptr ? cookie->GetInstanceID() : 0);
}

// Draws a screen rectangle or the light's bounding mesh. The channels passed in serve the
// rectangle; the mesh binds its own further down.
void DrawLightGeometry(RenderLoop& loop, const ActiveLight& active, const Vector3f& position,
                       const Matrix4x4f& lightMatrix, bool asQuad, const ChannelAssigns& channels)
{
    const SharedLightData& light = *active.light;
    const bool volume = !asQuad && (light.m_Type == kLightPoint || light.m_Type == kLightSpot);
    if (!volume)
    {
        const Rectf& r = active.screenRect;
        // The quad covers the light's screen rectangle just past the near plane, so that it is not
        // clipped away. A near distance of 0.3 puts it at 0.3003.
        DrawViewQuad(loop, channels, r.x, r.x + r.width, r.y, r.y + r.height,
                     loop.camera->GetProjectionNear() * 1.001f);
        return;
    }
    int which = kVolumePyramid;
    Matrix4x4f matrix;
    if (light.m_Type == kLightPoint)
    {
        // Lights taller than a quarter of the view get the other sphere mesh; the choice changes
        // the drawn geometry only, as both are scaled by the range.
        which = active.screenRect.height > 0.25f ? kVolumeIcosphere : kVolumeIcosahedron;
        matrix.SetTranslate(position);
        matrix.Scale(Vector3f(light.m_Range, light.m_Range, light.m_Range));
    }
    else
    {
        // Half-width of the cone at full range. With a cotangent of 2 and a range of 10 it is 5; a
        // cotangent of 0 gives an empty volume instead of a division by zero.
        const float side = light.m_SpotCotangent != 0.0f ? light.m_Range / light.m_SpotCotangent : 0.0f;
        matrix = lightMatrix;
        const float scale[3] = {side, side, light.m_Range};
        // Scaling the columns equals multiplying by a scale on the right, so the pyramid is sized
        // in the light's own space before it is turned and placed.
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 4; ++row)
                matrix.Get(row, column) *= scale[column];
    }
    Mesh* mesh = ResolveMesh(g_VolumeMeshIDs[which]);
    if (mesh == nullptr)
    {
        // Without the built-in volume the light cannot be bounded: it is
        // left out rather than drawn over the whole view.
        if (!g_VolumeMeshReported[which])
        {
            g_VolumeMeshReported[which] = true;
            ErrorString((std::string("Deferred light volume mesh '") + kVolumeMeshNames[which] +
                         "' is missing from the built-in resources; lights that need it are not drawn.")
                            .c_str());
        }
        return;
    }
    ChannelAssigns meshChannels;
    const bool alternative = GetGraphicsCaps().useAlternativeVertexInputs;
    meshChannels.Bind(kShaderChannelVertex, alternative ? 12 : 0);
    meshChannels.Bind(kShaderChannelNormal, alternative ? 13 : 2);
    DrawMeshNow(meshChannels, *mesh, matrix, 0, -1);
}

// Fills the records for the lights pass. They point into the ActiveLights given, whose array must
// therefore stay alive and unmoved until the lights are drawn. Jobs still held from an earlier use
// are deleted first, so the same object can be used again.
void PrepareDeferredShadows(DeferredLightShadows& out, const ActiveLights& lights, const CullResults& results,
                            const Camera& camera, ShadowMapCache* cache, const MinMaxAABB& receiverBounds)
{
    ReleaseDeferredShadows(out);
    const bool shadows = DeferredQualityShadows() != 0;
    auto prepare = [&](DeferredLightShadow& record, const ActiveLight& light)
    {
        record.light = &light;
        // A cached map wins over a new job, so a record never holds both. With neither, the light
        // is drawn without a shadow.
        record.cached = cache != nullptr && light.light != nullptr ? cache->Find(light.light->m_InstanceID) : nullptr;
        record.job = nullptr;
        // The record takes ownership as a plain pointer. Copies of a record share the job, and
        // only ReleaseDeferredShadows deletes it.
        if (record.cached == nullptr && light.shadowedLight != nullptr && shadows)
            record.job = PrepareShadowMaps(camera, results, light, receiverBounds).release();
    };
    // The main light, when there is one, sits at index 0; it gets its own record so that it can be
    // drawn after the others.
    const size_t first = lights.hasMainLight ? 1 : 0;
    out.lights.reserve(lights.lights.size());
    for (size_t i = first; i < lights.lights.size(); ++i)
    {
        const ActiveLight& light = lights.lights[i];
        if (!light.visible || light.light == nullptr)
            continue;
        DeferredLightShadow record;
        prepare(record, light);
        out.lights.push_back(record);
    }
    if (lights.hasMainLight && !lights.lights.empty() && lights.lights[0].light != nullptr)
        prepare(out.mainLight, lights.lights[0]);
}

// Can be called again without harm: the list is emptied and the main record reset, so no job is
// deleted twice.
void ReleaseDeferredShadows(DeferredLightShadows& shadows)
{
    for (DeferredLightShadow& record : shadows.lights)
        delete record.job;
    delete shadows.mainLight.job;
    shadows.lights.clear();
    shadows.mainLight = DeferredLightShadow();
}

// Draws one light into the lighting buffer. The shadow step may switch render targets and
// matrices, so the target is bound again before any stencil or lighting draw.
void RenderDeferredLight(RenderLoop& loop, DeferredLightShadow& record, const DeferredLightSetup& setup)
{
    if (record.light == nullptr || record.light->light == nullptr || setup.context == nullptr)
        return;
    const ActiveLight& active = *record.light;
    const SharedLightData& light = *active.light;
    ShaderPassContext& context = *setup.context;
    GfxDevice& device = GetGfxDevice();
    const int state = GetDeferredLightmapState(light);

    SetLightKeywords(light, context);
    bool matrixSet = false;
    const Matrix4x4f lightMatrix = LightMatrixFor(light, matrixSet);
    if (matrixSet)
        SetBuiltinMatrixByName(device, "_LightMatrix0", lightMatrix);
    if (setup.material != nullptr)
        SetLightCookieTexture(light, *setup.material);

    // A volume cut by both the near and far planes has neither its front nor its back faces
    // complete on screen, so the light's rectangle is drawn instead. A directional light has no
    // volume at all.
    const bool asQuad = (active.crossesNearPlane && active.crossesFarPlane) || light.m_Type == kLightDirectional;
    const Vector3f position = light.GetWorldPosition();
    const Vector3f forward = light.GetForward();
    static const FastPropertyName asQuadName(FastPropertyName::GetID("_LightAsQuad"));
    context.properties.SetFloat(asQuadName, asQuad ? 1.0f : 0.0f, false);
    // The w value is the reciprocal of the squared range, 0.01 for a range of 10, so a squared
    // distance can be scaled without a square root.
    SetVectorGlobal(context, "_LightPos",
                    Vector4f(position.x, position.y, position.z,
                             light.m_Range != 0.0f ? 1.0f / (light.m_Range * light.m_Range) : 0.0f));
    SetVectorGlobal(context, "_LightDir", Vector4f(forward.x, forward.y, forward.z, 0));
    const ColorRGBAf& colour = light.m_ShaderData.color;
    SetVectorGlobal(context, "_LightColor", Vector4f(colour.r, colour.g, colour.b, colour.a));
    if (setup.material != nullptr)
    {
        Texture* attenuation = GetBuiltinAttenuationTexture();
        setup.material->SetTexture(FastPropertyName(FastPropertyName::GetID("_LightTextureB0")), attenuation,
                                   attenuation != nullptr ? attenuation->GetInstanceID() : 0);
    }

    bool releaseAfter = false;
    RenderTexture* shadowTexture = SetupLightShadow(loop, record, setup, releaseAfter);

    RenderSurfaceHandle colour0 = setup.lightingColor;
    // With this flag the target is bound again only if a shadow texture came back. Without it the
    // bound surfaces are compared with the wanted ones, which avoids a needless target switch.
    if (setup.rebindAfterShadow)
    {
        if (shadowTexture != nullptr)
        {
            RenderTexture* textures[1] = {setup.lightingBuffer};
            RenderTexture::SetActiveSurfaces(1, &colour0, setup.cameraDepth, textures, 0, -1, 0);
        }
    }
    else if (device.GetActiveRenderColorSurface(0).object != setup.lightingColor.object ||
             device.GetActiveRenderDepthSurface().object != setup.cameraDepth.object)
    {
        RenderTexture* textures[1] = {setup.lightingBuffer};
        RenderTexture::SetActiveSurfaces(1, &colour0, setup.cameraDepth, textures, 0, -1, 0);
    }

    const int layerBits = setup.layers != nullptr ? GetExcludedLayerStencilBits(active.cullingMask, *setup.layers) : 0;
    const bool localLight = light.m_Type == kLightSpot || light.m_Type == kLightPoint;
    bool marked = false;
    // Marking counts the faces behind a surface, so both faces of the volume must be whole. One
    // clipped by the near or far plane would give a wrong count, and such lights rely on the depth
    // test alone.
    if (localLight && state == 0 && !active.crossesNearPlane && !active.crossesFarPlane)
    {
        MarkVolume(loop, active, light, layerBits, context);
        marked = true;
    }

    const Vector4f& fade = setup.fade;
    // Holds one minus the light's shadow strength, so a strength of 0.8 gives 0.2.
    const float strength = 1.0f - light.m_Shadows.m_Strength;
    const int draws = state == 2 ? 2 : 1;
    for (int i = 0; i < draws; ++i)
    {
        if (i == 0)
        {
            SetBuiltinVectorByName(device, "kovex_LightmapFade", Vector4f(fade.x, fade.y, 0, 0));
            SetBuiltinVectorByName(device, "_LightShadowData", Vector4f(strength, fade.y, fade.z, fade.w));
        }
        else
        {
            SetBuiltinVectorByName(device, "kovex_LightmapFade", fade);
            SetBuiltinVectorByName(device, "_LightShadowData", Vector4f(strength, fade.y, 0, 0));
        }
        const ChannelAssigns* channels = nullptr;
        if (setup.material != nullptr)
        {
            // High dynamic range adds each light to the buffer; otherwise the buffer is multiplied
            // by the draw's output. With 0.5 in the buffer and 0.5 drawn, the first gives 1.0 and
            // the second 0.25. The factors are material properties, so they must be set before the
            // pass is applied.
            if (setup.setBlendFactors)
            {
                static const FastPropertyName src(FastPropertyName::GetID("_SrcBlend"));
                static const FastPropertyName dst(FastPropertyName::GetID("_DstBlend"));
                setup.material->SetFloat(src, setup.highDynamicRange ? float(kBlendOne) : float(kBlendDstColor));
                setup.material->SetFloat(dst, setup.highDynamicRange ? float(kBlendOne) : float(kBlendZero));
            }
            channels = ApplyLightingPass(*setup.material, setup.lightingPass, context);
        }

        // Layer bits go into the read mask but not the reference, so a pixel carrying one fails.
        // For state 0 with layer bits 8 the mask is 136 and the reference 128: stencil 128 and 192
        // pass, 136 does not. State 1 compares bit 64 as well, so it lights only pixels that take
        // no baked lighting.
        int readMask = (state == 1 ? 192 : 128) | layerBits;
        int reference = state == 0 ? 128 : (i == 0 ? 192 : 128);
        GfxStencilState stencil;
        stencil.stencilEnable = true;
        stencil.writeMask = 255;
        stencil.stencilFuncFront = stencil.stencilFuncBack = kFuncEqual;
        stencil.stencilPassOpFront = stencil.stencilPassOpBack = kStencilOpKeep;
        stencil.stencilFailOpFront = stencil.stencilFailOpBack = kStencilOpKeep;
        stencil.stencilZFailOpFront = stencil.stencilZFailOpBack = kStencilOpKeep;
        // The draw also needs the volume bit and zeroes it whatever the test says, leaving it
        // clear for the next light's marking. That works because a marked light has state 0 and a
        // single draw; a second draw would find the bit already gone.
        if (marked)
        {
            readMask |= kStencilVolumeBit;
            reference |= kStencilVolumeBit;
            stencil.writeMask = kStencilVolumeBit;
            stencil.stencilPassOpFront = stencil.stencilPassOpBack = kStencilOpZero;
            stencil.stencilFailOpFront = stencil.stencilFailOpBack = kStencilOpZero;
            stencil.stencilZFailOpFront = stencil.stencilZFailOpBack = kStencilOpZero;
        }
        stencil.readMask = uint8_t(readMask);
        device.SetStencilState(device.CreateStencilState(stencil), reference);

        // When the near plane cuts the volume its front faces may be missing, so the back faces
        // are drawn where the scene lies in front of them. In the other cases the front faces are
        // drawn where the scene lies behind them.
        const bool insideNearOnly = localLight && active.crossesNearPlane && !active.crossesFarPlane;
        SetRasterAndDepth(device, insideNearOnly ? kCullFront : kCullBack, insideNearOnly ? kFuncGreater : kFuncLEqual);
        if (channels != nullptr)
            DrawLightGeometry(loop, active, position, light.m_LocalToWorld, asQuad, *channels);
    }

    // Released only now because the draws above sample it. Maps held by the camera's cache do not
    // get here.
    if (releaseAfter && shadowTexture != nullptr && GetRenderBufferManager() != nullptr)
        GetRenderBufferManager()->ReleaseTempBuffer(shadowTexture);
}

// Draws the prepared lights between the camera's two lighting events. The setup holds pointers to
// the local device state, the layer map and the context, so it must not outlive this call.
void RenderDeferredLights(DeferredPassContext& pass, DeferredLightShadows& shadows, RenderTexture* cameraTarget,
                          RenderTexture* const gbuffer[4], RenderSurfaceHandle lightingColor,
                          RenderSurfaceHandle cameraDepth, const Vector4f& fade, const LayerStencilMap& layers,
                          bool forwardReceivers, bool highDynamicRange, Kovex::Material& material,
                          ShaderPassContext& context)
{
    RenderLoop& loop = pass.loop;
    GfxDevice& device = GetGfxDevice();
    LoadDeferredLightMeshes();
    SetDeferredNormalsTextures(context, gbuffer[2]);
    DeferredLightsPassDevice state;
    state.Begin(device);

    ExecuteCameraEvent(*loop.camera, kCameraEventLightingBegin, context);
    DeferredLightSetup setup;
    setup.material = &material;
    setup.lightingPass = 0;
    setup.setBlendFactors = true;
    setup.highDynamicRange = highDynamicRange;
    setup.qualityShadows = DeferredQualityShadows();
    setup.lightingBuffer = gbuffer[3];
    setup.cameraTarget = cameraTarget;
    setup.lightingColor = lightingColor;
    setup.cameraDepth = cameraDepth;
    setup.disabledStencil = state.disabledStencil;
    setup.savedMatrices = &state.saved;
    setup.fade = fade;
    setup.layers = &layers;
    setup.forwardReceivers = forwardReceivers;
    setup.context = &context;
    for (DeferredLightShadow& record : shadows.lights)
        RenderDeferredLight(loop, record, setup);
    if (shadows.mainLight.light != nullptr)
        RenderDeferredLight(loop, shadows.mainLight, setup);

    // The last light's keywords and stencil test would otherwise carry over into the end event and
    // the passes after it.
    ClearShadowKeywords(context);
    device.SetStencilState(state.disabledStencil, 0);
    ExecuteCameraEvent(*loop.camera, kCameraEventLightingEnd, context);
    state.Restore(device);
}

// Must run before any light is drawn, since the saved matrices are what each shadow step returns
// to. Wireframe goes off because light volumes and quads have to fill their pixels, or parts of
// the view would stay unlit.
void DeferredLightsPassDevice::Begin(GfxDevice& device)
{
    wireframe = device.GetWireframe();
    device.SetWireframe(false);
    device.SetNegativeScaleFaceFlip(false);
    disabledStencil = device.CreateStencilState(DisabledStencil());
    saved = DeferredDeviceMatrices{device.GetWorldMatrix(), device.GetViewMatrix(), device.GetProjectionMatrix()};
    device.SetWorldMatrix(Matrix4x4f::identity);
}

// Brings back the matrices and the wireframe mode only; the stencil state is left to the caller.
void DeferredLightsPassDevice::Restore(GfxDevice& device) const
{
    device.SetWorldMatrix(saved.world);
    device.SetViewMatrix(saved.view);
    device.SetProjectionMatrix(saved.projection);
    device.SetWireframe(wireframe);
}

// Without loaded settings this answers 0, which means that no shadow jobs are prepared and the
// lights are drawn unshadowed.
int DeferredQualityShadows()
{
    const QualitySettings* quality = GetQualitySettingsIfLoaded();
    return quality != nullptr ? quality->GetCurrent().shadows : 0;
}

// With no normals texture the earlier bindings stay as they are instead of being set to null.
void SetDeferredNormalsTextures(ShaderPassContext& context, RenderTexture* normals)
{
    if (normals == nullptr)
        return;
    context.properties.SetTexture(FastPropertyName(FastPropertyName::GetID("_CameraNormalsTexture")), normals);
    context.properties.SetTexture(FastPropertyName(FastPropertyName::GetID("_LastCameraNormalsTexture")), normals);
}
