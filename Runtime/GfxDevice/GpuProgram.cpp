#include "Runtime/GfxDevice/GpuProgram.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

GpuProgram::GpuProgram() = default;
GpuProgram::~GpuProgram() = default;

GpuProgramParameters::GpuProgramParameters() : renderer(kGfxRendererOpenGLES3x)
{
    if (GfxDevice* device = GetRealGfxDevice())
        renderer = device->GetRenderer();
}

namespace
{
void AddToNameSet(PropertyNameSet* names, int32_t nameID)
{
    if (names == nullptr || !(nameID == -1 || nameID < 0x40000000))
        return;
    auto at = std::lower_bound(names->begin(), names->end(), nameID);
    if (at == names->end() || *at != nameID)
        names->insert(at, nameID);
}

void AppendBytes(dynamic_array<uint8_t>& out, const void* data, size_t size)
{
    const size_t at = out.size();
    out.resize_uninitialized(at + size);
    memcpy(out.data() + at, data, size);
}

void AppendInt(dynamic_array<uint8_t>& out, int32_t value)
{
    AppendBytes(out, &value, sizeof(value));
}

bool TextureDimensionAccepts(int parameterDimension, int textureDimension)
{
    return parameterDimension == 5 || parameterDimension == textureDimension;
}
}

dynamic_array<ValueParameter>& GpuProgramParameters::BlockFor(int constantBuffer)
{
    if (constantBuffer >= 0 && static_cast<size_t>(constantBuffer) < constantBuffers.size())
        return constantBuffers[constantBuffer].valueParams;
    return valueParams;
}

void GpuProgramParameters::AddVectorParam(int index, int type, int dimension, const char* name, int constantBuffer,
                                          PropertyNameSet* outNames)
{
    const int32_t nameID = FastPropertyName::GetID(name);
    ValueParameter parameter = {nameID, index, 1, type, 1, static_cast<uint8_t>(dimension), 0, 0};
    BlockFor(constantBuffer).push_back(parameter);
    AddToNameSet(outNames, nameID);
    status = kStatusModified;
}

void GpuProgramParameters::AddMatrixParam(int index, int type, const char* name, int rows, int cols,
                                          int constantBuffer, PropertyNameSet* outNames)
{
    int instanceMatrix;
    if (FindBuiltinInstanceMatrix(name, &instanceMatrix))
    {
        BuiltinMatrixParam& entry = builtinMatrices[instanceMatrix];
        entry.index = index;
        entry.rows = static_cast<int16_t>(rows);
        entry.cols = static_cast<int16_t>(cols);
        entry.cbInfo = 0;
        if (constantBuffer >= 0 && static_cast<size_t>(constantBuffer) < constantBuffers.size())
        {
            const ConstantBuffer& cb = constantBuffers[constantBuffer];
            entry.cbInfo = (cb.nameID & 0xFFFF) | (cb.size << 16);
        }
        status = kStatusModified;
        return;
    }
    const int32_t nameID = FastPropertyName::GetID(name);
    ValueParameter parameter = {nameID, index, 1, type, static_cast<uint8_t>(rows), static_cast<uint8_t>(cols), 1, 0};
    BlockFor(constantBuffer).push_back(parameter);
    AddToNameSet(outNames, nameID);
    status = kStatusModified;
}

void GpuProgramParameters::AddTextureParam(int index, int samplerIndex, const char* name, int dimension,
                                           PropertyNameSet* outNames)
{
    const int32_t nameID = FastPropertyName::GetID(name);
    textureParams.push_back(TextureParameter{nameID, index, samplerIndex, dimension});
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
            return;
        }
        if (bufferParams.size() < static_cast<size_t>(bindingIndex) + 1)
            bufferParams.resize_initialized(bindingIndex + 1, BufferParameter());
        bufferParams[bindingIndex] = parameter;
    }
    else
    {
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
    return static_cast<int>(constantBuffers.size()) - 1;
}

void GpuProgramParameters::Finalize()
{
    if (status != kStatusModified)
        return;
    nameIndex.clear();
    auto addBlock = [this](dynamic_array<ValueParameter>& block, uint64_t blockIndex) {
        std::stable_sort(block.begin(), block.end(),
                         [](const ValueParameter& a, const ValueParameter& b) { return a.nameID < b.nameID; });
        for (size_t i = 0; i < block.size(); ++i)
            nameIndex.push_back(static_cast<uint32_t>(block[i].nameID) | (blockIndex << 32) |
                                (static_cast<uint64_t>(i & 0xFFFF) << 48));
    };
    addBlock(valueParams, 0xFFFF);
    for (size_t cb = 0; cb < constantBuffers.size(); ++cb)
        addBlock(constantBuffers[cb].valueParams, cb & 0xFFFF);
    std::stable_sort(nameIndex.begin(), nameIndex.end(), [](uint64_t a, uint64_t b) {
        return static_cast<int32_t>(a & 0xFFFFFFFFu) < static_cast<int32_t>(b & 0xFFFFFFFFu);
    });
    status = kStatusFinalized;
}

