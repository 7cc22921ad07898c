/*
 * Builds Metal's immutable pipeline and depth-stencil states on demand and translates the engine's
 * numeric state values into Metal's. Both Get methods take the same path: look the key up, and on
 * a miss fill a descriptor from the records the key points to, create the state and store it. The
 * translators answer a value outside their range with a fixed fallback instead of failing. Keys
 * hold raw pointers, so ForgetProgram has to run when a program goes away, before its address can
 * be used again.
 */
#include "Runtime/GfxDevice/metal/StateCachesMetal.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/metal/BuffersMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramsMetal.h"

namespace
{
// True when the source simply replaces the target: source factor 1 (one), destination factor 0
// (zero) and operation 0 (add) give source * 1 + target * 0, and mask 15 writes all four channels.
bool IsPlainBlend(const GfxBlendState& s)
{
    return s.srcBlend == 1 && s.srcBlendAlpha == 1 && s.dstBlend == 0 && s.dstBlendAlpha == 0 && s.blendOp == 0 &&
           s.blendOpAlpha == 0 && s.renderTargetWriteMask == 15;
}
} // namespace

std::shared_ptr<MTLRenderPipelineState> NewPipelineStateMetal(MTLDevice& device,
                                                              const MTLRenderPipelineDescriptor& descriptor)
{
    // The error only drives the message; callers must be ready for a null state.
    std::shared_ptr<NSError> error;
    std::shared_ptr<MTLRenderPipelineState> state = device.newRenderPipelineStateWithDescriptor(descriptor, &error);
    if (error)
        ConsolePrint("Metal: Error creating pipeline state: %s\n%s\n", error->localizedDescription.c_str(),
                     error->localizedFailureReason.c_str());
    return state;
}

// The table is indexed by the engine's value, so its order must not change: 5 gives source alpha,
// 10 one minus source alpha. Anything outside 0 to 10 counts as one.
unsigned long BlendFactorToMetal(int factor)
{
    static const unsigned long kFactors[] = {
        MTLBlendFactorZero,
        MTLBlendFactorOne,
        MTLBlendFactorDestinationColor,
        MTLBlendFactorSourceColor,
        MTLBlendFactorOneMinusDestinationColor,
        MTLBlendFactorSourceAlpha,
        MTLBlendFactorOneMinusSourceColor,
        MTLBlendFactorDestinationAlpha,
        MTLBlendFactorOneMinusDestinationAlpha,
        MTLBlendFactorSourceAlphaSaturated,
        MTLBlendFactorOneMinusSourceAlpha,
    };
    return factor >= 0 && factor <= 10 ? kFactors[factor] : MTLBlendFactorOne;
}

// Values 0 to 4 (add, subtract, reverse subtract, min, max) have the same numbers in Metal, so a
// cast is enough.
unsigned long BlendOperationToMetal(int operation)
{
    return operation >= 0 && operation <= 4 ? static_cast<unsigned long>(operation) : MTLBlendOperationAdd;
}

// Engine values 1 to 8 are Metal's order shifted by one: 4 gives less-equal, which is 3 in Metal.
// The table keeps 0 apart from 1, which never passes.
unsigned long CompareFunctionToMetal(int function)
{
    // 0 is the test disabled: it always passes.
    static const unsigned long kFunctions[] = {
        MTLCompareFunctionAlways,   MTLCompareFunctionNever,        MTLCompareFunctionLess,
        MTLCompareFunctionEqual,    MTLCompareFunctionLessEqual,    MTLCompareFunctionGreater,
        MTLCompareFunctionNotEqual, MTLCompareFunctionGreaterEqual, MTLCompareFunctionAlways,
    };
    return function >= 0 && function <= 8 ? kFunctions[function] : MTLCompareFunctionAlways;
}

// The eight operations are numbered as in Metal, from 0 (keep) to 7 (decrement and wrap); other
// values keep the stencil.
unsigned long StencilOperationToMetal(int operation)
{
    return operation >= 0 && operation <= 7 ? static_cast<unsigned long>(operation) : MTLStencilOperationKeep;
}

