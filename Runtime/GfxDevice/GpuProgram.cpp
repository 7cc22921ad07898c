/*
 * Collects the parameter layout of a GPU program, creates programs through the installed back-end
 * factories, and computes the per-object matrices and texture bindings used at draw time. A back
 * end gets its layout from CreatedGpuProgramData, fills it with the Add methods and calls
 * Finalize, which sorts it and builds the name index. Constant buffers have to be added before the
 * parameters that go in them. Each successful Add marks the layout modified, so it needs
 * finalizing again.
 */
#include "Runtime/GfxDevice/GpuProgram.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"

GpuProgram::GpuProgram() = default;
GpuProgram::~GpuProgram() = default;

// The renderer decides how AddBufferParam stores buffers. It is read once here, so a layout made
// before any real device exists follows the OpenGL ES 3 rule unless SetRenderer changes it.
GpuProgramParameters::GpuProgramParameters() : renderer(kGfxRendererOpenGLES3x)
{
    if (GfxDevice* device = GetRealGfxDevice())
        renderer = device->GetRenderer();
}

namespace
{
void AddToNameSet(PropertyNameSet* names, int32_t nameID)
{
    // A null set means the caller wants no report. IDs from 0x40000000 up are left out.
    if (names == nullptr || !(nameID == -1 || nameID < 0x40000000))
        return;
    // Keeps the set sorted and free of duplicates: adding 5 to {3, 9} finds 9 and inserts before
    // it, while adding 9 again changes nothing.
    auto at = std::lower_bound(names->begin(), names->end(), nameID);
    if (at == names->end() || *at != nameID)
        names->insert(at, nameID);
}

}

dynamic_array<ValueParameter>& GpuProgramParameters::BlockFor(int constantBuffer)
{
    // Any index that names no existing buffer selects the global block, not just negative ones:
    // with two buffers, index 2 lands there too. The reference is good only until constantBuffers
    // grows.
    if (constantBuffer >= 0 && static_cast<size_t>(constantBuffer) < constantBuffers.size())
        return constantBuffers[constantBuffer].valueParams;
    return valueParams;
}

void GpuProgramParameters::AddVectorParam(int index, int type, int dimension, const char* name, int constantBuffer,
                                          PropertyNameSet* outNames)
{
    const int32_t nameID = FastPropertyName::GetID(name);
    // One row, array size 1 and no matrix flag make ReadParameterValueBlock take 16 bytes for this
    // parameter.
    ValueParameter parameter = {nameID, index, 1, type, 1, static_cast<uint8_t>(dimension), 0, 0};
    BlockFor(constantBuffer).push_back(parameter);
    AddToNameSet(outNames, nameID);
    status = kStatusModified;
}

void GpuProgramParameters::AddMatrixParam(int index, int type, const char* name, int rows, int cols, int constantBuffer,
                                          PropertyNameSet* outNames)
{
    int instanceMatrix;
    if (FindBuiltinInstanceMatrix(name, &instanceMatrix))
    {
        // Built-in per-object matrices have one fixed slot each. They enter neither a value block
        // nor outNames, and a second declaration of the same matrix overwrites the first.
        BuiltinMatrixParam& entry = builtinMatrices[instanceMatrix];
        entry.index = index;
        entry.rows = static_cast<int16_t>(rows);
        entry.cols = static_cast<int16_t>(cols);
        entry.cbInfo = 0;
        if (constantBuffer >= 0 && static_cast<size_t>(constantBuffer) < constantBuffers.size())
        {
            const ConstantBuffer& cb = constantBuffers[constantBuffer];
            // Name ID 0x12 with a size of 64 packs to 0x400012. Only the low 16 bits of the name
            // ID are kept.
            entry.cbInfo = (cb.nameID & 0xFFFF) | (cb.size << 16);
        }
        status = kStatusModified;
        return;
    }
    const int32_t nameID = FastPropertyName::GetID(name);
    // The matrix flag makes the reader take 64 bytes whatever the row and column counts are.
    ValueParameter parameter = {nameID, index, 1, type, static_cast<uint8_t>(rows), static_cast<uint8_t>(cols), 1, 0};
    BlockFor(constantBuffer).push_back(parameter);
    AddToNameSet(outNames, nameID);
    status = kStatusModified;
}

void GpuProgramParameters::AddTextureParam(int index, int samplerIndex, const char* name, int dimension,
                                           PropertyNameSet* outNames)
{
    const int32_t nameID = FastPropertyName::GetID(name);
    // Entries stay in call order and repeated names are kept; Finalize does not touch this list.
    textureParams.push_back(TextureParameter{nameID, index, samplerIndex, dimension});
    AddToNameSet(outNames, nameID);
    status = kStatusModified;
}

void GpuProgramParameters::AddImageParam(int unit, const char* name, PropertyNameSet* outNames)
{
    const int32_t nameID = FastPropertyName::GetID(name);
    imageParams.push_back(ImageParameter{nameID, unit});
    AddToNameSet(outNames, nameID);
    status = kStatusModified;
}

