// Post-processing steps of a camera: components that receive the camera's
// picture as a source texture and write a destination. Opaque-only filters
// run after the opaque objects and the skybox, final filters at the end of
// the camera; between them the chain ping-pongs two temporaries until the
// last filter writes the camera's real target.
#pragma once

#include <cstdint>
#include <vector>

class Camera;
class RenderTexture;
struct RenderLoop;
namespace Kovex
{
class Component;
}

typedef void (*ImageFilterFunction)(Kovex::Component* component, RenderTexture* source, RenderTexture* destination);

struct ImageFilter
{
    Kovex::Component* component = nullptr;
    ImageFilterFunction function = nullptr;
    bool transformsToLDR = false;
    bool opaqueOnly = false;
};

struct ImageFilters
{
    std::vector<ImageFilter> opaqueFilters;
    std::vector<ImageFilter> finalFilters;
    RenderTexture* tempA = nullptr; // with depth; the camera draws into it
    RenderTexture* tempB = nullptr; // without depth
    RenderTexture* lastTarget = nullptr;
    // This render's choices, made by the camera's set-up.
    bool needsIntermediate = false;
    bool grabbed = false;
    bool hdr = false;
};

namespace ImageFilterList
{
// Into the opaque or final list, after the last entry whose component
// comes no later on its GameObject.
void Add(ImageFilters& filters, const ImageFilter& filter);
void Remove(ImageFilters& filters, Kovex::Component* component, ImageFilterFunction function);
}

// The loop's filters, made on first use.
ImageFilters& GetImageFilters(RenderLoop& loop);
void CameraAddImageFilter(Camera& camera, const ImageFilter& filter);
void CameraRemoveImageFilter(Camera& camera, Kovex::Component* component, ImageFilterFunction function);

RenderTexture* CreateImageFilterTemp(bool withDepth, bool hdr, int antiAliasing);
void PrepareImageFilterTargets(ImageFilters& filters, bool needsIntermediate, bool hdr, int antiAliasing);
void RunImageFilters(ImageFilters& filters, RenderTexture* finalTarget, bool needsIntermediate, bool opaqueOnly,
                     bool grabbed, bool hdr);
void RenderImageFilters(RenderLoop& loop, RenderTexture* cameraTarget, bool opaqueOnly);
// The camera's set-up step: prepares the temporaries and answers the
// texture the camera draws into.
RenderTexture* SetupCameraImageFilters(Camera& camera, RenderLoop& loop, uint32_t flags);
void ReleaseImageFilterTargets(RenderLoop& loop);
void DestroyImageFilters(RenderLoop& loop);
