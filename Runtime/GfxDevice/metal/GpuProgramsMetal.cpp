/*
 * Compiles Metal shading-language source into programs and feeds them their constants at draw
 * time. The registered factory constructs a program, whose constructor goes through
 * CreateMetalLibrary and looks up the entry function; a failure at either step leaves the program
 * marked notSupported instead of throwing. ApplyValues then walks the prepared value buffer block
 * by block, converts values through WriteConstantValueMetal into the stage's constant region, and
 * hands what follows the last block to the texture binding. The parameters object is shared with
 * the creator, not copied.
 */
#include "Runtime/GfxDevice/metal/GpuProgramsMetal.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/HalfConverter.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
const char* const kEntryPoint = "xlatMtlMain";

// The parameter of a block by its index (its byte offset), or null.
const ValueParameter* FindParameter(const dynamic_array<ValueParameter>& block, int32_t index)
{
    // A linear scan where the first match wins, should two parameters share an offset.
    for (const ValueParameter& p : block)
        if (p.index == index)
            return &p;
    return nullptr;
}
} // namespace

// Components are packed without padding, so three halves take 6 bytes. The caller provides room
// for up to 64 bytes, and values must hold sixteen floats for a matrix whatever count says.
size_t WriteConstantValueMetal(uint8_t* destination, int type, bool matrix, int count, const float* values)
{
    if (matrix)
        count = 16;
    size_t written = 0;
    for (int i = 0; i < count; ++i)
    {
        const float v = values[i];
        switch (type)
        {
        case 0:
            // Copied bytewise because written may leave the destination unaligned for a float.
            std::memcpy(destination + written, &v, 4);
            written += 4;
            break;
        case 2:
            destination[written++] = v != 0.0f ? 1 : 0;
            break;
        case 3:
        {
            const uint16_t half = HalfConverter::FloatToHalf(v);
            std::memcpy(destination + written, &half, 2);
            written += 2;
            break;
        }
        case 4:
        {
            // Vectors truncate toward zero; matrix elements go through an
            // unsigned conversion, negative values giving 0.
            uint16_t low;
            // The range tests come first because converting an out-of-range float to an integer is
            // undefined; NaN fails them and becomes 0. The low 16 bits are kept: 70000 is stored
            // as 4464, and -1 becomes 0 in a matrix but 0xFFFF in a vector.
            if (matrix)
                low = uint16_t(v > 0.0f && v < 4294967296.0f ? uint32_t(v) : 0u);
            else
                low = uint16_t(int32_t(std::isfinite(v) && std::fabs(v) < 2147483648.0f ? int32_t(v) : 0));
            std::memcpy(destination + written, &low, 2);
            written += 2;
            break;
        }
        default:
        {
            // Infinities, NaN and magnitudes of 2^31 or more become 0, since the cast would be
            // undefined for them.
            const int32_t integer = std::isfinite(v) && std::fabs(v) < 2147483648.0f ? int32_t(v) : 0;
            std::memcpy(destination + written, &integer, 4);
            written += 4;
            break;
        }
        }
    }
    return written;
}

std::shared_ptr<MTLLibrary> CreateMetalLibrary(MTLDevice& device, const char* source, size_t length)
{
    // The source is ASCII text.
    const std::string text(source != nullptr ? source : "", source != nullptr ? length : 0);
    std::shared_ptr<NSError> error;
    std::shared_ptr<MTLLibrary> library = device.newLibraryWithSource(text, nullptr, &error);
    // The test is on the error and not on the library, so a library that arrives together with a
    // message is still returned.
    if (error)
    {
        ConsolePrint("%s\n%s\n\n",
                     error->localizedDescription.empty() ? "<unknown>" : error->localizedDescription.c_str(),
                     error->localizedFailureReason.c_str());
        size_t start = 0;
        while (start < text.size())
        {
            // Printed a line at a time. A last line without a newline ends at the text's size,
            // which moves start past it and stops the loop.
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            ConsolePrint("%s\n", text.substr(start, end - start).c_str());
            start = end + 1;
        }
    }
    return library;
}