// Relies on Metal numbering the formats of one type in a row by component count: three floats give
// MTLVertexFormatFloat + 2, which is Float3. Halves and bytes start at two components, as their
// one-component formats lie outside the row, and a colour must have exactly four.
unsigned long VertexFormatToMetal(ChannelInfo channel)
{
    const int d = channel.dimension;
    switch (channel.format)
    {
    case kChannelFormatFloat:
        return d >= 1 && d <= 4 ? MTLVertexFormatFloat + static_cast<unsigned long>(d - 1) : MTLVertexFormatInvalid;
    case kChannelFormatFloat16:
        return d >= 2 && d <= 4 ? MTLVertexFormatHalf2 + static_cast<unsigned long>(d - 2) : MTLVertexFormatInvalid;
    case kChannelFormatColor:
        return d == 4 ? MTLVertexFormatUChar4Normalized : MTLVertexFormatInvalid;
    case kChannelFormatByte:
        return d >= 2 && d <= 4 ? MTLVertexFormatUChar2 + static_cast<unsigned long>(d - 2) : MTLVertexFormatInvalid;
    default:
        return MTLVertexFormatInvalid;
    }
}

// The colour count and the default channel are not part of the key, so a hit returns the state
// built with the values of the first call. Callers must pass the same ones for the same key.
std::shared_ptr<MTLRenderPipelineState> PipelineCacheMetal::Get(MTLDevice& device, const MetalPipelineKey& key,
                                                                int colorCount, ChannelInfo defaultChannel)
{
    auto found = m_States.find(key);
    if (found != m_States.end())
        return found->second;

    MTLRenderPipelineDescriptor descriptor;
    descriptor.depthAttachmentPixelFormat = key.pixelFormats[8];
    descriptor.stencilAttachmentPixelFormat = key.pixelFormats[9];
    descriptor.sampleCount = key.sampleCount;
    for (int i = 0; i < colorCount && i < 8; ++i)
    {
        MTLRenderPipelineColorAttachmentDescriptor& attachment = descriptor.colorAttachments[i];
        attachment.pixelFormat = key.pixelFormats[i];
        // Without a blend record, or in a slot without a target, the attachment keeps the
        // descriptor's own blending defaults.
        if (key.blend == nullptr || key.pixelFormats[i] == MTLPixelFormatInvalid)
            continue;
        // A partial write mask alone also needs the blend stage.
        const GfxBlendState& s = key.blend->sourceState;
        // When blending stays off the write mask is not set either; that is correct because a
        // plain state has the full mask, Metal's default.
        attachment.blendingEnabled = !IsPlainBlend(s);
        if (!attachment.blendingEnabled)
            continue;
        attachment.rgbBlendOperation = BlendOperationToMetal(s.blendOp);
        attachment.alphaBlendOperation = BlendOperationToMetal(s.blendOpAlpha);
        attachment.sourceRGBBlendFactor = BlendFactorToMetal(s.srcBlend);
        attachment.destinationRGBBlendFactor = BlendFactorToMetal(s.dstBlend);
        attachment.sourceAlphaBlendFactor = BlendFactorToMetal(s.srcBlendAlpha);
        attachment.destinationAlphaBlendFactor = BlendFactorToMetal(s.dstBlendAlpha);
        attachment.writeMask = s.renderTargetWriteMask;
    }
    if (key.vertexProgram != nullptr)
        descriptor.vertexFunction = key.vertexProgram->Function();
    if (key.fragmentProgram != nullptr)
    {
        descriptor.fragmentFunction = key.fragmentProgram->Function();
        descriptor.label = key.fragmentProgram->Name();
    }

    auto vertexDescriptor = std::make_shared<MTLVertexDescriptor>();
    bool streamUsed[5] = {};
    for (int input = kMetalFirstVertexInput; input < kMaxShaderInputs; ++input)
    {
        // Only inputs the program reads, marked by their bit in targetMap, become attributes.
        // Input 14 has bit 14 and becomes attribute 2.
        if (!(key.channels.targetMap & (1u << input)))
            continue;
        const int source = key.channels.channels[input];
        ChannelInfo channel = defaultChannel;
        // The mesh's channel is taken only if the input is mapped to a valid channel and the
        // declaration has data for it (dimension not 0). Otherwise the input reads the default
        // channel.
        if (source >= 0 && source < kShaderChannelCount && key.declaration != nullptr &&
            key.declaration->layout.channels[source].dimension != 0)
            channel = key.declaration->layout.channels[source];
        MTLVertexAttributeDescriptor& attribute = vertexDescriptor->attributes[input - kMetalFirstVertexInput];
        attribute.format = VertexFormatToMetal(channel);
        attribute.offset = channel.offset;
        attribute.bufferIndex = channel.stream + kMetalFirstStreamBufferIndex;
        // The check keeps the index within the five flags: streams 0 to 3 for the mesh and 4 for
        // the default data.
        if (channel.stream <= kMetalDefaultChannelStream)
            streamUsed[channel.stream] = true;
    }
    for (int stream = 0; stream < 4; ++stream)
        if (streamUsed[stream] && key.streamStrides[stream] != 0)
        {
            MTLVertexBufferLayoutDescriptor& layout = vertexDescriptor->layouts[stream + kMetalFirstStreamBufferIndex];
            layout.stride = key.streamStrides[stream];
            layout.stepFunction = MTLVertexStepFunctionPerVertex;
            layout.stepRate = 1;
        }
    if (streamUsed[kMetalDefaultChannelStream])
    {
        // Every vertex reads the same four floats 1.0.
        MTLVertexBufferLayoutDescriptor& layout = vertexDescriptor->layouts[kMetalDefaultChannelBufferIndex];
        layout.stride = 16;
        // Metal requires a step rate of 0 with the constant step function.
        layout.stepFunction = MTLVertexStepFunctionConstant;
        layout.stepRate = 0;
    }
    descriptor.vertexDescriptor = vertexDescriptor;

    std::shared_ptr<MTLRenderPipelineState> state = NewPipelineStateMetal(device, descriptor);
    m_States.emplace(key, state);
    return state;
}

