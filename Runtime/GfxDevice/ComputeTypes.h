// What a compute-shader owner hands the device: a uniform's shape, the
// textures and buffers of one dispatch, and the kernel tables that program
// reflection fills.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"

// Type 0 float, 1 int, any other unsigned int.
struct ComputeUniformParam
{
    int32_t nameID = -1;
    int32_t type = 0;
    int32_t location = -1;
    int32_t arraySize = 1;
    int32_t columns = 1;
    int32_t rows = 1;
};

// A counter binding and byte offset packed as one 64-bit value (binding in
// the low half, offset in the high); a negative half means no counter.
constexpr uint64_t kNoComputeCounter = ~uint64_t(0);
inline uint64_t PackComputeCounter(int32_t binding, int32_t offset)
{
    return uint64_t(uint32_t(binding)) | (uint64_t(uint32_t(offset)) << 32);
}

// An output binding with the top bit set names an image unit (the low 31
// bits) instead of a storage binding.
constexpr int32_t kComputeImageBinding = int32_t(0x80000000u);

// The resources of one dispatch, as parallel arrays.
struct ComputeDispatchResources
{
    int textureCount = 0;
    const TextureID* textures = nullptr;
    const int* textureDimensions = nullptr;
    const int* textureUnits = nullptr;
    // 0 point clamp, 1 linear clamp, 2 point repeat, 3 linear repeat; other
    // values bind no sampler object.
    const int* samplerKinds = nullptr;

    int inputBufferCount = 0;
    const ComputeBufferID* inputBuffers = nullptr;
    const int* inputBindings = nullptr;
    const uint64_t* inputCounters = nullptr;

    int outputCount = 0;
    const ComputeBufferID* outputBuffers = nullptr;
    const TextureID* outputTextures = nullptr;
    const int* outputBindings = nullptr;
    const uint64_t* outputCounters = nullptr;
};

struct ComputeKernelBinding
{
    int32_t nameID = -1;
    int32_t binding = 0;
};
struct ComputeKernelTexture
{
    int32_t nameID = -1;
    int32_t unit = 0;
    int32_t sampler = -1;
    int32_t dimension = 2;
};
// The second word of each buffer entry: {4, 0} for every buffer the
// reflection finds, kept beside the buffer so the two stay in step.
struct ComputeKernelBufferExtra
{
    int32_t a = 4;
    int32_t b = 0;
};
struct ComputeKernelResources
{
    std::vector<ComputeKernelBinding> buffers;
    std::vector<ComputeKernelBufferExtra> bufferExtras;
    std::vector<ComputeKernelTexture> textures;
    std::vector<ComputeKernelBinding> samplers;
    std::vector<ComputeKernelBinding> constantBufferBindings;
};
struct ComputeConstantBufferDesc
{
    int32_t nameID = -1;
    int32_t size = 0;
    std::vector<ValueParameter> members;
};

// One resolve request: the kernel's tables, the owner's constant-buffer
// descriptions and value parameters, all filled in place.
struct ComputeProgramResolve
{
    enum : uint32_t
    {
        // Keep the kernel's entries and give them the reflected bindings.
        kUpdateExisting = 1
    };
    ComputeKernelResources* kernel = nullptr;
    std::vector<ComputeConstantBufferDesc>* constantBuffers = nullptr;
    std::vector<ValueParameter>* values = nullptr;
    uint32_t flags = 0;
};
