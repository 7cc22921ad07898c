// Render passes, encoders and draws: the engine changes targets, clears,
// sets states and draws one call at a time; Metal wants all of it inside
// render passes whose attachments and load and store actions are fixed
// when the pass opens. The device keeps the active setup, opens its pass at
// the first draw or clear, ends it when the targets change or the frame is
// presented, makes a clear the load action of a fresh pass, and applies the
// dirty state, the built-in matrices, vertex buffers and textures before
// each draw.
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include "Runtime/GfxDevice/metal/GpuProgramsMetal.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint32_t kClearColor = 1, kClearDepth = 2, kClearStencil = 4;

bool SameTargets(const RenderSurfaceSetup& a, const RenderSurfaceSetup& b)
{
    for (int i = 0; i < kMaxColorTargets; ++i)
        if (a.color[i].object != b.color[i].object)
            return false;
    return a.depth.object == b.depth.object && a.colorCount == b.colorCount && a.mipLevel == b.mipLevel &&
           a.cubeFace == b.cubeFace && a.flags == b.flags;
}

unsigned long PrimitiveTypeToMetal(int topology)
{
    switch (topology)
    {
    case kPrimitiveTriangleStrip:
        return MTLPrimitiveTypeTriangleStrip;
    case kPrimitiveLines:
        return MTLPrimitiveTypeLine;
    case kPrimitiveLineStrip:
        return MTLPrimitiveTypeLineStrip;
    case kPrimitivePoints:
        return MTLPrimitiveTypePoint;
    default:
        return MTLPrimitiveTypeTriangle; // triangles, and quads drawn as two triangles each
    }
}

int MetalPrimitiveCount(int topology, int count)
{
    return topology == kPrimitiveQuads ? PrimitiveCountOf(topology, count) * 2 : PrimitiveCountOf(topology, count);
}

unsigned long LoadAction(bool clear, uint8_t loadByte)
{
    if (clear)
        return MTLLoadActionClear;
    return loadByte == 2 ? MTLLoadActionDontCare : MTLLoadActionLoad;
}

unsigned long FormatOf(const std::shared_ptr<MTLTexture>& texture)
{
    return texture ? texture->pixelFormat() : MTLPixelFormatInvalid;
}
} // namespace

RenderSurfaceHandle GfxDeviceMetal::GetActiveRenderColorSurface(int index) const
{
    return index >= 0 && index < kMaxColorTargets ? active_.color[index] : RenderSurfaceHandle();
}

void GfxDeviceMetal::SetRenderTargets(const RenderSurfaceSetup& setup)
{
    if (SameTargets(setup, active_) && !(setup.flags & 0x10))
        return;
    ++stats.counters.renderTargetChanges;
    InvalidateState();
    SetRenderTargetsDirect(setup);
}

void GfxDeviceMetal::ResetViewportToTarget()
{
    const RenderSurfaceBase* target = active_.color[0].object;
    const int shift = active_.mipLevel & 31;
    const RectInt full{0, 0, target != nullptr ? target->width >> shift : 0,
                       target != nullptr ? target->height >> shift : 0};
    appliedViewport_ = appliedScissor_ = full;
}

void GfxDeviceMetal::SetRenderTargetsDirect(const RenderSurfaceSetup& setup)
{
    EndRenderPass();
    active_ = setup;
    passState_ = PassState::Pending;
    ResetViewportToTarget();
}

