/*
 * Draws a source texture over the whole of a target surface with a small built-in shader and a
 * quad. PrepareFinalBlitMetal makes the shared objects on first use, remembers the target's
 * texture, and builds a pipeline when the pixel format changes. DoFinalBlitMetal then records one
 * render pass with what the MetalFinalBlit holds, so the prepare step must come first and must be
 * repeated for a new target.
 */
#include "Runtime/GfxDevice/metal/FinalBlitMetal.h"

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramsMetal.h"
#include "Runtime/GfxDevice/metal/StateCachesMetal.h"

#include <cstdint>
#include <cstring>

// The names vprog and fshader are looked up by string in MakeFinalBlit, and attribute 0 must match
// its vertex descriptor. One float4 carries both the clip position (xy) and the texture coordinate
// (zw).
const char kFinalBlitSourceMetal[] = R"(#include <metal_stdlib>
using namespace metal;

struct AppData
{
    float4 in_pos [[attribute(0)]];
};

struct VProgOutput
{
    float4 out_pos [[position]];
    float2 texcoord;
};

struct FShaderOutput
{
    half4 frag_data [[color(0)]];
};

vertex VProgOutput vprog(AppData input [[stage_in]])
{
    VProgOutput out = {float4(input.in_pos.xy, 0, 1), input.in_pos.zw};
    return out;
}

constexpr sampler blit_tex_sampler(address::clamp_to_edge, filter::linear);

fragment FShaderOutput fshader(VProgOutput input [[stage_in]], texture2d<half> tex [[texture(0)]])
{
    FShaderOutput out = {tex.sample(blit_tex_sampler, input.texcoord)};
    return out;
}
)";

namespace
{
// A full-screen quad: (x, y, u, v) a corner, two triangles.
const float kQuad[16] = {-1, 1, 0, 0, -1, -1, 0, 1, 1, -1, 1, 1, 1, 1, 1, 0};
// Corners run top left, bottom left, bottom right, top right. The two triangles share the diagonal
// between corners 0 and 2.
const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 3, 0};

void MakeFinalBlit(MetalFinalBlit& blit, MTLDevice& device)
{
    // Set before anything can fail, so a shader that does not compile is not tried again for this
    // blit.
    blit.made = true;
    if (std::shared_ptr<MTLLibrary> library =
            CreateMetalLibrary(device, kFinalBlitSourceMetal, std::strlen(kFinalBlitSourceMetal)))
    {
        blit.vertexFunction = library->newFunctionWithName("vprog");
        blit.fragmentFunction = library->newFunctionWithName("fshader");
    }
    blit.vertexBuffer = device.newBufferWithBytes(kQuad, sizeof(kQuad), 0);
    blit.indexBuffer = device.newBufferWithBytes(kQuadIndices, sizeof(kQuadIndices), 0);
    blit.vertexDescriptor = std::make_shared<MTLVertexDescriptor>();
    MTLVertexAttributeDescriptor& position = blit.vertexDescriptor->attributes[0];
    position.format = MTLVertexFormatFloat4;
    position.offset = 0;
    position.bufferIndex = 0;
    MTLVertexBufferLayoutDescriptor& layout = blit.vertexDescriptor->layouts[0];
    // Four 4-byte floats per corner, so the 64 bytes of kQuad hold four vertices.
    layout.stride = 16;
    layout.stepFunction = MTLVertexStepFunctionPerVertex;
    layout.stepRate = 1;
}
} // namespace

bool PrepareFinalBlitMetal(MetalFinalBlit& blit, GfxDeviceMetal& device, const RenderSurfaceBase* target)
{
    if (!blit.made)
        MakeFinalBlit(blit, device.Metal());
    std::shared_ptr<MTLTexture> texture = GfxDeviceMetal::MainTexture(target);
    // Compares with the previous target, so it must come before blit.target is overwritten. The
    // pipeline depends on the target's format, not on the texture, so equal formats can share it.
    const bool sameFormat = blit.target && texture && blit.target->pixelFormat() == texture->pixelFormat();
    blit.target = texture;
    if (sameFormat)
        return blit.vertexFunction != nullptr;

    MTLRenderPipelineDescriptor descriptor;
    // The pass in DoFinalBlitMetal has only a colour attachment, and the pipeline's formats have
    // to match it.
    descriptor.depthAttachmentPixelFormat = MTLPixelFormatInvalid;
    descriptor.stencilAttachmentPixelFormat = MTLPixelFormatInvalid;
    descriptor.sampleCount = 1;
    descriptor.colorAttachments[0].pixelFormat = texture ? texture->pixelFormat() : MTLPixelFormatInvalid;
    descriptor.colorAttachments[0].blendingEnabled = false;
    descriptor.vertexFunction = blit.vertexFunction;
    descriptor.fragmentFunction = blit.fragmentFunction;
    descriptor.vertexDescriptor = blit.vertexDescriptor;
    descriptor.label = "Final Blit";
    blit.pipeline = NewPipelineStateMetal(device.Metal(), descriptor);
    // The result tells only whether the vertex function exists; DoFinalBlitMetal checks the
    // pipeline itself.
    return blit.vertexFunction != nullptr;
}

void DoFinalBlitMetal(MetalFinalBlit& blit, GfxDeviceMetal& device, TextureID source)
{
    // Metal allows one open encoder per command buffer, so the device's current one must end
    // before the blit's begins.
    device.EndEncoder();
    const std::shared_ptr<MTLCommandBuffer>& buffer = device.CurrentCommandBuffer();
    // Without a pipeline, the quad, a target or a frame there is nothing to
    // draw with or into.
    if (!blit.pipeline || !blit.vertexBuffer || !blit.indexBuffer || !blit.target || !buffer)
        return;
    MTLRenderPassDescriptor pass;
    pass.colorAttachments[0].texture = blit.target;
    // The old contents need not be loaded, because the quad covers every pixel and blending is
    // off.
    pass.colorAttachments[0].loadAction = MTLLoadActionDontCare;
    pass.colorAttachments[0].storeAction = MTLStoreActionStore;
    std::shared_ptr<MTLRenderCommandEncoder> encoder = buffer->renderCommandEncoderWithDescriptor(pass);
    if (!encoder)
        return;
    encoder->setRenderPipelineState(blit.pipeline);
    // With culling off, the quad's winding does not matter.
    encoder->setCullMode(MTLCullModeNone);
    encoder->setVertexBuffer(blit.vertexBuffer, 0, 0);
    if (const TextureEntryMetal* entry = device.FindTexture(source); entry != nullptr && entry->texture)
        encoder->setFragmentTexture(entry->texture, 0);
    encoder->drawIndexedPrimitives(MTLPrimitiveTypeTriangle, 6, MTLIndexTypeUInt16, blit.indexBuffer, 0);
    encoder->endEncoding();
}
