/*
 * Builds and draws the shadow map of one light for one camera. Preparation on the main thread
 * culls the casters, picks size and format and copies the needed camera and quality state into a
 * header, then schedules a job. That job turns render nodes into drawable pieces and fits the
 * light's cameras: cascades, six cube faces or one spot view. Drawing waits for the job, takes a
 * temporary texture, draws the casters through each light camera and puts back the device and
 * keyword state it saved. The header is the only state passed between these stages, so nothing
 * else may touch it while the job runs.
 */
#include "Runtime/Lighting/Shadows/ShadowMaps.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Camera/Base/SceneNode.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/PixelSpaceMatrices.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/BillboardConstants.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Lighting/Shadows/ShadowCascadeMasks.h"
#include "Runtime/Lighting/Shadows/ShadowCasterDrawing.h"
#include "Runtime/Lighting/Shadows/ShadowedLights.h"
#include "Runtime/Lighting/Shadows/ShadowCasterCulling.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// Atomic, so it can be read while another thread adds to it; it goes up only when a header is
// actually returned.
std::atomic<uint64_t> g_PreparedShadowMaps{0};

// Copies the camera state the fitting needs, so that the job never has to read the Camera itself.
ShadowFitCamera FitCameraOf(const Camera& camera, const ShadowCullData& data)
{
    ShadowFitCamera fit;
    fit.nearClip = data.nearDistance;
    fit.farClip = data.farDistance;
    fit.shadowDistance = data.shadowDistance;
    fit.orthographic = camera.GetOrthographic();
    fit.fieldOfView = camera.GetFov();
    // This projection covers just the near and far distances of the shadow culling data, whereas
    // clipToWorld below inverts the camera's own world-to-clip matrix.
    fit.projection = camera.CalculateProjectionMatrix(data.nearDistance, data.farDistance);
    fit.worldToCamera = camera.GetWorldToCameraMatrix();
    fit.cameraToWorld = camera.GetCameraToWorldMatrix();
    Matrix4x4f::InvertFull(camera.GetWorldToClipMatrix(), fit.clipToWorld);
    return fit;
}

float CasterLODFade(const CullResults& results, const SceneNode& entry)
{
    // A caster outside any LOD group, or whose manager or group index lies past the culled LOD
    // data, gets a fade of 0 instead of an out-of-range read.
    if (entry.lodMask == 0 || entry.lodManagerIndex >= results.parameters.lodDataCount)
        return 0.0f;
    const LODDataArray& lod = results.parameters.lodData[entry.lodManagerIndex];
    if (entry.lodGroupIndex >= lod.count)
        return 0.0f;
    return CalculateLODFade(entry.lodGroupIndex, entry.lodMask, lod.masks, lod.fades);
}

// The casters' render nodes, made on the main thread: the renderers fill
// them from their own state.
void FillCasterNodes(ShadowMapJobHeader& h, const CullResults& results, const ShadowCasterLists& lists)
{
    for (int l = 0; l < kCullingListCount; ++l)
        for (uint32_t index : lists.lists[l])
        {
            const RendererCullData& list = results.parameters.renderers[l];
            const SceneNode& entry = list.nodes[index];
            const int node = entry.renderer->FillRenderNode(h.renderNodes, l, int(index), results.replacementTagID);
            // A negative node means the renderer produced nothing to draw. Bounds and fade are
            // copied next to the node index, so the job needs no access to the cull results.
            if (node >= 0)
                h.casterNodes.push_back(ShadowCasterNode{node, list.bounds[index], CasterLODFade(results, entry)});
        }
}