void GpuProgramParameters::AddBufferParam(int bindingIndex, const char* name, PropertyNameSet* outNames, int valueA,
                                          int valueB)
{
    const int32_t nameID = FastPropertyName::GetID(name);
    const BufferParameter parameter = {nameID, bindingIndex, valueA, valueB};
    if (IsOpenGLRenderer(renderer) && bindingIndex >= 0)
    {
        // The index comes with the program: it may not make the table grow
        // past what any context binds.
        if (bindingIndex >= kMaxBufferBindings)
        {
            ErrorString(FormatString("Buffer binding %d of %s is out of range", bindingIndex, name));
            // Leaves before the name is reported or the status changes, so a refused buffer has no
            // effect on the layout.
            return;
        }
        // The position in the table is the binding index. Binding 3 on an empty table makes four
        // entries, with 0 to 2 keeping name ID -1 as unused. A later buffer at the same binding
        // replaces the earlier one.
        if (bufferParams.size() < static_cast<size_t>(bindingIndex) + 1)
            bufferParams.resize_initialized(bindingIndex + 1, BufferParameter());
        bufferParams[bindingIndex] = parameter;
    }
    else
    {
        // Other renderers, and negative bindings, just append, so here the position says nothing
        // about the binding.
        bufferParams.push_back(parameter);
    }
    AddToNameSet(outNames, nameID);
    status = kStatusModified;
}

int GpuProgramParameters::AddConstantBuffer(const char* name, int size)
{
    ConstantBuffer cb;
    cb.nameID = FastPropertyName::GetID(name);
    cb.size = size;
    constantBuffers.push_back(std::move(cb));
    status = kStatusModified;
    // This index is what AddVectorParam and AddMatrixParam take as constantBuffer. Names are not
    // compared, so adding the same name twice makes two buffers.
    return static_cast<int>(constantBuffers.size()) - 1;
}

void GpuProgramParameters::Finalize()
{
    // Does nothing for a layout that is new or already finalized.
    if (status != kStatusModified)
        return;
    nameIndex.clear();
    auto addBlock = [this](dynamic_array<ValueParameter>& block, uint64_t blockIndex)
    {
        // The block is sorted before its positions go into the index, since sorting moves the
        // parameters. Positions taken before this call no longer hold.
        std::stable_sort(block.begin(), block.end(),
                         [](const ValueParameter& a, const ValueParameter& b) { return a.nameID < b.nameID; });
        for (size_t i = 0; i < block.size(); ++i)
            nameIndex.push_back(static_cast<uint32_t>(block[i].nameID) | (blockIndex << 32) |
                                (static_cast<uint64_t>(i & 0xFFFF) << 48));
    };
    // 0xFFFF marks the global block. It is added first, so the stable sort below lists it ahead of
    // the constant buffers for a name found in several blocks.
    addBlock(valueParams, 0xFFFF);
    for (size_t cb = 0; cb < constantBuffers.size(); ++cb)
        addBlock(constantBuffers[cb].valueParams, cb & 0xFFFF);
    // Compares the name IDs as signed values, the same order as inside the blocks, so -1 comes
    // before 0.
    std::stable_sort(nameIndex.begin(), nameIndex.end(),
                     [](uint64_t a, uint64_t b)
                     { return static_cast<int32_t>(a & 0xFFFFFFFFu) < static_cast<int32_t>(b & 0xFFFFFFFFu); });
    status = kStatusFinalized;
}

CreatedGpuProgramData::CreatedGpuProgramData() = default;

CreatedGpuProgramData::~CreatedGpuProgramData()
{
    // The record owns both objects. Code that wants to keep one past the record's lifetime has to
    // take the pointer and set the field to null.
    KOVEX_DELETE(params, MemLabel::GfxDevice);
    KOVEX_DELETE(channels, MemLabel::GfxDevice);
}

GpuProgramParameters& CreatedGpuProgramData::GetParams()
{
    // Created on first request, which is also when the layout picks up the renderer of the real
    // device. A record whose params is still null had no layout requested through here.
    if (params == nullptr)
        params = KOVEX_NEW(GpuProgramParameters, MemLabel::GfxDevice)();
    return *params;
}

ChannelAssigns& CreatedGpuProgramData::GetChannels()
{
    if (channels == nullptr)
        channels = KOVEX_NEW(ChannelAssigns, MemLabel::GfxDevice)();
    return *channels;
}

GpuProgramFactories& GetGpuProgramFactories()
{
    static GpuProgramFactories factories;
    return factories;
}

bool IsGpuProgramTypeUsable(int renderer, int programType)
{
    if (programType == 23 || programType == 24)
        return renderer == kGfxRendererMetal;
    if (!IsOpenGLRenderer(renderer))
        return false;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int level = caps.gles.glLevel;
    // Types 2 to 5 depend on a low level or on a capability flag, types 6 to 8 on a higher level
    // alone. Level 3 without flags accepts 3, 4 and 5; level 9 without flags accepts 6 and 7. Type
    // 1 and types 9 to 22 reach the default and are refused.
    switch (programType)
    {
    case 2:
        return level == 4 || caps.gles.supportsES31Programs;
    case 3:
        return level == 3 || level == 4 || caps.gles.supportsES31Programs;
    case 4:
        return (level >= 2 && level <= 4) || caps.gles.supportsES3Programs;
    case 5:
        return (level >= 1 && level <= 4) || caps.gles.supportsES2Programs;
    case 6:
        return level >= 6 && level <= 13;
    case 7:
        return level >= 9 && level <= 13;
    case 8:
        return level >= 11 && level <= 13;
    default:
        return false;
    }
}

