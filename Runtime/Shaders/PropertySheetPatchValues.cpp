/*
 * Answers a replay's request for one value by finding its offset in the sheet, checking that it
 * lies inside the value buffer and copying it out. Textures are turned into a complete binding on
 * the way.
 */
#include "Runtime/Shaders/PropertySheetPatchValues.h"

#include <cstring>

#include "Runtime/GfxDevice/Base/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/GfxDevice/DefaultTextureHooks.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
int FindOffsetByName(const ShaderPropertySheet& sheet, int kind, FastPropertyName name)
{
    switch (kind)
    {
    case GpuProgramPatchInfo::kFloat:
        return sheet.FindFloatOffset(name);
    case GpuProgramPatchInfo::kVector:
        return sheet.FindVectorOffset(name);
    case GpuProgramPatchInfo::kMatrix:
        return sheet.FindMatrixOffset(name);
    case GpuProgramPatchInfo::kBuffer:
        return sheet.FindBufferOffset(name);
    default:
        // Textures are taken only where the recording found them.
        return -1;
    }
}

// The bytes a value of each kind takes in the sheet.
const size_t kSheetValueSize[GpuProgramPatchInfo::kKindCount] = {4, 16, 64, sizeof(ShaderTextureRecord), 4};
}

bool PropertySheetPatchValues::GetValue(int kind, const GpuProgramPatchRecord& patch, void* out) const
{
    if (kind < 0 || kind >= GpuProgramPatchInfo::kKindCount)
        return false;
    const int offset =
        patch.sheetOffset >= 0 ? patch.sheetOffset : FindOffsetByName(sheet, kind, FastPropertyName(patch.nameID));
    // An offset recorded against another sheet may lie outside this one.
    if (offset < 0 || static_cast<size_t>(offset) + kSheetValueSize[kind] > sheet.GetValueBufferSize())
        return false;
    if (kind != GpuProgramPatchInfo::kTexture)
    {
        memcpy(out, sheet.GetValueBuffer() + offset, kSheetValueSize[kind]);
        return true;
    }
    const ShaderTextureRecord& record = sheet.GetTextureRecordAt(offset);
    // The slots come from the patch and the texture from the sheet, so out must have room for a
    // whole TextureBinding.
    const TextureBinding binding{patch.textureIndex, patch.samplerIndex,
                                 TextureOrDefault(record.texture, record.dimension)};
    memcpy(out, &binding, sizeof(binding));
    return true;
}
