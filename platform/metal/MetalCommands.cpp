// Command queues, command buffers and their encoders: the call lines they
// record and the rules of encoding they check.
#include "platform/metal/Metal.h"

#include <algorithm>

namespace {
// Records the calls made while encoding a frame and checks them against Metal's encoding rules,
// without any GPU work. A queue makes command buffers, a command buffer hands out render and blit
// encoders, and all of them write to the one recorder they share. The order the rules ask for is:
// open an encoder, encode, end it, open the next, then commit. A broken rule is reported through
// violate() and does not throw here, so a caller carries on and a test reads the result
// afterwards. Render encoders also remember the pipeline and vertex buffers, because a draw can
// only be judged against state set earlier.
std::string Number(double value) { return MTLFormatArguments({value}); }

// The pixel format of an attachment: none without a texture.
unsigned long AttachmentFormat(const MTLRenderPassAttachmentDescriptor& attachment) {
    return attachment.texture ? attachment.texture->pixelFormat() : MTLPixelFormatInvalid;
}

// Describes one attachment for the pass's call line, with the load and store actions as their raw
// numbers. A texture named texture#3 with load action 2 and store action 1 reads "texture#3 level
// 0 slice 0 load 2 store 1". The resolve part appears whenever a resolve texture is set, whatever
// the store action is.
std::string LoadStoreText(const MTLRenderPassAttachmentDescriptor& a) {
    return MTLName(a.texture.get()) + " level " + std::to_string(a.level) + " slice " + std::to_string(a.slice) +
           " load " + std::to_string(a.loadAction) + " store " + std::to_string(a.storeAction) +
           (a.resolveTexture ? " resolve " + a.resolveTexture->name() : "");
}
}  // namespace

// ---- render encoder ----

MTLRenderCommandEncoder::MTLRenderCommandEncoder(std::shared_ptr<MTLRecorder> recorder,
                                                 const MTLRenderPassDescriptor& pass)
    : MTLObject(std::move(recorder), "render"), pass_(pass) {
    // Replaces the name the base constructor set with the plain word, which matches the literal
    // "render." prefix of the call lines below. Lines from two render encoders are therefore told
    // apart by their order, not by a serial.
    name_ = "render";
}

// Each setter records its call first and asks this afterwards, so a call made too late still shows
// in the log, next to the violation. Only callers that change state or check further need the
// result; the others call it just for the report.
bool MTLRenderCommandEncoder::usable(const char* call) const {
    if (!ended_) return true;
    violate(std::string(call) + " on an encoder that has ended");
    return false;
}

// Shared by the vertex and fragment setters. A null buffer passes with any offset, since it only
// clears the slot, but its index must still be in range.
bool MTLRenderCommandEncoder::bufferArgumentFits(const MTLBuffer* buffer, std::size_t offset, std::size_t index,
                                                 const char* call) const {
    // Must come before the caller stores anything: setVertexBuffer indexes its fixed array only
    // after this has answered true.
    if (index >= kMTLBufferArgumentSlots) {
        violate(std::string(call) + " at index " + std::to_string(index) + " past the argument table");
        return false;
    }
    // The offset has to leave at least one byte to read, so an offset equal to the length fails
    // too. For a 64-byte buffer 63 is accepted and 64 is refused.
    if (buffer != nullptr && offset >= buffer->length()) {
        violate(std::string(call) + " offset " + std::to_string(offset) + " past the length " +
                std::to_string(buffer->length()) + " of " + buffer->name());
        return false;
    }
    return true;
}

void MTLRenderCommandEncoder::setViewport(const MTLViewport& v) {
    record("render.setViewport" + MTLFormatArguments({v.originX, v.originY, v.width, v.height, v.znear, v.zfar}));
    usable("setViewport");
}

