// The Metal shape the engine's Metal device and the shell's Metal surfaces
// are written against: a device making command queues, buffers, textures,
// samplers, depth-stencil and pipeline states and libraries; command
// buffers with render and blit encoders; drawables.
//
// There is no Metal GPU here. The objects a device makes record every call
// they are asked, with its arguments, into the device's recorder
// (MetalRecorder.h), and check what the platform's validation checks, so a
// test reads back what was asked and fails on a broken rule. Nothing is
// drawn: buffers keep their bytes (the CPU writes them), but textures keep
// no texels, and reading a texture back answers an error. Shading-language
// source is not compiled either: a library holds the functions the source
// names; a line "#error" in the source fails the compilation and a line
// "#warning" gives the library together with an error, as a compiler's
// warnings do.
//
// MTLCreateSystemDefaultDevice answers none unless a device was installed
// (the recording double of the shell's tests, RecordingMetal.h).
#pragma once

#include "platform/metal/MetalDescriptors.h"
#include "platform/metal/MetalRecorder.h"
#include "platform/metal/MetalTypes.h"
#include "platform/foundation/NSError.h"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CAMetalDrawable;

// What all made objects share: the recorder of their device (none for an
// object made without one) and the name their calls are recorded under.
class MTLObject {
public:
    MTLObject() = default;
    MTLObject(std::shared_ptr<MTLRecorder> recorder, const char* kind);
    virtual ~MTLObject() = default;
    const std::string& label() const { return label_; }
    void setLabel(std::string label);
    // "kind#serial", as the call lines name the object.
    const std::string& name() const { return name_; }

protected:
    void record(const std::string& call) const;
    void violate(const std::string& rule) const;

    std::shared_ptr<MTLRecorder> recorder_;
    std::string name_ = "object";
    std::string label_;
};

// "none" or the object's name.
std::string MTLName(const MTLObject* object);

class MTLTexture : public MTLObject {
public:
    explicit MTLTexture(const MTLTextureDescriptor& descriptor) : descriptor_(descriptor) { name_ = "texture"; }
    MTLTexture(std::shared_ptr<MTLRecorder> recorder, const MTLTextureDescriptor& descriptor);
    unsigned long textureType() const { return descriptor_.textureType; }
    unsigned long pixelFormat() const { return descriptor_.pixelFormat; }
    std::size_t width() const { return descriptor_.width; }
    std::size_t height() const { return descriptor_.height; }
    std::size_t depth() const { return descriptor_.depth; }
    std::size_t sampleCount() const { return descriptor_.sampleCount; }
    std::size_t mipmapLevelCount() const { return descriptor_.mipmapLevelCount; }
    std::size_t arrayLength() const { return descriptor_.arrayLength; }
    // Slices a replace may name: 6 for a cube, else the array length.
    std::size_t sliceCount() const;
    // The region must lie inside the level.
    bool regionFits(const MTLRegion& region, std::size_t level) const;

    void replaceRegion(const MTLRegion& region, std::size_t level, std::size_t slice, const void* bytes,
                       std::size_t bytesPerRow, std::size_t bytesPerImage);
    void replaceRegion(const MTLRegion& region, std::size_t level, const void* bytes, std::size_t bytesPerRow);
    // Texels are kept for the top level of the first slice of an
    // uncompressed single-sample texture: what replaceRegion and blit copies
    // wrote there (zeros before). Draws and clears are recorded, not
    // rasterised, so they change nothing. Other levels, slices and formats
    // hold no texels: getBytes of them is an error.
    std::shared_ptr<NSError> getBytes(void* bytes, std::size_t bytesPerRow, const MTLRegion& region,
                                      std::size_t level) const;
    // Bytes a texel of the kept top level takes; 0 when none are kept.
    std::size_t keptTexelBytes() const;
    // Copies a region of this texture's kept texels into another's.
    void copyKeptTexels(const MTLOrigin& origin, const MTLSize& size, MTLTexture& destination,
                        const MTLOrigin& destinationOrigin) const;

private:
    unsigned char* keptRow(std::size_t x, std::size_t y);
    MTLTextureDescriptor descriptor_;
    std::vector<unsigned char> texels_;  // top level of slice 0, allocated on the first write
};

// Storage the CPU writes through contents().
class MTLBuffer : public MTLObject {
public:
    MTLBuffer(std::shared_ptr<MTLRecorder> recorder, std::size_t length, const void* bytes);
    void* contents() { return bytes_.data(); }
    const void* contents() const { return bytes_.data(); }
    std::size_t length() const { return bytes_.size(); }

private:
    std::vector<unsigned char> bytes_;
};

class MTLSamplerState : public MTLObject {
public:
    MTLSamplerState(std::shared_ptr<MTLRecorder> recorder, const MTLSamplerDescriptor& descriptor);
    const MTLSamplerDescriptor& descriptor() const { return descriptor_; }

private:
    MTLSamplerDescriptor descriptor_;
};

