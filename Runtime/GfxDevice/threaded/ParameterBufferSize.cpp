#include "Runtime/GfxDevice/threaded/ParameterBufferSize.h"

#include <cstring>

#include "Runtime/GfxDevice/GpuProgram.h"

namespace
{
int32_t ReadInt32At(const uint8_t* p)
{
    int32_t value;
    memcpy(&value, p, sizeof(value));
    return value;
}

const ValueParameter* FindValueParameter(const dynamic_array<ValueParameter>& block, int32_t index)
{
    for (const ValueParameter& p : block)
        if (p.index == index)
            return &p;
    return nullptr;
}

// Walks one value block; false when it names a parameter the block lacks.
bool SkipValueBlock(const dynamic_array<ValueParameter>& block, const uint8_t*& p)
{
    for (;;)
    {
        const int32_t index = ReadInt32At(p);
        p += 4;
        if (index == -1)
            return true;
        const ValueParameter* parameter = FindValueParameter(block, index);
        if (parameter == nullptr)
            return false;
        p += parameter->isMatrix || parameter->arraySize != 1 ? 64 : 16;
    }
}
}

size_t GetParameterBufferSize(const GpuProgramParameters& parameters, const uint8_t* buffer)
{
    if (buffer == nullptr)
        return 0;
    const uint8_t* p = buffer;
    if (!SkipValueBlock(parameters.valueParams, p))
        return static_cast<size_t>(p - buffer);
    for (const ConstantBuffer& constantBuffer : parameters.constantBuffers)
        if (!SkipValueBlock(constantBuffer.valueParams, p))
            return static_cast<size_t>(p - buffer);
    const int32_t textureCount = ReadInt32At(p);
    p += 4;
    if (textureCount > 0)
        p += static_cast<size_t>(textureCount) * 12;
    for (size_t guard = 0; guard <= parameters.bufferParams.size(); ++guard)
    {
        const int32_t index = ReadInt32At(p);
        p += 4;
        if (index == -1)
            break;
        p += 4;
    }
    return static_cast<size_t>(p - buffer);
}