void GfxDeviceMetal::BeginRenderPass(uint32_t clearFlags, const float color[4], uint32_t stencil, float depth)
{
    EnsureCommandBuffer();
    if (!commandBuffer_)
        return;
    const size_t slice = static_cast<size_t>(std::clamp(active_.cubeFace, 0, 5));
    MTLRenderPassDescriptor pass;
    for (int i = 0; i < active_.colorCount && i < kMaxColorTargets; ++i)
    {
        const RenderSurfaceBase* surface = active_.color[i].object;
        std::shared_ptr<MTLTexture> texture = MainTexture(surface);
        if (!texture)
            continue;
        MTLRenderPassColorAttachmentDescriptor& attachment = pass.colorAttachments[i];
        attachment.texture = texture;
        attachment.slice = slice;
        attachment.level = static_cast<size_t>(active_.mipLevel);
        attachment.clearColor = MTLClearColor{color[0], color[1], color[2], color[3]};
        attachment.loadAction = LoadAction(clearFlags & kClearColor, active_.colorLoadAction[i]);
        attachment.storeAction = active_.colorStoreAction[i] == 1 ? MTLStoreActionDontCare : MTLStoreActionStore;
        // A multisampled target is always resolved.
        if (surface->samples > 1)
        {
            attachment.storeAction = MTLStoreActionMultisampleResolve;
            attachment.resolveTexture = SecondTexture(surface);
        }
    }
    const RenderSurfaceBase* depthSurface = active_.depth.object;
    std::shared_ptr<MTLTexture> depthTexture =
        depthSurface != nullptr && !depthSurface->colorSurface ? MainTexture(depthSurface) : nullptr;
    const bool multisampledDepth = depthSurface != nullptr && depthSurface->samples > 1;
    const unsigned long depthStore =
        active_.depthStoreAction == 1 || multisampledDepth ? MTLStoreActionDontCare : MTLStoreActionStore;
    if (depthTexture)
    {
        pass.depthAttachment.texture = depthTexture;
        pass.depthAttachment.slice = slice;
        pass.depthAttachment.clearDepth = depth;
        pass.depthAttachment.loadAction = LoadAction(clearFlags & kClearDepth, active_.depthLoadAction);
        pass.depthAttachment.storeAction = depthStore;
        if (std::shared_ptr<MTLTexture> stencilTexture = SecondTexture(depthSurface))
        {
            pass.stencilAttachment.texture = stencilTexture;
            pass.stencilAttachment.slice = slice;
            pass.stencilAttachment.clearStencil = stencil;
            pass.stencilAttachment.loadAction = LoadAction(clearFlags & kClearStencil, active_.depthLoadAction);
            pass.stencilAttachment.storeAction = depthStore;
        }
    }
    encoder_ = commandBuffer_->renderCommandEncoderWithDescriptor(pass);
    if (!encoder_)
        return;
    passState_ = PassState::Open;
    // A new encoder starts without state: everything is sent again.
    rasterDirty_ = depthStencilDirty_ = texturesDirty_ = true;
    pipelineBound_ = false;
    for (int i = 0; i < 4; ++i)
    {
        boundVertexBuffers_[i].reset();
        boundVertexOffsets_[i] = -1;
    }
    ApplyViewportAndScissor();
}

void GfxDeviceMetal::ApplyViewportAndScissor()
{
    if (!encoder_ || passState_ != PassState::Open)
        return;
    encoder_->setViewport(MTLViewport{double(appliedViewport_.x), double(appliedViewport_.y),
                                      double(appliedViewport_.width), double(appliedViewport_.height), 0, 1});
    encoder_->setScissorRect(
        MTLScissorRect{size_t(std::max(appliedScissor_.x, 0)), size_t(std::max(appliedScissor_.y, 0)),
                       size_t(std::max(appliedScissor_.width, 0)), size_t(std::max(appliedScissor_.height, 0))});
}

void GfxDeviceMetal::EnsureRenderPass()
{
    if (passState_ == PassState::Open)
        return;
    const float none[4] = {0, 0, 0, 0};
    BeginRenderPass(0, none, 0, 1.0f);
}

void GfxDeviceMetal::EndEncoder()
{
    if (encoder_ && !encoder_->ended())
        encoder_->endEncoding();
    encoder_.reset();
}

void GfxDeviceMetal::EndRenderPass()
{
    if (passState_ != PassState::Open)
        return;
    if (encoder_)
        encoder_->endEncoding();
    encoder_.reset();
    const RenderSurfaceBase* target = active_.color[0].object;
    if (target != nullptr && (target->flags & kSurfaceHasMips) && (target->flags & kSurfaceAutoMips))
        if (std::shared_ptr<MTLTexture> texture = MainTexture(target); texture && commandBuffer_)
            if (std::shared_ptr<MTLBlitCommandEncoder> blit = commandBuffer_->blitCommandEncoder())
            {
                blit->generateMipmapsForTexture(texture);
                blit->endEncoding();
            }
    passState_ = PassState::Ended;
    // Drawing now goes to the back buffer.
    RenderSurfaceSetup backBuffer;
    backBuffer.color[0] = RenderSurfaceHandle(backBufferColor);
    backBuffer.depth = RenderSurfaceHandle(backBufferDepth);
    backBuffer.colorCount = 1;
    backBuffer.cubeFace = -1;
    active_ = backBuffer;
    ResetViewportToTarget();
}

void GfxDeviceMetal::Clear(uint32_t clearFlags, const float color[4], float depth, uint32_t stencil)
{
    if (passState_ != PassState::Pending)
    {
        const RenderSurfaceSetup saved = active_;
        InvalidateState();
        EndRenderPass();
        active_ = saved;
        passState_ = PassState::Pending;
        ResetViewportToTarget();
    }
    BeginRenderPass(clearFlags, color, stencil, depth);
}

RectInt GfxDeviceMetal::FlippedForTarget(const RectInt& rect) const
{
    RectInt result = rect;
    const RenderSurfaceBase* target = active_.color[0].object;
    if (target != nullptr && target->backBuffer)
        FlipRectVertically(result, target->height);
    return result;
}

