/*
 * Turns a program's parameter list into one flat byte buffer that a device can read without
 * knowing about property sheets. Value parameters come first, then those of each constant buffer,
 * with -1 closing each block; a texture count and 12-byte texture bindings follow, then buffer
 * entries and a last -1. The full form writes an entry for each parameter and can note where
 * values may be replaced on replay, while the sheet form leaves out what the sheet lacks.
 * ApplyPropertySheet builds the sheet form for the stages of the bound program and hands it to the
 * device.
 */
#include "Runtime/Shaders/ProgramParameterValues.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Growing out may move its storage, so data must not point into out, and the write address is
// taken after the resize.
void AppendParameterBytes(dynamic_array<uint8_t>& out, const void* data, size_t size)
{
    const size_t at = out.size();
    out.resize_uninitialized(at + size);
    memcpy(out.data() + at, data, size);
}

void AppendParameterInt(dynamic_array<uint8_t>& out, int32_t value)
{
    AppendParameterBytes(out, &value, sizeof(value));
}

// A parameter of dimension 5 takes a texture of any dimension; otherwise the two numbers must be
// equal.
bool ParameterTextureDimensionAccepts(int parameterDimension, int textureDimension)
{
    return parameterDimension == 5 || parameterDimension == textureDimension;
}

// Appends value blocks to out and, when patches is not null, records where each value that did not
// come from the material landed. It keeps references and pointers to the caller's objects, so it
// must not outlive them.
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
        // Global and built-in values are recorded with their place in the sheet. Any other source
        // keeps -1, which makes PropertySheetPatchValues search by nameID instead.
        int32_t sheetOffset = -1;
        if (source == kShaderValueFromGlobal || source == kShaderValueFromBuiltin)
            sheetOffset = ShaderValueLocationIndex(location);
        // Positions count from the start of out, and patchBase shifts them to where the buffer
        // will lie in the larger data. With patchBase 100 and position 4, the record names byte
        // 104.
        patches->records[kind].push_back(GpuProgramPatchRecord{
            sheetOffset, nameID, patchBase + static_cast<int64_t>(position), textureIndex, samplerIndex});
    }

    void WriteBlock(const dynamic_array<ValueParameter>& block)
    {
        for (const ValueParameter& p : block)
        {
            AppendParameterInt(out, p.index);
            // Taken after the index is written, so a patch replaces the value and leaves the index
            // alone. A float entry that starts at byte 0 has its value at byte 4 and ends at byte
            // 20.
            const size_t position = out.size();
            const FastPropertyName name(p.nameID);
            ShaderValueLocation location = kShaderValueLocationUnset;
            // The array test comes before the colCount test, so an array of floats also takes the
            // 64-byte form.
            if (p.isMatrix || p.arraySize > 1)
            {
                const Matrix4x4f* m = LookupMatrixProperty(material, global, name, &location);
                AppendParameterBytes(out, m->GetPtr(), 64);
                Patch(GpuProgramPatchInfo::kMatrix, location, p.nameID, position);
            }
            else if (p.colCount == 1)
            {
                // A single float is padded with zeros to 16 bytes, so that it takes as much room
                // as a vector and a reader needs just two value sizes, 16 and 64.
                const float value[4] = {LookupFloatProperty(material, global, name, &location), 0, 0, 0};
                AppendParameterBytes(out, value, 16);
                Patch(GpuProgramPatchInfo::kFloat, location, p.nameID, position);
            }
            else
            {
                const Vector4f* v = LookupVectorProperty(material, global, name, &location);
                const float value[4] = {v->x, v->y, v->z, v->w};
                AppendParameterBytes(out, value, 16);
                Patch(GpuProgramPatchInfo::kVector, location, p.nameID, position);
            }
        }
        // Written for an empty block too, so the reader meets one -1 for valueParams and one for
        // each constant buffer, in order.
        AppendParameterInt(out, -1);
    }
};
}