GpuProgram* CreateGpuProgram(int renderer, int programType, const char* source, CreatedGpuProgramData& output)
{
    if (programType >= 1 && programType <= 22)
    {
        GpuProgramFactories& factories = GetGpuProgramFactories();
        // An unusable type or a missing factory gives null without a log message; only type
        // numbers outside 1 to 24 reach the error below.
        if (!IsGpuProgramTypeUsable(renderer, programType) || factories.createGLES == nullptr)
            return nullptr;
        return factories.createGLES(programType, source, output);
    }
    if (programType == 23 || programType == 24)
    {
        GpuProgramFactories& factories = GetGpuProgramFactories();
        if (renderer != kGfxRendererMetal || factories.createMetal == nullptr)
            return nullptr;
        return factories.createMetal(programType, source, output);
    }
    ErrorString("GpuProgram creation error: shader program type is unrecognised. You might have a precompiled "
                "shader asset from an old Kovex version.");
    return nullptr;
}

int CheckGpuProgramSupport(int programType)
{
    GfxDevice* device = GetRealGfxDevice();
    const int renderer = device != nullptr ? device->GetRenderer() : kGfxRendererNull;
    // With no device, a null renderer, type 0 or a type above 24 there is no verdict, and the
    // result is 0 as for a usable program. A caller cannot take 0 as proof that creation will
    // succeed.
    if (renderer == kGfxRendererNull || programType == 0 || programType > 24)
        return 0;
    return IsGpuProgramTypeUsable(renderer, programType) ? 0 : 1;
}

void ComputeBuiltinInstanceMatrices(const Matrix4x4f& projection, const Matrix4x4f& worldView, const Matrix4x4f& world,
                                    uint32_t matrices, Matrix4x4f out[kBuiltinInstanceMatrixCount])
{
    // Bit n stands for matrix n of BuiltinInstanceMatrix: a mask of 3 computes only the MVP and MV
    // entries.
    const auto wanted = [matrices](int matrix) { return (matrices & (1u << matrix)) != 0; };
    if (wanted(kBuiltinInstanceMatrixMVP))
    {
        out[kBuiltinInstanceMatrixMVP] = projection;
        out[kBuiltinInstanceMatrixMVP] *= worldView;
    }
    if (wanted(kBuiltinInstanceMatrixMV))
        out[kBuiltinInstanceMatrixMV] = worldView;
    if (wanted(kBuiltinInstanceMatrixTransposeMV))
    {
        out[kBuiltinInstanceMatrixTransposeMV] = worldView;
        out[kBuiltinInstanceMatrixTransposeMV].Transpose();
    }
    if (wanted(kBuiltinInstanceMatrixInverseTransposeMV))
    {
        // The affine inverse relies on a last row of 0, 0, 0, 1, which world and world-view
        // matrices have but a projection need not. It is taken before transposing, because the
        // transpose moves the translation into that row.
        Matrix4x4f::InvertAffine(worldView, out[kBuiltinInstanceMatrixInverseTransposeMV]);
        out[kBuiltinInstanceMatrixInverseTransposeMV].Transpose();
    }
    if (wanted(kBuiltinInstanceMatrixObjectToWorld))
        out[kBuiltinInstanceMatrixObjectToWorld] = world;
    if (wanted(kBuiltinInstanceMatrixWorldToObject))
        Matrix4x4f::InvertAffine(world, out[kBuiltinInstanceMatrixWorldToObject]);
}

const uint8_t* ApplyTextureBlock(const uint8_t* block, GfxDevice& device, ShaderType stage)
{
    int32_t count;
    // Copied out rather than read through a cast, as the buffer position need not be aligned for
    // an int32.
    memcpy(&count, block, sizeof(count));
    block += sizeof(count);
    if (count > 0)
        device.SetTextures(stage, count, reinterpret_cast<const TextureBinding*>(block));
    // A count of zero or less binds nothing and moves past the count word only, so a negative
    // count cannot move the position backwards. A count of 2 moves 4 bytes plus two bindings.
    return block + static_cast<size_t>(count > 0 ? count : 0) * sizeof(TextureBinding);
}

bool IsUniformArrayName(const char* name, size_t length, int arraySize, bool* endsWithIndex)
{
    // At least one character must precede the suffix, so "[0]" alone does not match. "lights[0]"
    // of size 1 is an array and sets endsWithIndex; "lights" of size 8 is an array and clears it.
    // The length bounds the comparison, so the name needs no terminator.
    const bool indexed = length >= 4 && memcmp(name + length - 3, "[0]", 3) == 0;
    if (endsWithIndex != nullptr)
        *endsWithIndex = indexed;
    return indexed || arraySize > 1;
}
