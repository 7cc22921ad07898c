// Each format Mesa decodes itself (ETC1/ETC2 with their EAC alpha, S3TC,
// ASTC LDR) is uploaded to llvmpipe, every texel fetched into an RGBA8
// framebuffer and read back, and compared with DecompressNativeTextureFormat
// of the same bytes: exactly for ETC and EAC, within the rounding
// each format leaves open for S3TC and ASTC. ETC and S3TC take random blocks (every bit pattern is
// a valid block); ASTC takes blocks the ASTC codec compressed from a
// generated picture, and some random ones.
#include <gtest/gtest.h>

#include <astcenc.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gles/EAGLContext.h"
#include "platform/gles/GLES.h"
#include "platform/gles/GLESReadback.h"
#include "Runtime/Textures/Formats/TextureDecompression.h"
#include "tests/Runtime/Textures/GLES/FullScreenProgramGLES.h"

namespace
{
// Decodes compressed blocks twice, once by drawing them through Mesa and once with the engine's
// CPU decoder, and compares the RGBA8 results texel by texel. This class owns the GL side: a
// context, a texel-fetching program and a vertex array, made in Start and shared by the whole
// suite. Start must succeed before Decode or Extension is called, because both work on the context
// it leaves current. Each test builds block data, passes the same bytes to Decode and CpuDecode,
// and gives both results to CompareTexels with the tolerance its format needs.
class Oracle
{
public:
    bool Start()
    {
        m_Context = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
        if (!m_Context || !EAGLContext::setCurrentContext(m_Context))
            return false;
        const char* fragment = "#version 300 es\n"
                               "precision highp float;\n"
                               "uniform highp sampler2D image;\n"
                               "out vec4 color;\n"
                               "void main() { color = texelFetch(image, ivec2(gl_FragCoord.xy), 0); }\n";
        std::string error;
        m_Program = MakeFullScreenProgramGLES(fragment, error);
        glGenVertexArrays(1, &m_VertexArray);
        return m_Program != 0;
    }

    // The GL objects are deleted while the context is still current, and only then is the context
    // detached. The shared pointer lets go of it last, when the members are destroyed.
    ~Oracle()
    {
        if (m_Context)
        {
            glDeleteProgram(m_Program);
            glDeleteVertexArrays(1, &m_VertexArray);
            EAGLContext::setCurrentContext(nullptr);
        }
    }

    bool Extension(const char* name) const
    {
        GLint count = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        // Names are compared whole, one list entry at a time, so an extension whose name merely
        // begins with the wanted one does not count.
        for (GLint i = 0; i < count; ++i)
            if (std::strcmp(reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i))), name) == 0)
                return true;
        return false;
    }

    // The texels Mesa decodes, row 0 first as uploaded; empty on a GL error.
    std::vector<uint8_t> Decode(GLenum internalFormat, int width, int height, const std::vector<uint8_t>& data)
    {
        GLuint texture = 0, target = 0, framebuffer = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Only level 0 is supplied. The default minification filter expects a full mipmap chain,
        // which would leave the texture incomplete and the fetched texels meaningless.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, GLsizei(data.size()), data.data());
        // The error is read right after the compressed upload, before later calls can add their
        // own, but acted on only at the end, so a rejected format still has its objects deleted.
        const bool uploaded = glGetError() == GL_NO_ERROR;
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        // Compressed formats cannot be rendered to, so the decoded texels go into a separate RGBA8
        // texture of the same size.
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        // One pixel per texel: the fragment at (5.5, 2.5) fetches texel (5, 2), with no filtering
        // or scaling in between.
        glViewport(0, 0, width, height);
        glUseProgram(m_Program);
        glBindVertexArray(m_VertexArray);
        glActiveTexture(GL_TEXTURE0);
        // The render target was the last texture bound, so the compressed one has to be bound
        // again. Otherwise the draw would sample the texture it is writing to.
        glBindTexture(GL_TEXTURE_2D, texture);
        glUniform1i(glGetUniformLocation(m_Program, "image"), 0);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        const RGBAImage read = gles::readFramebufferRGBA(framebuffer, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
        glDeleteTextures(1, &target);
        if (!uploaded || read.empty())
            return {};
        // The read-back runs top row first; texel row 0 is the bottom row.
        std::vector<uint8_t> texels(size_t(width) * height * 4);
        // With a height of 48, output row 0 is copied from read-back row 47, which gives the same
        // row order as CpuDecode.
        for (int y = 0; y < height; ++y)
            std::memcpy(texels.data() + size_t(y) * width * 4, read.pixels.data() + size_t(height - 1 - y) * width * 4,
                        size_t(width) * 4);
        return texels;
    }

private:
    std::shared_ptr<EAGLContext> m_Context;
    GLuint m_Program = 0, m_VertexArray = 0;
};