void WriteProgramValues(GpuProgramParameters& parameters, const ShaderPropertySheet* material,
                        const ShaderPropertySheet* global, dynamic_array<uint8_t>& out, int64_t patchBaseOffset,
                        GpuProgramPatchInfo* patchInfo, bool* hasMissingTextures)
{
    // Must come before the parameter lists are walked, as it may still change them; this is why
    // parameters is not const.
    parameters.FinalizeIfNeeded();
    ParameterBufferWriter writer{material, global, out, patchBaseOffset, patchInfo};
    writer.WriteBlock(parameters.valueParams);
    for (const ConstantBuffer& cb : parameters.constantBuffers)
        writer.WriteBlock(cb.valueParams);

    // Every texture parameter gets a binding below, found or not, so the count can be written up
    // front.
    AppendParameterInt(out, static_cast<int32_t>(parameters.textureParams.size()));
    for (size_t i = 0; i < parameters.textureParams.size(); ++i)
    {
        const TextureParameter& t = parameters.textureParams[i];
        ShaderValueLocation location = kShaderValueLocationUnset;
        const BuiltinTextureEntry* entry =
            LookupTextureProperty(material, global, FastPropertyName(t.nameID), t.dimension, &location);
        const uint32_t source = ShaderValueLocationSource(location);
        if (source == kShaderValueDefault || source == kShaderValueNoName)
        {
            // The flag is raised here but not cleared, so the caller has to set it to false before
            // the call.
            if (hasMissingTextures != nullptr)
                *hasMissingTextures = true;
        }
        // A replay writes the whole 12-byte binding, so its patch names the
        // start of the record, not the texture word in it.
        const size_t position = out.size();
        AppendParameterInt(out, t.index);
        AppendParameterInt(out, t.samplerIndex);
        AppendParameterInt(out, entry != nullptr ? entry->texture : 0);
        // Only textures a replay can look up again are patched: a missing
        // one has no source, and a patch would overwrite its default
        // binding with zeros.
        if (patchInfo != nullptr && (source == kShaderValueFromGlobal || source == kShaderValueFromBuiltin))
        {
            const int32_t sheetOffset = ShaderValueLocationIndex(location);
            // A built-in has its index with the top two bits set in place of a property name, so
            // index 5 is stored as 0xC0000005. A global texture keeps its nameID.
            const int32_t nameField =
                source == kShaderValueFromBuiltin ? sheetOffset | static_cast<int32_t>(0xC0000000u) : t.nameID;
            patchInfo->records[GpuProgramPatchInfo::kTexture].push_back(GpuProgramPatchRecord{
                sheetOffset, nameField, patchBaseOffset + static_cast<int64_t>(position), t.index, t.samplerIndex});
        }
    }

    // Buffers have no count. Each is keyed by its position j in bufferParams, so two buffers give
    // 0, value, 1, value, and then the closing -1.
    for (size_t j = 0; j < parameters.bufferParams.size(); ++j)
    {
        AppendParameterInt(out, static_cast<int32_t>(j));
        const size_t position = out.size();
        ShaderValueLocation location = kShaderValueLocationUnset;
        const uint32_t value =
            LookupBufferProperty(material, global, FastPropertyName(parameters.bufferParams[j].nameID), &location);
        AppendParameterInt(out, static_cast<int32_t>(value));
        writer.Patch(GpuProgramPatchInfo::kBuffer, location, parameters.bufferParams[j].nameID, position);
    }
    AppendParameterInt(out, -1);
}

// Follows the block order of WriteProgramValues, but a parameter the sheet does not hold leaves no
// entry, so the device keeps what it had for it. No patches are recorded.
void WriteProgramSheetValues(GpuProgramParameters& parameters, const ShaderPropertySheet& sheet,
                             dynamic_array<uint8_t>& out)
{
    parameters.FinalizeIfNeeded();
    auto writeBlock = [&](const dynamic_array<ValueParameter>& block)
    {
        for (const ValueParameter& p : block)
        {
            const FastPropertyName name(p.nameID);
            // Starts as zeros because a float fills just the first 4 bytes, while 16 are written.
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
            if (offset < 0 ||
                static_cast<size_t>(offset) + (p.colCount == 1 && !p.isMatrix ? 4 : size) > sheet.GetValueBufferSize())
                continue;
            if (p.isMatrix || p.arraySize > 1 || p.colCount != 1)
                memcpy(value, sheet.GetValueBuffer() + offset, size);
            AppendParameterInt(out, p.index);
            AppendParameterBytes(out, value, size);
        }
        AppendParameterInt(out, -1);
    };
    writeBlock(parameters.valueParams);
    for (const ConstantBuffer& cb : parameters.constantBuffers)
        writeBlock(cb.valueParams);

    // The number of textures is not known until the sheet has been searched, so a zero holds the
    // place. The position is kept as an offset because later appends may move the storage.
    const size_t countAt = out.size();
    int32_t count = 0;
    AppendParameterInt(out, 0);
    for (const TextureParameter& t : parameters.textureParams)
    {
        const int offset = sheet.FindTextureProperty(FastPropertyName(t.nameID));
        if (offset < 0 || static_cast<size_t>(offset) + sizeof(ShaderTextureRecord) > sheet.GetValueBufferSize())
            continue;
        const ShaderTextureRecord& record = sheet.GetTextureRecordAt(offset);
        // A record without a texture, or with one of the wrong dimension, is passed over, so it
        // does not replace the binding already in use.
        if (record.texture == 0 || !ParameterTextureDimensionAccepts(t.dimension, record.dimension))
            continue;
        AppendParameterInt(out, t.index);
        AppendParameterInt(out, t.samplerIndex);
        AppendParameterInt(out, record.texture);
        ++count;
    }
    memcpy(out.data() + countAt, &count, sizeof(count));
    // The sheet form writes no buffer entries, so this -1 stands for an empty buffer list.
    AppendParameterInt(out, -1);
}

void ApplyPropertySheet(GfxDevice& device, const ShaderPropertySheet& sheet, bool shared)
{
    // Every stage with parameters of its own takes the sheet in its own
    // layout; parameters bound at several stages take it once.
    const GpuProgramParameters* applied[kShaderTypeCount] = {};
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        // Null for a stage without parameters. The search covers the earlier stages alone, so if
        // stages 0 and 1 share one object, stage 1 is skipped.
        const GpuProgramParameters* parameters = device.GetActiveStageParameters(static_cast<ShaderType>(stage));
        if (parameters == nullptr || std::find(applied, applied + stage, parameters) != applied + stage)
            continue;
        applied[stage] = parameters;
        dynamic_array<uint8_t> values(MemLabel::TempAlloc);
        // The cast is needed because writing may first finalize the parameters. The values are
        // freed at the end of this pass through the loop, so the pointer given to the device is
        // good just for the call.
        WriteProgramSheetValues(const_cast<GpuProgramParameters&>(*parameters), sheet, values);
        device.ApplyStageParameterValues(static_cast<ShaderType>(stage), values.data(), shared);
    }
}
