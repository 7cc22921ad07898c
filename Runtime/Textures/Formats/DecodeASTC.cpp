// ASTC LDR blocks through the ASTC codec library: one decode-only context
// per block size, made on first use under a lock; a context serves one
// thread at a time, so each decode holds its context's lock. A block with
// HDR endpoints decodes to the error colour, opaque magenta; the library
// writes it as 254,0,254,254, so texels of that value in such a block are
// set to 255,0,255,255 (an HDR-profile context tells which blocks those are).
#include <astcenc.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <mutex>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Textures/Formats/TextureDecompression.h"

namespace
{
// The state of one block size. The contexts are created under AstcCreationLock and then stay
// unchanged, so a slot that has been handed out needs just its own lock while decoding.
struct AstcContextSlot
{
    std::mutex use;
    astcenc_context* context = nullptr;
    // Used only to ask whether a block has HDR endpoints.
    astcenc_context* hdrInfo = nullptr;
    // Makes a creation failure permanent: later calls get null at once, and the error is logged
    // once per block size.
    bool failed = false;
};

std::mutex& AstcCreationLock()
{
    static std::mutex lock;
    return lock;
}

// If the configuration is refused, nothing is allocated and *context keeps its null. The context
// is made for one thread, which is why the decode passes thread index 0.
astcenc_error MakeDecodeContext(astcenc_profile profile, int blockSize, astcenc_context** context)
{
    astcenc_config config;
    const astcenc_error status = astcenc_config_init(profile, unsigned(blockSize), unsigned(blockSize), 1,
                                                     ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY, &config);
    return status == ASTCENC_SUCCESS ? astcenc_context_alloc(&config, 1, context) : status;
}

AstcContextSlot* AstcContextFor(int blockSize)
{
    // Indexed directly by block size, so entries 0 to 3 stay unused.
    static AstcContextSlot slots[13];
    if (blockSize < 4 || blockSize > 12)
        return nullptr;
    AstcContextSlot& slot = slots[blockSize];
    // Taken before the slot is looked at, so no thread sees a slot with its first context made and
    // its second still missing.
    std::lock_guard<std::mutex> guard(AstcCreationLock());
    if (slot.context == nullptr && !slot.failed)
    {
        astcenc_error status = MakeDecodeContext(ASTCENC_PRF_LDR, blockSize, &slot.context);
        if (status == ASTCENC_SUCCESS)
            status = MakeDecodeContext(ASTCENC_PRF_HDR, blockSize, &slot.hdrInfo);
        if (status != ASTCENC_SUCCESS)
        {
            ConsolePrint("ASTCenc: Internal error: %s\n", astcenc_get_error_string(status));
            // The LDR context may exist when the HDR one fails, so whichever was made is freed and
            // both pointers are cleared.
            for (astcenc_context* made : {slot.context, slot.hdrInfo})
                if (made != nullptr)
                    astcenc_context_free(made);
            slot.context = nullptr;
            slot.hdrInfo = nullptr;
            slot.failed = true;
        }
    }
    return slot.context ? &slot : nullptr;
}

constexpr uint8_t kLibraryErrorColour[4] = {254, 0, 254, 254};
constexpr uint8_t kErrorColour[4] = {255, 0, 255, 255};

// Sets the error colour exactly in the blocks that have HDR endpoints; only
// blocks holding the library's rendition of it are asked about.
void FixHdrEndpointBlocks(const AstcContextSlot& slot, int blockSize, int width, int height, const uint8_t* source,
                          uint8_t* pixels)
{
    // Rounded up to count partial blocks: width 10 with 4-pixel blocks gives 13 / 4 = 3.
    const int blocksX = (width + blockSize - 1) / blockSize;
    const int blocksY = (height + blockSize - 1) / blockSize;
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx)
        {
            const int x0 = bx * blockSize, y0 = by * blockSize;
            const int x1 = std::min(width, x0 + blockSize), y1 = std::min(height, y0 + blockSize);
            auto isLibraryError = [&](int x, int y)
            { return std::memcmp(pixels + (size_t(y) * size_t(width) + size_t(x)) * 4, kLibraryErrorColour, 4) == 0; };
            bool suspect = false;
            for (int y = y0; y < y1 && !suspect; ++y)
                for (int x = x0; x < x1 && !suspect; ++x)
                    suspect = isLibraryError(x, y);
            if (!suspect)
                continue;
            astcenc_block_info info;
            // An ASTC block takes 16 bytes whatever its footprint.
            const uint8_t* block = source + (size_t(by) * size_t(blocksX) + size_t(bx)) * 16;
            // An LDR block may hold 254,0,254,254 as a real colour; it keeps it, as does a block
            // whose query fails.
            if (astcenc_get_block_info(slot.hdrInfo, block, &info) != ASTCENC_SUCCESS || !info.is_hdr_block)
                continue;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    if (isLibraryError(x, y))
                        std::memcpy(pixels + (size_t(y) * size_t(width) + size_t(x)) * 4, kErrorColour, 4);
        }
}
}

// Decodes the whole image into a temporary buffer and then copies the part that overlaps the
// destination. Each false return leaves the destination untouched.
bool DecodeASTCImage(int blockSize, int width, int height, const uint8_t* source, int64_t sourceSize, int destWidth,
                     int destHeight, uint8_t* destination)
{
    AstcContextSlot* slot = AstcContextFor(blockSize);
    if (slot == nullptr || width <= 0 || height <= 0)
        return false;
    // Counted in 64 bits. A 100x60 image with 6-pixel blocks has 17 * 10 = 170 blocks and needs at
    // least 2720 source bytes.
    const int64_t blocks =
        ((int64_t(width) + blockSize - 1) / blockSize) * ((int64_t(height) + blockSize - 1) / blockSize);
    if (sourceSize < blocks * 16)
        return false;
    const size_t rowBytes = size_t(width) * 4;
    uint8_t* pixels = static_cast<uint8_t*>(MallocWithLabel(
        rowBytes * size_t(height), 16, MemLabel::Texture, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (pixels == nullptr)
        return false;
    void* slices[1] = {pixels};
    astcenc_image image;
    image.dim_x = unsigned(width);
    image.dim_y = unsigned(height);
    image.dim_z = 1;
    image.data_type = ASTCENC_TYPE_U8;
    image.data = slices;
    const astcenc_swizzle identity = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    astcenc_error status;
    {
        std::lock_guard<std::mutex> guard(slot->use);
        status = astcenc_decompress_image(slot->context, source, size_t(blocks * 16), &image, &identity, 0);
        // Readies the context for its next image, after a failed decode too, and before another
        // thread can take the lock.
        astcenc_decompress_reset(slot->context);
        // Stays under the lock because it queries the slot's shared hdrInfo context.
        if (status == ASTCENC_SUCCESS)
            FixHdrEndpointBlocks(*slot, blockSize, width, height, source, pixels);
    }
    if (status == ASTCENC_SUCCESS)
    {
        // The two images have different row lengths, so rows are copied one by one. Destination
        // pixels beyond the source size keep their old contents.
        const size_t copyBytes = size_t(std::min(width, destWidth)) * 4;
        for (int y = 0; y < std::min(height, destHeight); ++y)
            std::memcpy(destination + int64_t(y) * destWidth * 4, pixels + size_t(y) * rowBytes, copyBytes);
    }
    else
        ConsolePrint("ASTCenc: Internal error: %s\n", astcenc_get_error_string(status));
    FreeWithLabel(pixels, MemLabel::Texture);
    return status == ASTCENC_SUCCESS;
}
