// The byte copy shared by every file copy: one buffer of at most 64 KiB of
// temporary memory, whatever the file's size.
#pragma once

#include <cstdint>

class FileAccessor;

constexpr uint64_t kFileCopyBufferSize = 65536;

// Copies `size` bytes from the source's position to the destination's and
// closes the destination; true when every byte arrived and the close
// succeeded. A read that yields nothing, or a write that stores fewer bytes
// than it was given, ends the copy with false: the file shrank or the
// destination is full, and going on would loop or leave a gap.
bool CopyThroughBuffer(FileAccessor& source, FileAccessor& destination, uint64_t size);
