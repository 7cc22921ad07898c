/*
 * Adapts the LZ4 library's one-shot block calls to the compressor interfaces, turning its signed
 * int sizes and results into size_t values and a bool.
 */
#include "Runtime/Files/Archive/Lz4Compressor.h"

#include <lz4.h>

size_t Lz4Compressor::GetMaxCompressedSize(size_t size)
{
    // The library's bound is defined only up to this size; zero reports that the input is too
    // large. For 1000 bytes the bound is 1000 + 3 + 16 = 1019.
    if (size > static_cast<size_t>(LZ4_MAX_INPUT_SIZE))
        return 0;
    return static_cast<size_t>(LZ4_compressBound(static_cast<int>(size)));
}

bool Lz4Compressor::Compress(const void* source, size_t sourceSize, void* destination, size_t* destinationSize, int)
{
    // Larger values would not survive the casts to int below.
    if (sourceSize >= 0x7FFFFFFF || *destinationSize >= 0x7FFFFFFF)
        return false;
    // The result is zero when the output does not fit.
    const int produced = LZ4_compress_default(static_cast<const char*>(source), static_cast<char*>(destination),
                                              static_cast<int>(sourceSize), static_cast<int>(*destinationSize));
    *destinationSize = produced > 0 ? static_cast<size_t>(produced) : 0;
    return produced > 0;
}

bool Lz4Decompressor::Decompress(const void* source, size_t* sourceSize, void* destination, size_t* destinationSize)
{
    if (*sourceSize > 0x7FFFFFFE || *destinationSize > 0x7FFFFFFE)
        return false;
    // Malformed input gives a negative result. The source size is left alone, because success
    // means that the whole source was used.
    const int produced = LZ4_decompress_safe(static_cast<const char*>(source), static_cast<char*>(destination),
                                             static_cast<int>(*sourceSize), static_cast<int>(*destinationSize));
    *destinationSize = produced > 0 ? static_cast<size_t>(produced) : 0;
    return produced > 0;
}
