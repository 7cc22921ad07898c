// The device and the objects it makes: what each records and refuses.
#include "platform/metal/Metal.h"

#include <algorithm>
#include <cctype>
#include <cstring>

// Fills in a full mip chain on request by halving the longer side down to 1, rounding down. A 5x3
// texture goes 5, 2, 1 and gets 3 levels; a 256x64 one gets 9. Without mipmaps the descriptor's
// default level count stays.
MTLTextureDescriptor MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(unsigned long format, std::size_t width,
                                                                              std::size_t height, bool mipmapped) {
    MTLTextureDescriptor descriptor;
    descriptor.pixelFormat = format;
    descriptor.width = width;
    descriptor.height = height;
    if (mipmapped) {
        std::size_t levels = 1;
        for (std::size_t side = std::max(width, height); side > 1; side /= 2) ++levels;
        descriptor.mipmapLevelCount = levels;
    }
    return descriptor;
}

// The serial comes from the recorder, so objects sharing one recorder can be told apart in its
// record, as in "texture#7". Without a recorder the name is the bare kind, and record and violate
// do nothing.
MTLObject::MTLObject(std::shared_ptr<MTLRecorder> recorder, const char* kind) : recorder_(std::move(recorder)) {
    name_ = kind;
    if (recorder_) name_ += "#" + std::to_string(recorder_->nextSerial());
}

void MTLObject::setLabel(std::string label) {
    label_ = std::move(label);
    record(name_ + ".setLabel(\"" + label_ + "\")");
}

void MTLObject::record(const std::string& call) const {
    if (recorder_) recorder_->record(call);
}

// Only notes the broken rule, prefixed with the object's name. Control comes back to the caller,
// which has to test the condition again before it touches memory.
void MTLObject::violate(const std::string& rule) const {
    if (recorder_) recorder_->violate(name_ + ": " + rule);
}

// Lets a record line name an optional object without a null check at each use.
std::string MTLName(const MTLObject* object) { return object != nullptr ? object->name() : "none"; }

// ---- textures ----

MTLTexture::MTLTexture(std::shared_ptr<MTLRecorder> recorder, const MTLTextureDescriptor& descriptor)
    : MTLObject(std::move(recorder), "texture"), descriptor_(descriptor) {}

// A cube counts its six faces as slices and ignores arrayLength.
std::size_t MTLTexture::sliceCount() const {
    return descriptor_.textureType == MTLTextureTypeCube ? 6 : descriptor_.arrayLength;
}

// Level sizes halve per level but stop at 1, so level 2 of an 8x2 texture is 2x1, not 2x0. Depth
// shrinks only for 3D textures; for other types the region has to lie within a depth of 1. A
// region that ends exactly on the edge fits.
bool MTLTexture::regionFits(const MTLRegion& region, std::size_t level) const {
    if (level >= descriptor_.mipmapLevelCount) return false;
    const std::size_t w = std::max<std::size_t>(descriptor_.width >> level, 1);
    const std::size_t h = std::max<std::size_t>(descriptor_.height >> level, 1);
    const std::size_t d =
        descriptor_.textureType == MTLTextureType3D ? std::max<std::size_t>(descriptor_.depth >> level, 1) : 1;
    return region.origin.x + region.size.width <= w && region.origin.y + region.size.height <= h &&
           region.origin.z + region.size.depth <= d;
}

namespace {
// Writes the origin x, y, z and then the width, height and depth.
std::string RegionText(const MTLRegion& r) {
    return MTLFormatArguments({double(r.origin.x), double(r.origin.y), double(r.origin.z), double(r.size.width),
                               double(r.size.height), double(r.size.depth)});
}
}  // namespace

