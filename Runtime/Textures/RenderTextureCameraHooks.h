// What render textures need from the cameras, which sit above them: the
// camera module fills these at its registration; unset, render textures
// work without cameras.
#pragma once

struct RenderSurfaceBase;
class RenderTexture;

struct RenderTextureCameraHooks
{
    // Before a surface of the texture is destroyed; destroying when the
    // texture itself goes (a camera targeting it drops it).
    void (*surfaceReleased)(RenderSurfaceBase* surface, RenderTexture* texture, bool destroying) = nullptr;
    // The current camera's whole-pixel size; false without a current camera.
    bool (*currentCameraPixelSize)(int& width, int& height) = nullptr;
};

RenderTextureCameraHooks& GetRenderTextureCameraHooks();
