// The steps of a camera render that the camera effects library above the
// render loops supplies: the image-filter chains and their temporaries,
// lens flares, the GUI layer and the blits of command buffers. With none
// installed a camera draws into its target and these steps do nothing.
#pragma once

#include <cstdint>

class Camera;
class RenderTexture;
class Texture;
struct RenderLoop;
namespace Kovex
{
class Material;
}

struct CameraEffectHooks
{
    // Called by the camera's set-up with its render flags: prepares the
    // filters' temporaries (with the prepare flag) and answers the texture
    // the camera draws into (null for its own surfaces or the back buffer).
    RenderTexture* (*setupImageFilters)(Camera& camera, RenderLoop& loop, uint32_t flags) = nullptr;
    void (*renderImageFilters)(RenderLoop& loop, RenderTexture* cameraTarget, bool opaqueOnly) = nullptr;
    void (*renderLensFlares)(Camera& camera) = nullptr;
    void (*renderGUILayer)(Camera& camera) = nullptr;
    // Returns what a render left of the filters' temporaries to the pool.
    void (*releaseLoopEffects)(RenderLoop& loop) = nullptr;
    // Frees the loop's filter lists when the loop goes.
    void (*destroyLoopEffects)(RenderLoop& loop) = nullptr;
    // A command buffer's blit: the material's pass (-1: every pass) over
    // the destination, or the plain copy without a material.
    void (*blit)(Texture* source, RenderTexture* destination, Kovex::Material* material, int pass) = nullptr;
};

void SetCameraEffectHooks(const CameraEffectHooks& hooks);
const CameraEffectHooks& GetCameraEffectHooks();
