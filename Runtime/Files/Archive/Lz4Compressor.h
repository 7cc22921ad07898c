// The LZ4 block format for whole blocks; streamed blocks are one LZ4 frame
// (64 KiB linked blocks, no checksums), coded and decoded piece by piece.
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
    bool BeginStream(void** state, int level) override;
    void EndStream(void* state) override;
    bool CompressStream(void* state, const void* source, size_t* sourceSize, void* destination, size_t* destinationSize,
                        bool finish) override;
};

class Lz4Decompressor : public IDecompressor
{
public:
    int GetType() override { return 2; }
    // Safe decompression of exactly the source into at most the destination.
    bool Decompress(const void* source, size_t* sourceSize, void* destination, size_t* destinationSize) override;
    bool BeginStream(void** state) override;
    void EndStream(void* state) override;
    bool DecompressStream(void* state, const void* source, size_t* sourceSize, void* destination,
                          size_t* destinationSize, bool finish) override;
};
