// 2D textures: creation, the device sizes for each non-power-of-two
// support, the upload paths (as-is, scaled plus padded unscaled), copy on
// write, and the stored form in both byte orders.
#include <cstring>
#include <vector>
#include <string>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/Texture2DTransfer.h"
#include "tests/Runtime/Textures/Objects/TextureObjectTestSupport.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
using Texture2DTest = TextureObjectTest;

// Checks 2D textures from creation through upload to their stored bytes. InitTexture derives the
// device size from the caps set beforehand, uploads are judged by the calls the recording device
// wrote down, and pixel writes must leave a block held elsewhere unchanged. The stored-form tests
// write a sample texture, often patch header fields at fixed byte offsets, and read it back
// through the stream and safe readers. A header that does not fit its pixels must end in a texture
// that refuses pixel reads.
bool Contains(const std::string& line, const std::string& part)
{
    return line.find(part) != std::string::npos;
}

TEST_F(Texture2DTest, InitTextureChecksRangeAndFormat)
{
    struct Case
    {
        int width, height, format;
        bool ok;
        const char* message;
    };
    // 16384 x 16384 RGBA32 is accepted and would take 1 GiB; one texel more on a single side is
    // refused.
    const Case cases[] = {
        {16384, 16384, kTexFormatRGBA32, true, nullptr},
        {16385, 4, kTexFormatRGBA32, false, "Texture has out of range width / height"},
        {-1, 4, kTexFormatRGBA32, false, "Texture has out of range width / height"},
        {4, 4, 99, false, "TextureFormat is invalid!"},
    };
    for (const Case& c : cases)
    {
        LogCapture log(LogCapture::kPlainLinesAsMessages);
        Texture2D* texture = MakeTexture2D();
        // No bytes for the largest case: only the checks matter here.
        EXPECT_EQ(texture->InitTexture(c.width, c.height, c.format, kTextureCreateNoData), c.ok) << c.width;
        if (c.message != nullptr)
        {
            EXPECT_EQ(log.Count(c.message), 1u) << c.message;
        }
    }
}

TEST_F(Texture2DTest, DeviceSizesFollowNonPowerOfTwoSupport)
{
    struct Case
    {
        int npot, size, flags;
        int glSize, mips, wrap;
    };
    // With restricted support (1), mips force 100 up to 128 and 8 levels, while without mips the
    // size stays 100 and the wrap mode becomes 1. No support (0) enlarges even without mips. Full
    // support (2) keeps 100, whose levels 100, 50, 25, 12, 6, 3 and 1 make 7.
    const Case cases[] = {
        {1, 100, kTextureCreateMipMaps, 128, 8, 0},
        {1, 100, 0, 100, 1, 1},
        {0, 100, 0, 128, 1, 0},
        {2, 100, kTextureCreateMipMaps, 100, 7, 0},
    };
    for (const Case& c : cases)
    {
        // The caps must be set before InitTexture, because the device size, level count and wrap
        // mode checked below depend on them.
        SetCaps(c.npot);
        Texture2D* texture = MakeTexture2D();
        ASSERT_TRUE(texture->InitTexture(c.size, c.size, kTexFormatRGBA32, c.flags));
        EXPECT_EQ(texture->GetGLWidth(), c.glSize) << c.npot << " " << c.flags;
        EXPECT_EQ(texture->CountMipmaps(), c.mips) << c.npot << " " << c.flags;
        EXPECT_EQ(texture->GetWrapMode(), c.wrap) << c.npot << " " << c.flags;
        const SharedTextureData& data = *texture->GetTextureData();
        // The block in memory follows the texture's own size, not the enlarged device size:
        // without mips it is 100 * 100 * 4 = 40000 bytes even where the device size is 128.
        const int64_t chain = (c.flags & kTextureCreateMipMaps) != 0
                                  ? CalculateFullMipChainSize(c.size, c.size, kTexFormatRGBA32)
                                  : CalculateImageSize(c.size, c.size, kTexFormatRGBA32);
        EXPECT_EQ(data.GetImageSize(), chain);
        // Each block is allocated four bytes longer than its image data, here 40004 bytes for the
        // cases without mips.
        EXPECT_EQ(data.GetAllocatedBytes(), size_t(chain + 4));
        // New blocks are filled with 0xCD. Other tests rely on this value to tell that nothing has
        // written to a block.
        EXPECT_EQ(data.GetData()[0], 0xCD);
    }
}