// The rectangle is measured against the first colour attachment only; a pass without one gets no
// bounds check. Touching the edge is allowed: on a 640-wide target, x 600 with width 40 ends at
// 640 and fits, while width 41 breaks the rule.
void MTLRenderCommandEncoder::setScissorRect(const MTLScissorRect& r) {
    record("render.setScissorRect" + MTLFormatArguments({double(r.x), double(r.y), double(r.width), double(r.height)}));
    if (usable("setScissorRect")) {
        const MTLTexture* target = pass_.colorAttachments[0].texture.get();
        if (target != nullptr && (r.x + r.width > target->width() || r.y + r.height > target->height()))
            violate("setScissorRect outside the render pass");
    }
}

void MTLRenderCommandEncoder::setRenderPipelineState(std::shared_ptr<MTLRenderPipelineState> state) {
    record("render.setRenderPipelineState(" + MTLName(state.get()) + ")");
    if (!usable("setRenderPipelineState")) return;
    pipeline_ = std::move(state);
    // Kept apart from pipeline_ because the state handed in may be null. A null pipeline that was
    // set and a pipeline never set are different cases for checkDrawState: the first is let
    // through, the second is a violation.
    pipelineSet_ = true;
}

void MTLRenderCommandEncoder::setDepthStencilState(std::shared_ptr<MTLDepthStencilState> state) {
    record("render.setDepthStencilState(" + MTLName(state.get()) + ")");
    usable("setDepthStencilState");
}

void MTLRenderCommandEncoder::setStencilReferenceValue(uint32_t value) {
    record("render.setStencilReferenceValue" + Number(value));
    usable("setStencilReferenceValue");
}

void MTLRenderCommandEncoder::setCullMode(unsigned long mode) {
    record("render.setCullMode" + Number(double(mode)));
    usable("setCullMode");
}

void MTLRenderCommandEncoder::setFrontFacingWinding(unsigned long winding) {
    record("render.setFrontFacingWinding" + Number(double(winding)));
    usable("setFrontFacingWinding");
}

void MTLRenderCommandEncoder::setDepthBias(float depthBias, float slopeScale, float clamp) {
    record("render.setDepthBias" + MTLFormatArguments({depthBias, slopeScale, clamp}));
    usable("setDepthBias");
}

void MTLRenderCommandEncoder::setTriangleFillMode(unsigned long mode) {
    record("render.setTriangleFillMode" + Number(double(mode)));
    usable("setTriangleFillMode");
}

void MTLRenderCommandEncoder::setVertexBuffer(std::shared_ptr<MTLBuffer> buffer, std::size_t offset,
                                              std::size_t index) {
    record("render.setVertexBuffer(" + MTLName(buffer.get()) + ", " + std::to_string(offset) + ", " +
           std::to_string(index) + ")");
    // The slot changes only when both checks pass, so a refused call leaves the earlier binding in
    // place. Passing null empties the slot, and a later draw whose pipeline reads that index is
    // then reported.
    if (usable("setVertexBuffer") && bufferArgumentFits(buffer.get(), offset, index, "setVertexBuffer"))
        vertexBuffers_[index] = std::move(buffer);
}

void MTLRenderCommandEncoder::setFragmentBuffer(std::shared_ptr<MTLBuffer> buffer, std::size_t offset,
                                                std::size_t index) {
    record("render.setFragmentBuffer(" + MTLName(buffer.get()) + ", " + std::to_string(offset) + ", " +
           std::to_string(index) + ")");
    // Fragment buffers are checked but not remembered, as checkDrawState looks only at what the
    // vertex layout needs.
    if (usable("setFragmentBuffer")) bufferArgumentFits(buffer.get(), offset, index, "setFragmentBuffer");
}

void MTLRenderCommandEncoder::setVertexTexture(std::shared_ptr<MTLTexture> texture, std::size_t index) {
    record("render.setVertexTexture(" + MTLName(texture.get()) + ", " + std::to_string(index) + ")");
    usable("setVertexTexture");
}

void MTLRenderCommandEncoder::setFragmentTexture(std::shared_ptr<MTLTexture> texture, std::size_t index) {
    record("render.setFragmentTexture(" + MTLName(texture.get()) + ", " + std::to_string(index) + ")");
    usable("setFragmentTexture");
}

