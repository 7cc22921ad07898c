// The LZ4 block format: one-shot only; every stream call fails.
#pragma once

#include "Runtime/Files/Archive/Compressor.h"

class Lz4Compressor : public ICompressor
{
public:
    int GetType() override { return 2; }
    size_t GetMaxCompressedSize(size_t size) override;
    // Default block compression into at most the space given; the level is
    // not used.
    bool Compress(const void* source, size_t sourceSize, void* destination, size_t* destinationSize,
                  int level) override;
    bool BeginStream(void**, int) override { return false; }
    void EndStream(void*) override {}
    bool CompressStream(void*, const void*, size_t*, void*, size_t*, bool) override { return false; }
};

class Lz4Decompressor : public IDecompressor
{
public:
    int GetType() override { return 2; }
    // Safe decompression of exactly the source into at most the destination.
    bool Decompress(const void* source, size_t* sourceSize, void* destination, size_t* destinationSize) override;
    bool BeginStream(void**) override { return false; }
    void EndStream(void*) override {}
    bool DecompressStream(void*, const void*, size_t*, void*, size_t*, bool) override { return false; }
};