TEST_F(Texture2DTest, UploadSendsAsIsOrScaledAndPaddedCopies)
{
    {
        SetCaps(2);
        Texture2D* texture = MakeTexture2D("plain");
        ASSERT_TRUE(texture->InitTexture(6, 6, kTexFormatRGBA32, 0));
        // Drops the calls recorded during setup, so the counts below belong to this upload alone.
        device.ClearCalls();
        texture->UploadTexture(false);
        const auto uploads = device.CallsNamed("UploadTexture2D");
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_TRUE(Contains(uploads[0], "6x6 format=4 mips=1 flags=19")) << uploads[0];
        EXPECT_FALSE(texture->IsUnscaledUploaded());
        EXPECT_EQ(device.CallsNamed("SetTextureName").size(), 1u);
    }
    {
        // Restricted support with mips: a scaled power-of-two copy under the
        // main ID and a padded one, in the texture's format, under the
        // unscaled ID.
        SetCaps(1);
        Texture2D* texture = MakeTexture2D();
        ASSERT_TRUE(texture->InitTexture(6, 6, kTexFormatRGB24, kTextureCreateMipMaps));
        device.ClearCalls();
        texture->UploadTexture(false);
        const auto uploads = device.CallsNamed("UploadTexture2D");
        ASSERT_EQ(uploads.size(), 2u);
        // The space after the number matters, since without it a search for id=1 would also match
        // id=12.
        EXPECT_TRUE(Contains(uploads[0], "id=" + std::to_string(texture->GetTextureID()) + " "));
        // 6 rounds up to the power of two 8, whose levels 8, 4, 2 and 1 give mips=4. RGB24 needs
        // no decoding to be scaled, so the format stays 3.
        EXPECT_TRUE(Contains(uploads[0], "8x8 format=3 mips=4")) << uploads[0];
        EXPECT_TRUE(Contains(uploads[1], "id=" + std::to_string(texture->GetUnscaledTextureID()) + " "));
        EXPECT_TRUE(Contains(uploads[1], "8x8 format=3 mips=4 flags=3")) << uploads[1];
        EXPECT_TRUE(texture->IsUnscaledUploaded());
        EXPECT_NE(texture->GetUnscaledTextureID(), texture->GetTextureID());
    }
    {
        // A block format whose size is not a multiple of its block: the
        // scaled copy is decoded RGBA32, the unscaled one stays DXT1.
        SetCaps(1);
        Texture2D* texture = MakeTexture2D();
        // A 6 x 6 DXT1 image already occupies 2 x 2 blocks of 4 x 4 texels, the same as 8 x 8, so
        // its top level can be padded without decoding. Scaling changes the texels and cannot work
        // on the blocks as they are.
        ASSERT_TRUE(texture->InitTexture(6, 6, kTexFormatDXT1, kTextureCreateMipMaps));
        device.ClearCalls();
        texture->UploadTexture(false);
        const auto uploads = device.CallsNamed("UploadTexture2D");
        ASSERT_EQ(uploads.size(), 2u);
        EXPECT_TRUE(Contains(uploads[0], "8x8 format=4")) << uploads[0];
        EXPECT_TRUE(Contains(uploads[1], "8x8 format=10")) << uploads[1];
    }
}

TEST_F(Texture2DTest, NotReadableTexturesDropTheirPixelsAfterUpload)
{
    Texture2D* texture = MakeTexture2D();
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32, 0));
    texture->Apply(false, true);
    EXPECT_EQ(texture->GetTextureData(), nullptr);
    EXPECT_TRUE(texture->IsUploaded());
    device.ClearCalls();
    // With the pixels gone, the device copy is the last one and could not be uploaded again.
    // Unloading therefore has to leave it alone, and the upload that follows has nothing to send,
    // so no call is recorded at all.
    texture->UnloadFromGfxDevice(false);
    texture->UploadToGfxDevice();
    EXPECT_TRUE(device.Calls().empty());
}