// Casters whose material's shader has a shadow-caster pass become items
// with pieces; the directional light's casters inside the camera frustum
// make up the caster bounds.
void GatherCasters(ShadowMapJobHeader& h)
{
    for (const ShadowCasterNode& caster : h.casterNodes)
    {
        const int node = caster.renderNodeIndex;
        const RenderNode& rn = h.renderNodes.nodes[node];
        const RenderNodeMaterial* materials = h.renderNodes.GetMaterials(node);
        const int32_t* subsets = h.renderNodes.GetSubsets(node);
        // Pieces of all casters share one array, and each item owns the half-open range from first
        // to endPiece. If 10 pieces exist and two of a caster's three materials qualify, its range
        // is 10 to 12.
        const size_t first = h.casterPieces.size();
        for (int m = 0; m < rn.materialCount; ++m)
        {
            const SharedMaterialData* data = materials[m].sharedData;
            if (data == nullptr || data->shader == nullptr)
                continue;
            // A replacement shader takes over for each material and is used with subshader 0, but
            // a material without a shader of its own has already been skipped above.
            Shader* shader = h.replacementShader != nullptr ? h.replacementShader : data->shader;
            const int subShader = h.replacementShader == nullptr ? data->shader->GetActiveSubShaderIndex() : 0;
            int passIndex = -1;
            if (shader->GetShadowCasterPass(subShader, passIndex) == nullptr)
                continue;
            h.casterPieces.push_back(ShadowCasterPiece{subsets[m], subShader, shader, data});
        }
        // None of the materials can cast a shadow, so no item is made and no later step meets an
        // empty piece range.
        if (h.casterPieces.size() == first)
            continue;
        // The mask starts at 1, so every item belongs to pass 0, the one the spot light draws.
        // Directional fitting and the point light's face loop work out their own masks.
        h.casterItems.push_back(ShadowCasterItem{caster.bounds, caster.lodFade, node, 1, first, h.casterPieces.size()});
        // Casters outside the camera frustum still become items, since their shadows may fall into
        // view; they just don't enlarge the bounds used for fitting.
        if (h.lightType == kShadowLightDirectional &&
            IntersectAABBFrustumFull(caster.bounds, h.shadowCullData.cameraPlanes))
            GrowShadowBounds(h.casterBounds, caster.bounds.GetMin(), caster.bounds.GetMax());
    }
}

// Fits every cascade and derives what drawing and receivers need from it. GatherCasters must have
// finished, because the fit reads the complete caster bounds, and the masks and atlas matrices
// need all cascades fitted first.
void FitDirectional(ShadowMapJobHeader& h)
{
    ShadowCascadeGrid(h.splits.cascadeCount, h.gridColumns, h.gridRows);
    // The division drops any remainder: a 2048 by 2048 map in a grid of two columns and two rows
    // has tiles of 1024 by 1024.
    h.tileWidth = h.width / h.gridColumns;
    h.tileHeight = h.height / h.gridRows;
    const Matrix4x4f& l2w = h.activeLight->light->m_LocalToWorld;
    ShadowFitLight light;
    light.right = l2w.GetAxisX();
    light.up = l2w.GetAxisY();
    light.forward = l2w.GetAxisZ();
    ShadowFitSettings settings;
    settings.shadowProjection = h.shadowProjection;
    settings.nearPlaneOffset = h.shadowNearPlaneOffset;
    settings.cascadeCount = h.splits.cascadeCount;
    settings.tileWidth = h.tileWidth;
    settings.tileHeight = h.tileHeight;
    for (int c = 0; c < h.splits.cascadeCount; ++c)
    {
        FitShadowCascade(c, h.fitCamera, light, settings, h.splits.normalizedSplits, h.casterBounds, h.receiverBounds,
                         h.cascades[c]);
        // The w component holds the squared radius, so a radius of 10 is stored as 100 and can be
        // compared with a squared distance without a root. A hugely negative radius marks a
        // cascade without a sphere; its w of minus infinity is below any squared distance, so no
        // point counts as inside.
        h.splitSpheres[c] =
            h.cascades[c].sphereRadius > -1e8f
                ? Vector4f(h.cascades[c].sphereCenter.x, h.cascades[c].sphereCenter.y, h.cascades[c].sphereCenter.z,
                           h.cascades[c].sphereRadius * h.cascades[c].sphereRadius)
                : Vector4f(0, 0, 0, -std::numeric_limits<float>::infinity());
    }
    CalculateCascadeCasterMasks(h.splits.cascadeCount, h.shadowProjection, h.fitCamera.orthographic, h.cascades, light,
                                h.shadowCullData, h.casterItems);
    CalculateShadowAtlasMatrices(h.cascades, h.splits.cascadeCount, h.worldToShadow);
}

