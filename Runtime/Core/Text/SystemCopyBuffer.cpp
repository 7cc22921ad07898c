#include "Runtime/Core/Text/SystemCopyBuffer.h"

namespace
{
// Read and written by the immediate-mode GUI on the main thread only.
EngineString& CopyBuffer()
{
    static EngineString buffer;
    return buffer;
}
} // namespace

EngineString GetSystemCopyBuffer()
{
    return CopyBuffer();
}

void SetSystemCopyBuffer(std::string_view text)
{
    CopyBuffer() = text;
}