TEST_F(Texture2DTest, WritesGoToAPrivateCopyWhileAnotherHolderKeepsTheBlock)
{
    Texture2D* texture = MakeTexture2D();
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0));
    SharedTextureData* held = texture->GetTextureData();
    held->AddRef();
    ImageRef image;
    // Asking for a writable image is what separates the texture from the shared block. A data
    // pointer fetched earlier still refers to the old block, so it has to be fetched again after
    // this call.
    ASSERT_TRUE(texture->GetWritableImageRef(image, 0, 0));
    image.ClearImage(ColorRGBA32(1, 2, 3, 4));
    EXPECT_NE(texture->GetTextureData(), held);
    EXPECT_EQ(held->GetData()[0], 0xCD);
    EXPECT_EQ(texture->GetTextureData()->GetData()[0], 1);
    // Gives back the reference taken with AddRef; the texture now uses its own copy and no longer
    // needs this block.
    held->Release(MemLabel::Texture);
}

TEST_F(Texture2DTest, RebuildingMipsOfCompressedFormatsIsRefused)
{
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    Texture2D* texture = MakeTexture2D();
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatDXT1, kTextureCreateMipMaps));
    // The call reports its refusal only through the log, so the message is what the test can
    // check.
    texture->RebuildMipMap();
    EXPECT_EQ(log.Count("Rebuilding mipmaps of compressed textures is not supported"), 1u);
}

class Texture2DStoredFormTest : public TextureObjectTest
{
protected:
    // Builds a texture whose pixels and settings are all set explicitly, so that ExpectSame can
    // notice a field that was skipped or read from the wrong place. The name "Sample" also fixes
    // the header offsets that later tests patch.
    Texture2D* MakeSample(TextureFormat format, int size)
    {
        Texture2D* texture = MakeTexture2D("Sample");
        EXPECT_TRUE(texture->InitTexture(size, size, format, 0));
        SharedTextureData& data = *texture->GetTextureData();
        // Because 7 is odd, i * 7 + 1 repeats only after 256 bytes. The largest sample, 4 x 4
        // ARGBFloat with 256 bytes, thus holds every byte value once, and misplaced or swapped
        // bytes show up.
        for (int64_t i = 0; i < data.GetDataSize(); ++i)
            data.GetData()[i] = uint8_t(i * 7 + 1);
        texture->GetSettings().m_FilterMode = 2;
        texture->GetSettings().m_Aniso = 3;
        texture->GetSettings().m_MipBias = -0.5f;
        texture->GetSettings().m_WrapMode = 1;
        texture->SetUsageMode(2);
        texture->SetColorSpaceNoApply(1);
        texture->GetStreamData().path = "";
        return texture;
    }

    // Returns void so that it can use ASSERT, which leaves this helper but not the test that
    // called it.
    static void ExpectSame(const Texture2D& a, const Texture2D& b)
    {
        EXPECT_STREQ(a.GetName(), b.GetName());
        EXPECT_EQ(a.GetDataWidth(), b.GetDataWidth());
        EXPECT_EQ(a.GetTextureFormat(), b.GetTextureFormat());
        EXPECT_EQ(a.CountMipmaps(), b.CountMipmaps());
        EXPECT_EQ(a.GetSettings().m_FilterMode, b.GetSettings().m_FilterMode);
        EXPECT_EQ(a.GetSettings().m_Aniso, b.GetSettings().m_Aniso);
        EXPECT_EQ(a.GetSettings().m_MipBias, b.GetSettings().m_MipBias);
        EXPECT_EQ(a.GetSettings().m_WrapMode, b.GetSettings().m_WrapMode);
        EXPECT_EQ(a.GetUsageMode(), b.GetUsageMode());
        EXPECT_EQ(a.GetStoredColorSpace(), b.GetStoredColorSpace());
        ASSERT_NE(b.GetTextureData(), nullptr);
        const int64_t size = a.GetTextureData()->GetDataSize();
        // The sizes must agree before the memcmp, which would otherwise read past the shorter
        // block.
        ASSERT_EQ(size, b.GetTextureData()->GetDataSize());
        // Comparing bytes rather than colours keeps the check exact for the float and half
        // formats, where the pattern may form a NaN that is unequal to itself.
        EXPECT_EQ(0, std::memcmp(a.GetTextureData()->GetData(), b.GetTextureData()->GetData(), size_t(size)));
    }
};

