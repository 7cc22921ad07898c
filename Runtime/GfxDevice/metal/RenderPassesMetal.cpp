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
// Bits that combine in clearFlags: 5 clears colour and stencil and leaves depth to its load
// action.
constexpr uint32_t kClearColor = 1, kClearDepth = 2, kClearStencil = 4;

// Compares surfaces by identity, over all colour slots and not just the first colorCount. Load and
// store actions take no part in the comparison.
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
    // A quad is drawn as two triangles, so its count is doubled to keep the statistics in step
    // with what is drawn.
    return topology == kPrimitiveQuads ? PrimitiveCountOf(topology, count) * 2 : PrimitiveCountOf(topology, count);
}

// A requested clear wins over the setup's load byte. Otherwise byte 2 discards the old contents
// and other values keep them.
unsigned long LoadAction(bool clear, uint8_t loadByte)
{
    if (clear)
        return MTLLoadActionClear;
    return loadByte == 2 ? MTLLoadActionDontCare : MTLLoadActionLoad;
}

// A missing texture gives the invalid format, which is how the pipeline key records an absent
// attachment.
unsigned long FormatOf(const std::shared_ptr<MTLTexture>& texture)
{
    return texture ? texture->pixelFormat() : MTLPixelFormatInvalid;
}
} // namespace

RenderSurfaceHandle GfxDeviceMetal::GetActiveRenderColorSurface(int index) const
{
    return index >= 0 && index < kMaxColorTargets ? m_Active.color[index] : RenderSurfaceHandle();
}

void GfxDeviceMetal::SetRenderTargets(const RenderSurfaceSetup& setup)
{
    // Setting the same targets again costs nothing and keeps the open pass, unless flag 0x10 asks
    // for the switch anyway.
    if (SameTargets(setup, m_Active) && !(setup.flags & 0x10))
        return;
    ++stats.counters.renderTargetChanges;
    InvalidateState();
    SetRenderTargetsDirect(setup);
}

void GfxDeviceMetal::ResetViewportToTarget()
{
    const RenderSurfaceBase* target = m_Active.color[0].object;
    // The mask keeps the shift within the range defined for a 32-bit integer. At mip level 3, a
    // target 1024 wide gets a viewport 128 wide.
    const int shift = m_Active.mipLevel & 31;
    const RectInt full{0, 0, target != nullptr ? target->width >> shift : 0,
                       target != nullptr ? target->height >> shift : 0};
    // Just the rectangles sent to the encoder change; m_Viewport and m_Scissor keep what the
    // caller last set.
    m_AppliedViewport = m_AppliedScissor = full;
}

void GfxDeviceMetal::SetRenderTargetsDirect(const RenderSurfaceSetup& setup)
{
    // Must come before the assignment: ending an open pass reads m_Active for mipmap generation
    // and then overwrites it with the back buffer, which would lose the new setup.
    EndRenderPass();
    m_Active = setup;
    // No encoder is made yet. Staying pending lets a following Clear become the load action of the
    // first pass on these targets.
    m_PassState = PassState::Pending;
    ResetViewportToTarget();
}