void FitSpot(ShadowMapJobHeader& h)
{
    const SharedLightData& light = *h.activeLight->light;
    Matrix4x4f flip;
    // The light looks along its local positive Z, while the view space used here looks along
    // negative Z. A point 5 units ahead of the light, (0, 0, 5), becomes (0, 0, -5).
    flip.SetScale(Vector3f(1, 1, -1));
    h.spotView = flip;
    h.spotView *= light.m_WorldToLocal;
    // The near plane is kept at 0.1 or more, as a perspective projection breaks down when it
    // reaches zero.
    h.spotProjection.SetPerspectiveCotan(light.m_SpotCotangent, std::max(0.1f, light.m_Shadows.m_NearPlane),
                                         light.m_Range);
    // The product applies from right to left: world to light view, then to clip space, then to
    // texture coordinates. Changing the order of these multiplications would break the lookup.
    h.worldToShadow[0] = ShadowClipToTexture();
    h.worldToShadow[0] *= h.spotProjection;
    h.worldToShadow[0] *= h.spotView;
}
// The six cube faces around the light, reaching 1% past its range.
void FitPointFaces(ShadowMapJobHeader& h)
{
    const SharedLightData& light = *h.activeLight->light;
    for (int f = 0; f < 6; ++f)
    {
        h.faceView[f] = ShadowCubeFaceView(f, h.lightPosition);
        h.faceDirection[f] = ShadowCubeFaceDirection(f);
        h.faceProjection[f] = ShadowCubeFaceProjection(light.m_Shadows.m_NearPlane, light.m_Range);
    }
}
// On a worker: the caster pieces and the shadow cameras. Reads only the
// header, the light's shared data and the casters' materials and shaders.
void PrepareShadowMapJob(void* userData)
{
    ShadowMapJobHeader& h = *static_cast<ShadowMapJobHeader*>(userData);
    GatherCasters(h);
    // Preparation found casters, but all may have dropped out in GatherCasters for want of a
    // shadow-caster pass. There is then nothing to fit a camera to.
    if (h.casterItems.empty())
        return;
    if (h.lightType == kShadowLightDirectional)
        FitDirectional(h);
    else if (h.lightType == kShadowLightPoint)
        FitPointFaces(h);
    else
        FitSpot(h);
}
} // namespace

ShadowMapJobHeader::~ShadowMapJobHeader()
{
    // The job works through a raw pointer to this header, so the members must not be destroyed
    // before it has ended.
    SyncFence(fence);
}

RenderTexture* RenderCameraShadowMap(Camera& camera, ShadowMapJobHeader& h, ShaderPassContext& context)
{
    // Without stereo the view and projection need no exchange, and the map is drawn directly.
    if (!camera.IsStereoEnabled())
        return RenderShadowMap(h, context);
    // The culling data of the camera's culling, kept with the light's
    // casters; a light culled only now has the header's own.
    const ShadowedLight* shadowed = h.activeLight != nullptr ? h.activeLight->shadowedLight : nullptr;
    const ShadowCullData& culled = shadowed != nullptr ? shadowed->culling.cullData : h.shadowCullData;
    Camera::MatrixState saved;
    camera.SaveMatrixState(saved);
    // Both matrices come from the same culling data, so the shared map matches the view its
    // casters were chosen for rather than that of a single eye.
    camera.SetWorldToCameraMatrix(culled.worldToCamera);
    camera.SetProjectionMatrix(culled.projection);
    RenderTexture* texture = RenderShadowMap(h, context);
    camera.RestoreMatrixState(saved);
    return texture;
}

uint64_t GetPreparedShadowMapCount()
{
    return g_PreparedShadowMaps.load();
}