// Runs each format through four paths: the stream reader and the safe reader, each on plain and on
// byte-swapped data. The safe reader also gets the type tree built from the source; one tree
// serves both byte orders, and the flag tells it to swap.
TEST_F(Texture2DStoredFormTest, ReadsBackInBothByteOrdersAndEveryReader)
{
    for (TextureFormat format : {kTexFormatRGBA32, kTexFormatRGB565, kTexFormatARGBFloat, kTexFormatRGBAHalf})
    {
        SCOPED_TRACE(format);
        Texture2D* source = MakeSample(format, 4);
        TypeTree tree;
        BuildTypeTree(*source, tree);
        const dynamic_array<uint8_t> plain = WriteStream(*source);
        const dynamic_array<uint8_t> swapped = WriteStreamSwapped(*source);
        EXPECT_EQ(plain.size() % 4, 0u);
        EXPECT_EQ(plain.size(), swapped.size());
        {
            Texture2D* read = MakeTexture2D();
            // Using up exactly the bytes that were written shows that reader and writer agree on
            // every field and its padding.
            EXPECT_EQ(ReadStream(*read, plain), plain.size());
            ExpectSame(*source, *read);
        }
        {
            Texture2D* read = MakeTexture2D();
            EXPECT_EQ(ReadStreamSwapped(*read, swapped), swapped.size());
            ExpectSame(*source, *read);
        }
        {
            Texture2D* read = MakeTexture2D();
            SafeRead(*read, tree, plain);
            ExpectSame(*source, *read);
        }
        {
            Texture2D* read = MakeTexture2D();
            SafeRead(*read, tree, swapped, kTransferSwapEndian);
            ExpectSame(*source, *read);
        }
    }
}

TEST_F(Texture2DStoredFormTest, SwappedFilesSwapOnlyWordPixels)
{
    struct Case
    {
        TextureFormat format;
        bool swapsPixels;
    };
    // RGB565 packs a pixel into one 16-bit word, so its bytes change places in a swapped file.
    // RGBAHalf also has 16-bit parts but is stored unswapped, and the reader has to make the same
    // distinction to get the pixels back.
    const Case cases[] = {{kTexFormatRGB565, true}, {kTexFormatRGBAHalf, false}, {kTexFormatRGBA32, false}};
    for (const Case& c : cases)
    {
        Texture2D* source = MakeSample(c.format, 2);
        const dynamic_array<uint8_t> plain = WriteStream(*source);
        const dynamic_array<uint8_t> swapped = WriteStreamSwapped(*source);
        const int64_t n = source->GetTextureData()->GetDataSize();
        // The image bytes sit before the streaming info (8 bytes of
        // numbers and an empty path).
        const size_t start = plain.size() - 12 - size_t((n + 3) & ~3);
        // The offset is counted from the end: 8 bytes of numbers and 4 for the path's length make
        // 12. For 2 x 2 RGB565, n is 8 and needs no padding, so the pixels start 20 bytes before
        // the end.
        const bool same = std::memcmp(plain.data() + start, swapped.data() + start, size_t(n)) == 0;
        EXPECT_EQ(same, !c.swapsPixels) << c.format;
    }
}

TEST_F(Texture2DStoredFormTest, TexturesWithoutDataReadBackEmpty)
{
    Texture2D* empty = MakeTexture2D("empty");
    Texture2D* read = MakeTexture2D();
    ReadStream(*read, WriteStream(*empty));
    EXPECT_EQ(read->GetDataWidth(), 0);
    EXPECT_EQ(read->CountMipmaps(), 1);
    // Reading a texture without pixels still creates a data object, with no images and no bytes,
    // so a non-null pointer does not mean there are pixels to read.
    ASSERT_NE(read->GetTextureData(), nullptr);
    EXPECT_EQ(read->GetTextureData()->GetImageCount(), 0);
    EXPECT_EQ(read->GetTextureData()->GetAllocatedBytes(), 0u);
}

