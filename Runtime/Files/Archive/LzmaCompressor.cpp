/*
 * Encodes data as raw LZMA behind a short property header, either in one call or piece by piece.
 * Both ways start with StartEncoder, which fills in the header and prepares the library's coder. A
 * stream is begun, fed through CompressStream until the end mark is out, and then ended; its state
 * keeps the header because a small output buffer may take it in several pieces.
 */
#include "Runtime/Files/Archive/LzmaCompressor.h"

#include "Runtime/Core/Memory/MemoryMacros.h"

#include <lzma.h>

#include <cstring>

namespace
{
constexpr size_t kPropertyBytes = 5;

// The header is complete once propertiesWritten reaches 5; ended is set when the coder has written
// its end mark.
struct LzmaEncodeState
{
    lzma_stream stream = LZMA_STREAM_INIT;
    uint8_t properties[kPropertyBytes] = {};
    size_t propertiesWritten = 0;
    bool ended = false;
};

uint32_t PresetOf(int level)
{
    // Out-of-range levels are clamped: -3 becomes 0 and 12 becomes 9.
    return static_cast<uint32_t>(level < 0 ? 0 : level > 9 ? 9 : level);
}

// The raw LZMA1 coder of the preset, with its 5 property bytes.
bool StartEncoder(lzma_stream& stream, int level, uint8_t* properties)
{
    lzma_options_lzma options;
    // This call returns true on failure, unlike most of the library.
    if (lzma_lzma_preset(&options, PresetOf(level)))
        return false;
    // The library finds the end of the filter list by the LZMA_VLI_UNKNOWN entry.
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    return lzma_properties_encode(&filters[0], properties) == LZMA_OK && lzma_raw_encoder(&stream, filters) == LZMA_OK;
}
}

size_t LzmaCompressor::GetMaxCompressedSize(size_t size)
{
    // Incompressible data grows by a small fraction, plus the properties
    // and the end mark.
    return size + size / 32 + 64 + kPropertyBytes;
}

bool LzmaCompressor::Compress(const void* source, size_t sourceSize, void* destination, size_t* destinationSize,
                              int level)
{
    if (*destinationSize < kPropertyBytes)
        return false;
    lzma_stream stream = LZMA_STREAM_INIT;
    uint8_t* out = static_cast<uint8_t*>(destination);
    if (!StartEncoder(stream, level, out))
    {
        lzma_end(&stream);
        return false;
    }
    stream.next_in = static_cast<const uint8_t*>(source);
    stream.avail_in = sourceSize;
    stream.next_out = out + kPropertyBytes;
    stream.avail_out = *destinationSize - kPropertyBytes;
    lzma_ret result = LZMA_OK;
    // All input is already present, so the coder is told to finish from the start. A full
    // destination ends the loop with a buffer error, and the caller's size is then left unchanged.
    while (result == LZMA_OK)
        result = lzma_code(&stream, LZMA_FINISH);
    const size_t produced = kPropertyBytes + static_cast<size_t>(stream.next_out - (out + kPropertyBytes));
    lzma_end(&stream);
    if (result != LZMA_STREAM_END)
        return false;
    *destinationSize = produced;
    return true;
}

bool LzmaCompressor::BeginStream(void** state, int level)
{
    // The caller's pointer is written only on success, so a failed start leaves nothing to free.
    LzmaEncodeState* encode = KOVEX_NEW(LzmaEncodeState, MemLabel::File)();
    if (!StartEncoder(encode->stream, level, encode->properties))
    {
        lzma_end(&encode->stream);
        KOVEX_DELETE(encode, MemLabel::File);
        return false;
    }
    *state = encode;
    return true;
}

void LzmaCompressor::EndStream(void* state)
{
    if (state == nullptr)
        return;
    LzmaEncodeState* encode = static_cast<LzmaEncodeState*>(state);
    lzma_end(&encode->stream);
    KOVEX_DELETE(encode, MemLabel::File);
}

bool LzmaCompressor::CompressStream(void* state, const void* source, size_t* sourceSize, void* destination,
                                    size_t* destinationSize, bool finish)
{
    if (state == nullptr)
        return false;
    LzmaEncodeState& encode = *static_cast<LzmaEncodeState*>(state);
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t room = *destinationSize;
    size_t produced = 0;
    if (encode.propertiesWritten < kPropertyBytes)
    {
        // With room for 3 bytes the first call emits 3 and consumes no input; a second call with
        // room for 10 emits the other 2 and leaves 8 for coded data.
        const size_t piece = std::min(room, kPropertyBytes - encode.propertiesWritten);
        memcpy(out, encode.properties + encode.propertiesWritten, piece);
        encode.propertiesWritten += piece;
        produced += piece;
        room -= piece;
    }
    if (encode.ended || encode.propertiesWritten < kPropertyBytes)
    {
        *sourceSize = 0;
        *destinationSize = produced;
        return true;
    }
    encode.stream.next_in = static_cast<const uint8_t*>(source);
    encode.stream.avail_in = *sourceSize;
    encode.stream.next_out = out + produced;
    encode.stream.avail_out = room;
    lzma_ret result = LZMA_OK;
    // Without finish the loop stops when the input is used up, and the coder may still hold data
    // back. Once finish has reached the coder, later calls must keep it set and pass exactly the
    // unconsumed input, as the library requires.
    while (result == LZMA_OK && encode.stream.avail_out > 0 && (encode.stream.avail_in > 0 || finish))
        result = lzma_code(&encode.stream, finish ? LZMA_FINISH : LZMA_RUN);
    // A buffer error only means that no progress was possible, so the stream can go on.
    if (result != LZMA_OK && result != LZMA_STREAM_END && result != LZMA_BUF_ERROR)
        return false;
    encode.ended = result == LZMA_STREAM_END;
    *sourceSize -= encode.stream.avail_in;
    *destinationSize = produced + (room - encode.stream.avail_out);
    return true;
}