void MTLRenderCommandEncoder::setVertexSamplerState(std::shared_ptr<MTLSamplerState> sampler, std::size_t index) {
    record("render.setVertexSamplerState(" + MTLName(sampler.get()) + ", " + std::to_string(index) + ")");
    usable("setVertexSamplerState");
}

void MTLRenderCommandEncoder::setFragmentSamplerState(std::shared_ptr<MTLSamplerState> sampler, std::size_t index) {
    record("render.setFragmentSamplerState(" + MTLName(sampler.get()) + ", " + std::to_string(index) + ")");
    usable("setFragmentSamplerState");
}

// Compares the current pipeline with the pass and the bound vertex buffers at the moment of the
// draw, so state may be set in any order before it. Mismatches are reported one by one without
// stopping, and a single draw can leave several violations.
void MTLRenderCommandEncoder::checkDrawState(const char* call) const {
    if (!pipelineSet_) {
        violate(std::string(call) + " without a render pipeline state");
        return;
    }
    if (!pipeline_) return;  // a pipeline that could not be made: the draw produces nothing
    const MTLRenderPipelineDescriptor& p = pipeline_->descriptor();
    // All slots are compared, not just the used ones. An empty slot counts as the invalid format,
    // so a pass with only colour 0 needs a pipeline whose other colour formats are left invalid; a
    // format set for colour 1 would be reported.
    for (std::size_t i = 0; i < kMTLMaxColorAttachments; ++i)
        if (p.colorAttachments[i].pixelFormat != AttachmentFormat(pass_.colorAttachments[i]))
            violate(std::string(call) + ": the pipeline's colour attachment " + std::to_string(i) + " format " +
                    std::to_string(p.colorAttachments[i].pixelFormat) + " differs from the pass's " +
                    std::to_string(AttachmentFormat(pass_.colorAttachments[i])));
    if (p.depthAttachmentPixelFormat != AttachmentFormat(pass_.depthAttachment))
        violate(std::string(call) + ": the pipeline's depth format differs from the pass's");
    if (p.stencilAttachmentPixelFormat != AttachmentFormat(pass_.stencilAttachment))
        violate(std::string(call) + ": the pipeline's stencil format differs from the pass's");
    // One attachment stands for the whole pass: colour 0, or the depth texture when colour 0 is
    // empty. If neither is there, the sample count is not compared.
    const MTLTexture* first = pass_.colorAttachments[0].texture.get();
    if (first == nullptr) first = pass_.depthAttachment.texture.get();
    if (first != nullptr && first->sampleCount() != p.sampleCount)
        violate(std::string(call) + ": the pipeline's sample count differs from the pass's");
    // A pipeline without a vertex descriptor needs no buffers here. Attributes with the invalid
    // format are unused entries and are skipped.
    if (p.vertexDescriptor)
        for (const MTLVertexAttributeDescriptor& a : p.vertexDescriptor->attributes)
            if (a.format != MTLVertexFormatInvalid && !vertexBuffers_[a.bufferIndex])
                violate(std::string(call) + ": no vertex buffer at index " + std::to_string(a.bufferIndex) +
                        " that the pipeline reads");
}

void MTLRenderCommandEncoder::drawPrimitives(unsigned long primitiveType, std::size_t vertexStart,
                                             std::size_t vertexCount) {
    record("render.drawPrimitives" +
           MTLFormatArguments({double(primitiveType), double(vertexStart), double(vertexCount)}));
    if (usable("drawPrimitives")) checkDrawState("drawPrimitives");
}