void PipelineCacheMetal::ForgetProgram(const GpuProgramMetal* program)
{
    // erase returns the next entry, so the iterator moves on only in the other branch.
    for (auto it = m_States.begin(); it != m_States.end();)
        if (it->first.vertexProgram == program || it->first.fragmentProgram == program)
            it = m_States.erase(it);
        else
            ++it;
}

std::shared_ptr<MTLDepthStencilState> DepthStencilCacheMetal::Get(MTLDevice& device, const MetalDepthStencilKey& key)
{
    auto found = m_States.find(key);
    if (found != m_States.end())
        return found->second;

    MTLDepthStencilDescriptor descriptor;
    if (key.stencil != nullptr && key.stencilPresent)
    {
        const GfxStencilState& s = key.stencil->sourceState;
        auto face = [&](uint8_t function, uint8_t fail, uint8_t depthFail, uint8_t pass)
        {
            auto d = std::make_shared<MTLStencilDescriptor>();
            d->stencilCompareFunction = CompareFunctionToMetal(function);
            d->stencilFailureOperation = StencilOperationToMetal(fail);
            d->depthFailureOperation = StencilOperationToMetal(depthFail);
            d->depthStencilPassOperation = StencilOperationToMetal(pass);
            d->readMask = s.readMask;
            d->writeMask = s.writeMask;
            return d;
        };
        std::shared_ptr<MTLStencilDescriptor> front, back;
        // Function 0 means no stencil test for this face: its descriptor stays null, which Metal
        // takes as disabled.
        if (s.stencilFuncFront != 0)
            front = face(s.stencilFuncFront, s.stencilFailOpFront, s.stencilZFailOpFront, s.stencilPassOpFront);
        if (s.stencilFuncBack != 0)
            back = face(s.stencilFuncBack, s.stencilFailOpBack, s.stencilZFailOpBack, s.stencilPassOpBack);
        const ShellHooksMetal& hooks = GetShellHooksMetal();
        // Without the hook the system counts as current. Only on an older one does a flipped
        // projection exchange the two faces.
        const bool currentSystem = hooks.isIOS81OrLater == nullptr || hooks.isIOS81OrLater();
        if (!currentSystem && key.flipProjection)
            std::swap(front, back);
        descriptor.frontFaceStencil = front;
        descriptor.backFaceStencil = back;
    }
    if (key.depth != nullptr)
    {
        descriptor.depthCompareFunction = CompareFunctionToMetal(key.depth->sourceState.depthFunc);
        // Depth is written only if the pass has a depth attachment.
        descriptor.depthWriteEnabled = key.depth->sourceState.depthWrite && key.depthPresent;
    }
    // The count is taken before the new state is stored, so the first label ends in 0.
    descriptor.label = "DepthState_#" + std::to_string(m_States.size());
    std::shared_ptr<MTLDepthStencilState> state = device.newDepthStencilStateWithDescriptor(descriptor);
    m_States.emplace(key, state);
    return state;
}
