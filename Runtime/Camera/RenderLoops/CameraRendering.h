// What one camera does, and in which order, when it is culled and rendered:
// the guards and script messages, the culling request, the depth textures,
// keywords, target, viewport, matrices and camera shader values set before
// its render loop runs, the steps after it and the clean-up.
#pragma once

#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderingCommandBuffer.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector3.h"

class Camera;
class RenderTexture;
class Shader;
struct CullResults;
struct RenderLoop;
struct ShaderPassContext;

enum RenderFlags : uint32_t
{
    kRenderFlagExplicit = 0x01,
    kRenderFlagSetTarget = 0x02,
    kRenderFlagPrepareImageFilters = 0x04,
    kRenderFlagNoDeviceStateSave = 0x08,
    kRenderFlagLastImageFilterTarget = 0x10,
    kRenderFlagReplacement = 0x20,
    kRenderFlagKeepIntermediates = 0x40,
    kRenderFlagNoTargetCopy = 0x80,
};

enum CullingOptions : uint32_t
{
    kCullEvenWhenDisabled = 0x1,
    kCullUseOcclusion = 0x2,
    kCullLightsAndShadows = 0x4,
};

struct CullingRequest
{
    Camera* camera = nullptr;
    Shader* replacementShader = nullptr;
    int32_t replacementTagID = -1;
    uint32_t options = 0;
    uint64_t occlusionOptions = 0;
    uint32_t occlusionFlags = 0;
};

struct CameraDrawState
{
    Matrix4x4f viewMatrix;
    Matrix4x4f projection;
    Vector3f position;
};

// Per camera: the render loop, the 23 event lists, the depth textures and
// the two marks.
struct CameraRenderState
{
    RenderLoop* loop = nullptr;
    CommandBufferList* commandBuffers = nullptr;
    RenderTexture* depthTexture = nullptr;
    RenderTexture* depthNormalsTexture = nullptr;
    RenderTexture* currentTarget = nullptr;
    Shader* replacementShader = nullptr;
    bool isCulling = false;
    bool isRendering = false;
};

// Made on first use; destroyed with the camera.
CameraRenderState& GetCameraRenderState(Camera& camera);
// The replacement shader the results were culled with, or null.
Shader* GetCullResultsReplacementShader(const CullResults& results);

void CameraCull(const CullingRequest& request, CullResults& results);
void CameraCullDefault(Camera& camera, CullResults& results);
CameraDrawState GetCameraDrawState(Camera& camera);
void CameraRender(Camera& camera, CullResults& results, ShaderPassContext& context, const CameraDrawState* drawState,
                  uint32_t flags);
void CameraRenderCulled(Camera& camera, CullResults& results, uint32_t flags);
typedef void (*CameraRenderFunction)(Camera& camera, RenderLoop& loop, CullResults& results, uint32_t flags);
void CameraDoRender(Camera& camera, CullResults& results, CameraRenderFunction function, uint32_t flags);
void CameraSetupRender(Camera& camera, ShaderPassContext& context, const CameraDrawState& drawState, uint32_t flags);
void CameraSetupRenderDefault(Camera& camera, ShaderPassContext& context, uint32_t flags);
void CameraSetCameraShaderProps(Camera& camera, ShaderPassContext& context, const CameraDrawState& drawState);
void CameraRenderDepthTextures(Camera& camera, CullResults& results);
void CameraReleaseDepthTextures(Camera& camera);
void CameraClear(Camera& camera, bool colorOnly);
void CameraRenderSkybox(Camera& camera);
void CameraCleanupAfterRender(Camera& camera, CullResults* results);
int GetCameraRenderingPath(const Camera& camera);
bool CameraCalculateUsingHDR(const Camera& camera);
Rectf GetCameraRenderRectangle(Camera& camera);
// True when the first colour surface made active is the back buffer.
bool CameraSetActiveTargets(Camera& camera);
RenderTexture* GetCameraBuiltinTexture(Camera& camera, int builtinType);
// Runs the camera's command buffers of one event.
void ExecuteCameraEvent(Camera& camera, int event, ShaderPassContext& context);
CommandBufferList* GetCameraCommandBuffers(Camera& camera);

// Installs the sequence into the render manager and the camera's clean-up.
void InstallCameraRendering();