void MTLRenderCommandEncoder::drawIndexedPrimitives(unsigned long primitiveType, std::size_t indexCount,
                                                    unsigned long indexType,
                                                    const std::shared_ptr<MTLBuffer>& indexBuffer,
                                                    std::size_t indexBufferOffset) {
    record("render.drawIndexedPrimitives(" + std::to_string(primitiveType) + ", " + std::to_string(indexCount) + ", " +
           std::to_string(indexType) + ", " + MTLName(indexBuffer.get()) + ", " + std::to_string(indexBufferOffset) +
           ")");
    if (!usable("drawIndexedPrimitives")) return;
    // Bytes per index: 4 for 32-bit indices, and 2 for any other index type.
    const std::size_t indexSize = indexType == MTLIndexTypeUInt32 ? 4 : 2;
    // At most one of these three is reported per draw, as each relies on the ones before it. With
    // 32-bit indices an offset of 6 is misaligned (6 % 4 is 2). Six such indices from offset 8
    // need 8 + 6 * 4 = 32 bytes, so a 32-byte buffer is just enough and a 31-byte one is too
    // short.
    if (!indexBuffer) violate("drawIndexedPrimitives without an index buffer");
    else if (indexBufferOffset % indexSize != 0) violate("drawIndexedPrimitives with a misaligned index buffer offset");
    else if (indexBufferOffset + indexCount * indexSize > indexBuffer->length())
        violate("drawIndexedPrimitives reads past the length " + std::to_string(indexBuffer->length()) + " of " +
                indexBuffer->name());
    // Runs even when the index buffer was faulted, so index and pipeline mistakes in the same draw
    // both show up.
    checkDrawState("drawIndexedPrimitives");
}

void MTLRenderCommandEncoder::endEncoding() {
    record("render.endEncoding()");
    // Ending twice is itself a violation, since the second call finds the encoder already ended.
    // The command buffer reads this flag through ended() to decide whether another encoder may be
    // opened.
    if (usable("endEncoding")) ended_ = true;
}

// ---- blit encoder ----

MTLBlitCommandEncoder::MTLBlitCommandEncoder(std::shared_ptr<MTLRecorder> recorder)
    : MTLObject(std::move(recorder), "blit") {
    name_ = "blit";
}

bool MTLBlitCommandEncoder::usable(const char* call) const {
    if (!ended_) return true;
    violate(std::string(call) + " on an encoder that has ended");
    return false;
}

void MTLBlitCommandEncoder::generateMipmapsForTexture(const std::shared_ptr<MTLTexture>& texture) {
    record("blit.generateMipmapsForTexture(" + MTLName(texture.get()) + ")");
    if (usable("generateMipmapsForTexture") && !texture) violate("generateMipmapsForTexture without a texture");
}

void MTLBlitCommandEncoder::copyFromTexture(const std::shared_ptr<MTLTexture>& source, std::size_t sourceSlice,
                                            std::size_t sourceLevel, MTLOrigin sourceOrigin, MTLSize sourceSize,
                                            const std::shared_ptr<MTLTexture>& destination,
                                            std::size_t destinationSlice, std::size_t destinationLevel,
                                            MTLOrigin destinationOrigin) {
    record("blit.copyFromTexture(" + MTLName(source.get()) + " slice " + std::to_string(sourceSlice) + " level " +
           std::to_string(sourceLevel) +
           MTLFormatArguments({double(sourceOrigin.x), double(sourceOrigin.y), double(sourceOrigin.z),
                               double(sourceSize.width), double(sourceSize.height), double(sourceSize.depth)}) +
           " to " + MTLName(destination.get()) + " slice " + std::to_string(destinationSlice) + " level " +
           std::to_string(destinationLevel) +
           MTLFormatArguments({double(destinationOrigin.x), double(destinationOrigin.y), double(destinationOrigin.z)}) +
           ")");
    if (!usable("copyFromTexture")) return;
    // Has to return, because the checks below dereference both textures.
    if (!source || !destination) {
        violate("copyFromTexture without a source or a destination");
        return;
    }
    // These four checks report without returning, so one call can break several rules. The source
    // size serves for both regions, as a copy does not scale.
    if (source->pixelFormat() != destination->pixelFormat()) violate("copyFromTexture between different pixel formats");
    if (source->sampleCount() != destination->sampleCount()) violate("copyFromTexture between different sample counts");
    if (!source->regionFits(MTLRegion{sourceOrigin, sourceSize}, sourceLevel))
        violate("copyFromTexture reads outside the source");
    if (!destination->regionFits(MTLRegion{destinationOrigin, sourceSize}, destinationLevel))
        violate("copyFromTexture writes outside the destination");
    // Done at once: the kept texels have no GPU timeline to wait for.
    if (sourceSlice == 0 && sourceLevel == 0 && destinationSlice == 0 && destinationLevel == 0)
        source->copyKeptTexels(sourceOrigin, sourceSize, *destination, destinationOrigin);
}

