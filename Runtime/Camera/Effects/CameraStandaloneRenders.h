// Camera renders outside the per-frame loop: on request from a script,
// into the faces of a cubemap, and once per eye for a stereo display, with
// the device and camera state saved and restored around them.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"

class Camera;
class Shader;
class Texture;

struct SavedCameraRenderState
{
    RectInt viewport;
    bool sRGBWrite = false;
    int32_t activeRenderTextureID = 0; // 0 for the back buffer
    int32_t currentCameraID = 0;
    Matrix4x4f view, world, projection;
    ShaderTextureRecord depthTexture{}, depthNormalsTexture{};
    bool hasDepthTexture = false, hasDepthNormalsTexture = false;
};

void CameraSaveRenderState(Camera& camera, SavedCameraRenderState& state);
void CameraRestoreRenderState(Camera& camera, const SavedCameraRenderState& state);

// Render flags of a script's request: 2.
void CameraStandaloneRender(Camera& camera, uint32_t flags, Shader* replacementShader, const char* replacementTag);
// A readable RGB24 or ARGB32 cubemap, or a cube render texture; faces by
// bits 0-5 of the mask.
bool CameraRenderToCubemap(Camera& camera, Texture* target, int faceMask);
// The rows (right, up, back) of the view rotation of a cube face.
Matrix4x4f CubemapFaceViewRotation(int face);

// A stereo display device. None exists on this platform; a host that has
// one installs it.
class CameraStereoDevice
{
public:
    virtual ~CameraStereoDevice() = default;
    virtual bool IsStereoRendering() const = 0;
    virtual void BeginCamera(Camera& camera) = 0;
    virtual void EndCamera(Camera& camera) = 0;
    virtual void SelectEye(int eye) = 0;
    virtual void FinishEye(int eye) = 0;
    virtual Matrix4x4f GetEyeViewMatrix(int eye) = 0;
    virtual Matrix4x4f GetEyeProjectionMatrix(int eye) = 0;
    // The one view and projection both eyes are culled with.
    virtual void GetCombinedCullingMatrices(Matrix4x4f& view, Matrix4x4f& projection) = 0;
};

void SetCameraStereoDevice(CameraStereoDevice* device);
CameraStereoDevice* GetCameraStereoDevice();
bool CameraIsStereoEnabled(const Camera& camera);
void CameraRenderStereo(Camera& camera, uint32_t flags);
