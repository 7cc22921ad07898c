/*
 * Decodes raw LZMA data that starts with five property bytes, from one buffer or as a stream.
 * StartDecoder serves both ways: it reads the properties, limits the dictionary and sets up the
 * library's decoder with the engine's allocator. For a stream the order is BeginStream, optionally
 * SetStreamOutputLimit, DecompressStream as often as needed, then EndStream; the decoder itself is
 * created only when the first data arrives.
 */
#include "Runtime/Files/Archive/LzmaDecompressor.h"

#include "Runtime/Core/Memory/MemoryMacros.h"

#include <lzma.h>

#include <cstring>

namespace
{
constexpr size_t kPropertyBytes = 5;
// The smallest dictionary the format has.
constexpr uint64_t kMinimumDictionary = 4096;

void* AllocateForDecoder(void*, size_t count, size_t size)
{
    size_t bytes = 0;
    // A product that overflows is refused, since a wrapped size would give a block smaller than
    // the library expects.
    if (__builtin_mul_overflow(count, size, &bytes))
        return nullptr;
    return MallocWithLabel(bytes, 16, MemLabel::File, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void FreeForDecoder(void*, void* pointer)
{
    FreeWithLabel(pointer, MemLabel::File);
}

const lzma_allocator kDecoderAllocator = {AllocateForDecoder, FreeForDecoder, nullptr};

// Allocated as plain memory without a constructor, so BeginStream must set each field.
// propertiesRead also records that the stream owns a live decoder, and an outputLimit of 0 means
// that no limit is known.
struct LzmaStreamState
{
    lzma_stream stream;
    bool propertiesRead;
    uint64_t outputLimit;
};

// Starts a raw decoder for the properties. A dictionary larger than the
// output can ever be is never filled, so it is not allocated either: a
// damaged property byte cannot ask for gigabytes.
bool StartDecoder(lzma_stream& stream, const uint8_t* properties, uint64_t outputLimit)
{
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    // The library allocates the options through the given allocator, which is why they are
    // released with FreeForDecoder further down.
    if (lzma_properties_decode(&filters[0], &kDecoderAllocator, properties, kPropertyBytes) != LZMA_OK)
        return false;
    lzma_options_lzma* options = static_cast<lzma_options_lzma*>(filters[0].options);
    if (outputLimit != 0)
    {
        // With an output of 100000 bytes, a 64 MiB dictionary is cut to 100000; with an output of
        // 100 bytes it becomes 4096. A smaller dictionary is kept as it is.
        const uint64_t needed = outputLimit < kMinimumDictionary ? kMinimumDictionary : outputLimit;
        if (options->dict_size > needed)
            options->dict_size = static_cast<uint32_t>(needed);
    }
    // Set before the decoder is created, so that its memory is obtained and later released by the
    // same pair of functions.
    stream.allocator = &kDecoderAllocator;
    const lzma_ret started = lzma_raw_decoder(&stream, filters);
    FreeForDecoder(nullptr, options);
    return started == LZMA_OK;
}
}

bool LzmaDecompressor::Decompress(const void* source, size_t* sourceSize, void* destination, size_t* destinationSize)
{
    if (*sourceSize < kPropertyBytes)
        return false;
    lzma_stream stream = LZMA_STREAM_INIT;
    // The space in the destination doubles as the output limit for the dictionary.
    if (!StartDecoder(stream, static_cast<const uint8_t*>(source), *destinationSize))
    {
        lzma_end(&stream);
        return false;
    }
    stream.next_in = static_cast<const uint8_t*>(source) + kPropertyBytes;
    stream.avail_in = *sourceSize - kPropertyBytes;
    stream.next_out = static_cast<uint8_t*>(destination);
    stream.avail_out = *destinationSize;
    // No end mark is required: decoding stops once the destination is full.
    lzma_ret result = LZMA_OK;
    while (result == LZMA_OK && stream.avail_out > 0 && stream.avail_in > 0)
        result = lzma_code(&stream, LZMA_RUN);
    // Input that runs out early still counts as success, so a caller expecting a fixed size must
    // compare the produced count.
    const bool ok = result == LZMA_OK || result == LZMA_STREAM_END;
    *sourceSize = kPropertyBytes + static_cast<size_t>(stream.total_in);
    *destinationSize = static_cast<size_t>(stream.total_out);
    lzma_end(&stream);
    return ok;
}

bool LzmaDecompressor::BeginStream(void** state)
{
    LzmaStreamState* lzma = static_cast<LzmaStreamState*>(*state);
    if (lzma == nullptr)
    {
        lzma = static_cast<LzmaStreamState*>(KOVEX_MALLOC(MemLabel::File, sizeof(LzmaStreamState)));
        if (lzma == nullptr)
            return false;
        *state = lzma;
    }
    else if (lzma->propertiesRead)
    {
        // Only a started decoder has memory to release; the state block itself is reused.
        lzma_end(&lzma->stream);
    }
    lzma->stream = LZMA_STREAM_INIT;
    lzma->propertiesRead = false;
    // The limit is cleared here, so it has to be set again after each BeginStream.
    lzma->outputLimit = 0;
    return true;
}

void LzmaDecompressor::EndStream(void* state)
{
    LzmaStreamState* lzma = static_cast<LzmaStreamState*>(state);
    if (lzma == nullptr)
        return;
    if (lzma->propertiesRead)
        lzma_end(&lzma->stream);
    KOVEX_FREE(MemLabel::File, lzma);
}

void LzmaDecompressor::SetStreamOutputLimit(void* state, uint64_t limit)
{
    // The limit is read when the decoder starts, so it has no effect after the first successful
    // DecompressStream call.
    if (state != nullptr)
        static_cast<LzmaStreamState*>(state)->outputLimit = limit;
}

bool LzmaDecompressor::DecompressStream(void* state, const void* source, size_t* sourceSize, void* destination,
                                        size_t* destinationSize, bool finish)
{
    LzmaStreamState* lzma = static_cast<LzmaStreamState*>(state);
    if (lzma == nullptr)
        return false;
    const uint8_t* input = static_cast<const uint8_t*>(source);
    size_t available = source != nullptr ? *sourceSize : 0;
    size_t consumed = 0;
    if (!lzma->propertiesRead)
    {
        // The property bytes must arrive together in the first piece; a shorter piece fails and is
        // not stored.
        if (available < kPropertyBytes)
            return false;
        lzma->stream = LZMA_STREAM_INIT;
        if (!StartDecoder(lzma->stream, input, lzma->outputLimit))
        {
            // propertiesRead stays false, so neither EndStream nor BeginStream releases this
            // decoder a second time.
            lzma_end(&lzma->stream);
            return false;
        }
        lzma->propertiesRead = true;
        consumed = kPropertyBytes;
    }

    lzma_stream& stream = lzma->stream;
    stream.next_in = available > consumed ? input + consumed : nullptr;
    stream.avail_in = available - consumed;
    stream.next_out = static_cast<uint8_t*>(destination);
    stream.avail_out = *destinationSize;
    // The library's totals run over the whole stream, so this call's share is a difference: going
    // from 1000 to 1400 reports 400 bytes. The first call adds the 5 property bytes, which the
    // decoder never sees.
    const uint64_t inBefore = stream.total_in;
    const uint64_t outBefore = stream.total_out;
    while (stream.avail_out > 0)
    {
        const size_t inputBefore = stream.avail_in;
        const size_t outputBefore = stream.avail_out;
        const lzma_ret result = lzma_code(&stream, finish ? LZMA_FINISH : LZMA_RUN);
        if (result == LZMA_STREAM_END)
            break;
        // Out of input without an end mark: the caller brings more, or has
        // all of it and the output it wanted.
        if (result == LZMA_BUF_ERROR || (result == LZMA_OK && stream.avail_in == 0))
            break;
        // On a decoding error the caller's sizes keep their input values.
        if (result != LZMA_OK)
            return false;
        // A round that neither reads nor writes would repeat forever, so it ends the loop.
        if (stream.avail_in == inputBefore && stream.avail_out == outputBefore)
            break;
    }
    *sourceSize = consumed + static_cast<size_t>(stream.total_in - inBefore);
    *destinationSize = static_cast<size_t>(stream.total_out - outBefore);
    return true;
}
