// The UI assembly ("KovexEngine.UI.dll"): its registration with the
// managed runtime, after the engine's assembly, whose classes it derives
// from. The engine enters it through the canvases' will-render event, to
// which the canvas update registry subscribes.
#pragma once

#include <vector>

#include "platform/zarvik/ManagedCode.h"

namespace KovexEngine::UI
{
ZarvikImage* RegisterUIAssembly();

// Stored fields that older data holds under an earlier name.
struct FormerFieldName
{
    const char* className;
    const char* field;
    const char* formerName;
};
const std::vector<FormerFieldName>& FormerFieldNames();
}