// Builds the pass descriptor from m_Active and opens the encoder. When there is no command buffer
// or no encoder, it returns with m_PassState unchanged, so callers check m_Encoder before encoding
// and a later draw tries again.
void GfxDeviceMetal::BeginRenderPass(uint32_t clearFlags, const float color[4], uint32_t stencil, float depth)
{
    EnsureCommandBuffer();
    if (!m_CommandBuffer)
        return;
    // A cube face of -1, as the back buffer setup uses, becomes slice 0.
    const size_t slice = static_cast<size_t>(std::clamp(m_Active.cubeFace, 0, 5));
    MTLRenderPassDescriptor pass;
    for (int i = 0; i < m_Active.colorCount && i < kMaxColorTargets; ++i)
    {
        const RenderSurfaceBase* surface = m_Active.color[i].object;
        std::shared_ptr<MTLTexture> texture = MainTexture(surface);
        // An empty slot is skipped without shifting the later ones, so attachment indices stay
        // equal to the target indices.
        if (!texture)
            continue;
        MTLRenderPassColorAttachmentDescriptor& attachment = pass.colorAttachments[i];
        attachment.texture = texture;
        attachment.slice = slice;
        attachment.level = static_cast<size_t>(m_Active.mipLevel);
        attachment.clearColor = MTLClearColor{color[0], color[1], color[2], color[3]};
        attachment.loadAction = LoadAction(clearFlags & kClearColor, m_Active.colorLoadAction[i]);
        attachment.storeAction = m_Active.colorStoreAction[i] == 1 ? MTLStoreActionDontCare : MTLStoreActionStore;
        // A multisampled target is always resolved.
        if (surface->samples > 1)
        {
            // Replaces the setup's store action, even one that discards. The samples are resolved
            // into the surface's second texture, and the multisampled contents are not kept after
            // the pass.
            attachment.storeAction = MTLStoreActionMultisampleResolve;
            attachment.resolveTexture = SecondTexture(surface);
        }
    }
    const RenderSurfaceBase* depthSurface = m_Active.depth.object;
    // A colour surface in the depth slot is not attached. DrawBuffers repeats this test so that
    // its pipeline formats agree with the pass.
    std::shared_ptr<MTLTexture> depthTexture =
        depthSurface != nullptr && !depthSurface->colorSurface ? MainTexture(depthSurface) : nullptr;
    const bool multisampledDepth = depthSurface != nullptr && depthSurface->samples > 1;
    // Multisampled depth is dropped at the end of the pass even when the setup asks to store it.
    const unsigned long depthStore =
        m_Active.depthStoreAction == 1 || multisampledDepth ? MTLStoreActionDontCare : MTLStoreActionStore;
    if (depthTexture)
    {
        pass.depthAttachment.texture = depthTexture;
        pass.depthAttachment.slice = slice;
        pass.depthAttachment.clearDepth = depth;
        pass.depthAttachment.loadAction = LoadAction(clearFlags & kClearDepth, m_Active.depthLoadAction);
        pass.depthAttachment.storeAction = depthStore;
        // Stencil shares the depth's load and store actions but has its own clear bit, so one can
        // be cleared while the other is loaded.
        if (std::shared_ptr<MTLTexture> stencilTexture = SecondTexture(depthSurface))
        {
            pass.stencilAttachment.texture = stencilTexture;
            pass.stencilAttachment.slice = slice;
            pass.stencilAttachment.clearStencil = stencil;
            pass.stencilAttachment.loadAction = LoadAction(clearFlags & kClearStencil, m_Active.depthLoadAction);
            pass.stencilAttachment.storeAction = depthStore;
        }
    }
    m_Encoder = m_CommandBuffer->renderCommandEncoderWithDescriptor(pass);
    if (!m_Encoder)
        return;
    m_PassState = PassState::Open;
    // A new encoder starts without state: everything is sent again.
    m_RasterDirty = m_DepthStencilDirty = m_TexturesDirty = true;
    // Forces the next draw to send its pipeline even if it is the same object as
    // m_CurrentPipeline, which was set on an earlier encoder.
    m_PipelineBound = false;
    for (int i = 0; i < 4; ++i)
    {
        // Forgetting the buffer and offset makes the comparison in DrawBuffers miss, so streams
        // are bound again on the new encoder.
        m_BoundVertexBuffers[i].reset();
        m_BoundVertexOffsets[i] = -1;
    }
    // Has to follow the change to Open, because the call does nothing in other pass states.
    ApplyViewportAndScissor();
}

void GfxDeviceMetal::ApplyViewportAndScissor()
{
    if (!m_Encoder || m_PassState != PassState::Open)
        return;
    m_Encoder->setViewport(MTLViewport{double(m_AppliedViewport.x), double(m_AppliedViewport.y),
                                       double(m_AppliedViewport.width), double(m_AppliedViewport.height), 0, 1});
    // Negative values are raised to 0 before the cast; -1 would otherwise turn into a huge
    // unsigned size.
    m_Encoder->setScissorRect(
        MTLScissorRect{size_t(std::max(m_AppliedScissor.x, 0)), size_t(std::max(m_AppliedScissor.y, 0)),
                       size_t(std::max(m_AppliedScissor.width, 0)), size_t(std::max(m_AppliedScissor.height, 0))});
}

