// 2D textures read from their stored form in both byte orders, uploaded by
// the OpenGL ES device on llvmpipe and read back texel for texel, with
// their sampler settings on the GL texture.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/Textures/Formats/TextureDecompression.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2DTransfer.h"
#include "platform/gles/GLES.h"
#include "platform/gles/GLESReadback.h"
#include "tests/Runtime/Textures/GLES/FullScreenProgramGLES.h"
#include "tests/Runtime/Textures/GLES/TextureGLESTestSupport.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
using Texture2DGLESTest = TextureGLESTest;

// RGBA of texel i of a 4x4 test picture.
std::array<uint8_t, 4> Texel(int i)
{
    // Texel 15 is 240, 120, 78, 255, so nothing wraps round a byte and no two texels share a red
    // value.
    return {uint8_t(i * 16), uint8_t(255 - i * 9), uint8_t(i * 5 + 3), 255};
}

TEST_F(Texture2DGLESTest, StoredTexturesUploadAndReadBackInBothByteOrders)
{
    struct Case
    {
        const char* what;
        TextureFormat format;
        bool swapped;
    };
    // An RGBA32 texel is four single bytes, while an RGB565 texel is one 16-bit word whose halves
    // change places in a file of the other byte order. Both kinds are therefore read both ways.
    const Case cases[] = {
        {"RGBA32", kTexFormatRGBA32, false},
        {"RGBA32 swapped file", kTexFormatRGBA32, true},
        {"RGB565", kTexFormatRGB565, false},
        {"RGB565 swapped file", kTexFormatRGB565, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Texture2D* source = MakeTexture2D("picture");
        ASSERT_TRUE(source->InitTexture(4, 4, kTexFormatRGBA32, 0));
        for (int i = 0; i < 16; ++i)
            std::memcpy(source->GetTextureData()->GetData() + i * 4, Texel(i).data(), 4);
        // The picture is first made as RGBA32 and then blitted into a texture of the wanted
        // format, so the expected colours stay the same in all four cases.
        if (c.format != kTexFormatRGBA32)
        {
            Texture2D* converted = MakeTexture2D("picture");
            ASSERT_TRUE(converted->InitTexture(4, 4, c.format, 0));
            ImageRef image;
            ASSERT_TRUE(converted->GetWritableImageRef(image, 0, 0));
            ASSERT_TRUE(source->ExtractImage(&image, kBlitCopy, false, 0));
            source = converted;
        }
        // Set after the conversion, because source may by now be the converted texture, and the
        // settings have to be in the one that is written out.
        source->GetSettings().m_FilterMode = 0;
        source->GetSettings().m_WrapMode = 1;
        Texture2D* loaded = MakeTexture2D();
        // Writer and reader have to agree on the byte order, so the two helpers are used as a
        // pair.
        if (c.swapped)
            ReadStreamSwapped(*loaded, WriteStreamSwapped(*source));
        else
            ReadStream(*loaded, WriteStream(*source));
        loaded->AwakeAfterLoad(0);
        ASSERT_TRUE(loaded->IsUploaded());
        const GLuint name = NameOf(*loaded);
        ASSERT_NE(name, 0u);
        const RGBAImage back = gles::readTextureRGBA(name, 4, 4);
        ASSERT_FALSE(back.empty());
        for (int i = 0; i < 16; ++i)
        {
            const std::array<uint8_t, 4> expected = Texel(i);
            const std::array<uint8_t, 4> got = back.pixel(i % 4, i / 4);
            // RGB565 keeps 5, 6 and 5 bits of each channel.
            const int tolerance = c.format == kTexFormatRGB565 ? 8 : 0;
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(got[size_t(k)], expected[size_t(k)], tolerance) << "texel " << i << " channel " << k;
        }
        GLint minFilter = 0, wrapS = 0;
        glBindTexture(GL_TEXTURE_2D, name);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        glBindTexture(GL_TEXTURE_2D, 0);
        // These follow from the filter mode 0 and wrap mode 1 set on the source, so they show that
        // the settings went through the stream and on to the GL texture.
        EXPECT_EQ(minFilter, GL_NEAREST);
        EXPECT_EQ(wrapS, GL_CLAMP_TO_EDGE);
    }
}

TEST_F(Texture2DGLESTest, RenderTexturesClearAndReadBackWithAndWithoutMultisampling)
{
    for (int samples : {1, 4})
    {
        SCOPED_TRACE(samples);
        RenderTexture* texture = dynamic_cast<RenderTexture*>(
            Object::Produce(RenderTexture::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        // The texture joins the fixture's list at once, before an assertion can leave the test.
        made.push_back(texture);
        texture->SetWidth(16);
        texture->SetHeight(8);
        texture->SetAntiAliasing(samples);
        texture->AwakeAfterLoad(0);
        // The clear further down goes to the active target, so the texture has to be active by
        // then.
        ASSERT_TRUE(RenderTexture::SetActive(texture));
        EXPECT_TRUE(GetGraphicsCaps().hasMultiSample);
        EXPECT_EQ(texture->GetColorSurfaceHandle().object->samples, samples);
        const float colour[4] = {1.0f, 0.5f, 0.0f, 1.0f};
        gles->Clear(7, colour, 1.0f, 0);
        // Leaving the texture resolves a multisampled surface.
        ASSERT_TRUE(RenderTexture::SetActive(nullptr));
        const RGBAImage back = gles::readTextureRGBA(NameOf(*texture), 16, 8);
        ASSERT_FALSE(back.empty());
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
            {
                const std::array<uint8_t, 4> got = back.pixel(x, y);
                EXPECT_EQ(got[0], 255);
                // 0.5 * 255 is 127.5, which may be stored as 127 or 128, hence the tolerance of
                // one.
                EXPECT_NEAR(got[1], 128, 1);
                EXPECT_EQ(got[2], 0);
            }
        texture->Release();
    }
}
}

namespace
{
// A volume render texture is a GL 3D texture with all its slices: each
// slice is filled and read back on its own; a fifth slice of a four-slice
// volume does not exist. Volumes past the
// device's 3D size are refused with a message and nothing made.
TEST_F(Texture2DGLESTest, VolumeRenderTexturesHaveTheirSlicesAndStayWithinTheDevicesLimit)
{
    GLint limit = 0;
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &limit);
    // The volume below is up to 8 wide with 4 slices, and the sizes to be refused are built from
    // this limit, so a usable answer from GL is needed first.
    ASSERT_GT(limit, 4);
    EXPECT_EQ(GetGraphicsCaps().max3DTextureSize, limit);
    // Sets a volume up but leaves Create to the caller, which wants to check its result and the
    // message it prints.
    auto makeVolume = [&](int width, int height, int slices)
    {
        RenderTexture* texture = dynamic_cast<RenderTexture*>(
            Object::Produce(RenderTexture::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        made.push_back(texture);
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetDimension(kTexDim3D);
        texture->SetVolumeDepth(slices);
        texture->SetDepthFormat(0);
        texture->AwakeAfterLoad(0);
        return texture;
    };

    RenderTexture* volume = makeVolume(8, 4, 4);
    ASSERT_TRUE(volume->Create());
    // Only a 3D texture binds to the 3D target.
    const GLuint name = NameOf(*volume);
    // GL keeps an error until it is asked for. Older ones are emptied out here, or the check after
    // the bind would blame the bind for them.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    // A GL texture keeps the target it was first bound to, and binding it to another one raises an
    // error. A clean bind here therefore proves the kind of texture.
    glBindTexture(GL_TEXTURE_3D, name);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    for (int slice = 0; slice < 4; ++slice)
    {
        // One slice is 8 * 4 texels of 4 bytes. The slices are filled with 1, 65, 129 and 193, so
        // a slice read from the wrong place shows at once.
        const std::vector<uint8_t> texels(8 * 4 * 4, uint8_t(slice * 64 + 1));
        glTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, slice, 8, 4, 1, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glBindTexture(GL_TEXTURE_3D, 0);
    // The test bound a texture by direct GL calls, which the device knows nothing of. It has to
    // forget the state it remembers before it is used again.
    gles->InvalidateState();
    for (int slice = 0; slice < 4; ++slice)
    {
        const RGBAImage back = gles::readTextureLayerRGBA(name, slice, 8, 4);
        ASSERT_FALSE(back.empty()) << slice;
        // Red is enough, since a slice has the same value in each of its bytes.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(back.pixel(x, y)[0], slice * 64 + 1) << slice;
    }
    EXPECT_TRUE(gles::readTextureLayerRGBA(name, 4, 8, 4).empty());
    volume->Release();

    // One size far past the limit, one just a single slice past it, and one that is too wide
    // though it has only two slices: the limit holds for the width as well as the depth.
    struct TooLarge
    {
        int width, height, slices;
    } refused[] = {{8, 8, 100000}, {8, 8, limit + 1}, {limit + 1, 8, 2}};
    for (const TooLarge& size : refused)
    {
        SCOPED_TRACE(size.slices);
        RenderTexture* texture = makeVolume(size.width, size.height, size.slices);
        // Capturing starts after the texture is set up, so the message found comes from Create.
        LogCapture log;
        EXPECT_FALSE(texture->Create());
        EXPECT_FALSE(texture->IsCreated());
        EXPECT_TRUE(
            log.Contains("RenderTexture.Create failed: volume texture size is larger than the device supports."));
    }
}

TEST_F(Texture2DGLESTest, AnUploadOfTheSameShapeRefillsTheTexturesStorage)
{
    Texture2D* texture = MakeTexture2D("refilled");
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    // The first filling is 16 in each byte. The second has greens from 240 to 255, so a texel left
    // over from the first upload cannot pass for a new one.
    std::memset(texture->GetTextureData()->GetData(), 0x10, 4 * 4 * 4);
    texture->UploadTexture(false);
    const GLuint first = NameOf(*texture);
    ASSERT_NE(first, 0u);

    std::vector<ColorRGBA32> colors(16);
    for (int i = 0; i < 16; ++i)
        colors[size_t(i)] = ColorRGBA32(uint8_t(i * 16), uint8_t(255 - i), 7, 255);
    texture->SetPixels32(0, colors.data(), 16);
    texture->UploadTexture(false);
    // The same name alone would also fit an upload that did nothing. Together with the new texels
    // read back below it shows that the old storage was filled again.
    EXPECT_EQ(NameOf(*texture), first) << "the storage is kept";
    const RGBAImage back = gles::readTextureRGBA(first, 4, 4);
    ASSERT_FALSE(back.empty());
    for (int i = 0; i < 16; ++i)
    {
        const std::array<uint8_t, 4> got = back.pixel(i % 4, i / 4);
        EXPECT_EQ(got[0], colors[size_t(i)].r) << i;
        EXPECT_EQ(got[1], colors[size_t(i)].g) << i;
    }

    // Asking for new storage makes a new texture.
    texture->UploadTexture(true);
    // Only a name other than zero is asked for, not a different one: GL may hand the name of a
    // deleted texture out again.
    EXPECT_NE(NameOf(*texture), 0u);
}

// Formats whose channel order GL cannot take as they are, filled by
// SetPixels32, uploaded and sampled texel for texel by a shader; every
// channel is a multiple of 17, so the 4-bit format keeps it exactly.
TEST_F(Texture2DGLESTest, PixelsSetInEveryByteOrderSampleAsTheColoursSet)
{
    struct Case
    {
        const char* what;
        TextureFormat format;
        int width, height;
        bool alpha;
    };
    // The pictures 3 wide matter for row lengths: a row takes 9 bytes in the 24-bit formats and 6
    // in the 16-bit ones, neither a multiple of the four bytes GL aligns rows to by default.
    const Case cases[] = {
        {"ARGB32 2x2", kTexFormatARGB32, 2, 2, true},     {"ARGB32 3x2", kTexFormatARGB32, 3, 2, true},
        {"RGBA32 3x2", kTexFormatRGBA32, 3, 2, true},     {"ARGB4444 3x2", kTexFormatARGB4444, 3, 2, true},
        {"RGBA4444 3x2", kTexFormatRGBA4444, 3, 2, true}, {"BGR24 3x2", kTexFormatBGR24, 3, 2, false},
        {"RGB24 3x2", kTexFormatRGB24, 3, 2, false},
    };
    // The target is as large as the texture, so the fragment at (x, y) fetches the texel at (x,
    // y). texelFetch takes whole coordinates and does no filtering, which allows an exact
    // comparison.
    SamplingDraw draw("#version 300 es\n"
                      "precision highp float;\n"
                      "uniform highp sampler2D image;\n"
                      "out vec4 colour;\n"
                      "void main() { colour = texelFetch(image, ivec2(gl_FragCoord.xy), 0); }\n",
                      GL_TEXTURE_2D);
    ASSERT_TRUE(draw.Error().empty()) << draw.Error();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Texture2D* texture = MakeTexture2D("byte order");
        ASSERT_TRUE(texture->InitTexture(c.width, c.height, c.format, 0));
        const int count = c.width * c.height;
        std::vector<ColorRGBA32> colors(static_cast<size_t>(count));
        // Texel 5 gets 102, 85, 0, 153. Alpha is at most 238, so a format that lost it and gave
        // 255 instead would be noticed.
        for (int i = 0; i < count; ++i)
            colors[size_t(i)] = ColorRGBA32(uint8_t(17 * (i + 1)), uint8_t(255 - 34 * i), uint8_t(17 * ((3 * i) % 15)),
                                            uint8_t(255 - 17 * (i + 1)));
        texture->SetPixels32(0, colors.data(), count);
        std::vector<ColorRGBA32> kept(static_cast<size_t>(count));
        // The pixels are also read back on the CPU before the upload, so a failure tells whether
        // setting them or uploading them went wrong.
        ASSERT_TRUE(texture->GetPixels32(0, kept.data(), count));
        texture->UploadTexture(false);
        const GLuint name = NameOf(*texture);
        ASSERT_NE(name, 0u);
        const std::vector<uint8_t> drawn = draw.Draw(name, c.width, c.height);
        // The draw puts its bindings back but leaves tests, blending, the colour mask and the
        // sampler as it set them, so the device must not rely on what it remembers of those.
        gles->InvalidateState();
        // A failed read-back gives an empty array. The test stops here then, before the loop reads
        // past its end.
        ASSERT_EQ(drawn.size(), size_t(count) * 4);
        for (int i = 0; i < count; ++i)
        {
            const ColorRGBA32& set = colors[size_t(i)];
            // A format without alpha samples as opaque, whatever alpha was set.
            const uint8_t expected[4] = {set.r, set.g, set.b, c.alpha ? set.a : uint8_t(255)};
            EXPECT_EQ(kept[size_t(i)].r, set.r) << "texel " << i << " as kept";
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(drawn[size_t(i) * 4 + size_t(k)], expected[k]) << "texel " << i << " channel " << k;
        }
    }
}

// A pattern put into a render texture read back by ReadPixels: ARGB32 and
// RGB24 get it texel for texel; RGBA32 is not a read-back format and is
// refused with the message naming the ones that are, its pixels untouched.
TEST_F(Texture2DGLESTest, ReadPixelsCopiesTheRenderTargetIntoTheReadBackFormats)
{
    constexpr int kWidth = 3, kHeight = 2;
    RenderTexture* target = dynamic_cast<RenderTexture*>(
        Object::Produce(RenderTexture::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    made.push_back(target);
    target->SetWidth(kWidth);
    target->SetHeight(kHeight);
    target->AwakeAfterLoad(0);
    // The texture stays active through the whole loop, because ReadPixels copies from the active
    // target.
    ASSERT_TRUE(RenderTexture::SetActive(target));
    ASSERT_NE(NameOf(*target), 0u);
    std::vector<uint8_t> pattern(kWidth * kHeight * 4);
    for (int i = 0; i < kWidth * kHeight; ++i)
    {
        // Texel 5 is 210, 100, 35, 255, and no value wraps within the six texels.
        const uint8_t texel[4] = {uint8_t(40 * i + 10), uint8_t(250 - 30 * i), uint8_t(7 * i), 255};
        std::memcpy(pattern.data() + i * 4, texel, 4);
    }
    glBindTexture(GL_TEXTURE_2D, NameOf(*target));
    // The pattern is written straight into the texture, bottom row first as GL has it. ReadPixels
    // fills the rows in the same order, so both sides are compared by the same index without a
    // flip.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pattern.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    gles->InvalidateState();

    struct Case
    {
        const char* what;
        TextureFormat format;
        bool read;
    };
    const Case cases[] = {
        {"ARGB32", kTexFormatARGB32, true},
        {"RGB24", kTexFormatRGB24, true},
        {"RGBA32", kTexFormatRGBA32, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Texture2D* texture = MakeTexture2D("read back");
        ASSERT_TRUE(texture->InitTexture(kWidth, kHeight, c.format, 0));
        // Kept as the expected result for the refused format, so the test need not assume what a
        // new texture holds.
        std::vector<ColorRGBA32> before(static_cast<size_t>(kWidth * kHeight));
        ASSERT_TRUE(texture->GetPixels32(0, before.data(), kWidth * kHeight));
        LogCapture log(LogCapture::kPlainLinesAsMessages);
        texture->ReadPixels(0, 0, 0, kWidth, kHeight, 0, 0, 0);
        // Checked both ways: the message has to appear for the refused format and must not appear
        // for the two that are read.
        EXPECT_EQ(log.Contains("Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or "
                               "RGBAHalf"),
                  !c.read);
        std::vector<ColorRGBA32> got(static_cast<size_t>(kWidth * kHeight));
        ASSERT_TRUE(texture->GetPixels32(0, got.data(), kWidth * kHeight));
        for (int i = 0; i < kWidth * kHeight; ++i)
        {
            // The pattern's alpha is 255 throughout, so the same expectation also fits RGB24,
            // which stores none and gives 255 back.
            const ColorRGBA32 expected = c.read ? ColorRGBA32(pattern[size_t(i) * 4], pattern[size_t(i) * 4 + 1],
                                                              pattern[size_t(i) * 4 + 2], pattern[size_t(i) * 4 + 3])
                                                : before[size_t(i)];
            EXPECT_EQ(got[size_t(i)].r, expected.r) << "texel " << i;
            EXPECT_EQ(got[size_t(i)].g, expected.g) << "texel " << i;
            EXPECT_EQ(got[size_t(i)].b, expected.b) << "texel " << i;
            EXPECT_EQ(got[size_t(i)].a, expected.a) << "texel " << i;
        }
    }
    // The target is taken out of use before its surfaces are released.
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    target->Release();
}

TEST_F(Texture2DGLESTest, CompressedFormatsTheDeviceLacksAreDecodedAtEveryUpload)
{
    // llvmpipe samples no PVRTC: the device decodes the blocks and uploads RGBA.
    ASSERT_TRUE(IsCompressedFormatUnsupported(kTexFormatPVRTC4RGBA));
    Texture2D* texture = MakeTexture2D("pvrtc");
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatPVRTC4RGBA, 0));
    uint8_t* blocks = texture->GetTextureData()->GetData();
    const int64_t bytes = CalculateImageSize(8, 8, kTexFormatPVRTC4RGBA);
    for (int64_t i = 0; i < bytes; ++i)
        blocks[i] = uint8_t(i * 37 + 11);
    std::vector<uint8_t> expected(8 * 8 * 4);
    // The expected texels come from calling the decoder directly, so what is tested is that the
    // upload decodes and passes the result on, not the decoder itself.
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC4RGBA, 8, 8, blocks, bytes, 8, 8, expected.data()));

    LogCapture log;
    texture->UploadTexture(false);
    // A second upload can only decode again if the first one left the compressed blocks in the
    // texture.
    texture->UploadTexture(false);
    size_t warnings = 0;
    for (const std::string& line : log.ConsoleLines())
        warnings += line.find("WARNING: PVRTC texture format is not supported, decompressing texture") == 0;
    EXPECT_EQ(warnings, 2u) << "warned at every upload";
    const RGBAImage back = gles::readTextureRGBA(NameOf(*texture), 8, 8);
    ASSERT_FALSE(back.empty());
    for (int i = 0; i < 64; ++i)
    {
        const std::array<uint8_t, 4> got = back.pixel(i % 8, i / 8);
        // The decoded picture is uploaded as RGBA with a byte for each channel, so no tolerance is
        // needed.
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(got[size_t(c)], expected[size_t(i * 4 + c)]) << i << " " << c;
    }
}
}
