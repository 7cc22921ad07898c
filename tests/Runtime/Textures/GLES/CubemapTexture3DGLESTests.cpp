// Cube maps and volume textures read from their stored form in both byte
// orders, uploaded by the OpenGL ES device on llvmpipe, read back face by
// face and slice by slice, and sampled by a shader with their sampler
// settings.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/Textures/CubemapTransfer.h"
#include "Runtime/Textures/Texture3DTransfer.h"
#include "platform/gles/GLESReadback.h"
#include "tests/Runtime/Textures/GLES/FullScreenProgramGLES.h"
#include "tests/Runtime/Textures/GLES/TextureGLESTestSupport.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
// Two of the tests fill a source texture with a pattern computed from face or slice and texel
// position, write it to a byte stream in native or swapped order, and load it into a fresh object.
// The GL texture behind that object is then checked three ways: raw read-back, sampler parameters,
// and pixels drawn by a shader. The pattern functions serve as both input and expected output, so
// no table of results is kept. The mipmap test skips the stream and uploads its texture directly.
// Each draw is followed by InvalidateState before the test goes on.
class CubeAndVolumeGLESTest : public TextureGLESTest
{
protected:
    template <class T>
    T* StoredAndLoaded(T& source, bool swapped)
    {
        // The result is a separate object, so whatever the tests later find in it came through the
        // stream and not from the source's memory.
        T* loaded = Make<T>();
        if (swapped)
            ReadStreamSwapped(*loaded, WriteStreamSwapped(source));
        else
            ReadStream(*loaded, WriteStream(source));
        // The callers assert IsUploaded straight after this helper returns, without an
        // UpdateImageData call of their own, so the awake step has to come after the read has
        // filled the object.
        loaded->AwakeAfterLoad(0);
        return loaded;
    }
    // Queries through the binding point, then puts back whatever was bound, so the check leaves
    // the active unit's binding as it found it. Any target other than GL_TEXTURE_CUBE_MAP is
    // treated as GL_TEXTURE_3D.
    static GLint Parameter(GLenum target, GLuint name, GLenum parameter)
    {
        GLint value = 0, bound = 0;
        glGetIntegerv(target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_BINDING_CUBE_MAP : GL_TEXTURE_BINDING_3D, &bound);
        glBindTexture(target, name);
        glGetTexParameteriv(target, parameter, &value);
        glBindTexture(target, GLuint(bound));
        return value;
    }
};

// Face f's texel i: red and blue name the face, green the texel.
std::array<uint8_t, 4> FaceTexel(int face, int i)
{
    // With six faces and sixteen texels no channel wraps: red runs 10 to 210, green 0 to 240, blue
    // 250 down to 100. Face 2, texel 5 gives 90, 80, 190, 255.
    return {uint8_t(face * 40 + 10), uint8_t(i * 16), uint8_t(250 - face * 30), 255};
}