// A linear congruential generator, so a given seed yields the same bytes on every run and a
// mismatch can be reproduced. The non-zero increment keeps seed 0 from producing a constant
// stream.
std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed)
{
    std::vector<uint8_t> out(count);
    uint64_t state = seed * 6364136223846793005ull + 1442695040888963407ull;
    for (uint8_t& b : out)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The low bits of such a generator repeat after short periods, so only the top byte of the
        // state is used.
        b = uint8_t(state >> 56);
    }
    return out;
}

// Counts the texels that differ by more than tolerance in a channel and
// reports the first few.
int CompareTexels(const std::vector<uint8_t>& mesa, const std::vector<uint8_t>& ours, int width, int height,
                  int tolerance = 0)
{
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* a = mesa.data() + (size_t(y) * width + x) * 4;
            const uint8_t* b = ours.data() + (size_t(y) * width + x) * 4;
            bool close = true;
            for (int c = 0; c < 4; ++c)
                close = close && std::abs(int(a[c]) - int(b[c])) <= tolerance;
            // The count goes up only for a differing texel, and it keeps rising after the fourth
            // one, when the messages stop. The caller therefore still gets the full total.
            if (!close && ++differing <= 4)
                ADD_FAILURE() << "texel (" << x << ", " << y << "): Mesa " << int(a[0]) << "," << int(a[1]) << ","
                              << int(a[2]) << "," << int(a[3]) << " ours " << int(b[0]) << "," << int(b[1]) << ","
                              << int(b[2]) << "," << int(b[3]);
        }
    return differing;
}

std::vector<uint8_t> CpuDecode(int format, int width, int height, const std::vector<uint8_t>& data)
{
    // The filler makes texels the decoder never writes show up as mismatches instead of passing
    // for black or transparent ones.
    std::vector<uint8_t> out(size_t(width) * height * 4, 0xEE);
    // A refused format is recorded as a failure, but the buffer is still returned. The fatal
    // ASSERT form cannot be used in a function that returns a value.
    EXPECT_TRUE(DecompressNativeTextureFormat(format, width, height, data.data(), int64_t(data.size()), width, height,
                                              out.data()));
    return out;
}

// One Oracle serves all the tests of the suite, so the context and program are built once. Decode
// creates and deletes its own textures and framebuffer, which keeps the tests independent of each
// other.
class DecoderOracle : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Oracle = new Oracle;
        ASSERT_TRUE(s_Oracle->Start()) << "no OpenGL ES 3 context on Mesa";
    }
    static void TearDownTestSuite()
    {
        delete s_Oracle;
        s_Oracle = nullptr;
    }
    static Oracle* s_Oracle;
};
Oracle* DecoderOracle::s_Oracle = nullptr;

