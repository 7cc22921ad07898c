// The values a display list's replay takes from a property sheet: the one
// the list was recorded against (usually the global sheet), whose offsets the
// recorded patches name, or any sheet, where patches without an offset are
// found by property name.
#pragma once

#include "Runtime/GfxDevice/DisplayListValueSource.h"

class ShaderPropertySheet;

class PropertySheetPatchValues : public DisplayListValueSource
{
public:
    explicit PropertySheetPatchValues(const ShaderPropertySheet& sheet) : sheet(sheet) {}

    bool GetValue(int kind, const GpuProgramPatchRecord& patch, void* out) const override;

private:
    const ShaderPropertySheet& sheet;
};
