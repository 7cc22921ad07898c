#include "Runtime/Files/Utilities/CopyThroughBuffer.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Files/FileAccessor.h"

#include <algorithm>

bool CopyThroughBuffer(FileAccessor& source, FileAccessor& destination, uint64_t size)
{
    if (size == 0)
        return true;
    const uint64_t bufferSize = std::min(size, kFileCopyBufferSize);
    void* buffer = KOVEX_MALLOC(MemLabel::TempAlloc, bufferSize);
    if (buffer == nullptr)
        return false;

    bool copied = true;
    uint64_t written = 0;
    while (written < size)
    {
        uint64_t read = 0;
        if (!source.Read(std::min(bufferSize, size - written), buffer, &read) || read == 0)
        {
            copied = false;
            break;
        }
        uint64_t stored = 0;
        if (!destination.Write(read, buffer, &stored) || stored != read)
        {
            copied = false;
            break;
        }
        written += stored;
    }
    KOVEX_FREE(MemLabel::TempAlloc, buffer);
    return copied && destination.Close();
}
