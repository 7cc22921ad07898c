// Feeds damaged data to Texture2D's stored form: the stream read, the
// byte-swapped stream read and the safe read through the class's own tree,
// of the input itself or of textures written by the engine's writer (RGBA,
// with mipmaps, and block-compressed) with the input's byte patches; then
// the pixel reads a loaded texture serves. The first byte picks the
// reader, the form and the patching, the second the offset inside a larger
// buffer the reader is bound to. A first byte of 240 or more loads the rest
// as a PNG or JPEG file into a texture, decoded straight into its pixels. Bad data must come out as reported errors,
// never as a crash, a read or write outside a buffer, a huge allocation or
// work out of proportion to the input.
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Serialize/SafeReadTables.h"
#include "Runtime/Textures/ImageEncoding.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2DTransfer.h"
#include "tests/support/Serialize/SerializeTestSupport.h"
#include "fuzz/support/QuietConsole.h"

namespace
{
Texture2D* NewTexture()
{
    return static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
}

struct StoredTexture
{
    TypeTree tree;
    dynamic_array<uint8_t> bytes;
};

StoredTexture WriteTexture(int width, int height, TextureFormat format, bool mipmaps)
{
    StoredTexture stored;
    Texture2D* texture = NewTexture();
    texture->InitTexture(width, height, format, mipmaps ? kTextureCreateMipMaps : 0);
    if (SharedTextureData* data = texture->GetTextureData())
        for (int64_t i = 0; i < data->GetDataSize(); ++i)
            data->GetData()[i] = uint8_t(i * 7);
    texture->SetIsReadable(true);
    BuildTypeTree(*texture, stored.tree);
    stored.bytes = WriteStream(*texture);
    DestroySingleObject(texture);
    return stored;
}

const StoredTexture& Form(int which)
{
    static const StoredTexture forms[3] = {WriteTexture(4, 4, kTexFormatRGBA32, false),
                                           WriteTexture(8, 4, kTexFormatRGB24, true),
                                           WriteTexture(8, 8, kTexFormatDXT1, false)};
    return forms[which];
}

// What a script or the engine asks of a loaded texture's pixels.
void ReadPixels(Texture2D& texture)
{
    const int64_t pixels = int64_t(texture.GetDataWidth()) * texture.GetDataHeight();
    if (pixels <= 0 || pixels > (1 << 20))
        return;
    std::vector<ColorRGBA32> colors(static_cast<size_t>(pixels));
    texture.GetPixels32(0, colors.data(), int(pixels));
    texture.GetPixelBilinear(0, 0.3f, 0.7f);
    std::vector<ColorRGBAf> block(4);
    texture.GetPixels(0, 0, std::min(2, texture.GetDataWidth()), std::min(2, texture.GetDataHeight()), 0, block.data(),
                      0);
    texture.CountDataMipmaps();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Thread::SetMainThreadID();
    GetMemoryManager().ThreadInitialize();
    fuzz_support::SilenceConsole();
    // Textures take their IDs from a device: one that draws nothing.
    static NullGfxDevice device;
    SetGfxDevice(&device);
    SetRealGfxDevice(&device);
    RunInitCallbacks();
    RegisterSafeReadConversions();
    ObjectModelStartupHooks hooks;
    hooks.registerClassList = &RegisterAllClasses;
    hooks.registerClasses = &RegisterTextureClasses;
    InitializeObjectModel(hooks);
    for (int i = 0; i < 3; ++i)
        Form(i);
    // The object model's tables live in memory the leak check cannot see
    // into: they go at exit, before that check runs.
    std::atexit([] { CleanupObjectModel(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    if (data[0] >= 240)
    {
        // An exact copy: any read past the file is caught. The second byte
        // picks the texture's size and format before the load, so that the
        // file's picture sometimes lands in the block the texture has.
        const std::vector<uint8_t> file(data + 2, data + size);
        Texture2D* texture = NewTexture();
        const int side = 1 + data[1] % 64;
        texture->InitTexture(side, side, data[1] & 0x80 ? kTexFormatRGB24 : kTexFormatARGB32, 0);
        LoadImageIntoTexture2D(*texture, file.data(), file.size(), (data[1] & 0x40) != 0);
        ReadPixels(*texture);
        DestroySingleObject(texture);
        return 0;
    }
    const int reader = data[0] % 3;
    const StoredTexture& form = Form(data[0] / 3 % 3);
    const bool patched = (data[0] / 9) % 2 == 1;
    const size_t offset = data[1] % 16;
    dynamic_array<uint8_t> stored(MemLabel::DynamicArray);
    if (patched)
    {
        stored = form.bytes;
        // Three bytes a patch: a 16-bit position and the byte to store.
        for (size_t at = 2; at + 3 <= size; at += 3)
            stored[(size_t(data[at]) << 8 | data[at + 1]) % stored.size()] = data[at + 2];
    }
    else
    {
        stored.assign(data + 2, data + size);
    }
    dynamic_array<uint8_t> buffer(MemLabel::DynamicArray);
    buffer.resize_initialized(offset + stored.size(), 0xEE);
    if (!stored.empty())
        std::memcpy(buffer.data() + offset, stored.data(), stored.size());

    Texture2D* texture = NewTexture();
    MemoryCacheReader source(buffer);
    size_t end = 0;
    if (reader == 2)
    {
        SafeReadTransfer safe;
        safe.SetupRead(form.tree.Root(), offset, buffer.size() - offset, 0, MemLabel::DynamicArray);
        safe.GetCachedReader().InitRead(source, offset, buffer.size() - offset);
        safe.TransferWithTypeString(*texture, KOVEX_COMMON_STRING("Base"), Texture2D::GetTypeString());
        end = safe.GetCachedReader().End();
    }
    else if (reader == 1)
    {
        StreamReadSwappedTransfer swapped(0, MemLabel::DynamicArray);
        swapped.GetCachedReader().InitRead(source, offset, buffer.size() - offset);
        swapped.Transfer(*texture, "Base");
        end = swapped.GetCachedReader().End();
    }
    else
    {
        StreamReadTransfer plain(0, MemLabel::DynamicArray);
        plain.GetCachedReader().InitRead(source, offset, buffer.size() - offset);
        plain.Transfer(*texture, "Base");
        end = plain.GetCachedReader().End();
    }
    if (end > buffer.size() + 3)
        abort();
    ReadPixels(*texture);
    DestroySingleObject(texture);
    return 0;
}
