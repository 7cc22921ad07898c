// The LZMA coder of the archive creator: blocks are written as 5 property
// bytes followed directly by the coded data with an end mark, which the
// LZMA decompressor reads in one call or as a stream. Levels are the
// library's presets (0-9).
#pragma once

#include "Runtime/Files/Archive/Compressor.h"

class LzmaCompressor : public ICompressor
{
public:
    int GetType() override { return 1; }
    size_t GetMaxCompressedSize(size_t size) override;
    bool Compress(const void* source, size_t sourceSize, void* destination, size_t* destinationSize,
                  int level) override;
    bool BeginStream(void** state, int level) override;
    void EndStream(void* state) override;
    bool CompressStream(void* state, const void* source, size_t* sourceSize, void* destination, size_t* destinationSize,
                        bool finish) override;
};
