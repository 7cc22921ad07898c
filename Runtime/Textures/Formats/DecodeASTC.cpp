// ASTC LDR blocks through the ASTC codec library: one decode-only context
// per block size, made on first use under a lock; a context serves one
// thread at a time, so each decode holds its context's lock.
#include <astcenc.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Textures/Formats/TextureDecompression.h"

namespace
{
struct AstcContextSlot
{
    std::mutex use;
    astcenc_context* context = nullptr;
    bool failed = false;
};

std::mutex& AstcCreationLock()
{
    static std::mutex lock;
    return lock;
}

AstcContextSlot* AstcContextFor(int blockSize)
{
    static AstcContextSlot slots[13];
    if (blockSize < 4 || blockSize > 12)
        return nullptr;
    AstcContextSlot& slot = slots[blockSize];
    std::lock_guard<std::mutex> guard(AstcCreationLock());
    if (slot.context == nullptr && !slot.failed)
    {
        astcenc_config config;
        astcenc_error status = astcenc_config_init(ASTCENC_PRF_LDR, unsigned(blockSize), unsigned(blockSize), 1,
                                                   ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY, &config);
        if (status == ASTCENC_SUCCESS)
            status = astcenc_context_alloc(&config, 1, &slot.context);
        if (status != ASTCENC_SUCCESS)
        {
            ConsolePrint("ASTCenc: Internal error: %s\n", astcenc_get_error_string(status));
            slot.context = nullptr;
            slot.failed = true;
        }
    }
    return slot.context ? &slot : nullptr;
}
}

bool DecodeASTCImage(int blockSize, int width, int height, const uint8_t* source, int64_t sourceSize, int destWidth,
                     int destHeight, uint8_t* destination)
{
    AstcContextSlot* slot = AstcContextFor(blockSize);
    if (slot == nullptr || width <= 0 || height <= 0)
        return false;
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
        astcenc_decompress_reset(slot->context);
    }
    if (status == ASTCENC_SUCCESS)
    {
        const size_t copyBytes = size_t(std::min(width, destWidth)) * 4;
        for (int y = 0; y < std::min(height, destHeight); ++y)
            std::memcpy(destination + int64_t(y) * destWidth * 4, pixels + size_t(y) * rowBytes, copyBytes);
    }
    else
        ConsolePrint("ASTCenc: Internal error: %s\n", astcenc_get_error_string(status));
    FreeWithLabel(pixels, MemLabel::Texture);
    return status == ASTCENC_SUCCESS;
}