void MTLBlitCommandEncoder::endEncoding() {
    record("blit.endEncoding()");
    if (usable("endEncoding")) ended_ = true;
}

// ---- command buffers and queues ----

MTLCommandBuffer::MTLCommandBuffer(std::shared_ptr<MTLRecorder> recorder)
    : MTLObject(std::move(recorder), "commandBuffer") {}

// The command buffer holds its encoders weakly and does not keep them alive. An encoder nobody
// holds any more fails to lock and counts as not open.
bool MTLCommandBuffer::encoderOpen() const {
    const auto render = renderEncoder_.lock();
    const auto blit = blitEncoder_.lock();
    return (render && !render->ended()) || (blit && !blit->ended());
}

// The two rules differ in effect. After commit the caller gets false and hands out no encoder;
// with another encoder still open the violation is recorded but encoding goes on.
bool MTLCommandBuffer::mayEncode(const char* call) {
    if (committed_) {
        violate(std::string(call) + " after commit");
        return false;
    }
    if (encoderOpen()) violate(std::string(call) + " while another encoder has not ended");
    return true;
}

std::shared_ptr<MTLRenderCommandEncoder>
MTLCommandBuffer::renderCommandEncoderWithDescriptor(const MTLRenderPassDescriptor& pass) {
    std::string line = name_ + ".renderCommandEncoderWithDescriptor(";
    bool any = false;
    for (std::size_t i = 0; i < kMTLMaxColorAttachments; ++i)
        if (pass.colorAttachments[i].texture) {
            line += "colour" + std::to_string(i) + " " + LoadStoreText(pass.colorAttachments[i]) + "; ";
            any = true;
        }
    if (pass.depthAttachment.texture) line += "depth " + LoadStoreText(pass.depthAttachment) + "; ";
    if (pass.stencilAttachment.texture) line += "stencil " + LoadStoreText(pass.stencilAttachment) + "; ";
    // Recorded ahead of the checks, so the log also shows a pass that is then refused.
    record(line + ")");
    // The caller gets null after commit and must be ready for it. The other faults found below are
    // only reported, and an encoder is still made.
    if (!mayEncode("renderCommandEncoderWithDescriptor")) return nullptr;
    if (!any && !pass.depthAttachment.texture && !pass.stencilAttachment.texture)
        violate("a render pass without attachments");
    // Every attachment: its level exists, all are one size, and a resolve
    // goes from a multisampled texture into a single-sampled one.
    std::size_t width = 0, height = 0;
    // Applied to each attachment in turn, sharing width and height through the capture. Empty
    // attachments are skipped.
    auto check = [&](const MTLRenderPassAttachmentDescriptor& a, const char* what) {
        if (!a.texture) return;
        if (a.level >= a.texture->mipmapLevelCount())
            violate(std::string(what) + " level past the texture's mip levels");
        if (a.slice >= a.texture->sliceCount()) violate(std::string(what) + " slice past the texture's slices");
        // A mip level halves the size each step and never goes below 1. A 256 by 128 texture is 32
        // by 16 at level 3, and at level 8 the height shifts to 0 and is raised to 1.
        const std::size_t w = std::max<std::size_t>(a.texture->width() >> a.level, 1);
        const std::size_t h = std::max<std::size_t>(a.texture->height() >> a.level, 1);
        // Zero means no attachment has set the size yet, which is unambiguous because w is at
        // least 1. The first attachment present sets the size and later ones must match it.
        if (width == 0) width = w, height = h;
        else if (w != width || h != height) violate(std::string(what) + " size differs from the other attachments'");
        const bool resolves = a.storeAction == MTLStoreActionMultisampleResolve;
        if (resolves && (!a.resolveTexture || a.texture->sampleCount() <= 1))
            violate(std::string(what) + " resolves without a multisampled texture and a resolve texture");
        if (resolves && a.resolveTexture && a.resolveTexture->sampleCount() != 1)
            violate(std::string(what) + " resolves into a multisampled texture");
    };
    for (std::size_t i = 0; i < kMTLMaxColorAttachments; ++i) check(pass.colorAttachments[i], "colour attachment");
    check(pass.depthAttachment, "depth attachment");
    check(pass.stencilAttachment, "stencil attachment");
    auto encoder = std::make_shared<MTLRenderCommandEncoder>(recorder_, pass);
    // Remembered so that the next encoder request and commit can tell whether this one has ended.
    // The caller's pointer is the one that keeps the encoder alive.
    renderEncoder_ = encoder;
    return encoder;
}

