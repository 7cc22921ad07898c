// Archive blocks are compressed and decompressed through these two small
// interfaces, chosen by the archive's compression codes. The one-shot calls
// take a whole buffer; the stream calls take data piece by piece (only the
// LZMA decompressor has them). Stream state is opaque, owned by the caller
// and made and freed only through the interface. Failures are answered, not
// logged: the callers report them in their own words.
#pragma once

#include "Runtime/Core/Memory/MemLabel.h"

#include <cstddef>
#include <cstdint>

class ICompressor
{
public:
    virtual ~ICompressor() = default;
    virtual int GetType() = 0;
    virtual size_t GetMaxCompressedSize(size_t size) = 0;
    // destinationSize: the space on entry, the bytes produced on success.
    virtual bool Compress(const void* source, size_t sourceSize, void* destination, size_t* destinationSize,
                          int level) = 0;
    virtual bool BeginStream(void** state, int level) = 0;
    virtual void EndStream(void* state) = 0;
    // Sizes in: available bytes; out: bytes consumed and produced.
    virtual bool CompressStream(void* state, const void* source, size_t* sourceSize, void* destination,
                                size_t* destinationSize, bool finish) = 0;
};

class IDecompressor
{
public:
    virtual ~IDecompressor() = default;
    virtual int GetType() = 0;
    // One complete compressed buffer. Sizes in: available; out: consumed and
    // produced.
    virtual bool Decompress(const void* source, size_t* sourceSize, void* destination, size_t* destinationSize) = 0;
    // Makes the state when it is null, otherwise resets it for a new stream.
    virtual bool BeginStream(void** state) = 0;
    // Null is accepted.
    virtual void EndStream(void* state) = 0;
    // Decodes as much as fits. Sizes out: consumed and produced.
    virtual bool DecompressStream(void* state, const void* source, size_t* sourceSize, void* destination,
                                  size_t* destinationSize, bool finish) = 0;
};

// Null for a code with no implementation: LZ4 (2) is the only compressor;
// LZMA (1) and LZ4 (2, and 3 with the same decoder) decompress. The object
// is allocated under the label; the caller deletes it with the same label.
ICompressor* CreateCompressor(int code, MemLabel label);
IDecompressor* CreateDecompressor(int code, MemLabel label);
