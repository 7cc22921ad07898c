// Parameter buffers written from property sheets: the shader side reads the
// material's and the global sheet for a program's parameters and hands the
// device the raw values (the buffer form is described in GpuProgram.h).
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"

class GfxDevice;
class GpuProgramParameters;
class ShaderPropertySheet;
struct GpuProgramPatchInfo;

// The full buffer of one draw: every parameter, looked up in the material
// sheet, then the global one, then the built-ins. Patch records (for values
// not from the material) are made against patchBaseOffset when patchInfo is
// given; hasMissingTextures is set when a texture fell back to a default.
void WriteProgramValues(GpuProgramParameters& parameters, const ShaderPropertySheet* material,
                        const ShaderPropertySheet* global, dynamic_array<uint8_t>& out, int64_t patchBaseOffset,
                        GpuProgramPatchInfo* patchInfo, bool* hasMissingTextures);

// The sheet form: only the values and textures the sheet itself holds.
void WriteProgramSheetValues(GpuProgramParameters& parameters, const ShaderPropertySheet& sheet,
                             dynamic_array<uint8_t>& out);

// Applies a renderer's own sheet to the program the device has bound, in the
// sheet form; nothing when no program is bound.
void ApplyPropertySheet(GfxDevice& device, const ShaderPropertySheet& sheet, bool shared = false);
// The same for a sheet that render nodes share with their renderer: a
// threaded device keeps its own copy of the values.
inline void ApplySharedPropertySheet(GfxDevice& device, const ShaderPropertySheet& sheet)
{
    ApplyPropertySheet(device, sheet, true);
}