std::shared_ptr<MTLBlitCommandEncoder> MTLCommandBuffer::blitCommandEncoder() {
    record(name_ + ".blitCommandEncoder()");
    if (!mayEncode("blitCommandEncoder")) return nullptr;
    auto encoder = std::make_shared<MTLBlitCommandEncoder>(recorder_);
    blitEncoder_ = encoder;
    return encoder;
}

void MTLCommandBuffer::addCompletedHandler(CompletedHandler handler) {
    record(name_ + ".addCompletedHandler()");
    // A handler added after commit would never run, since commit has already taken the list; it is
    // dropped and reported. An empty handler is ignored without a report, which keeps commit from
    // calling an empty function.
    if (committed_) violate("addCompletedHandler after commit");
    else if (handler) handlers_.push_back(std::move(handler));
}

void MTLCommandBuffer::presentDrawable(std::shared_ptr<CAMetalDrawable> drawable) {
    record(name_ + ".presentDrawable()");
    // The drawable is only queued here and is marked as presented in commit. A null drawable, or
    // one given after commit, is recorded as a call but not queued, and no violation is raised.
    if (drawable && !committed_) presented_.push_back(std::move(drawable));
}

void MTLCommandBuffer::drawTexture(std::shared_ptr<MTLTexture> source, std::shared_ptr<MTLTexture> destination) {
    // Leaves no call line; the pair is read back through textureDraws(). Nothing is kept when
    // either texture is null or the buffer is already committed.
    if (source && destination && !committed_) draws_.push_back({std::move(source), std::move(destination)});
}

void MTLCommandBuffer::commit() {
    // A second commit returns before the call line is recorded, so the log holds one commit line
    // per buffer, and its handlers and drawables are not processed twice.
    if (committed_) {
        violate("commit of a buffer already committed");
        return;
    }
    record(name_ + ".commit()");
    if (encoderOpen()) violate("commit while an encoder has not ended");
    // Set before the drawables and handlers are dealt with, so a handler that looks at this buffer
    // finds it committed and its drawables presented.
    committed_ = true;
    for (const auto& drawable : presented_) drawable->markPresented();
    // Moved into a local list so the handlers, and whatever they captured, are released when
    // commit returns instead of living as long as the command buffer.
    std::vector<CompletedHandler> handlers = std::move(handlers_);
    for (CompletedHandler& handler : handlers) handler(*this);
}

void MTLCommandBuffer::waitUntilCompleted() {
    record(name_ + ".waitUntilCompleted()");
    // There is nothing to wait for, because commit has run the handlers before it returned; only
    // the order of the two calls is checked.
    if (!committed_) violate("waitUntilCompleted on a buffer not committed");
}

std::shared_ptr<MTLCommandBuffer> MTLCommandQueue::commandBuffer() {
    // The queue keeps every buffer it makes so that madeBuffers() can list them, which also keeps
    // them alive as long as the queue. Without a recorder the default constructor is used, and the
    // buffer gets the plain name "commandBuffer".
    buffers_.push_back(recorder_ ? std::make_shared<MTLCommandBuffer>(recorder_)
                                 : std::make_shared<MTLCommandBuffer>());
    record(name_ + ".commandBuffer() -> " + buffers_.back()->name());
    return buffers_.back();
}