// Records the call before checking it, so a refused upload still shows in the record. Each broken
// rule is reported separately, and the bytes are stored only for level 0 of slice 0 in a format
// whose texels are kept. An upload to another valid level or slice is therefore recorded but
// cannot be read back.
void MTLTexture::replaceRegion(const MTLRegion& region, std::size_t level, std::size_t slice, const void* bytes,
                               std::size_t bytesPerRow, std::size_t bytesPerImage) {
    record(name_ + ".replaceRegion" + RegionText(region) + " level " + std::to_string(level) + " slice " +
           std::to_string(slice) + " rowBytes " + std::to_string(bytesPerRow) + " imageBytes " +
           std::to_string(bytesPerImage));
    if (bytes == nullptr) violate("replaceRegion without bytes");
    if (!regionFits(region, level)) violate("replaceRegion outside level " + std::to_string(level));
    if (slice >= sliceCount())
        violate("replaceRegion of slice " + std::to_string(slice) + " past the texture's slices");
    if (descriptor_.sampleCount > 1) violate("replaceRegion on a multisampled texture");
    const std::size_t texel = keptTexelBytes();
    if (bytes == nullptr || level != 0 || slice != 0 || texel == 0 || region.size.depth != 1 ||
        !regionFits(region, level))
        return;
    const std::size_t rowBytes = region.size.width * texel;
    // A row stride shorter than the region's row would make the copied rows overlap in the source,
    // so nothing is stored.
    if (bytesPerRow < rowBytes) return;
    const auto* from = static_cast<const unsigned char*>(bytes);
    // Source rows are bytesPerRow apart, which may include padding. For a region 2 texels wide at
    // 4 bytes each and a stride of 16, 8 bytes are copied from offsets 0, 16 and so on.
    for (std::size_t row = 0; row < region.size.height; ++row)
        std::memcpy(keptRow(region.origin.x, region.origin.y + row), from + row * bytesPerRow, rowBytes);
}

// Bytes per texel of the kept level 0 image, or 0 when this texture keeps none: multisampled, 3D,
// or a format not listed here. Storing, copying and reading all use that 0 as their signal to do
// nothing, so a format added here takes part in all three.
std::size_t MTLTexture::keptTexelBytes() const {
    if (descriptor_.sampleCount > 1 || descriptor_.textureType == MTLTextureType3D) return 0;
    switch (descriptor_.pixelFormat) {
    case MTLPixelFormatA8Unorm:
    case MTLPixelFormatR8Unorm:
    case MTLPixelFormatR8Unorm_sRGB: return 1;
    case MTLPixelFormatR16Unorm:
    case MTLPixelFormatR16Float:
    case MTLPixelFormatB5G6R5Unorm:
    case MTLPixelFormatA1BGR5Unorm:
    case MTLPixelFormatABGR4Unorm: return 2;
    case MTLPixelFormatR32Uint:
    case MTLPixelFormatR32Float:
    case MTLPixelFormatRG16Float:
    case MTLPixelFormatRGBA8Unorm:
    case MTLPixelFormatRGBA8Unorm_sRGB:
    case MTLPixelFormatBGRA8Unorm:
    case MTLPixelFormatBGRA8Unorm_sRGB:
    case MTLPixelFormatRGB10A2Unorm:
    case MTLPixelFormatRG11B10Float: return 4;
    case MTLPixelFormatRG32Uint:
    case MTLPixelFormatRG32Float:
    case MTLPixelFormatRGBA16Float: return 8;
    case MTLPixelFormatRGBA32Uint:
    case MTLPixelFormatRGBA32Float: return 16;
    default: return 0;
    }
}

// Address of texel (x, y) in level 0, whose rows are packed without padding. In a texture 4 wide
// with 4-byte texels, (1, 2) lies at (2 * 4 + 1) * 4 = 36. Callers must have checked that the
// texel size is not 0 and that the position fits.
unsigned char* MTLTexture::keptRow(std::size_t x, std::size_t y) {
    const std::size_t texel = keptTexelBytes();
    // The store is made on the first write, so textures that are only recorded hold no pixel
    // memory. Until then an empty store stands for all zeros, and the readers treat it that way.
    if (texels_.empty()) texels_.assign(descriptor_.width * descriptor_.height * texel, 0);
    return texels_.data() + (y * descriptor_.width + x) * texel;
}

// Copies between level 0 images and records nothing itself. Only the texel sizes have to match, so
// bytes pass unchanged between, say, RGBA8 and BGRA8 without swapping channels. Anything that does
// not fit leaves the destination as it was.
void MTLTexture::copyKeptTexels(const MTLOrigin& origin, const MTLSize& size, MTLTexture& destination,
                                const MTLOrigin& destinationOrigin) const {
    const std::size_t texel = keptTexelBytes();
    if (texel == 0 || texel != destination.keptTexelBytes() || size.depth != 1 ||
        !regionFits(MTLRegion{origin, size}, 0) || !destination.regionFits(MTLRegion{destinationOrigin, size}, 0))
        return;
    const std::size_t rowBytes = size.width * texel;
    for (std::size_t row = 0; row < size.height; ++row) {
        unsigned char* to = destination.keptRow(destinationOrigin.x, destinationOrigin.y + row);
        // A source never written to counts as zeros, so the copy has to clear the destination's
        // old texels rather than skip them.
        if (texels_.empty()) std::memset(to, 0, rowBytes);
        else std::memcpy(to, texels_.data() + ((origin.y + row) * descriptor_.width + origin.x) * texel, rowBytes);
    }
}