namespace
{
struct ParameterBufferWriter
{
    const ShaderPropertySheet* material;
    const ShaderPropertySheet* global;
    dynamic_array<uint8_t>& out;
    int64_t patchBase;
    GpuProgramPatchInfo* patches;

    void Patch(int kind, ShaderValueLocation location, int32_t nameID, size_t position, int32_t textureIndex = 0,
               int32_t samplerIndex = 0)
    {
        if (patches == nullptr)
            return;
        const uint32_t source = ShaderValueLocationSource(location);
        if (source == kShaderValueFromMaterial)
            return;
        int32_t sheetOffset = -1;
        if (source == kShaderValueFromGlobal || source == kShaderValueFromBuiltin)
            sheetOffset = ShaderValueLocationIndex(location);
        patches->records[kind].push_back(GpuProgramPatchRecord{
            sheetOffset, nameID, patchBase + static_cast<int64_t>(position), textureIndex, samplerIndex});
    }

    void WriteBlock(const dynamic_array<ValueParameter>& block)
    {
        for (const ValueParameter& p : block)
        {
            AppendInt(out, p.index);
            const size_t position = out.size();
            const FastPropertyName name(p.nameID);
            ShaderValueLocation location = kShaderValueLocationUnset;
            if (p.isMatrix || p.arraySize > 1)
            {
                const Matrix4x4f* m = LookupMatrixProperty(material, global, name, &location);
                AppendBytes(out, m->GetPtr(), 64);
                Patch(GpuProgramPatchInfo::kMatrix, location, p.nameID, position);
            }
            else if (p.colCount == 1)
            {
                const float value[4] = {LookupFloatProperty(material, global, name, &location), 0, 0, 0};
                AppendBytes(out, value, 16);
                Patch(GpuProgramPatchInfo::kFloat, location, p.nameID, position);
            }
            else
            {
                const Vector4f* v = LookupVectorProperty(material, global, name, &location);
                const float value[4] = {v->x, v->y, v->z, v->w};
                AppendBytes(out, value, 16);
                Patch(GpuProgramPatchInfo::kVector, location, p.nameID, position);
            }
        }
        AppendInt(out, -1);
    }
};
}

void GpuProgramParameters::WriteValues(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                                       dynamic_array<uint8_t>& out, int64_t patchBaseOffset,
                                       GpuProgramPatchInfo* patchInfo, bool* hasMissingTextures)
{
    FinalizeIfNeeded();
    ParameterBufferWriter writer{material, global, out, patchBaseOffset, patchInfo};
    writer.WriteBlock(valueParams);
    for (const ConstantBuffer& cb : constantBuffers)
        writer.WriteBlock(cb.valueParams);

    AppendInt(out, static_cast<int32_t>(textureParams.size()));
    for (size_t i = 0; i < textureParams.size(); ++i)
    {
        const TextureParameter& t = textureParams[i];
        ShaderValueLocation location = kShaderValueLocationUnset;
        const BuiltinTextureEntry* entry =
            LookupTextureProperty(material, global, FastPropertyName(t.nameID), t.dimension, &location);
        const uint32_t source = ShaderValueLocationSource(location);
        if (source == kShaderValueDefault || source == kShaderValueNoName)
        {
            if (hasMissingTextures != nullptr)
                *hasMissingTextures = true;
        }
        AppendInt(out, t.index);
        AppendInt(out, t.samplerIndex);
        const size_t position = out.size();
        AppendInt(out, entry != nullptr ? entry->texture : 0);
        if (patchInfo != nullptr && source != kShaderValueFromMaterial)
        {
            int32_t nameField = t.nameID;
            int32_t sheetOffset = -1;
            if (source == kShaderValueFromBuiltin)
            {
                sheetOffset = ShaderValueLocationIndex(location);
                nameField = sheetOffset | static_cast<int32_t>(0xC0000000u);
            }
            else if (source == kShaderValueFromGlobal)
            {
                sheetOffset = ShaderValueLocationIndex(location);
            }
            patchInfo->records[GpuProgramPatchInfo::kTexture].push_back(GpuProgramPatchRecord{
                sheetOffset, nameField, patchBaseOffset + static_cast<int64_t>(position), t.index,
                t.samplerIndex});
        }
    }

    for (size_t j = 0; j < bufferParams.size(); ++j)
    {
        AppendInt(out, static_cast<int32_t>(j));
        const size_t position = out.size();
        ShaderValueLocation location = kShaderValueLocationUnset;
        const uint32_t value = LookupBufferProperty(material, global, FastPropertyName(bufferParams[j].nameID),
                                                    &location);
        AppendInt(out, static_cast<int32_t>(value));
        writer.Patch(GpuProgramPatchInfo::kBuffer, location, bufferParams[j].nameID, position);
    }
    AppendInt(out, -1);
}