class MTLDepthStencilState : public MTLObject {
public:
    MTLDepthStencilState(std::shared_ptr<MTLRecorder> recorder, const MTLDepthStencilDescriptor& descriptor);
    const MTLDepthStencilDescriptor& descriptor() const { return descriptor_; }

private:
    MTLDepthStencilDescriptor descriptor_;
};

class MTLFunction : public MTLObject {
public:
    MTLFunction(std::shared_ptr<MTLRecorder> recorder, std::string functionName);
    const std::string& functionName() const { return functionName_; }

private:
    std::string functionName_;
};

class MTLLibrary : public MTLObject {
public:
    MTLLibrary(std::shared_ptr<MTLRecorder> recorder, std::string source);
    // None when the source names no such function.
    std::shared_ptr<MTLFunction> newFunctionWithName(const std::string& functionName);

private:
    std::string source_;
};

class MTLRenderPipelineState : public MTLObject {
public:
    MTLRenderPipelineState(std::shared_ptr<MTLRecorder> recorder, const MTLRenderPipelineDescriptor& descriptor);
    const MTLRenderPipelineDescriptor& descriptor() const { return descriptor_; }

private:
    MTLRenderPipelineDescriptor descriptor_;
};

// Calls on an encoder after endEncoding break the rules; so does a draw
// whose pipeline does not fit the pass, or with a buffer argument the
// pipeline's vertex layout needs left unset.
class MTLRenderCommandEncoder : public MTLObject {
public:
    MTLRenderCommandEncoder(std::shared_ptr<MTLRecorder> recorder, const MTLRenderPassDescriptor& pass);
    const MTLRenderPassDescriptor& passDescriptor() const { return pass_; }
    bool ended() const { return ended_; }

    void setViewport(const MTLViewport& viewport);
    void setScissorRect(const MTLScissorRect& rect);
    void setRenderPipelineState(std::shared_ptr<MTLRenderPipelineState> state);
    void setDepthStencilState(std::shared_ptr<MTLDepthStencilState> state);
    void setStencilReferenceValue(uint32_t value);
    void setCullMode(unsigned long mode);
    void setFrontFacingWinding(unsigned long winding);
    void setDepthBias(float depthBias, float slopeScale, float clamp);
    void setTriangleFillMode(unsigned long mode);
    void setVertexBuffer(std::shared_ptr<MTLBuffer> buffer, std::size_t offset, std::size_t index);
    void setFragmentBuffer(std::shared_ptr<MTLBuffer> buffer, std::size_t offset, std::size_t index);
    void setVertexTexture(std::shared_ptr<MTLTexture> texture, std::size_t index);
    void setFragmentTexture(std::shared_ptr<MTLTexture> texture, std::size_t index);
    void setVertexSamplerState(std::shared_ptr<MTLSamplerState> sampler, std::size_t index);
    void setFragmentSamplerState(std::shared_ptr<MTLSamplerState> sampler, std::size_t index);
    void drawPrimitives(unsigned long primitiveType, std::size_t vertexStart, std::size_t vertexCount);
    void drawIndexedPrimitives(unsigned long primitiveType, std::size_t indexCount, unsigned long indexType,
                               const std::shared_ptr<MTLBuffer>& indexBuffer, std::size_t indexBufferOffset);
    void endEncoding();

private:
    // False (and the rule broken) after endEncoding.
    bool usable(const char* call) const;
    bool bufferArgumentFits(const MTLBuffer* buffer, std::size_t offset, std::size_t index, const char* call) const;
    void checkDrawState(const char* call) const;

    MTLRenderPassDescriptor pass_;
    bool ended_ = false;
    bool pipelineSet_ = false;
    std::shared_ptr<MTLRenderPipelineState> pipeline_;
    std::array<std::shared_ptr<MTLBuffer>, kMTLBufferArgumentSlots> vertexBuffers_{};
};

class MTLBlitCommandEncoder : public MTLObject {
public:
    explicit MTLBlitCommandEncoder(std::shared_ptr<MTLRecorder> recorder);
    bool ended() const { return ended_; }
    void generateMipmapsForTexture(const std::shared_ptr<MTLTexture>& texture);
    void copyFromTexture(const std::shared_ptr<MTLTexture>& source, std::size_t sourceSlice, std::size_t sourceLevel,
                         MTLOrigin sourceOrigin, MTLSize sourceSize, const std::shared_ptr<MTLTexture>& destination,
                         std::size_t destinationSlice, std::size_t destinationLevel, MTLOrigin destinationOrigin);
    void endEncoding();

private:
    bool usable(const char* call) const;
    bool ended_ = false;
};

class MTLCommandBuffer : public MTLObject {
public:
    struct TextureCopy {
        std::shared_ptr<MTLTexture> source;
        std::shared_ptr<MTLTexture> destination;
    };
    using CompletedHandler = std::function<void(MTLCommandBuffer&)>;

    MTLCommandBuffer() { name_ = "commandBuffer"; }
    explicit MTLCommandBuffer(std::shared_ptr<MTLRecorder> recorder);