// Goes to slice 0 with an image stride of 0, and is recorded in that longer form.
void MTLTexture::replaceRegion(const MTLRegion& region, std::size_t level, const void* bytes, std::size_t bytesPerRow) {
    replaceRegion(region, level, 0, bytes, bytesPerRow, 0);
}

// Reads back level 0 of the first slice and returns null on success. A missing destination or a
// region outside the level is also reported as a violation; the other refusals return just the
// error. On an error the destination is left untouched.
std::shared_ptr<NSError> MTLTexture::getBytes(void* bytes, std::size_t bytesPerRow, const MTLRegion& region,
                                              std::size_t level) const {
    record(name_ + ".getBytes" + RegionText(region) + " level " + std::to_string(level) + " rowBytes " +
           std::to_string(bytesPerRow));
    if (bytes == nullptr) violate("getBytes without a destination");
    if (!regionFits(region, level)) violate("getBytes outside level " + std::to_string(level));
    const std::size_t texel = keptTexelBytes();
    const std::size_t rowBytes = region.size.width * texel;
    if (bytes == nullptr || level != 0 || texel == 0 || region.size.depth != 1 || !regionFits(region, level) ||
        bytesPerRow < rowBytes)
        return NSError::make("MTLTexture", 1, "The texture holds no pixels",
                             "A Metal frame is recorded, not drawn, here.");
    auto* to = static_cast<unsigned char*>(bytes);
    for (std::size_t row = 0; row < region.size.height; ++row) {
        // A texture that keeps its texels but was never written to reads as zeros and succeeds.
        if (texels_.empty()) std::memset(to + row * bytesPerRow, 0, rowBytes);
        else
            std::memcpy(to + row * bytesPerRow,
                        texels_.data() + ((region.origin.y + row) * descriptor_.width + region.origin.x) * texel,
                        rowBytes);
    }
    return nullptr;
}

// ---- buffers, states, libraries ----

MTLBuffer::MTLBuffer(std::shared_ptr<MTLRecorder> recorder, std::size_t length, const void* bytes)
    : MTLObject(std::move(recorder), "buffer"), bytes_(length) {
    if (bytes != nullptr && length > 0) std::memcpy(bytes_.data(), bytes, length);
}

MTLSamplerState::MTLSamplerState(std::shared_ptr<MTLRecorder> recorder, const MTLSamplerDescriptor& descriptor)
    : MTLObject(std::move(recorder), "sampler"), descriptor_(descriptor) {
    // Assigned directly rather than through setLabel, which would add a call to the record that
    // nobody made.
    label_ = descriptor.label;
}

MTLDepthStencilState::MTLDepthStencilState(std::shared_ptr<MTLRecorder> recorder,
                                           const MTLDepthStencilDescriptor& descriptor)
    : MTLObject(std::move(recorder), "depthStencil"), descriptor_(descriptor) {
    label_ = descriptor.label;
}

MTLFunction::MTLFunction(std::shared_ptr<MTLRecorder> recorder, std::string functionName)
    : MTLObject(std::move(recorder), "function"), functionName_(std::move(functionName)) {}

MTLLibrary::MTLLibrary(std::shared_ptr<MTLRecorder> recorder, std::string source)
    : MTLObject(std::move(recorder), "library"), source_(std::move(source)) {}