void GpuProgramParameters::WriteSheetValues(const ShaderPropertySheet& sheet, dynamic_array<uint8_t>& out)
{
    FinalizeIfNeeded();
    auto writeBlock = [&](const dynamic_array<ValueParameter>& block) {
        for (const ValueParameter& p : block)
        {
            const FastPropertyName name(p.nameID);
            float value[16] = {};
            size_t size = 16;
            int offset;
            if (p.isMatrix || p.arraySize > 1)
            {
                offset = sheet.FindMatrixOffset(name);
                size = 64;
            }
            else if (p.colCount == 1)
            {
                offset = sheet.FindFloatOffset(name);
                if (offset >= 0 && static_cast<size_t>(offset) + 4 <= sheet.GetValueBufferSize())
                    memcpy(value, sheet.GetValueBuffer() + offset, 4);
            }
            else
            {
                offset = sheet.FindVectorOffset(name);
            }
            if (offset < 0 || static_cast<size_t>(offset) + (p.colCount == 1 && !p.isMatrix ? 4 : size) >
                                  sheet.GetValueBufferSize())
                continue;
            if (p.isMatrix || p.arraySize > 1 || p.colCount != 1)
                memcpy(value, sheet.GetValueBuffer() + offset, size);
            AppendInt(out, p.index);
            AppendBytes(out, value, size);
        }
        AppendInt(out, -1);
    };
    writeBlock(valueParams);
    for (const ConstantBuffer& cb : constantBuffers)
        writeBlock(cb.valueParams);

    const size_t countAt = out.size();
    int32_t count = 0;
    AppendInt(out, 0);
    for (const TextureParameter& t : textureParams)
    {
        const int offset = sheet.FindTextureProperty(FastPropertyName(t.nameID));
        if (offset < 0 || static_cast<size_t>(offset) + sizeof(ShaderTextureRecord) > sheet.GetValueBufferSize())
            continue;
        const ShaderTextureRecord& record = sheet.GetTextureRecordAt(offset);
        if (record.texture == 0 || !TextureDimensionAccepts(t.dimension, record.dimension))
            continue;
        AppendInt(out, t.index);
        AppendInt(out, t.samplerIndex);
        AppendInt(out, record.texture);
        ++count;
    }
    memcpy(out.data() + countAt, &count, sizeof(count));
    AppendInt(out, -1);
}

CreatedGpuProgramData::CreatedGpuProgramData() = default;

CreatedGpuProgramData::~CreatedGpuProgramData()
{
    KOVEX_DELETE(params, MemLabel::GfxDevice);
    KOVEX_DELETE(channels, MemLabel::GfxDevice);
}

GpuProgramParameters& CreatedGpuProgramData::GetParams()
{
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
    switch (programType)
    {
        case 2: return level == 4 || caps.gles.supportsES31Programs;
        case 3: return level == 3 || level == 4 || caps.gles.supportsES31Programs;
        case 4: return (level >= 2 && level <= 4) || caps.gles.supportsES3Programs;
        case 5: return (level >= 1 && level <= 4) || caps.gles.supportsES2Programs;
        case 6: return level >= 6 && level <= 13;
        case 7: return level >= 9 && level <= 13;
        case 8: return level >= 11 && level <= 13;
        default: return false;
    }
}

GpuProgram* CreateGpuProgram(int renderer, int programType, const char* source, CreatedGpuProgramData& output)
{
    if (programType >= 1 && programType <= 22)
    {
        GpuProgramFactories& factories = GetGpuProgramFactories();
        if (!IsGpuProgramTypeUsable(renderer, programType) || factories.createGLES == nullptr)
            return nullptr;
        return factories.createGLES(programType, source, output);
    }
    if (programType == 23 || programType == 24)
    {
        GpuProgramFactories& factories = GetGpuProgramFactories();
        if (renderer != kGfxRendererMetal || factories.createMetal == nullptr)
            return nullptr;
        return factories.createMetal(programType, source);
    }
    ErrorString("GpuProgram creation error: shader program type is unrecognised. You might have a precompiled "
                "shader asset from an old Kovex version.");
    return nullptr;
}

int CheckGpuProgramSupport(int programType)
{
    GfxDevice* device = GetRealGfxDevice();
    const int renderer = device != nullptr ? device->GetRenderer() : kGfxRendererNull;
    if (renderer == kGfxRendererNull || programType == 0 || programType > 24)
        return 0;
    return IsGpuProgramTypeUsable(renderer, programType) ? 0 : 1;
}

const uint8_t* ApplyTextureBlock(const uint8_t* block, GfxDevice& device, ShaderType stage)
{
    int32_t count;
    memcpy(&count, block, sizeof(count));
    block += sizeof(count);
    if (count > 0)
        device.SetTextures(stage, count, reinterpret_cast<const TextureBinding*>(block));
    return block + static_cast<size_t>(count > 0 ? count : 0) * sizeof(TextureBinding);
}

bool IsUniformArrayName(const char* name, size_t length, int arraySize, bool* endsWithIndex)
{
    const bool indexed = length >= 4 && memcmp(name + length - 3, "[0]", 3) == 0;
    if (endsWithIndex != nullptr)
        *endsWithIndex = indexed;
    return indexed || arraySize > 1;
}