void GfxDeviceMetal::EnsureRenderPass()
{
    if (m_PassState == PassState::Open)
        return;
    // With no clear flags set, no attachment gets a clear load action, so these clear values have
    // no effect.
    const float none[4] = {0, 0, 0, 0};
    BeginRenderPass(0, none, 0, 1.0f);
}

// Closes the encoder alone. Unlike EndRenderPass, it leaves m_PassState and m_Active as they are
// and generates no mipmaps.
void GfxDeviceMetal::EndEncoder()
{
    if (m_Encoder && !m_Encoder->ended())
        m_Encoder->endEncoding();
    m_Encoder.reset();
}

// Does nothing for a pending pass, whose targets stay active. For an open one, it ends the
// encoder, fills in mipmaps and makes the back buffer the active target.
void GfxDeviceMetal::EndRenderPass()
{
    if (m_PassState != PassState::Open)
        return;
    // The encoder must end first: a Metal command buffer allows one active encoder at a time, and
    // the mipmap step below opens a blit encoder on it.
    if (m_Encoder)
        m_Encoder->endEncoding();
    m_Encoder.reset();
    const RenderSurfaceBase* target = m_Active.color[0].object;
    // Both flags are needed, and just the first colour target is considered.
    if (target != nullptr && (target->flags & kSurfaceHasMips) && (target->flags & kSurfaceAutoMips))
        if (std::shared_ptr<MTLTexture> texture = MainTexture(target); texture && m_CommandBuffer)
            if (std::shared_ptr<MTLBlitCommandEncoder> blit = m_CommandBuffer->blitCommandEncoder())
            {
                blit->generateMipmapsForTexture(texture);
                blit->endEncoding();
            }
    m_PassState = PassState::Ended;
    // Drawing now goes to the back buffer.
    RenderSurfaceSetup backBuffer;
    // This replaces m_Active, so a caller that wants to go on with the same targets has to save
    // the setup beforehand, as Clear does.
    backBuffer.color[0] = RenderSurfaceHandle(backBufferColor);
    backBuffer.depth = RenderSurfaceHandle(backBufferDepth);
    backBuffer.colorCount = 1;
    backBuffer.cubeFace = -1;
    m_Active = backBuffer;
    ResetViewportToTarget();
}

// Metal clears attachments when a pass starts, so a clear in the middle of a pass ends it and
// opens another on the same targets. A pending pass needs no such split. Attachments whose bit is
// not set follow the setup's load actions.
void GfxDeviceMetal::Clear(uint32_t clearFlags, const float color[4], float depth, uint32_t stencil)
{
    if (m_PassState != PassState::Pending)
    {
        const RenderSurfaceSetup saved = m_Active;
        InvalidateState();
        EndRenderPass();
        // Puts the targets back after EndRenderPass has switched to the back buffer, then marks
        // them pending again. The viewport and scissor start over at the full target.
        m_Active = saved;
        m_PassState = PassState::Pending;
        ResetViewportToTarget();
    }
    BeginRenderPass(clearFlags, color, stencil, depth);
}

// Rectangles are flipped for the back buffer and passed through for other targets. The answer
// depends on the target active at the time of the call, so targets should be set before the
// viewport and scissor.
RectInt GfxDeviceMetal::FlippedForTarget(const RectInt& rect) const
{
    RectInt result = rect;
    const RenderSurfaceBase* target = m_Active.color[0].object;
    if (target != nullptr && target->backBuffer)
        FlipRectVertically(result, target->height);
    return result;
}

void GfxDeviceMetal::SetViewport(const RectInt& rect)
{
    // The caller's rectangle is kept apart from the flipped one. Without an open pass nothing is
    // sent now; BeginRenderPass sends the applied rectangle when it opens the encoder.
    m_Viewport = rect;
    m_AppliedViewport = FlippedForTarget(rect);
    if (m_Encoder && m_PassState == PassState::Open)
        m_Encoder->setViewport(MTLViewport{double(m_AppliedViewport.x), double(m_AppliedViewport.y),
                                           double(m_AppliedViewport.width), double(m_AppliedViewport.height), 0, 1});
}