TEST_F(Texture2DStoredFormTest, ImageBytesBeyondTheBlockAreRefused)
{
    Texture2D* source = MakeSample(kTexFormatRGBA32, 4);
    dynamic_array<uint8_t> bytes = WriteStream(*source);
    // Claim a 2x2 image in the header: the 64 stored bytes no longer fit.
    const size_t nameBytes = 4 + 8; // "Sample" with its length and padding
    const int32_t small = 2 * 2 * 4;
    // Only the image size, 8 bytes after the name, is overwritten; width and height still say 4 x
    // 4. The block is therefore sized for 16 bytes while 64 follow in the stream.
    std::memcpy(bytes.data() + nameBytes + 8, &small, 4);
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    Texture2D* read = MakeTexture2D();
    // The refused pixels are still stepped over, so the fields stored after them are read from the
    // right place.
    EXPECT_EQ(ReadStream(*read, bytes), bytes.size());
    EXPECT_EQ(log.Count("more than its 16 bytes"), 1u);
    // The fill is still there, so not even the part of the 64 bytes that would have fitted was
    // copied.
    EXPECT_EQ(read->GetTextureData()->GetData()[0], 0xCD);
    // 16 bytes of image data plus the 4 extra bytes.
    EXPECT_EQ(read->GetTextureData()->GetAllocatedBytes(), 20u);
}

