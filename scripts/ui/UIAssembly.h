// The UI assembly ("KovexEngine.UI.dll"): its registration with the
// managed runtime (after the engine's assembly, whose classes it derives
// from) and its entry from the engine, the canvases' will-render
// notification, which runs every subscriber (the canvas update registry
// first of all) in subscription order.
#pragma once

#include <vector>

#include "platform/zarvik/Generated.h"

namespace KovexEngine::UI
{
ZarvikImage* RegisterUIAssembly();
void SendWillRenderCanvases();

// Stored fields that older data holds under an earlier name.
struct FormerFieldName
{
    const char* className;
    const char* field;
    const char* formerName;
};
const std::vector<FormerFieldName>& FormerFieldNames();
}