std::unique_ptr<ShadowMapJobHeader> PrepareShadowMaps(const Camera& camera, const CullResults& results,
                                                      const ActiveLight& active, const MinMaxAABB& receiverBounds)
{
    const QualitySettings* qualitySettings = GetQualitySettingsIfLoaded();
    if (IsEmptyShadowBounds(receiverBounds) || active.light == nullptr || qualitySettings == nullptr)
        return nullptr;
    const QualitySetting& quality = qualitySettings->GetCurrent();
    const SharedLightData& light = *active.light;
    const GraphicsCaps& caps = GetGraphicsCaps();

    auto h = std::make_unique<ShadowMapJobHeader>();
    // Only the address is kept, and both the job and RenderShadowMap read through it, so the
    // active light must outlive the header.
    h->activeLight = &active;
    h->receiverBounds = receiverBounds;
    SetupShadowCullData(camera, camera.GetCameraToWorldMatrix().GetPosition(), h->shadowCullData);
    // Stored as steps down from the highest level: resolution 3 gives shift 0 and resolution 1
    // gives shift 2. The size calculation further down subtracts it from 3 again to get the level
    // back.
    h->resolutionShift = 3 - GetLightShadowResolution(light);
    h->lightType = light.m_Type;
    h->lightRange = light.m_Range;
    h->shadowType = light.m_Shadows.m_Type;
    h->shadowBias = light.m_Shadows.m_Bias;
    h->shadowNormalBias = light.m_Shadows.m_NormalBias;
    h->lightPosition = light.m_LocalToWorld.GetPosition();
    h->lightDirection = light.m_LocalToWorld.GetAxisZ();
    const int cascades =
        ShadowCascadeCountFor(light.m_Type, camera.GetOrthographic(), UseScreenSpaceShadows(), quality);
    h->splits =
        CalculateShadowSplits(cascades, h->shadowCullData.nearDistance, h->shadowCullData.shadowDistance, quality);
    // Each slot gets a defined value, including those past the cascade count, because receivers
    // are always sent four spheres and four matrices.
    for (int i = 0; i < 4; ++i)
    {
        h->splitSpheres[i] = Vector4f(0, 0, 0, -std::numeric_limits<float>::infinity());
        if (i >= cascades)
            std::fill(h->worldToShadow[i].m_Data, h->worldToShadow[i].m_Data + 16, 0.0f);
    }

    // The casters: every renderer inside the planes that bound what the
    // light can reach of the shadow range. Scene culling started them for a
    // shadowed light; otherwise they are culled here.
    const ShadowCullData& data = h->shadowCullData;
    ShadowCasterCulling local;
    // The light's own culling is reused when it has one; the local one lives on the stack and
    // serves only this call.
    ShadowCasterCulling* culling = active.shadowedLight != nullptr ? &active.shadowedLight->culling : &local;
    if (culling == &local)
    {
        SetupShadowCasterCulling(camera, results, light, data, local);
        ScheduleShadowCasterCulling(local);
    }
    // The caster lists may be read only after this wait. It also makes sure that no culling work
    // still uses the local object when the function returns.
    SyncShadowCasterCulling(*culling);
    const ShadowCasterLists& casters = culling->casters;
    // Leaving here avoids choosing a format, filling render nodes and starting a job for a map
    // that would stay empty.
    if (casters.Total() == 0)
        return nullptr;

    ShadowMapSizeInput size;
    size.lightType = light.m_Type;
    size.rectWidth = active.screenRect.width;
    size.rectHeight = active.screenRect.height;
    size.pixelWidth = data.pixelWidth;
    size.pixelHeight = data.pixelHeight;
    size.resolution = 3 - h->resolutionShift;
    size.videoMemoryMB = caps.videoMemoryMB;
    size.maxRenderTextureSize = caps.maxRenderTextureSize;
    size.maxCubeMapSize = caps.maxCubeMapSize;
    const int mapSize = CalculateShadowMapSize(size);
    h->format = ChooseShadowMapFormat(light.m_Type, caps);
    if (h->format < 0)
        return nullptr;
    h->isCube = light.m_Type == kShadowLightPoint;
    // The device keeps no texture memory figures, so the budget counts the
    // whole video memory as free.
    ShadowMapExtent extent = ShadowMapExtentFor(mapSize, cascades, light.m_Type);
    extent = FitShadowMapToBudget(extent, h->format, h->isCube, ShadowMemoryBudgetKB(caps.videoMemoryMB, 0, 0));
    // Both tests demand at least 5 texels: a map of 4 by 4 is given up, one of 5 by 5 is kept.
    if (extent.width < 5 || extent.height <= 4)
        return nullptr;
    h->width = extent.width;
    h->height = extent.height;

    FillCasterNodes(*h, results, casters);
    // What the job needs of the camera and the quality level, read here
    // where they are safe to read.
    h->replacementShader = results.replacementShader;
    h->fitCamera = FitCameraOf(camera, h->shadowCullData);
    h->shadowProjection = quality.shadowProjection;
    h->shadowNearPlaneOffset = quality.shadowNearPlaneOffset;
    // This must follow all writes to the header, since the worker may start at once. The header
    // lives on the heap, so returning the unique_ptr moves ownership while the address given to
    // the job stays the same.
    ScheduleJob(h->fence, &PrepareShadowMapJob, h.get());
    g_PreparedShadowMaps.fetch_add(1);
    return h;
}

