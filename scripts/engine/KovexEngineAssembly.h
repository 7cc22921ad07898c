// KovexEngine.dll: registers the engine's script API with the managed
// runtime, once; the program calls it before the scripting manager opens
// its assemblies (the classes are found by name from then on).
#pragma once

#include "platform/zarvik/Metadata.h"

namespace KovexEngine
{
ZarvikImage* RegisterKovexEngineAssembly();
}
