/*
 * Draws the scene's one camera into a target made for the call and returns its pixels, an empty
 * vector saying there was nothing to draw with. The solid textures come from plain GL calls, so
 * they need a current context and are the caller's to delete.
 */
#include "tests/scripts/app/SceneGLES/ArCameraDrawing.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"

namespace AppScripts::Testing
{
::Camera* TheArCamera()
{
    dynamic_array<::Object*> cameras(MemLabel::TempAlloc);
    ::Object::FindObjectsOfType(::Camera::kClassID, cameras);
    // Several cameras give null just as none does, so no arbitrary one is drawn.
    return cameras.size() == 1 ? static_cast<::Camera*>(cameras[0]) : nullptr;
}

std::vector<uint8_t> DrawArCamera(int width, int height, const std::function<void()>& overlay)
{
    auto* device = dynamic_cast<GfxDeviceGLES*>(GetRealGfxDevice());
    ::Camera* camera = TheArCamera();
    if (device == nullptr || camera == nullptr)
        return {};
    const ScreenTargetGLES target(*device, width, height);
    camera->SetTargetBuffers(nullptr, 1, &target.colour, target.depth, nullptr);
    device->BeginFrame();
    GetRenderManager().RenderCameras(0);
    if (overlay)
    {
        // Bound again because rendering the cameras may leave another target bound.
        target.Bind();
        overlay();
    }
    device->EndFrame();
    device->FinishRendering();
    std::vector<uint8_t> pixels = target.Read();
    // The target ends with this call, so the camera must not keep its surfaces for the next frame.
    camera->SetTargetBuffers(nullptr, 0, nullptr, RenderSurfaceHandle(), nullptr);
    return pixels;
}

GLuint SolidTexture(int r, int g, int b, int size)
{
    std::vector<uint8_t> texels(size_t(size) * size * 4);
    for (size_t i = 0; i < texels.size(); i += 4)
    {
        texels[i] = uint8_t(r);
        texels[i + 1] = uint8_t(g);
        texels[i + 2] = uint8_t(b);
        texels[i + 3] = 255;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // Only level 0 is uploaded; GL's default minifying filter wants mipmaps and would leave the
    // texture incomplete, sampled as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}
} // namespace AppScripts::Testing