// Searches the source text instead of compiling it, and returns null when no occurrence qualifies.
// Each search restarts one character further on, so a rejected match does not hide a later one.
std::shared_ptr<MTLFunction> MTLLibrary::newFunctionWithName(const std::string& functionName) {
    record(name_ + ".newFunctionWithName(\"" + functionName + "\")");
    // A function is named by the identifier followed by its parameter list.
    for (std::size_t at = source_.find(functionName); at != std::string::npos;
         at = source_.find(functionName, at + 1)) {
        // For the name "blur", this rejects "preblur(" and "_blur(". The cast is needed because
        // isalnum is undefined for negative char values.
        const bool startsWord =
            at == 0 || !(std::isalnum(static_cast<unsigned char>(source_[at - 1])) || source_[at - 1] == '_');
        // Spaces and tabs may stand before the parenthesis, but a line break may not. This also
        // rejects longer names such as "blur2(".
        std::size_t after = at + functionName.size();
        while (after < source_.size() && (source_[after] == ' ' || source_[after] == '\t')) ++after;
        if (startsWord && after < source_.size() && source_[after] == '(')
            return std::make_shared<MTLFunction>(recorder_, functionName);
    }
    return nullptr;
}

MTLRenderPipelineState::MTLRenderPipelineState(std::shared_ptr<MTLRecorder> recorder,
                                               const MTLRenderPipelineDescriptor& descriptor)
    : MTLObject(std::move(recorder), "pipeline"), descriptor_(descriptor) {
    label_ = descriptor.label;
}

// ---- the device ----

std::shared_ptr<MTLCommandQueue> MTLDevice::newCommandQueue() {
    // The object is made before the call is recorded because its name, with the serial, is part of
    // the line. The other factories follow the same order.
    auto queue = std::make_shared<MTLCommandQueue>(recorder_);
    recorder_->record("device.newCommandQueue() -> " + queue->name());
    return queue;
}

std::shared_ptr<MTLBuffer> MTLDevice::newBufferWithBytes(const void* bytes, std::size_t length, unsigned long options) {
    // Refused and empty allocations return null and are recorded as "none", without using up a
    // serial.
    if (refusesAllocations_ || length == 0) {
        recorder_->record("device.newBufferWithBytes(" + std::to_string(length) + ") -> none");
        return nullptr;
    }
    auto buffer = std::make_shared<MTLBuffer>(recorder_, length, bytes);
    recorder_->record("device.newBufferWithBytes(" + std::to_string(length) + ", " + std::to_string(options) + ") -> " +
                      buffer->name());
    return buffer;
}

std::shared_ptr<MTLBuffer> MTLDevice::newBufferWithLength(std::size_t length, unsigned long options) {
    if (refusesAllocations_ || length == 0) {
        recorder_->record("device.newBufferWithLength(" + std::to_string(length) + ") -> none");
        return nullptr;
    }
    auto buffer = std::make_shared<MTLBuffer>(recorder_, length, nullptr);
    recorder_->record("device.newBufferWithLength(" + std::to_string(length) + ", " + std::to_string(options) +
                      ") -> " + buffer->name());
    return buffer;
}

std::shared_ptr<MTLTexture> MTLDevice::newTextureWithDescriptor(const MTLTextureDescriptor& d) {
    const std::string call = "device.newTextureWithDescriptor(type " + std::to_string(d.textureType) + ", format " +
                             std::to_string(d.pixelFormat) + ", " + std::to_string(d.width) + "x" +
                             std::to_string(d.height) + "x" + std::to_string(d.depth) + ", mips " +
                             std::to_string(d.mipmapLevelCount) + ", samples " + std::to_string(d.sampleCount) + ")";
    if (refusesAllocations_ || d.width == 0 || d.height == 0 || d.pixelFormat == MTLPixelFormatInvalid) {
        recorder_->record(call + " -> none");
        return nullptr;
    }
    // A mismatch, such as 4 samples on a plain 2D type, is reported, yet the texture is still made
    // and counted.
    if ((d.sampleCount > 1) != (d.textureType == MTLTextureType2DMultisample))
        recorder_->violate("a texture's sample count and type disagree");
    ++madeTextures_;
    auto texture = std::make_shared<MTLTexture>(recorder_, d);
    recorder_->record(call + " -> " + texture->name());
    return texture;
}

std::shared_ptr<MTLSamplerState> MTLDevice::newSamplerStateWithDescriptor(const MTLSamplerDescriptor& d) {
    auto sampler = std::make_shared<MTLSamplerState>(recorder_, d);
    recorder_->record("device.newSamplerStateWithDescriptor(\"" + d.label + "\") -> " + sampler->name());
    return sampler;
}

std::shared_ptr<MTLDepthStencilState>
MTLDevice::newDepthStencilStateWithDescriptor(const MTLDepthStencilDescriptor& d) {
    auto state = std::make_shared<MTLDepthStencilState>(recorder_, d);
    recorder_->record("device.newDepthStencilStateWithDescriptor(\"" + d.label + "\") -> " + state->name());
    return state;
}