void GfxDeviceMetal::SetScissorRect(const RectInt& rect)
{
    m_Scissor = rect;
    m_AppliedScissor = FlippedForTarget(rect);
    // Sends the viewport again along with the scissor, which is harmless as its applied value has
    // not changed.
    ApplyViewportAndScissor();
}

void GfxDeviceMetal::DisableScissor()
{
    const RenderSurfaceBase* target = m_Active.color[0].object;
    // Metal has no switch that turns the scissor off, so a rectangle of the target's size stands
    // in for it. It covers the full height, so it needs no flip.
    m_AppliedScissor = RectInt{0, 0, target != nullptr ? target->width : 0, target != nullptr ? target->height : 0};
    m_Scissor = m_AppliedScissor;
    ApplyViewportAndScissor();
}

// Makes the pass and the constants ready for one draw: refreshes the matrices, opens the pass if
// needed, then writes the built-in matrices into each programmed stage's ring region and binds it.
// On return m_Encoder may still be null, which DrawBuffers checks.
void GfxDeviceMetal::BeforeDrawCall()
{
    // The result is dropped; the call is made for its effect on the cached matrices used below.
    if (m_MatrixDirty & 3)
        GetWorldViewMatrix();
    EnsureRenderPass();
    if (!m_Encoder)
        return;
    Matrix4x4f matrices[kBuiltinInstanceMatrixCount];
    ComputeBuiltinInstanceMatrices(m_DeviceProjection, m_WorldView, m_World, kBuiltinMatrixGroupAll, matrices);
    for (int stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
    {
        if (m_Programs[stage] == nullptr)
            continue;
        const GpuProgramParameters* parameters = m_Parameters[stage];
        // Publishes where this stage keeps its built-in matrices; a program without parameters
        // gets the shared empty table.
        stageBuiltinMatrices[stage] = parameters != nullptr ? parameters->builtinMatrices : noBuiltinMatrices;
        uint8_t* region = m_Ring.StageData(stage);
        const size_t regionSize = static_cast<size_t>(m_Ring.StageSize(stage));
        if (parameters != nullptr && region != nullptr)
        {
            auto write = [&](int slot, const Matrix4x4f& matrix)
            {
                // A negative offset means the slot is not written. A matrix is 64 bytes and must
                // fit whole: in a region of 256 bytes, the last accepted offset is 192.
                const int offset = parameters->builtinMatrices[slot].index;
                if (offset >= 0 && static_cast<size_t>(offset) + 64 <= regionSize)
                    std::memcpy(region + offset, matrix.GetPtr(), 64);
            };
            for (int slot = 0; slot < kBuiltinInstanceMatrixCount; ++slot)
                write(slot, matrices[slot]);
        }
        m_Ring.Bind(stage, *m_Encoder);
    }
    m_Ring.CopyForward();
}

// Sends the state groups marked dirty, so consecutive draws in one pass do not repeat them. The
// caller guarantees an encoder and must have opened the pass first, since opening it raises these
// flags.
void GfxDeviceMetal::ApplyDirtyState(bool hasDepth, bool hasStencil)
{
    if (m_DepthStencilDirty)
    {
        m_DepthStencilDirty = false;
        MetalDepthStencilKey key;
        // Clears the padding along with the fields, which matters wherever a key is hashed or
        // compared as raw bytes.
        std::memset(static_cast<void*>(&key), 0, sizeof(key));
        key.depth = m_Depth;
        key.stencil = m_Stencil;
        key.flipProjection = invertProjectionMatrix;
        key.depthPresent = hasDepth;
        key.stencilPresent = hasStencil;
        std::shared_ptr<MTLDepthStencilState> state = m_DepthStencils.Get(*m_Device, key);
        // Without a depth attachment the state object is not sent, though the stencil reference
        // below still is.
        if (hasDepth)
            m_Encoder->setDepthStencilState(state);
        // The reference the caller set last: the one the device remembers
        // sending is forgotten at every state invalidation.
        m_Encoder->setStencilReferenceValue(static_cast<uint32_t>(stencilRef));
        m_StencilReference = stencilRef;
    }
    // With no raster state set, the flag stays raised, so the state is sent at the first draw that
    // has one.
    if (m_RasterDirty && m_Raster != nullptr)
    {
        m_RasterDirty = false;
        const GfxRasterState& r = m_Raster->sourceState;
        // A forced mode of -1 means no override, leaving the choice to the raster state.
        const int cull = forceCullMode != -1 ? forceCullMode : r.cullMode;
        // The three flags act as a parity. With all of them false the winding is clockwise;
        // turning on one makes it counter-clockwise, and turning on a second restores clockwise.
        // With culling off it stays clockwise.
        const bool counterClockwise =
            cull != 0 && ((m_NegativeScaleFlip == userBackfaceMode) == invertProjectionMatrix);
        m_Encoder->setFrontFacingWinding(counterClockwise ? MTLWindingCounterClockwise : MTLWindingClockwise);
        m_Encoder->setCullMode(cull == 1 ? MTLCullModeFront : cull == 2 ? MTLCullModeBack : MTLCullModeNone);
        m_Encoder->setDepthBias(static_cast<float>(r.depthBias) + globalDepthBiasFactor,
                                r.slopeScaledDepthBias + globalDepthBiasUnits, 0.0f);
        m_Encoder->setTriangleFillMode(m_Wireframe ? MTLTriangleFillModeLines : MTLTriangleFillModeFill);
    }
    if (m_TexturesDirty)
    {
        // Binds the remembered textures to the new encoder, skipping the entries 0 and -1.
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
            for (int unit = 0; unit < 32; ++unit)
                if (m_BoundTextures[stage][unit] != 0 && m_BoundTextures[stage][unit] != -1)
                    BindTexture(static_cast<ShaderType>(stage), unit, unit, m_BoundTextures[stage][unit]);
        m_TexturesDirty = false;
    }
}

// Describes the targets, programs, blending and vertex layout in a key, fetches the matching
// pipeline, then prepares the pass and state once and issues a draw for each range. The order
// matters: BeforeDrawCall may open a new pass, which forgets the bound pipeline, buffers and
// state, so binding comes after it.
void GfxDeviceMetal::DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                 const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                                 const ChannelAssigns& channels)
{
    if (declaration == nullptr || ranges == nullptr || rangeCount <= 0)
        return;
    // Four is also the number of streams whose bound buffers BeginRenderPass resets.
    streamCount = std::clamp(streamCount, 0, 4);
    const RenderSurfaceBase* depthSurface = m_Active.depth.object;
    std::shared_ptr<MTLTexture> depthTexture =
        depthSurface != nullptr && !depthSurface->colorSurface ? MainTexture(depthSurface) : nullptr;
    std::shared_ptr<MTLTexture> stencilTexture = depthTexture ? SecondTexture(depthSurface) : nullptr;

    MetalPipelineKey key;
    // Slots left unassigned, such as unused streams and colour targets, stay zero, so they cannot
    // carry leftover values into the pipeline lookup.
    std::memset(static_cast<void*>(&key), 0, sizeof(key));
    key.vertexProgram = m_Programs[kShaderVertex];
    key.fragmentProgram = m_Programs[kShaderFragment];
    key.declaration = static_cast<const VertexDeclarationMetal*>(declaration);
    key.blend = m_Blend;
    key.channels = channels;
    for (int k = 0; k < streamCount; ++k)
        key.streamStrides[k] = static_cast<uint8_t>(streams[k].stride);
    for (int i = 0; i < m_Active.colorCount && i < kMaxColorTargets; ++i)
        key.pixelFormats[i] = FormatOf(MainTexture(m_Active.color[i].object));
    // Depth and stencil take slots 8 and 9, apart from the colour formats. Metal requires a
    // pipeline's formats to match the attachments of the pass it is used in.
    key.pixelFormats[8] = FormatOf(depthTexture);
    key.pixelFormats[9] = FormatOf(stencilTexture);
    const RenderSurfaceBase* first = m_Active.color[0].object;
    // The first colour target decides if it has a texture, then the depth surface, and otherwise
    // 1. Counts are capped at 4, so 8 becomes 4, and the check below turns 0 into 1.
    key.sampleCount = static_cast<uint32_t>(first != nullptr && MainTexture(first) ? std::min(first->samples, 4)
                                            : depthSurface != nullptr              ? std::min(depthSurface->samples, 4)
                                                                                   : 1);
    if (key.sampleCount == 0)
        key.sampleCount = 1;
    // Depth writing needs both an attached depth texture and a depth state that enables it.
    key.depthWrite = depthTexture && m_Depth != nullptr && m_Depth->sourceState.depthWrite;
    key.stencilPresent = stencilTexture != nullptr;
    for (int input = kMetalFirstVertexInput; input < kMaxShaderInputs; ++input)
    {
        if (!(channels.targetMap & (1u << input)))
            continue;
        const int source = channels.channels[input];
        // The shader input is mapped, but its source channel is out of range or absent from the
        // vertex declaration, so it has to read from the default channel buffer.
        if (source < 0 || source >= kShaderChannelCount || declaration->layout.channels[source].dimension == 0)
            key.needsDefaultChannel = 1;
    }

    std::shared_ptr<MTLRenderPipelineState> pipeline =
        m_Pipelines.Get(*m_Device, key, m_Active.colorCount, m_DefaultChannel);
    BeforeDrawCall();
    if (!m_Encoder)
        return;
    // Consecutive draws with the same pipeline in one pass skip the call.
    if (!m_PipelineBound || pipeline != m_CurrentPipeline)
    {
        m_Encoder->setRenderPipelineState(pipeline);
        m_CurrentPipeline = pipeline;
        m_PipelineBound = true;
    }
    ApplyDirtyState(depthTexture != nullptr, stencilTexture != nullptr);

    ++stats.counters.drawBuffersCalls;
    const std::shared_ptr<MTLBuffer> indices =
        indexBuffer != nullptr ? StorageOfMetal(*indexBuffer).Current() : std::shared_ptr<MTLBuffer>();
    for (int r = 0; r < rangeCount; ++r)
    {
        const DrawBuffersRange& range = ranges[r];
        // The base vertex is applied through the buffer offsets, not the draw call, so buffers are
        // looked at again just when it changes between ranges.
        if (r == 0 || range.baseVertex != ranges[r - 1].baseVertex)
        {
            for (int k = 0; k < streamCount; ++k)
            {
                if (streams[k].buffer == nullptr)
                    continue;
                const std::shared_ptr<MTLBuffer>& buffer = StorageOfMetal(*streams[k].buffer).Current();
                // Widened before multiplying so that large products do not overflow. A base vertex
                // of 100 with a stride of 32 starts at byte 3200.
                const int64_t offset = int64_t(range.baseVertex) * streams[k].stride;
                // The remembered bindings also carry over from earlier draws in the same pass, so
                // unchanged streams are not sent again.
                if (buffer == m_BoundVertexBuffers[k] && offset == m_BoundVertexOffsets[k])
                    continue;
                // Stream k goes to buffer index k + 1, so vertex streams never take index 0.
                m_Encoder->setVertexBuffer(buffer, static_cast<size_t>(offset), static_cast<size_t>(k + 1));
                m_BoundVertexBuffers[k] = buffer;
                m_BoundVertexOffsets[k] = offset;
            }
            if (key.needsDefaultChannel)
                m_Encoder->setVertexBuffer(m_DefaultChannelBuffer, 0, kMetalDefaultChannelBufferIndex);
        }
        const unsigned long type = PrimitiveTypeToMetal(range.topology);
        int primitives;
        if (indexBuffer != nullptr)
        {
            // Indices are 16-bit, so the first index is doubled into a byte offset: index 300
            // starts at byte 600.
            m_Encoder->drawIndexedPrimitives(type, range.indexCount, MTLIndexTypeUInt16, indices,
                                             static_cast<size_t>(range.firstIndex) * 2);
            primitives = MetalPrimitiveCount(range.topology, static_cast<int>(range.indexCount));
        }
        else
        {
            m_Encoder->drawPrimitives(type, range.firstVertex, range.vertexCount);
            primitives = MetalPrimitiveCount(range.topology, static_cast<int>(range.vertexCount));
        }
        AddDrawCallStats(primitives, static_cast<int>(range.vertexCount), 1);
    }
}
