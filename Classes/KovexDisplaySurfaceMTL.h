// The Metal tail of a display's rendering-surface record and its
// operations: the layer's configuration, the off-screen target, multisample,
// depth and stencil textures, the engine render surfaces over them, the
// drawable held from a frame's start to its end, and the frame's present.
// Unlike OpenGL ES the screen's colour buffer is not kept: it is the
// texture of the drawable the layer hands out for one frame.
#pragma once

#include "Classes/KovexDisplaySurface.h"

#include <cstdint>
#include <memory>

class CAMetalDrawable;
class CAMetalLayer;
class MTLCommandQueue;
class MTLDevice;
class MTLTexture;

struct KovexDisplaySurfaceMTL : KovexDisplaySurfaceBase
{
    std::shared_ptr<CAMetalLayer> layer;
    std::shared_ptr<MTLDevice> device;
    std::shared_ptr<MTLCommandQueue> commandQueue;
    std::shared_ptr<CAMetalDrawable> drawable;
    std::shared_ptr<MTLTexture> systemColorRB;
    std::shared_ptr<MTLTexture> targetColorRT;
    std::shared_ptr<MTLTexture> targetAAColorRT;
    std::shared_ptr<MTLTexture> depthRB;
    std::shared_ptr<MTLTexture> stencilRB;
    std::uint32_t colorFormat = 0;
    std::uint32_t reserved = 0;
};

// Instead of InitRenderingGLES when the API is Metal.
void InitMetalRenderingFlags();
bool MetalSurfacesSupportMSAA();

// The record of a display view's layer: layer, device, its new queue, api 4.
void InitRenderingMTL(KovexDisplaySurfaceMTL& surface, std::shared_ptr<CAMetalLayer> layer,
                      std::shared_ptr<MTLDevice> device);

void SetUpSystemColorBufferMTL(KovexDisplaySurfaceMTL& surface);
void ReleaseSystemColorBufferMTL(KovexDisplaySurfaceMTL& surface);
void SetUpTargetColorBufferMTL(KovexDisplaySurfaceMTL& surface);
void ReleaseTargetColorBufferMTL(KovexDisplaySurfaceMTL& surface);
void SetUpDepthBufferMTL(KovexDisplaySurfaceMTL& surface);
void ReleaseDepthBufferMTL(KovexDisplaySurfaceMTL& surface);
void WrapSurfaceBuffersMTL(KovexDisplaySurfaceMTL& surface);
void ReleaseSurfaceBuffersMTL(KovexDisplaySurfaceMTL& surface);
// Takes the layer's next drawable; a frame without one shows nothing.
void BeginSurfaceFrameMTL(KovexDisplaySurfaceMTL& surface);
void EndSurfaceFrameMTL(KovexDisplaySurfaceMTL& surface);
// Screenshot, the target drawn into the drawable, the frame-resolved call.
void PreparePresentMTL(KovexDisplaySurfaceMTL& surface);
// Has the frame's command buffer show the drawable once it is committed.
void PresentSurfaceMTL(KovexDisplaySurfaceMTL& surface);
SurfaceRebuildSteps RecreateSurfaceMTL(KovexDisplaySurfaceMTL& surface, const RenderingSurfaceParams& params,
                                       std::uint32_t drawableW, std::uint32_t drawableH);
// Everything, in the order a display connection's end releases it.
void ReleaseSurfaceMTL(KovexDisplaySurfaceMTL& surface);
