// The LZMA decoder for blocks stored as 5 property bytes followed directly by
// the coded data (no size field, end mark optional). One call, or as a
// stream fed piece by piece. The decoder's memory comes from the engine's
// allocator under the File label.
#pragma once

#include "Runtime/Files/Archive/Compressor.h"

class LzmaDecompressor : public IDecompressor
{
public:
    int GetType() override { return 1; }
    // Source size out: bytes consumed, the properties included.
    bool Decompress(const void* source, size_t* sourceSize, void* destination, size_t* destinationSize) override;
    bool BeginStream(void** state) override;
    void EndStream(void* state) override;
    bool DecompressStream(void* state, const void* source, size_t* sourceSize, void* destination,
                          size_t* destinationSize, bool finish) override;

    // A stream that will never produce more than this many bytes needs no
    // larger dictionary than that, whatever its properties ask for; set
    // before the first DecompressStream. 0 (the default) leaves the
    // properties' size.
    static void SetStreamOutputLimit(void* state, uint64_t limit);
};