TEST_F(CubeAndVolumeGLESTest, CubemapFacesUploadReadBackAndSampleInBothByteOrders)
{
    constexpr int kSize = 4;
    Cubemap* source = Make<Cubemap>();
    ASSERT_TRUE(source->InitTexture(kSize, kSize, kTexFormatRGBA32, 0));
    // Texels are row-major at four bytes each, so texel 6 starts at byte 24 and is later read back
    // as pixel (2, 1).
    for (int face = 0; face < 6; ++face)
        for (int i = 0; i < kSize * kSize; ++i)
            std::memcpy(source->GetTextureData()->GetLevel(face, 0) + i * 4, FaceTexel(face, i).data(), 4);
    source->GetSettings().m_FilterMode = 0;

    // Pixel centres lie at 0.5, 1.5 and so on up to 5.5, so truncating gl_FragCoord.x gives the
    // indices 0 to 5. The axes are listed in GL's own face order, +X, -X, +Y, -Y, +Z, -Z, which
    // lets pixel n stand for face n.
    SamplingDraw draw("#version 300 es\n"
                      "precision highp float;\n"
                      "uniform highp samplerCube image;\n"
                      "out vec4 color;\n"
                      "const vec3 axes[6] = vec3[6](vec3(1, 0, 0), vec3(-1, 0, 0), vec3(0, 1, 0),\n"
                      "                             vec3(0, -1, 0), vec3(0, 0, 1), vec3(0, 0, -1));\n"
                      "void main() { color = texture(image, axes[int(gl_FragCoord.x)]); }\n",
                      GL_TEXTURE_CUBE_MAP);
    ASSERT_EQ(draw.Error(), "");
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "swapped file" : "native file");
        Cubemap* cube = StoredAndLoaded(*source, swapped);
        ASSERT_TRUE(cube->IsUploaded());
        const GLuint name = NameOf(*cube);
        ASSERT_NE(name, 0u);
        for (int face = 0; face < 6; ++face)
        {
            const RGBAImage back = gles::readCubeFaceRGBA(name, face, kSize);
            ASSERT_FALSE(back.empty()) << "face " << face;
            for (int i = 0; i < kSize * kSize; ++i)
                EXPECT_EQ(back.pixel(i % kSize, i / kSize), FaceTexel(face, i)) << "face " << face << " texel " << i;
        }
        // A new GL texture starts with a mipmapped minification filter and repeat wrapping, so
        // these two values show that the sampler settings reached the texture.
        EXPECT_EQ(Parameter(GL_TEXTURE_CUBE_MAP, name, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
        EXPECT_EQ(Parameter(GL_TEXTURE_CUBE_MAP, name, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);

        // Looking down each axis lands on that axis's face.
        const std::vector<uint8_t> sampled = draw.Draw(name, 6, 1);
        gles->InvalidateState();
        ASSERT_EQ(sampled.size(), 6u * 4);
        // Green is left out on purpose. An axis hits the exact centre of the face, which on a 4x4
        // face is the corner shared by four texels, so which one nearest filtering picks depends
        // on rounding. Red and blue are the same across the whole face.
        for (int face = 0; face < 6; ++face)
        {
            EXPECT_EQ(sampled[size_t(face) * 4], FaceTexel(face, 0)[0]) << "face " << face;
            EXPECT_EQ(sampled[size_t(face) * 4 + 2], FaceTexel(face, 0)[2]) << "face " << face;
        }
    }
}

// Texel (x, y, z) of a 4x4x4 volume.
std::array<uint8_t, 4> VolumeTexel(int x, int y, int z)
{
    // Alpha alone identifies the texel, since x + 4y + 16z differs for all 64 positions, and it
    // stays between 192 and 255. Texel (1, 2, 3) gives 65, 127, 189, 198.
    return {uint8_t(x * 60 + 5), uint8_t(y * 60 + 7), uint8_t(z * 60 + 9), uint8_t(255 - x - y * 4 - z * 16)};
}

TEST_F(CubeAndVolumeGLESTest, VolumeSlicesUploadReadBackAndSampleInBothByteOrders)
{
    constexpr int kSize = 4;
    ASSERT_TRUE(GetGraphicsCaps().has3DTextures);
    Texture3D* source = Make<Texture3D>();
    ASSERT_TRUE(source->InitTexture(kSize, kSize, kSize, kTexFormatRGBA32, false));
    // x runs fastest, then y, then z. Texel (1, 2, 3) is number (3 * 4 + 2) * 4 + 1 = 57 and
    // starts at byte 228.
    for (int z = 0; z < kSize; ++z)
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                std::memcpy(source->GetData() + ((z * kSize + y) * kSize + x) * 4, VolumeTexel(x, y, z).data(), 4);
    source->GetSettings().m_FilterMode = 0;
    source->GetSettings().m_WrapMode = 1;

    // Row y of the target reads slice y / 4, row y % 4 at the texel centres.
    SamplingDraw draw("#version 300 es\n"
                      "precision highp float;\n"
                      "uniform highp sampler3D image;\n"
                      "out vec4 color;\n"
                      "void main() {\n"
                      "  ivec2 p = ivec2(gl_FragCoord.xy);\n"
                      "  vec3 at = (vec3(p.x, p.y % 4, p.y / 4) + 0.5) / 4.0;\n"
                      "  color = texture(image, at);\n"
                      "}\n",
                      GL_TEXTURE_3D);
    ASSERT_EQ(draw.Error(), "");
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "swapped file" : "native file");
        Texture3D* volume = StoredAndLoaded(*source, swapped);
        ASSERT_TRUE(volume->IsUploaded());
        const GLuint name = NameOf(*volume);
        ASSERT_NE(name, 0u);
        for (int z = 0; z < kSize; ++z)
        {
            const RGBAImage back = gles::readTextureLayerRGBA(name, z, kSize, kSize);
            ASSERT_FALSE(back.empty()) << "slice " << z;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    EXPECT_EQ(back.pixel(x, y), VolumeTexel(x, y, z)) << x << "," << y << "," << z;
        }
        EXPECT_EQ(Parameter(GL_TEXTURE_3D, name, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
        // The R axis exists only for volumes, so it shows that the wrap mode set on the source is
        // applied to depth too.
        EXPECT_EQ(Parameter(GL_TEXTURE_3D, name, GL_TEXTURE_WRAP_R), GL_CLAMP_TO_EDGE);

        const std::vector<uint8_t> sampled = draw.Draw(name, kSize, kSize * kSize);
        gles->InvalidateState();
        ASSERT_EQ(sampled.size(), size_t(kSize * kSize * kSize) * 4);
        // Undoes the shader's layout: row 9 is slice 2, row 1, sampled at t = 0.375 and r = 0.625.
        // This relies on the drawn image arriving with the gl_FragCoord.y = 0.5 row first.
        for (int row = 0; row < kSize * kSize; ++row)
            for (int x = 0; x < kSize; ++x)
            {
                const std::array<uint8_t, 4> expected = VolumeTexel(x, row % kSize, row / kSize);
                EXPECT_EQ(0, std::memcmp(sampled.data() + (size_t(row) * kSize + x) * 4, expected.data(), 4))
                    << x << "," << row;
            }
    }
}

TEST_F(CubeAndVolumeGLESTest, EveryLevelOfAMipmappedVolumeIsSampled)
{
    Texture3D* volume = Make<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(4, 4, 4, kTexFormatRGBA32, true));
    ASSERT_EQ(volume->CountMipmaps(), 3);
    // Level 0 (4x4x4), level 1 (2x2x2) and level 2 (one texel) each in one colour.
    const std::array<std::array<uint8_t, 4>, 3> colours = {{{200, 0, 0, 255}, {10, 20, 30, 255}, {90, 91, 92, 255}}};
    uint8_t* at = volume->GetData();
    // The pointer is not reset between levels, because they lie back to back in one buffer: 64, 8
    // and 1 texels, 292 bytes in total.
    for (int level = 0; level < 3; ++level)
    {
        const int texels = (4 >> level) * (4 >> level) * (4 >> level);
        for (int i = 0; i < texels; ++i, at += 4)
            std::memcpy(at, colours[size_t(level)].data(), 4);
    }
    // This texture never goes through a load, so the upload is asked for here, once all the levels
    // have been written.
    volume->UpdateImageData(false);
    const GLuint name = NameOf(*volume);
    ASSERT_NE(name, 0u);
    // The three pixels ask for levels 0, 1 and 2 exactly, so no two levels blend. The point 0.5
    // falls between texels in the larger levels, which is harmless because each level has a single
    // colour.
    SamplingDraw draw("#version 300 es\n"
                      "precision highp float;\n"
                      "uniform highp sampler3D image;\n"
                      "out vec4 color;\n"
                      "void main() { color = textureLod(image, vec3(0.5), gl_FragCoord.x - 0.5); }\n",
                      GL_TEXTURE_3D);
    ASSERT_EQ(draw.Error(), "");
    const std::vector<uint8_t> sampled = draw.Draw(name, 3, 1);
    gles->InvalidateState();
    ASSERT_EQ(sampled.size(), 12u);
    for (int level = 0; level < 3; ++level)
        EXPECT_EQ(0, std::memcmp(sampled.data() + level * 4, colours[size_t(level)].data(), 4))
            << "level " << level << ": " << int(sampled[size_t(level) * 4]) << ","
            << int(sampled[size_t(level) * 4 + 1]);
}
}
