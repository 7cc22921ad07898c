// The engine's side of the shell's Metal display buffers: engine render
// surfaces over Metal textures (each keeps its textures alive), the
// frame's command buffer taken from the main display's queue, and the copy
// of an off-screen target into the drawable before it is shown. No Metal
// graphics device runs here, so the surfaces are records of their own that
// only these calls and the shared surface calls (creating an empty one
// again, destroying, presenting) know. Main thread only.
#pragma once

#include "Runtime/Platform/iOS/RenderSurfacesIPhone.h"

#include <memory>

class MTLCommandBuffer;
class MTLCommandQueue;
class MTLTexture;

// Creates (for null) or updates a colour or depth surface over the
// texture, sized by the descriptor.
RenderSurfaceBase* KovexWrapMTLTexture(RenderSurfaceBase* surface, bool color, std::shared_ptr<MTLTexture> texture,
                                       const KovexSurfaceDescriptor& descriptor);
// A colour surface that multisample rendering resolves into resolve (none
// clears what the surface kept).
RenderSurfaceBase* KovexWrapMTLColorTexture(RenderSurfaceBase* surface, std::shared_ptr<MTLTexture> texture,
                                            std::shared_ptr<MTLTexture> resolve,
                                            const KovexSurfaceDescriptor& descriptor);
RenderSurfaceBase* KovexWrapMTLDepthTexture(RenderSurfaceBase* surface, std::shared_ptr<MTLTexture> depth,
                                            std::shared_ptr<MTLTexture> stencil,
                                            const KovexSurfaceDescriptor& descriptor);
// A storage-less surface whose texture is given frame by frame.
RenderSurfaceBase* KovexCreateEmptyRenderSurfaceMTL(RenderSurfaceBase* surface, bool color,
                                                    const KovexSurfaceDescriptor& descriptor);

struct KovexMetalSurfaceTextures
{
    std::shared_ptr<MTLTexture> texture;
    std::shared_ptr<MTLTexture> resolve;
    std::shared_ptr<MTLTexture> stencil;
};
bool KovexIsMetalRenderSurface(const RenderSurfaceBase* surface);
// Empty for a surface that is not a Metal one.
KovexMetalSurfaceTextures KovexGetMetalSurfaceTextures(const RenderSurfaceBase* surface);

// The queue the frames' command buffers come from (the main display's);
// none drops the current buffer uncommitted.
void KovexSetMetalCommandQueue(std::shared_ptr<MTLCommandQueue> queue);
// The current frame's buffer, made on the first ask of a frame; none
// without a queue.
std::shared_ptr<MTLCommandBuffer> KovexCurrentMetalCommandBuffer();
// Commits the frame's buffer; the next ask starts a new one.
void KovexCommitMetalCommandBuffer();

// Internal to the shared surface calls.
void DestroyMetalRenderSurface(RenderSurfaceBase* surface);
void BindMetalRenderTargets(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The pair the last binding chose (what a capture reads).
void GetBoundMetalRenderTargets(RenderSurfaceBase*& color, RenderSurfaceBase*& depth);
void PreparePresentMetal(RenderSurfaceBase* rendered, RenderSurfaceBase* systemColor, RenderSurfaceBase* systemDepth);