RenderTexture* RenderShadowMap(ShadowMapJobHeader& h, ShaderPassContext& context)
{
    // Nothing the job filled in, such as items, cascades or faces, may be read before this wait.
    SyncFence(h.fence);
    RenderBufferManager* pool = GetRenderBufferManager();
    if (pool == nullptr)
        return nullptr;
    RenderTexture* texture = pool->GetTempBuffer(h.width, h.height, 1, h.format, h.isCube ? kTempBufferCube : 0, 1, 1);
    if (texture == nullptr)
        return nullptr;
    texture->SetName("Shadowmap");
    // Filtering is smoothed only for the shadow map format, and then only with screen-space
    // shadows or shadowType 2; all other maps use filter mode 0.
    const bool bilinear = h.format == kRTFormatShadowMap && (UseScreenSpaceShadows() || h.shadowType == 2);
    texture->SetFilterMode(bilinear ? 1 : 0);
    if (!texture->IsCreated() && !texture->Create())
    {
        // The texture has been taken from the pool by now, so it must go back before giving up. No
        // device state has been changed at this point.
        pool->ReleaseTempBuffer(texture);
        return nullptr;
    }
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    // The casters' keywords (LOD fade, billboards) stay in the shadow pass;
    // only the property values go back to the caller.
    const ShaderKeywordSet savedKeywords = context.keywords;
    // Billboards face the light while its casters are drawn.
    BillboardShaderStateScope billboards(context.keywords, device.GetBuiltinParamValues());
    const bool backface = device.GetUserBackfaceMode();
    // Switched on for point lights alone and put back after the last caster is drawn.
    device.SetUserBackfaceMode(h.lightType == kShadowLightPoint);
    const float white[4] = {1, 1, 1, 1};
    const SharedLightData* light = h.activeLight != nullptr ? h.activeLight->light : nullptr;
    auto runLightEvent = [&](int lightEvent)
    {
        if (light != nullptr)
            light->ExecuteCommandBuffers(lightEvent, context);
    };
    const bool doubleBias = GetGraphicsCaps().isGLES;
    // On GLES the point and spot bias is doubled, so 0.05 becomes 0.1. The directional branch
    // scales h.shadowBias by the projection instead and doesn't use this value.
    const float localBias = doubleBias ? h.shadowBias * 2.0f : h.shadowBias;
    if (h.lightType == kShadowLightPoint)
    {
        // The w component is the inverse range, letting a shader scale distance by multiplying: a
        // range of 10 gives 0.1. A range of zero or less gives 0, which avoids the division.
        SetBuiltinVectorByName(device, "_LightPositionRange",
                               Vector4f(h.lightPosition.x, h.lightPosition.y, h.lightPosition.z,
                                        h.lightRange > 0.0f ? 1.0f / h.lightRange : 0.0f));
        SetBuiltinVectorByName(device, "_WorldSpaceLightPos0",
                               Vector4f(h.lightPosition.x, h.lightPosition.y, h.lightPosition.z, 1));
        SetShadowCasterBias(device, context, Vector4f(localBias, 0, 0, 0));
        for (int f = 0; f < 6; ++f)
        {
            RenderTexture::SetActive(texture, 0, f, 12);
            device.Clear(7, white, 1.0f, 0);
            // The begin event runs once for the whole cube, after the first face is cleared, so
            // that the clear can't wipe what its command buffers draw.
            if (f == 0)
                runLightEvent(kLightEventShadowMapBegin);
            device.SetProjectionMatrix(h.faceProjection[f]);
            device.SetViewMatrix(h.faceView[f]);
            SetCameraClipPlaneBuiltins(device);
            billboards.Set(true, h.faceView[f], h.lightPosition);
            // Each face draws the casters inside its four side planes.
            Matrix4x4f faceClip = h.faceProjection[f];
            faceClip *= h.faceView[f];
            Plane planes[kPlaneFrustumCount];
            ExtractFrustumPlanes(faceClip, planes);
            // Every face is drawn as pass 0, so the masks must be worked out again for each one,
            // or a face would use the choice made for the face before. A caster that spans several
            // faces is drawn in each of them.
            for (ShadowCasterItem& item : h.casterItems)
                item.mask = IntersectAABBPlaneMask(item.bounds, planes, 15) ? 1 : 0;
            DrawShadowCasters(h, 0, context);
        }
    }
    else if (h.lightType == kShadowLightDirectional)
    {
        RenderTexture::SetActive(texture, 0, -1, 12);
        // The whole atlas is cleared once, before any tile's viewport is set; clearing inside the
        // loop could erase tiles already drawn.
        device.Clear(7, white, 1.0f, 0);
        SetBuiltinVectorByName(device, "_WorldSpaceLightPos0",
                               Vector4f(h.lightDirection.x, h.lightDirection.y, h.lightDirection.z, 0));
        runLightEvent(kLightEventShadowMapBegin);
        for (int r = 0; r < h.gridRows; ++r)
            for (int q = 0; q < h.gridColumns; ++q)
            {
                // Tiles are numbered row by row. With two columns of 1024-texel tiles, r = 1 and q
                // = 0 is cascade 2, placed at (0, 1024).
                const int c = r * h.gridColumns + q;
                const ShadowCascade& cascade = h.cascades[c];
                // The grid can have more tiles than there are cascades, and a cascade may have no
                // valid fit; such tiles keep their cleared depth of 1.0.
                if (c >= h.splits.cascadeCount || !cascade.valid)
                    continue;
                device.SetProjectionMatrix(cascade.projection);
                device.SetViewMatrix(cascade.view);
                SetCameraClipPlaneBuiltins(device);
                billboards.Set(false, cascade.view, Vector3f(0, 0, 0));
                // Has to be read after this cascade's projection is set, because the device's
                // version of that matrix supplies the depth scale.
                const float m22 = device.GetDeviceProjectionMatrix().Get(2, 2);
                float normalBias = h.shadowNormalBias;
                if (h.shadowType == 2 && GetGraphicsCaps().shaderCaps >= 30 && UseScreenSpaceShadows() &&
                    IsSoftShadowsEnabled())
                    normalBias *= 2.5f;
                // The bias is converted to the cascade's depth scale: 0.05 with an m22 of -0.02
                // gives 0.001. The normal bias grows with the larger texel side, so coarse
                // cascades are pushed further: 0.4 widened by 2.5 is 1, and with texels of 0.02 by
                // 0.03 the result is 0.03.
                SetShadowCasterBias(device, context,
                                    Vector4f(-h.shadowBias * m22, 1.0f,
                                             normalBias * std::max(cascade.texelSizeX, cascade.texelSizeY), 0.0f));
                // A lone cascade leaves a border one texel wide that keeps the cleared depth: a
                // 1024 tile is drawn at (1, 1) with a size of 1022. Several cascades use their
                // full tiles.
                if (h.splits.cascadeCount == 1)
                    device.SetViewport(
                        RectInt{q * h.tileWidth + 1, r * h.tileHeight + 1, h.tileWidth - 2, h.tileHeight - 2});
                else
                    device.SetViewport(RectInt{q * h.tileWidth, r * h.tileHeight, h.tileWidth, h.tileHeight});
                DrawShadowCasters(h, c, context);
            }
    }
    else
    {
        RenderTexture::SetActive(texture, 0, -1, 12);
        device.Clear(7, white, 1.0f, 0);
        SetBuiltinVectorByName(device, "_WorldSpaceLightPos0",
                               Vector4f(h.lightPosition.x, h.lightPosition.y, h.lightPosition.z, 1));
        runLightEvent(kLightEventShadowMapBegin);
        device.SetProjectionMatrix(h.spotProjection);
        device.SetViewMatrix(h.spotView);
        SetCameraClipPlaneBuiltins(device);
        billboards.Set(false, h.spotView, Vector3f(0, 0, 0));
        SetShadowCasterBias(device, context, Vector4f(localBias, 0, 0, 0));
        // A spot light has a single view, so its items keep the mask of 1 from GatherCasters and
        // are drawn as pass 0.
        DrawShadowCasters(h, 0, context);
    }
    device.SetUserBackfaceMode(backface);
    // Runs while the map's view and the shadow pass keywords are still in place, so it has to come
    // before the state is restored below.
    runLightEvent(kLightEventShadowMapEnd);
    // The items still hold indices into these nodes, so a header must not be drawn a second time.
    h.renderNodes.Cleanup();
    // Casters may leave their own fade on the device, and resetting it keeps later draws from
    // inheriting it.
    device.SetLODFade(0.0f);
    context.keywords = savedKeywords;
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    device.SetWireframe(wireframe);
    // The texture still belongs to the temporary pool; whoever receives it must see that it is
    // released there.
    return texture;
}
