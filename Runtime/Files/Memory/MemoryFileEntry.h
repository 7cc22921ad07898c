// An entry through which a FileAccessor opens a buffer as a file: the bytes
// are wrapped without copying, and closing the accessor frees the file (and
// the bytes, when ownership was given).
#pragma once

#include "Runtime/Core/Memory/MemLabel.h"
#include "Runtime/Files/FileSystemEntry.h"

#include <cstdint>

FileSystemEntry CreateMemoryFileEntry(MemLabel label, uint32_t mode, void* bytes, uint64_t size, bool takeOwnership);