TEST_F(DecoderOracle, ETC2AndEACBlocksMatchMesa)
{
    struct Row
    {
        int format;
        GLenum gl;
        int blockBytes;
    } rows[] = {
        {kTexFormatETC2RGB, GL_COMPRESSED_RGB8_ETC2, 8},
        {kTexFormatETC2RGBA1, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 8},
        {kTexFormatETC2RGBA8, GL_COMPRESSED_RGBA8_ETC2_EAC, 16},
        {kTexFormatEACR, GL_COMPRESSED_R11_EAC, 8},
        {kTexFormatEACRG, GL_COMPRESSED_RG11_EAC, 16},
        {kTexFormatEACRSigned, GL_COMPRESSED_SIGNED_R11_EAC, 8},
        {kTexFormatEACRGSigned, GL_COMPRESSED_SIGNED_RG11_EAC, 16},
    };
    const int width = 64, height = 48;
    // The RGBA8 target shapes what the CPU decoder must return. One- and two-channel formats read
    // back with 0 in the absent colours and 255 in alpha, and negative values of the signed
    // formats are clamped to 0.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.format);
        // 64x48 texels make 16 * 12 = 192 blocks, so 1536 or 3072 bytes. Seeding with the format
        // number gives each row its own data.
        const std::vector<uint8_t> data =
            RandomBytes(size_t(width / 4) * (height / 4) * row.blockBytes, uint32_t(row.format));
        const std::vector<uint8_t> mesa = s_Oracle->Decode(row.gl, width, height, data);
        ASSERT_FALSE(mesa.empty());
        EXPECT_EQ(CompareTexels(mesa, CpuDecode(row.format, width, height, data), width, height), 0);
    }
}

TEST_F(DecoderOracle, ETC1BlocksMatchMesaAsETC2)
{
    // ETC1 data is ETC2 data whose differential blocks never overflow:
    // keep each random block's base-plus-delta sums inside 0..31.
    const int width = 64, height = 32;
    std::vector<uint8_t> data = RandomBytes(size_t(width / 4) * (height / 4) * 8, 34);
    // Bit 1 of the fourth byte selects differential mode. Blocks without it hold two independent
    // base colours, which cannot overflow, and are left as they are.
    for (size_t b = 0; b < data.size(); b += 8)
        if (data[b + 3] & 2)
            for (int c = 0; c < 3; ++c)
            {
                // The upper five bits are the base and the lower three a signed delta from -4 to
                // 3. Byte 0xFB is 31 + 3 = 34, out of range, and becomes 0xF8; byte 0x05 is 0 - 3
                // and becomes 0x00. Left alone, such a sum would switch an ETC2 decoder to its T,
                // H or planar mode, which ETC1 does not have.
                const int five = data[b + c] >> 3;
                int delta = data[b + c] & 7;
                if (delta >= 4)
                    delta -= 8;
                if (five + delta < 0 || five + delta > 31)
                    data[b + c] = uint8_t((data[b + c] & 0xF8) | 0); // delta 0
            }
    // ETC2 RGB is part of core OpenGL ES 3, so this comparison needs no ETC1 extension.
    const std::vector<uint8_t> mesa = s_Oracle->Decode(GL_COMPRESSED_RGB8_ETC2, width, height, data);
    ASSERT_FALSE(mesa.empty());
    EXPECT_EQ(CompareTexels(mesa, CpuDecode(kTexFormatETC1RGB, width, height, data), width, height), 0);
}

TEST_F(DecoderOracle, S3TCBlocksMatchMesa)
{
    // Missing support fails the test instead of skipping it, so a run without the extension cannot
    // pass for a successful comparison.
    if (!s_Oracle->Extension("GL_EXT_texture_compression_s3tc"))
        GTEST_FAIL() << "llvmpipe lacks S3TC";
    struct Row
    {
        int format;
        GLenum gl;
        int blockBytes;
    } rows[] = {{kTexFormatDXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 8},
                {kTexFormatDXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 16},
                {kTexFormatDXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 16}};
    const int width = 32, height = 32;
    // Alpha is compared as well. In DXT1 the order of the two endpoints selects four colours, or
    // three plus transparent black, and the RGBA enum makes Mesa return that last one with alpha
    // 0.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.format);
        const std::vector<uint8_t> data =
            RandomBytes(size_t(width / 4) * (height / 4) * row.blockBytes, uint32_t(row.format));
        const std::vector<uint8_t> mesa = s_Oracle->Decode(row.gl, width, height, data);
        ASSERT_FALSE(mesa.empty());
        // The format leaves the rounding of its thirds and sevenths to the
        // implementation: llvmpipe interpolates in 8-bit fixed point with
        // weights of 256ths, we divide exactly; two steps at most apart.
        EXPECT_EQ(CompareTexels(mesa, CpuDecode(row.format, width, height, data), width, height, 2), 0);
    }
}