// A stored header whose format or image size does not agree with its
// dimensions: the texture reads back without pixels to serve, and every
// pixel read refuses instead of reading outside the block.
TEST_F(Texture2DStoredFormTest, HeadersThatDoNotAgreeWithTheirPixelsServeNoPixels)
{
    const size_t nameBytes = 4 + 8; // "Sample" with its length and padding
    const struct
    {
        const char* what;
        size_t field; // after the name: width, height, image size, format
        int32_t value;
        const char* message;
    } cases[] = {
        {"a format beyond every known one", 12, 200, "has the unknown format 200"},
        {"an image size short of the dimensions", 8, 16, "does not hold mip level 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Texture2D* source = MakeSample(kTexFormatRGBA32, 4);
        dynamic_array<uint8_t> bytes = WriteStream(*source);
        // The fields are four bytes each, so the format lies at 12 + 12 = 24. In the second case
        // the image size becomes 16, while level 0 of a 4 x 4 RGBA32 texture needs 64.
        std::memcpy(bytes.data() + nameBytes + c.field, &c.value, 4);
        LogCapture log(LogCapture::kPlainLinesAsMessages);
        Texture2D* read = MakeTexture2D();
        ReadStream(*read, bytes);
        // The value 9 marks the buffer, so a refused read that wrote to it after all would be
        // noticed at the last pixel.
        std::vector<ColorRGBA32> pixels(16, ColorRGBA32(9, 9, 9, 9));
        EXPECT_FALSE(read->GetPixels32(0, pixels.data(), 16));
        EXPECT_EQ(pixels[15].r, 9);
        const ColorRGBAf bilinear = read->GetPixelBilinear(0, 0.5f, 0.5f);
        // Bilinear reads have no failure result, so a refusal shows as the white fallback colour.
        EXPECT_EQ(bilinear.r, 1.0f);
        std::vector<ColorRGBAf> block(4);
        EXPECT_FALSE(read->GetPixels(0, 0, 2, 2, 0, block.data(), 0));
        EXPECT_GE(log.Count(c.message), 1u);
    }
}

// The block a stored header describes is allocated only when the input
// holds it: in the stored bytes or, streamed, in the resource slice. A
// small stored texture claiming 256 MiB is refused before that memory is
// taken, whichever reader reads it; a readable streamed texture whose slice
// holds its pixels keeps its filled block.
TEST_F(Texture2DStoredFormTest, HeadersLargerThanTheHeldBytesGetNoBlock)
{
    const size_t header = 4 + 8; // "Sample" with its length and padding
    const size_t imageSizeAt = header + 8, imageCountAt = header + 24, byteCountAt = header + 56;
    const size_t bytesAt = header + 60, sampleBytes = 4 * 4 * 4;
    // Each number fits the header by itself; multiplied, 64 MiB by 4 images gives 268435456 bytes,
    // the figure in the messages.
    const int32_t hugeImage = 64 << 20, hugeCount = 4;
    // The bytes held come from the stream or, when none are stored there, from the slice size,
    // which counts only with a path: a slice of 1 << 30 without one counts as 0. Only the last
    // case has enough, 64 bytes for a 64-byte image, and gets a block of 64 + 4.
    const struct
    {
        const char* what;
        bool storedBytes; // false: the pixels are left to a resource file
        const char* path;
        uint32_t slice;
        bool huge;
        size_t allocated; // 0: refused
        const char* message;
    } cases[] = {
        {"a huge header over 64 stored bytes", true, "", 0, true, 0,
         "describes 268435456 bytes of image data but holds only 64"},
        {"a huge readable header with neither bytes nor a stream", false, "", 0, true, 0,
         "describes 268435456 bytes of image data but holds only 0"},
        {"a huge readable header over a small streamed slice", false, "archive:/CAB-a.resS", 64, true, 0,
         "describes 268435456 bytes of image data but holds only 64"},
        {"a huge streamed slice with no path", false, "", 1u << 30, true, 0,
         "describes 268435456 bytes of image data but holds only 0"},
        {"a readable texture whose slice holds its pixels", false, "archive:/CAB-a.resS", 64, false, 64 + 4, nullptr},
    };
    // Watching the texture allocator itself reveals a large block even if it was taken and freed
    // again during the read.
    BaseAllocator* heap = GetMemoryManager().GetAllocator(MemLabel::Texture);
    ASSERT_NE(heap, nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Texture2D* source = MakeSample(kTexFormatRGBA32, 4);
        source->SetIsReadable(true);
        source->GetStreamData().path = c.path;
        source->GetStreamData().size = c.slice;
        TypeTree tree;
        BuildTypeTree(*source, tree);
        dynamic_array<uint8_t> bytes = WriteStream(*source);
        if (c.huge)
        {
            std::memcpy(bytes.data() + imageSizeAt, &hugeImage, 4);
            std::memcpy(bytes.data() + imageCountAt, &hugeCount, 4);
        }
        if (!c.storedBytes)
        {
            const uint32_t none = 0;
            // The count is zeroed and the 64 bytes are removed together; with one done alone, the
            // reader would look for the streaming fields in the wrong place. The patched fields
            // lie before the cut, so their offsets still hold.
            std::memcpy(bytes.data() + byteCountAt, &none, 4);
            bytes.erase(bytes.begin() + bytesAt, bytes.begin() + bytesAt + sampleBytes);
        }
        for (bool safe : {false, true})
        {
            SCOPED_TRACE(safe ? "safe read" : "stream read");
            LogCapture log(LogCapture::kPlainLinesAsMessages);
            // Measured anew for each read, since textures made in earlier rounds may still hold
            // memory.
            const size_t peakBefore = heap->GetPeakAllocatedMemorySize();
            const size_t heldBefore = heap->GetAllocatedMemorySize();
            Texture2D* read = MakeTexture2D();
            if (safe)
                SafeRead(*read, tree, bytes);
            else
                EXPECT_EQ(ReadStream(*read, bytes), bytes.size()) << "the fields after the pixels are read";
            // The peak is a high mark that earlier work may have left above the current use, so
            // the limit is the larger of that mark and 1 MiB over what was held before the read.
            EXPECT_LE(heap->GetPeakAllocatedMemorySize(), std::max(peakBefore, heldBefore + (1u << 20)));
            EXPECT_EQ(read->GetStreamData().path, c.path);
            ASSERT_NE(read->GetTextureData(), nullptr);
            // A refused header leaves a data object with 0 bytes rather than a null pointer, and
            // the pixel read below must cope with that.
            EXPECT_EQ(read->GetTextureData()->GetAllocatedBytes(), c.allocated);
            if (c.message != nullptr)
            {
                EXPECT_EQ(log.Count(c.message), 1u);
                std::vector<ColorRGBA32> pixels(16);
                EXPECT_FALSE(read->GetPixels32(0, pixels.data(), 16));
            }
            else
                EXPECT_EQ(read->GetTextureData()->GetData()[0], 0xCD);
        }
    }
}
}