    // One encoder at a time: opening another while one is open, encoding
    // after commit and committing with an encoder open break the rules.
    std::shared_ptr<MTLRenderCommandEncoder> renderCommandEncoderWithDescriptor(const MTLRenderPassDescriptor& pass);
    std::shared_ptr<MTLBlitCommandEncoder> blitCommandEncoder();
    void addCompletedHandler(CompletedHandler handler);
    // Shown once the buffer has been committed.
    void presentDrawable(std::shared_ptr<CAMetalDrawable> drawable);
    // Source drawn over the whole destination (the shell's copy of an
    // off-screen target into the drawable).
    void drawTexture(std::shared_ptr<MTLTexture> source, std::shared_ptr<MTLTexture> destination);
    // Completes at once: the completed handlers run on the caller's thread.
    void commit();
    void waitUntilCompleted();

    bool committed() const { return committed_; }
    const std::vector<std::shared_ptr<CAMetalDrawable>>& presentedDrawables() const { return presented_; }
    const std::vector<TextureCopy>& textureDraws() const { return draws_; }

private:
    bool encoderOpen() const;
    bool mayEncode(const char* call);

    bool committed_ = false;
    std::vector<std::shared_ptr<CAMetalDrawable>> presented_;
    std::vector<TextureCopy> draws_;
    std::vector<CompletedHandler> handlers_;
    std::weak_ptr<MTLRenderCommandEncoder> renderEncoder_;
    std::weak_ptr<MTLBlitCommandEncoder> blitEncoder_;
};

class MTLCommandQueue : public MTLObject {
public:
    MTLCommandQueue() { name_ = "commandQueue"; }
    explicit MTLCommandQueue(std::shared_ptr<MTLRecorder> recorder) : MTLObject(std::move(recorder), "commandQueue") {}
    std::shared_ptr<MTLCommandBuffer> commandBuffer();
    const std::vector<std::shared_ptr<MTLCommandBuffer>>& madeBuffers() const { return buffers_; }

private:
    std::vector<std::shared_ptr<MTLCommandBuffer>> buffers_;
};

class MTLDevice {
public:
    MTLDevice() : recorder_(std::make_shared<MTLRecorder>()) {}
    explicit MTLDevice(std::string name) : name_(std::move(name)), recorder_(std::make_shared<MTLRecorder>()) {}
    const std::string& name() const { return name_; }

    std::shared_ptr<MTLCommandQueue> newCommandQueue();
    // Options other than 0 (shared storage) are recorded, not honoured.
    std::shared_ptr<MTLBuffer> newBufferWithBytes(const void* bytes, std::size_t length, unsigned long options);
    std::shared_ptr<MTLBuffer> newBufferWithLength(std::size_t length, unsigned long options);
    std::shared_ptr<MTLTexture> newTextureWithDescriptor(const MTLTextureDescriptor& descriptor);
    std::shared_ptr<MTLSamplerState> newSamplerStateWithDescriptor(const MTLSamplerDescriptor& descriptor);
    std::shared_ptr<MTLDepthStencilState>
    newDepthStencilStateWithDescriptor(const MTLDepthStencilDescriptor& descriptor);
    // None and an error when a function is missing or the vertex layout
    // names an invalid format.
    std::shared_ptr<MTLRenderPipelineState>
    newRenderPipelineStateWithDescriptor(const MTLRenderPipelineDescriptor& descriptor,
                                         std::shared_ptr<NSError>* error);
    std::shared_ptr<MTLLibrary> newLibraryWithSource(const std::string& source, const void* options,
                                                     std::shared_ptr<NSError>* error);

    std::size_t madeTextureCount() const { return madeTextures_; }
    MTLRecorder& recorder() { return *recorder_; }
    const std::shared_ptr<MTLRecorder>& sharedRecorder() const { return recorder_; }
    // Tests make the device refuse new buffers and textures (it answers none).
    void setRefusesAllocations(bool refuses) { refusesAllocations_ = refuses; }

private:
    std::string name_ = "Recording Metal device";
    std::shared_ptr<MTLRecorder> recorder_;
    std::size_t madeTextures_ = 0;
    bool refusesAllocations_ = false;
};

// None: there is no Metal GPU on this machine, unless the recording double
// stands in for one (RecordingMetal::makeSystemDefault).
std::shared_ptr<MTLDevice> MTLCreateSystemDefaultDevice();
void MTLInstallSystemDefaultDevice(std::shared_ptr<MTLDevice> device);

// One frame's image of a Metal layer: its texture, and whether a command
// buffer showed it.
class CAMetalDrawable {
public:
    explicit CAMetalDrawable(std::shared_ptr<MTLTexture> texture) : texture_(std::move(texture)) {}
    const std::shared_ptr<MTLTexture>& texture() const { return texture_; }
    bool presented() const { return presented_; }
    void markPresented() { presented_ = true; }

private:
    std::shared_ptr<MTLTexture> texture_;
    bool presented_ = false;
};
