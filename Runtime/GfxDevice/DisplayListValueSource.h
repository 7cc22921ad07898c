// The property values a display list's replay takes. The list knows only
// where a value lies in its bytes and which property it comes from; the
// shader code answers over its property sheet.
#pragma once

#include "Runtime/GfxDevice/GpuProgram.h"

class DisplayListValueSource
{
public:
    virtual ~DisplayListValueSource() = default;
    // A value is found at its offset in the sheet, or by name when the
    // offset is -1. Writes 4 (float, buffer), 16 (vector), 64 (matrix) or 12
    // (texture binding) bytes; false when the sheet has no such value.
    virtual bool GetValue(int kind, const GpuProgramPatchRecord& patch, void* out) const = 0;
};