GpuProgramMetal::GpuProgramMetal(MTLDevice& device, int programType, const char* source,
                                 GpuProgramParameters* parameters)
    : m_Parameters(parameters)
{
    secondFlag = false;
    stage = programType == 23 ? kShaderVertex : kShaderFragment;
    std::shared_ptr<MTLLibrary> library =
        CreateMetalLibrary(device, source, source != nullptr ? std::strlen(source) : 0);
    if (library)
    {
        m_Function = library->newFunctionWithName(kEntryPoint);
        if (!m_Function)
            ConsolePrint("Metal: Failed to get shader entry point '%s'\n", kEntryPoint);
    }
    // Covers both failures: no library, or a library without the entry point.
    notSupported = !m_Function;
}

GpuProgramMetal::~GpuProgramMetal() = default;

int GpuProgramMetal::ConstantSize() const
{
    if (m_Parameters == nullptr || m_Parameters->constantBuffers.empty())
        return 0;
    return m_Parameters->constantBuffers[0].size;
}

void GpuProgramMetal::ApplyValues(GfxDeviceMetal& device, uint8_t* destination, const uint8_t* values) const
{
    if (m_Parameters == nullptr || values == nullptr)
        return;
    // Runs before the region size and the parameter lists are read, so both come from finalized
    // parameters.
    const_cast<GpuProgramParameters*>(m_Parameters)->FinalizeIfNeeded();
    const size_t regionSize = static_cast<size_t>(ConstantSize());
    const uint8_t* buffer = values;
    // One block for the global parameters (nothing a Metal shader reads),
    // then one per constant buffer; the first constant buffer's values go
    // into the stage's region.
    for (size_t b = 0; buffer != nullptr && b <= m_Parameters->constantBuffers.size(); ++b)
    {
        const dynamic_array<ValueParameter>& block =
            b == 0 ? m_Parameters->valueParams : m_Parameters->constantBuffers[b - 1].valueParams;
        const auto find = [&](int32_t index) { return FindParameter(block, index); };
        const auto apply = [&](const ValueParameter& p, const float* record)
        {
            // Blocks other than the first constant buffer's are still read, because the reader's
            // return value is where the next block starts.
            if (b != 1)
                return;
            // Sixteen components of 4 bytes, the largest value that can be converted; vectors are
            // capped at four components.
            uint8_t converted[64];
            const size_t bytes = WriteConstantValueMetal(converted, p.type, p.isMatrix != 0,
                                                         p.isMatrix ? 16 : std::min<int>(p.colCount, 4), record);
            // A value that would pass the program's region is dropped.
            if (destination != nullptr && p.index >= 0 && static_cast<size_t>(p.index) + bytes <= regionSize)
                std::memcpy(destination + p.index, converted, bytes);
        };
        buffer = ReadParameterValueBlock(buffer, find, apply);
    }
    // A null from the block reader ends the walk early and also skips the textures.
    if (buffer != nullptr)
        ApplyTextureBlock(buffer, device, static_cast<ShaderType>(stage));
}

namespace
{
GpuProgram* CreateGpuProgramMetalFactory(int programType, const char* source, CreatedGpuProgramData& output)
{
    auto* device = dynamic_cast<GfxDeviceMetal*>(GetRealGfxDevice());
    if (device == nullptr)
        return nullptr;
    // The program keeps this parameters pointer and its destructor does not free it, so the
    // parameters must outlive the program's use of them.
    return KOVEX_NEW(GpuProgramMetal, MemLabel::GfxDevice)(device->Metal(), programType, source, &output.GetParams());
}
} // namespace

void RegisterGpuProgramFactoryMetal()
{
    GetGpuProgramFactories().createMetal = CreateGpuProgramMetalFactory;
}