void GfxDeviceMetal::SetViewport(const RectInt& rect)
{
    viewport_ = rect;
    appliedViewport_ = FlippedForTarget(rect);
    if (encoder_ && passState_ == PassState::Open)
        encoder_->setViewport(MTLViewport{double(appliedViewport_.x), double(appliedViewport_.y),
                                          double(appliedViewport_.width), double(appliedViewport_.height), 0, 1});
}

void GfxDeviceMetal::SetScissorRect(const RectInt& rect)
{
    scissor_ = rect;
    appliedScissor_ = FlippedForTarget(rect);
    ApplyViewportAndScissor();
}

void GfxDeviceMetal::DisableScissor()
{
    const RenderSurfaceBase* target = active_.color[0].object;
    appliedScissor_ = RectInt{0, 0, target != nullptr ? target->width : 0, target != nullptr ? target->height : 0};
    scissor_ = appliedScissor_;
    ApplyViewportAndScissor();
}

void GfxDeviceMetal::BeforeDrawCall()
{
    if (matrixDirty_ & 3)
        GetWorldViewMatrix();
    EnsureRenderPass();
    if (!encoder_)
        return;
    Matrix4x4f matrices[kBuiltinInstanceMatrixCount];
    ComputeBuiltinInstanceMatrices(deviceProjection_, worldView_, world_, kBuiltinMatrixGroupAll, matrices);
    for (int stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
    {
        if (programs_[stage] == nullptr)
            continue;
        const GpuProgramParameters* parameters = parameters_[stage];
        stageBuiltinMatrices[stage] = parameters != nullptr ? parameters->builtinMatrices : noBuiltinMatrices;
        uint8_t* region = ring_.StageData(stage);
        const size_t regionSize = static_cast<size_t>(ring_.StageSize(stage));
        if (parameters != nullptr && region != nullptr)
        {
            auto write = [&](int slot, const Matrix4x4f& matrix)
            {
                const int offset = parameters->builtinMatrices[slot].index;
                if (offset >= 0 && static_cast<size_t>(offset) + 64 <= regionSize)
                    std::memcpy(region + offset, matrix.GetPtr(), 64);
            };
            for (int slot = 0; slot < kBuiltinInstanceMatrixCount; ++slot)
                write(slot, matrices[slot]);
        }
        ring_.Bind(stage, *encoder_);
    }
    ring_.CopyForward();
}

void GfxDeviceMetal::ApplyDirtyState(bool hasDepth, bool hasStencil)
{
    if (depthStencilDirty_)
    {
        depthStencilDirty_ = false;
        MetalDepthStencilKey key;
        std::memset(static_cast<void*>(&key), 0, sizeof(key));
        key.depth = depth_;
        key.stencil = stencil_;
        key.flipProjection = invertProjectionMatrix;
        key.depthPresent = hasDepth;
        key.stencilPresent = hasStencil;
        std::shared_ptr<MTLDepthStencilState> state = depthStencils_.Get(*device_, key);
        if (hasDepth)
            encoder_->setDepthStencilState(state);
        // The reference the caller set last: the one the device remembers
        // sending is forgotten at every state invalidation.
        encoder_->setStencilReferenceValue(static_cast<uint32_t>(stencilRef));
        stencilReference_ = stencilRef;
    }
    if (rasterDirty_ && raster_ != nullptr)
    {
        rasterDirty_ = false;
        const GfxRasterState& r = raster_->sourceState;
        const int cull = forceCullMode != -1 ? forceCullMode : r.cullMode;
        const bool counterClockwise = cull != 0 && ((negativeScaleFlip_ == userBackfaceMode) == invertProjectionMatrix);
        encoder_->setFrontFacingWinding(counterClockwise ? MTLWindingCounterClockwise : MTLWindingClockwise);
        encoder_->setCullMode(cull == 1 ? MTLCullModeFront : cull == 2 ? MTLCullModeBack : MTLCullModeNone);
        encoder_->setDepthBias(static_cast<float>(r.depthBias) + globalDepthBiasFactor,
                               r.slopeScaledDepthBias + globalDepthBiasUnits, 0.0f);
        encoder_->setTriangleFillMode(wireframe_ ? MTLTriangleFillModeLines : MTLTriangleFillModeFill);
    }
    if (texturesDirty_)
    {
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
            for (int unit = 0; unit < 32; ++unit)
                if (boundTextures_[stage][unit] != 0 && boundTextures_[stage][unit] != -1)
                    BindTexture(static_cast<ShaderType>(stage), unit, unit, boundTextures_[stage][unit]);
        texturesDirty_ = false;
    }
}

void GfxDeviceMetal::DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                 const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                                 const ChannelAssigns& channels)
{
    if (declaration == nullptr || ranges == nullptr || rangeCount <= 0)
        return;
    streamCount = std::clamp(streamCount, 0, 4);
    const RenderSurfaceBase* depthSurface = active_.depth.object;
    std::shared_ptr<MTLTexture> depthTexture =
        depthSurface != nullptr && !depthSurface->colorSurface ? MainTexture(depthSurface) : nullptr;
    std::shared_ptr<MTLTexture> stencilTexture = depthTexture ? SecondTexture(depthSurface) : nullptr;

    MetalPipelineKey key;
    std::memset(static_cast<void*>(&key), 0, sizeof(key));
    key.vertexProgram = programs_[kShaderVertex];
    key.fragmentProgram = programs_[kShaderFragment];
    key.declaration = static_cast<const VertexDeclarationMetal*>(declaration);
    key.blend = blend_;
    key.channels = channels;
    for (int k = 0; k < streamCount; ++k)
        key.streamStrides[k] = static_cast<uint8_t>(streams[k].stride);
    for (int i = 0; i < active_.colorCount && i < kMaxColorTargets; ++i)
        key.pixelFormats[i] = FormatOf(MainTexture(active_.color[i].object));
    key.pixelFormats[8] = FormatOf(depthTexture);
    key.pixelFormats[9] = FormatOf(stencilTexture);
    const RenderSurfaceBase* first = active_.color[0].object;
    key.sampleCount = static_cast<uint32_t>(first != nullptr && MainTexture(first) ? std::min(first->samples, 4)
                                            : depthSurface != nullptr              ? std::min(depthSurface->samples, 4)
                                                                                   : 1);
    if (key.sampleCount == 0)
        key.sampleCount = 1;
    key.depthWrite = depthTexture && depth_ != nullptr && depth_->sourceState.depthWrite;
    key.stencilPresent = stencilTexture != nullptr;
    for (int input = kMetalFirstVertexInput; input < kMaxShaderInputs; ++input)
    {
        if (!(channels.targetMap & (1u << input)))
            continue;
        const int source = channels.channels[input];
        if (source < 0 || source >= kShaderChannelCount || declaration->layout.channels[source].dimension == 0)
            key.needsDefaultChannel = 1;
    }

    std::shared_ptr<MTLRenderPipelineState> pipeline =
        pipelines_.Get(*device_, key, active_.colorCount, defaultChannel_);
    BeforeDrawCall();
    if (!encoder_)
        return;
    if (!pipelineBound_ || pipeline != currentPipeline_)
    {
        encoder_->setRenderPipelineState(pipeline);
        currentPipeline_ = pipeline;
        pipelineBound_ = true;
    }
    ApplyDirtyState(depthTexture != nullptr, stencilTexture != nullptr);

    ++stats.counters.drawBuffersCalls;
    const std::shared_ptr<MTLBuffer> indices =
        indexBuffer != nullptr ? StorageOfMetal(*indexBuffer).Current() : std::shared_ptr<MTLBuffer>();
    for (int r = 0; r < rangeCount; ++r)
    {
        const DrawBuffersRange& range = ranges[r];
        if (r == 0 || range.baseVertex != ranges[r - 1].baseVertex)
        {
            for (int k = 0; k < streamCount; ++k)
            {
                if (streams[k].buffer == nullptr)
                    continue;
                const std::shared_ptr<MTLBuffer>& buffer = StorageOfMetal(*streams[k].buffer).Current();
                const int64_t offset = int64_t(range.baseVertex) * streams[k].stride;
                if (buffer == boundVertexBuffers_[k] && offset == boundVertexOffsets_[k])
                    continue;
                encoder_->setVertexBuffer(buffer, static_cast<size_t>(offset), static_cast<size_t>(k + 1));
                boundVertexBuffers_[k] = buffer;
                boundVertexOffsets_[k] = offset;
            }
            if (key.needsDefaultChannel)
                encoder_->setVertexBuffer(defaultChannelBuffer_, 0, kMetalDefaultChannelBufferIndex);
        }
        const unsigned long type = PrimitiveTypeToMetal(range.topology);
        int primitives;
        if (indexBuffer != nullptr)
        {
            encoder_->drawIndexedPrimitives(type, range.indexCount, MTLIndexTypeUInt16, indices,
                                            static_cast<size_t>(range.firstIndex) * 2);
            primitives = MetalPrimitiveCount(range.topology, static_cast<int>(range.indexCount));
        }
        else
        {
            encoder_->drawPrimitives(type, range.firstVertex, range.vertexCount);
            primitives = MetalPrimitiveCount(range.topology, static_cast<int>(range.vertexCount));
        }
        AddDrawCallStats(primitives, static_cast<int>(range.vertexCount), 1);
    }
}
