// The descriptors of the Metal shape: plain records the caller fills and a
// device or command buffer reads when it makes an object (textures,
// samplers, depth-stencil and pipeline states, render passes, vertex
// layouts). The made object keeps a copy, so later changes to a descriptor
// do not reach it.
#pragma once

#include "platform/metal/MetalTypes.h"

#include <array>
#include <memory>
#include <string>

// A forward declaration is enough here, as the records below hold these classes only through
// shared_ptr, which accepts an incomplete type.
class MTLTexture;
class MTLFunction;

struct MTLTextureDescriptor {
    unsigned long textureType = MTLTextureType2D;
    unsigned long pixelFormat = MTLPixelFormatBGRA8Unorm;
    std::size_t width = 1;
    std::size_t height = 1;
    std::size_t depth = 1;
    // A full chain halves the larger side down to 1: 256 by 64 gives 256, 128, 64, 32, 16, 8, 4,
    // 2, 1, so 9 levels.
    std::size_t mipmapLevelCount = 1;
    std::size_t arrayLength = 1;
    std::size_t sampleCount = 1;

    // A full mip chain when mipmapped.
    static MTLTextureDescriptor texture2DDescriptorWithPixelFormat(unsigned long format, std::size_t width,
                                                                   std::size_t height, bool mipmapped);
};

struct MTLSamplerDescriptor {
    unsigned long minFilter = MTLSamplerMinMagFilterNearest;
    unsigned long magFilter = MTLSamplerMinMagFilterNearest;
    // With this default only the base level is sampled, even from a texture that has a full chain.
    unsigned long mipFilter = MTLSamplerMipFilterNotMipmapped;
    std::size_t maxAnisotropy = 1;
    unsigned long sAddressMode = MTLSamplerAddressModeClampToEdge;
    unsigned long tAddressMode = MTLSamplerAddressModeClampToEdge;
    unsigned long rAddressMode = MTLSamplerAddressModeClampToEdge;
    std::string label;
};

struct MTLStencilDescriptor {
    unsigned long stencilCompareFunction = MTLCompareFunctionAlways;
    // The three operations cover the three outcomes in order: stencil test failed, stencil passed
    // but depth failed, both passed.
    unsigned long stencilFailureOperation = MTLStencilOperationKeep;
    unsigned long depthFailureOperation = MTLStencilOperationKeep;
    unsigned long depthStencilPassOperation = MTLStencilOperationKeep;
    uint32_t readMask = 0xFFFFFFFF;
    uint32_t writeMask = 0xFFFFFFFF;
};

struct MTLDepthStencilDescriptor {
    // The defaults let each fragment through and leave the stored depth alone, which amounts to no
    // depth test.
    unsigned long depthCompareFunction = MTLCompareFunctionAlways;
    bool depthWriteEnabled = false;
    // None: the face's stencil test is off.
    std::shared_ptr<MTLStencilDescriptor> frontFaceStencil;
    // Both faces may share one descriptor; an edit through either pointer then changes both.
    std::shared_ptr<MTLStencilDescriptor> backFaceStencil;
    std::string label;
};

struct MTLVertexAttributeDescriptor {
    unsigned long format = MTLVertexFormatInvalid;
    std::size_t offset = 0;
    // Picks the entry of MTLVertexDescriptor::layouts whose stride applies. With stride 20 and
    // offset 12, vertex 2 is read from byte 2 * 20 + 12 = 52 of that buffer.
    std::size_t bufferIndex = 0;
};
struct MTLVertexBufferLayoutDescriptor {
    std::size_t stride = 0;
    unsigned long stepFunction = MTLVertexStepFunctionPerVertex;
    std::size_t stepRate = 1;
};
struct MTLVertexDescriptor {
    std::array<MTLVertexAttributeDescriptor, kMTLMaxVertexAttributes> attributes{};
    std::array<MTLVertexBufferLayoutDescriptor, kMTLBufferArgumentSlots> layouts{};
};

struct MTLRenderPipelineColorAttachmentDescriptor {
    unsigned long pixelFormat = MTLPixelFormatInvalid;
    bool blendingEnabled = false;
    // The default factors give source * 1 + destination * 0, so enabling blending without setting
    // factors still just overwrites the target.
    unsigned long sourceRGBBlendFactor = MTLBlendFactorOne;
    unsigned long destinationRGBBlendFactor = MTLBlendFactorZero;
    unsigned long rgbBlendOperation = MTLBlendOperationAdd;
    unsigned long sourceAlphaBlendFactor = MTLBlendFactorOne;
    unsigned long destinationAlphaBlendFactor = MTLBlendFactorZero;
    unsigned long alphaBlendOperation = MTLBlendOperationAdd;
    unsigned long writeMask = MTLColorWriteMaskAll;
};

struct MTLRenderPipelineDescriptor {
    std::shared_ptr<MTLFunction> vertexFunction;
    std::shared_ptr<MTLFunction> fragmentFunction;
    std::shared_ptr<MTLVertexDescriptor> vertexDescriptor;
    std::array<MTLRenderPipelineColorAttachmentDescriptor, kMTLMaxColorAttachments> colorAttachments{};
    // Invalid means the pipeline has no such attachment. The formats here have to agree with the
    // textures of the pass the pipeline is used in.
    unsigned long depthAttachmentPixelFormat = MTLPixelFormatInvalid;
    unsigned long stencilAttachmentPixelFormat = MTLPixelFormatInvalid;
    std::size_t sampleCount = 1;
    std::string label;
};

struct MTLRenderPassAttachmentDescriptor {
    std::shared_ptr<MTLTexture> texture;
    std::size_t level = 0;
    std::size_t slice = 0;
    // With DontCare the old contents are undefined at the start of the pass. The clear values in
    // the derived records count only when this is MTLLoadActionClear.
    unsigned long loadAction = MTLLoadActionDontCare;
    unsigned long storeAction = MTLStoreActionDontCare;
    // Takes the resolved single-sample image when storeAction is MTLStoreActionMultisampleResolve.
    std::shared_ptr<MTLTexture> resolveTexture;
};
struct MTLRenderPassColorAttachmentDescriptor : MTLRenderPassAttachmentDescriptor {
    MTLClearColor clearColor;
};
struct MTLRenderPassDepthAttachmentDescriptor : MTLRenderPassAttachmentDescriptor {
    // The far end of the default viewport depth range 0 to 1, so after a clear anything nearer
    // passes a Less test.
    double clearDepth = 1.0;
};
struct MTLRenderPassStencilAttachmentDescriptor : MTLRenderPassAttachmentDescriptor {
    uint32_t clearStencil = 0;
};

struct MTLRenderPassDescriptor {
    std::array<MTLRenderPassColorAttachmentDescriptor, kMTLMaxColorAttachments> colorAttachments{};
    MTLRenderPassDepthAttachmentDescriptor depthAttachment;
    MTLRenderPassStencilAttachmentDescriptor stencilAttachment;
};