// A picture with gradients, edges and alpha, compressed by the codec.
std::vector<uint8_t> CompressAstc(int block, int width, int height)
{
    std::vector<uint8_t> picture(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = picture.data() + (size_t(y) * width + x) * 4;
            // The green product passes 255 and wraps, which gives sharp edges between smooth
            // ramps. Red stays below 255, and alpha does not wrap for heights up to 86; at height
            // 36 it ends at 150.
            p[0] = uint8_t(x * 255 / width), p[1] = uint8_t((x * y) & 0xFF), p[2] = uint8_t(x > y ? 230 : 20);
            p[3] = uint8_t(255 - y * 3);
        }
    astcenc_config config;
    astcenc_context* context = nullptr;
    if (astcenc_config_init(ASTCENC_PRF_LDR, unsigned(block), unsigned(block), 1, ASTCENC_PRE_FAST, 0, &config) !=
            ASTCENC_SUCCESS ||
        astcenc_context_alloc(&config, 1, &context) != ASTCENC_SUCCESS)
        return {};
    // The codec takes an array with one pointer per depth slice, and a flat picture has just one.
    void* slices[1] = {picture.data()};
    astcenc_image image = {unsigned(width), unsigned(height), 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle identity = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    // Block counts are rounded up so that partial edge blocks get their 16 bytes. At 40x36 with
    // 12x12 blocks that is 4 * 3 blocks, 192 bytes.
    std::vector<uint8_t> out(size_t((width + block - 1) / block) * ((height + block - 1) / block) * 16);
    // The context was allocated for one thread, so the thread index is 0.
    const astcenc_error status = astcenc_compress_image(context, &image, &identity, out.data(), out.size(), 0);
    // Freed before the status is looked at, so a failed compression releases the context too.
    astcenc_context_free(context);
    return status == ASTCENC_SUCCESS ? out : std::vector<uint8_t>();
}

TEST_F(DecoderOracle, ASTCBlocksMatchMesa)
{
    struct Row
    {
        int format;
        GLenum gl;
    } rows[] = {{kTexFormatASTC4x4RGBA, GL_COMPRESSED_RGBA_ASTC_4x4_KHR},
                {kTexFormatASTC5x5RGB, GL_COMPRESSED_RGBA_ASTC_5x5_KHR},
                {kTexFormatASTC6x6RGBA, GL_COMPRESSED_RGBA_ASTC_6x6_KHR},
                {kTexFormatASTC8x8RGB, GL_COMPRESSED_RGBA_ASTC_8x8_KHR},
                {kTexFormatASTC10x10RGBA, GL_COMPRESSED_RGBA_ASTC_10x10_KHR},
                {kTexFormatASTC12x12RGB, GL_COMPRESSED_RGBA_ASTC_12x12_KHR}};
    // Not a multiple of most block sizes: partial blocks at the edges.
    const int width = 40, height = 36;
    // The RGB formats are also uploaded with RGBA enums, and the picture's alpha varies from row
    // to row. The CPU decoder therefore has to return the alpha stored in the blocks for them as
    // well, not a constant 255.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.format);
        // The block size comes from the format and is used for both width and height, so the table
        // can hold square block formats only.
        const int block = GetASTCBlockSize(row.format);
        const std::vector<uint8_t> data = CompressAstc(block, width, height);
        ASSERT_FALSE(data.empty());
        const std::vector<uint8_t> mesa = s_Oracle->Decode(row.gl, width, height, data);
        ASSERT_FALSE(mesa.empty());
        // LDR texels are 16-bit values; the two decoders narrow them to
        // 8 bits with different rounding, at most one apart.
        EXPECT_EQ(CompareTexels(mesa, CpuDecode(row.format, width, height, data), width, height, 1), 0);
    }
}
}
