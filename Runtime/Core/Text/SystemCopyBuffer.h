// The process-wide copy buffer of the immediate-mode GUI's clipboard calls.
// It is the engine's own text, not connected to any system pasteboard.
#pragma once

#include "Runtime/Core/Strings/EngineString.h"

EngineString GetSystemCopyBuffer();
void SetSystemCopyBuffer(std::string_view text);
