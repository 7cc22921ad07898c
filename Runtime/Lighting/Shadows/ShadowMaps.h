// One light's shadow map in one camera: PrepareShadowMaps decides size and
// format, gathers the casters and fits the shadow cameras into a
// ShadowMapJobHeader; RenderShadowMap draws the casters' shadow-caster passes
// into a temporary "Shadowmap" texture.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Camera/Base/RenderNode.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Lighting/Shadows/ShadowCascadeFit.h"
#include "Runtime/Lighting/Shadows/ShadowCullData.h"
#include "Runtime/Lighting/Shadows/ShadowSettings.h"

class Camera;
class RenderTexture;
class Shader;
struct ActiveLight;
struct CullResults;
struct ShaderPassContext;
class SharedMaterialData;

struct ShadowCasterItem
{
    AABB bounds;
    float lodFade = 0.0f;
    int32_t renderNodeIndex = 0;
    int32_t mask = 1;
    size_t firstPiece = 0, endPiece = 0;
};

struct ShadowCasterPiece
{
    int32_t subset = 0;
    int32_t subShaderIndex = 0;
    Shader* shader = nullptr;
    const SharedMaterialData* material = nullptr;
};

// A caster's render node and its world bounds, before its pieces are known.
struct ShadowCasterNode
{
    int32_t renderNodeIndex = 0;
    AABB bounds;
    float lodFade = 0.0f;
};

// Filled by PrepareShadowMaps on the main thread, then by the preparation
// job on a worker (casters, cascades, faces); RenderShadowMap waits for
// that job, and so does the destructor of a header never drawn.
struct ShadowMapJobHeader
{
    ShadowMapJobHeader() = default;
    ShadowMapJobHeader(const ShadowMapJobHeader&) = delete;
    ShadowMapJobHeader& operator=(const ShadowMapJobHeader&) = delete;
    ~ShadowMapJobHeader();

    const ActiveLight* activeLight = nullptr;
    ShadowCullData shadowCullData;
    MinMaxAABB receiverBounds;
    int width = 0, height = 0;
    bool isCube = false;
    int resolutionShift = 0;
    int format = 3;
    MinMaxAABB casterBounds = EmptyShadowBounds();
    std::vector<ShadowCasterItem> casterItems;
    std::vector<ShadowCasterPiece> casterPieces;
    int lightType = kShadowLightDirectional;
    float lightRange = 0.0f;
    int shadowType = 0;
    float shadowBias = 0.0f, shadowNormalBias = 0.0f;
    Vector3f lightPosition = Vector3f(0, 0, 0), lightDirection = Vector3f(0, 0, 1);
    RenderNodeQueue renderNodes;
    std::vector<ShadowCasterNode> casterNodes;
    Shader* replacementShader = nullptr;
    ShadowFitCamera fitCamera;
    int shadowProjection = 1;
    float shadowNearPlaneOffset = 0.0f;
    JobFence fence;
    Matrix4x4f worldToShadow[4];
    ShadowCascade cascades[4];
    Vector4f splitSpheres[4];
    ShadowSplits splits;
    int gridColumns = 1, gridRows = 1;
    int tileWidth = 0, tileHeight = 0;
    Matrix4x4f faceView[6], faceProjection[6];
    Vector3f faceDirection[6];
    Matrix4x4f spotView, spotProjection;
};

// Null when nothing is drawn: empty receiver bounds, no casters, no format,
// or a map the memory budget leaves too small.
std::unique_ptr<ShadowMapJobHeader> PrepareShadowMaps(const Camera& camera, const CullResults& results,
                                                      const ActiveLight& light, const MinMaxAABB& receiverBounds);
// Null when the texture cannot be made. A point light's map is a cube of
// six faces, each holding the casters' distance from the light. The
// casters' render nodes are released once they are drawn.
RenderTexture* RenderShadowMap(ShadowMapJobHeader& header, ShaderPassContext& context);
// RenderShadowMap for the light loops of a camera. The eyes of a stereo
// camera share one map: it is drawn while the camera has the view and
// projection its culling used, and the camera's own are put back after.
RenderTexture* RenderCameraShadowMap(Camera& camera, ShadowMapJobHeader& header, ShaderPassContext& context);

// How many shadow maps were prepared since start-up; the frame's cache keeps
// this from growing for a light already drawn.
uint64_t GetPreparedShadowMapCount();
