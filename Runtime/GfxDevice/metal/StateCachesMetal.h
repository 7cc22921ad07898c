// The Metal device's state caches. Metal bakes blending, attachment
// formats, vertex layout and shader functions into immutable pipeline
// states and the depth and stencil tests into depth-stencil states, while
// the engine sets its states piecemeal; so every state the device makes is
// kept for the device's life, keyed by the bytes of a fixed-size record
// (memcmp order): the four render-state records the engine asks for, the
// pipeline states and the depth-stencil states.
#pragma once

#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "platform/metal/Metal.h"

#include <cstring>
#include <map>
#include <memory>

class GpuProgramMetal;
class VertexDeclarationMetal;

// Buffer argument slots of the vertex stage: 0 the constants, 1-4 the mesh
// streams, 5 the default channel data. Shader inputs 12-27 are Metal's
// vertex attributes 0-15.
constexpr std::size_t kMetalFirstStreamBufferIndex = 1;
constexpr std::size_t kMetalDefaultChannelBufferIndex = 5;
constexpr int kMetalDefaultChannelStream = 4;
constexpr int kMetalFirstVertexInput = 12;

template <class T>
struct BytesLessMetal
{
    bool operator()(const T& a, const T& b) const { return std::memcmp(&a, &b, sizeof(T)) < 0; }
};

// Equal descriptions give the same record; the record lives in the map's
// node, so its address stays valid for the device's life.
template <class Record, class Description>
class RenderStateCacheMetal
{
public:
    Record* Get(const Description& description)
    {
        auto inserted = m_Records.try_emplace(description);
        if (inserted.second)
            inserted.first->second.sourceState = description;
        return &inserted.first->second;
    }
    size_t Count() const { return m_Records.size(); }

private:
    std::map<Description, Record, BytesLessMetal<Description>> m_Records;
};

struct MetalPipelineKey
{
    const GpuProgramMetal* vertexProgram;
    const GpuProgramMetal* fragmentProgram;
    const VertexDeclarationMetal* declaration;
    const DeviceBlendState* blend;
    ChannelAssigns channels;
    uint8_t streamStrides[4];
    uint64_t pixelFormats[10]; // colour 0-7 (0 past the active count), depth, stencil
    uint32_t sampleCount;
    uint8_t depthWrite;
    uint8_t stencilPresent;
    uint8_t needsDefaultChannel;
    uint8_t last;
};
static_assert(sizeof(MetalPipelineKey) == 160, "pipeline keys are compared as bytes");

struct MetalDepthStencilKey
{
    const DeviceDepthState* depth;
    const DeviceStencilState* stencil;
    uint8_t flipProjection;
    uint8_t depthPresent;
    uint8_t stencilPresent;
    uint8_t zero[5];
};
static_assert(sizeof(MetalDepthStencilKey) == 24, "depth-stencil keys are compared as bytes");

// Pipeline states by key; a pipeline Metal refused is kept as none, so the
// failure is reported once per key.
class PipelineCacheMetal
{
public:
    // The vertex descriptor reads the channel of an input without mesh data
    // from the default channel at buffer index 5.
    std::shared_ptr<MTLRenderPipelineState> Get(MTLDevice& device, const MetalPipelineKey& key, int colorCount,
                                                ChannelInfo defaultChannel);
    size_t Count() const { return m_States.size(); }
    // Forgets the pipelines made with the program.
    void ForgetProgram(const GpuProgramMetal* program);

private:
    std::map<MetalPipelineKey, std::shared_ptr<MTLRenderPipelineState>, BytesLessMetal<MetalPipelineKey>> m_States;
};

class DepthStencilCacheMetal
{
public:
    std::shared_ptr<MTLDepthStencilState> Get(MTLDevice& device, const MetalDepthStencilKey& key);
    size_t Count() const { return m_States.size(); }

private:
    std::map<MetalDepthStencilKey, std::shared_ptr<MTLDepthStencilState>, BytesLessMetal<MetalDepthStencilKey>>
        m_States;
};

// The pipeline state of the descriptor, or none with Metal's error printed.
std::shared_ptr<MTLRenderPipelineState> NewPipelineStateMetal(MTLDevice& device,
                                                              const MTLRenderPipelineDescriptor& descriptor);

// Engine values to Metal's.
unsigned long BlendFactorToMetal(int factor);
unsigned long BlendOperationToMetal(int operation);
unsigned long CompareFunctionToMetal(int function);
unsigned long StencilOperationToMetal(int operation);
unsigned long VertexFormatToMetal(ChannelInfo channel);