// Checks the descriptor before making a state. On failure it returns null and fills error if the
// caller gave one; on success it clears error, so an old message does not linger.
std::shared_ptr<MTLRenderPipelineState>
MTLDevice::newRenderPipelineStateWithDescriptor(const MTLRenderPipelineDescriptor& d, std::shared_ptr<NSError>* error) {
    std::string failure;
    if (!d.vertexFunction) failure = "No vertex function was set.";
    else if (!d.fragmentFunction) failure = "No fragment function was set.";
    // Runs only when both functions are set, and a pipeline without a vertex descriptor skips it.
    if (failure.empty() && d.vertexDescriptor)
        for (std::size_t i = 0; i < kMTLMaxVertexAttributes; ++i) {
            const MTLVertexAttributeDescriptor& a = d.vertexDescriptor->attributes[i];
            // An attribute in use needs a stride to step through its buffer, unless the layout is
            // constant and does not advance. The loop runs on after a failure, so with several bad
            // attributes the message names the last one.
            if (a.format != MTLVertexFormatInvalid && d.vertexDescriptor->layouts[a.bufferIndex].stride == 0 &&
                d.vertexDescriptor->layouts[a.bufferIndex].stepFunction != MTLVertexStepFunctionConstant)
                failure = "Attribute " + std::to_string(i) + " reads a buffer without a layout.";
        }
    if (!failure.empty()) {
        recorder_->record("device.newRenderPipelineStateWithDescriptor(\"" + d.label + "\") -> none");
        if (error != nullptr)
            *error = NSError::make("MTLRenderPipeline", 1, "Render pipeline creation failed", failure);
        return nullptr;
    }
    auto state = std::make_shared<MTLRenderPipelineState>(recorder_, d);
    recorder_->record("device.newRenderPipelineStateWithDescriptor(\"" + d.label + "\") -> " + state->name());
    if (error != nullptr) error->reset();
    return state;
}

// Stands in for a compiler by looking for marker lines only. An #error line gives null and an
// error; a #warning line gives both a library and an error. Callers must therefore judge success
// by the returned library, not by error.
std::shared_ptr<MTLLibrary> MTLDevice::newLibraryWithSource(const std::string& source, const void*,
                                                            std::shared_ptr<NSError>* error) {
    auto hasLine = [&](const char* marker) {
        const std::size_t length = std::strlen(marker);
        // The marker has to start its line and be followed by a space, a line break or the end of
        // the source. An indented "#error" or a word like "#errors" does not count.
        for (std::size_t at = source.find(marker); at != std::string::npos; at = source.find(marker, at + 1))
            if ((at == 0 || source[at - 1] == '\n') &&
                (at + length == source.size() || source[at + length] == '\n' || source[at + length] == ' '))
                return true;
        return false;
    };
    // Cleared first, since a warning may fill it again after the library is made.
    if (error != nullptr) error->reset();
    if (hasLine("#error")) {
        recorder_->record("device.newLibraryWithSource(" + std::to_string(source.size()) + " bytes) -> none");
        if (error != nullptr)
            *error = NSError::make("MTLLibrary", 3, "Compilation failed", "the source has an #error line");
        return nullptr;
    }
    auto library = std::make_shared<MTLLibrary>(recorder_, source);
    recorder_->record("device.newLibraryWithSource(" + std::to_string(source.size()) + " bytes) -> " + library->name());
    if (hasLine("#warning") && error != nullptr)
        *error = NSError::make("MTLLibrary", 4, "Compilation succeeded with warnings", "#warning");
    return library;
}

namespace {
// A function-local static is built on first use, so a device can be installed even during static
// initialization elsewhere. The reference lets the installer replace it in place.
std::shared_ptr<MTLDevice>& SystemDefaultDevice() {
    static std::shared_ptr<MTLDevice> device;
    return device;
}
}  // namespace

// Makes nothing: it returns the installed device, the same one on each call, or null if none was
// installed.
std::shared_ptr<MTLDevice> MTLCreateSystemDefaultDevice() { return SystemDefaultDevice(); }

// Replaces the earlier device, which lives on only while others still hold it; null leaves the
// system without one.
void MTLInstallSystemDefaultDevice(std::shared_ptr<MTLDevice> device) { SystemDefaultDevice() = std::move(device); }
