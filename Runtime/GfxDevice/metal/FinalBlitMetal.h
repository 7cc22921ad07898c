// The final blit: when a frame was rendered into an off-screen main
// surface, the device draws that surface's texture over the target (the
// drawable's surface) with a full-screen quad of its own program, pipeline
// and buffers, made at the first use. The caller (the shell's present path,
// which does not present through the Metal device yet) keeps one record for
// the process and asks PrepareFinalBlitMetal before each DoFinalBlitMetal.
#pragma once

#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "platform/metal/Metal.h"

#include <memory>

class GfxDeviceMetal;
struct RenderSurfaceBase;

struct MetalFinalBlit
{
    bool made = false;
    std::shared_ptr<MTLFunction> vertexFunction;
    std::shared_ptr<MTLFunction> fragmentFunction;
    std::shared_ptr<MTLBuffer> vertexBuffer;
    std::shared_ptr<MTLBuffer> indexBuffer;
    std::shared_ptr<MTLVertexDescriptor> vertexDescriptor;
    // None when its creation failed: the blit then draws nothing.
    std::shared_ptr<MTLRenderPipelineState> pipeline;
    // The last target's texture, held so the blit never follows a surface
    // record that went away.
    std::shared_ptr<MTLTexture> target;
};

// Makes what the blit needs on its first use and a pipeline for the
// target's pixel format (kept while the format stays); true when the blit's
// vertex function exists.
bool PrepareFinalBlitMetal(MetalFinalBlit& blit, GfxDeviceMetal& device, const RenderSurfaceBase* target);
// Ends the device's open encoder (its pass state stays) and draws the
// source texture over the prepared target in a pass of its own. A source
// without a texture leaves fragment texture 0 unset; the draw is still
// encoded.
void DoFinalBlitMetal(MetalFinalBlit& blit, GfxDeviceMetal& device, TextureID source);

// The blit's shading-language source.
extern const char kFinalBlitSourceMetal[];
