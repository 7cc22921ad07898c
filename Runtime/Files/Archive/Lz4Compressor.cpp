#include "Runtime/Files/Archive/Lz4Compressor.h"

#include "Runtime/Core/Memory/MemoryMacros.h"

#include <lz4.h>
#include <lz4frame.h>

#include <algorithm>
#include <cstring>

size_t Lz4Compressor::GetMaxCompressedSize(size_t size)
{
    if (size > static_cast<size_t>(LZ4_MAX_INPUT_SIZE))
        return 0;
    return static_cast<size_t>(LZ4_compressBound(static_cast<int>(size)));
}

bool Lz4Compressor::Compress(const void* source, size_t sourceSize, void* destination, size_t* destinationSize, int)
{
    if (sourceSize >= 0x7FFFFFFF || *destinationSize >= 0x7FFFFFFF)
        return false;
    const int produced = LZ4_compress_default(static_cast<const char*>(source), static_cast<char*>(destination),
                                              static_cast<int>(sourceSize), static_cast<int>(*destinationSize));
    *destinationSize = produced > 0 ? static_cast<size_t>(produced) : 0;
    return produced > 0;
}

bool Lz4Decompressor::Decompress(const void* source, size_t* sourceSize, void* destination, size_t* destinationSize)
{
    if (*sourceSize > 0x7FFFFFFE || *destinationSize > 0x7FFFFFFE)
        return false;
    const int produced = LZ4_decompress_safe(static_cast<const char*>(source), static_cast<char*>(destination),
                                             static_cast<int>(*sourceSize), static_cast<int>(*destinationSize));
    *destinationSize = produced > 0 ? static_cast<size_t>(produced) : 0;
    return produced > 0;
}

namespace
{
constexpr size_t kFramePiece = 64 * 1024;

struct Lz4EncodeState
{
    LZ4F_cctx* context = nullptr;
    LZ4F_preferences_t preferences;
    bool begun = false;
    bool ended = false;
};

LZ4F_preferences_t FramePreferences()
{
    LZ4F_preferences_t preferences;
    memset(&preferences, 0, sizeof(preferences));
    preferences.frameInfo.blockSizeID = LZ4F_max64KB;
    preferences.frameInfo.blockMode = LZ4F_blockLinked;
    return preferences;
}
}

bool Lz4Compressor::BeginStream(void** state, int)
{
    Lz4EncodeState* encode = KOVEX_NEW(Lz4EncodeState, MemLabel::File)();
    encode->preferences = FramePreferences();
    if (LZ4F_isError(LZ4F_createCompressionContext(&encode->context, LZ4F_VERSION)))
    {
        KOVEX_DELETE(encode, MemLabel::File);
        return false;
    }
    *state = encode;
    return true;
}

void Lz4Compressor::EndStream(void* state)
{
    if (state == nullptr)
        return;
    Lz4EncodeState* encode = static_cast<Lz4EncodeState*>(state);
    LZ4F_freeCompressionContext(encode->context);
    KOVEX_DELETE(encode, MemLabel::File);
}

bool Lz4Compressor::CompressStream(void* state, const void* source, size_t* sourceSize, void* destination,
                                   size_t* destinationSize, bool finish)
{
    if (state == nullptr)
        return false;
    Lz4EncodeState& encode = *static_cast<Lz4EncodeState*>(state);
    const char* in = static_cast<const char*>(source);
    char* out = static_cast<char*>(destination);
    const size_t capacity = *destinationSize;
    size_t consumed = 0;
    size_t produced = 0;
    if (!encode.begun && !encode.ended)
    {
        if (capacity < LZ4F_HEADER_SIZE_MAX)
        {
            *sourceSize = 0;
            *destinationSize = 0;
            return true;
        }
        const size_t header = LZ4F_compressBegin(encode.context, out, capacity, &encode.preferences);
        if (LZ4F_isError(header))
            return false;
        produced += header;
        encode.begun = true;
    }
    // Each piece goes in only when its worst case fits the room left.
    while (!encode.ended && consumed < *sourceSize)
    {
        const size_t piece = std::min(kFramePiece, *sourceSize - consumed);
        if (LZ4F_compressBound(piece, &encode.preferences) > capacity - produced)
            break;
        const size_t written =
            LZ4F_compressUpdate(encode.context, out + produced, capacity - produced, in + consumed, piece, nullptr);
        if (LZ4F_isError(written))
            return false;
        produced += written;
        consumed += piece;
    }
    if (finish && !encode.ended && consumed == *sourceSize &&
        LZ4F_compressBound(0, &encode.preferences) <= capacity - produced)
    {
        const size_t written = LZ4F_compressEnd(encode.context, out + produced, capacity - produced, nullptr);
        if (LZ4F_isError(written))
            return false;
        produced += written;
        encode.ended = true;
    }
    *sourceSize = consumed;
    *destinationSize = produced;
    return true;
}

bool Lz4Decompressor::BeginStream(void** state)
{
    if (*state != nullptr)
    {
        LZ4F_resetDecompressionContext(static_cast<LZ4F_dctx*>(*state));
        return true;
    }
    LZ4F_dctx* context = nullptr;
    if (LZ4F_isError(LZ4F_createDecompressionContext(&context, LZ4F_VERSION)))
        return false;
    *state = context;
    return true;
}

void Lz4Decompressor::EndStream(void* state)
{
    if (state != nullptr)
        LZ4F_freeDecompressionContext(static_cast<LZ4F_dctx*>(state));
}

bool Lz4Decompressor::DecompressStream(void* state, const void* source, size_t* sourceSize, void* destination,
                                       size_t* destinationSize, bool)
{
    if (state == nullptr)
        return false;
    LZ4F_dctx* context = static_cast<LZ4F_dctx*>(state);
    const char* in = static_cast<const char*>(source);
    char* out = static_cast<char*>(destination);
    const size_t available = source != nullptr ? *sourceSize : 0;
    size_t consumed = 0;
    size_t produced = 0;
    while (produced < *destinationSize)
    {
        size_t inSize = available - consumed;
        size_t outSize = *destinationSize - produced;
        const size_t hint = LZ4F_decompress(context, out + produced, &outSize, in != nullptr ? in + consumed : nullptr,
                                            &inSize, nullptr);
        if (LZ4F_isError(hint))
            return false;
        consumed += inSize;
        produced += outSize;
        if (hint == 0 || (inSize == 0 && outSize == 0))
            break;
    }
    *sourceSize = consumed;
    *destinationSize = produced;
    return true;
}
