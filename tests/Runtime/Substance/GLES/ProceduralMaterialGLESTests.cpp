// A procedural material drawn for real: its diffuse output generated on the
// processing thread, uploaded through the OpenGL ES device on llvmpipe,
// sampled by the material's own shader on a quad that fills the target, and
// the picture compared texel for texel with the generated pixels and
// written to the screens folder; a PVRTC output decoded by the device
// against the RAW one.
#include <cstdio>
#include <cstdlib>

#include "Runtime/Shaders/Materials/Material.h"
#include "tests/Runtime/Shaders/Runtime/ShaderRuntimeTestSupport.h"
#include "tests/Runtime/Substance/SubstanceTestSupport.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"

namespace
{
// Side of the target and of the generated textures. The tests' $outputsize of 8 is an exponent:
// 2^8 = 256.
constexpr int kSize = 256;

class ProceduralMaterialGLESTest : public SubstanceTest
{
protected:
    // Set before SubstanceTest::SetUp runs, so that the base fixture works on the scene's device
    // instead of a recording one.
    ProceduralMaterialGLESTest() { useRecordingDevice = false; }
    void SetUp() override
    {
        // The scene is opened first because the base set-up needs its device. If opening fails,
        // gles stays null, which TearDown checks.
        ASSERT_TRUE(scene.Open({}));
        gles = &scene.Device();
        SubstanceTest::SetUp();
    }
    void TearDown() override
    {
        // The base fixture goes first, while the shader and the device still exist; the scene,
        // which supplies the device, closes last.
        SubstanceTest::TearDown();
        if (shader != nullptr)
            DestroySingleObject(shader);
        Shader::ProcessScheduled();
        if (gles != nullptr)
        {
            // DrawQuad leaves colour bound as the target, so the back buffer is bound before the
            // surface is destroyed.
            gles->SetRenderTargets(gles->CurrentFramebuffer().BackBufferSetup());
            gles->DestroyRenderSurface(colour);
            gles->DeleteBuffer(vertices);
            gles->DeleteBuffer(indices);
        }
        scene.Close();
    }

    // The material's first pass on a quad over the whole target, read back
    // bottom row first.
    std::vector<uint8_t> DrawQuad(Kovex::Material& material)
    {
        // The surface and both buffers are kept in members for TearDown to destroy. A second call
        // in the same test would overwrite them, so draw once per test.
        colour = BindColourTargetGLES(*gles, kSize);
        gles->SetWorldMatrix(Matrix4x4f::identity);
        gles->SetViewMatrix(Matrix4x4f::identity);
        gles->SetProjectionMatrix(Matrix4x4f::identity);
        // Each vertex is x, y, z, u, v: 5 floats, 20 bytes, with u at byte 12. With identity
        // matrices the corners at -1 and 1 are the edges of the target, and (-1, -1) carries u = v
        // = 0.
        const float quad[20] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, 1, 1, 0, 1, 1, -1, 1, 0, 0, 1};
        vertices = gles->CreateVertexBuffer();
        gles->UpdateBuffer(vertices, 0, 0, sizeof(quad), quad, 0);
        const uint16_t indexData[6] = {0, 1, 2, 0, 2, 3};
        indices = gles->CreateIndexBuffer();
        gles->UpdateBuffer(indices, 0, 0, sizeof(indexData), indexData, 0);
        VertexChannelsLayout layout;
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 12, kChannelFormatFloat, 2};
        VertexDeclaration* declaration = gles->GetVertexDeclaration(layout);

        const float black[4] = {0, 0, 0, 1};
        gles->Clear(7, black, 1.0f, 0);
        const ChannelAssigns* channels = material.SetPass(0, GetDefaultPassContext(), 0);
        // gtest's fatal assertions need a void function, so a failure is noted here and an empty
        // picture returned; the tests' size check then stops them.
        EXPECT_NE(channels, nullptr);
        if (channels == nullptr)
            return {};
        VertexStreamSource stream;
        stream.buffer = vertices;
        stream.stride = 20;
        DrawBuffersRange range;
        range.indexCount = 6;
        range.vertexCount = 4;
        gles->DrawBuffers(indices, &stream, 1, &range, 1, declaration, *channels);
        bool read = false;
        std::vector<uint8_t> pixels = ReadColourTargetGLES(*gles, kSize, &read);
        EXPECT_TRUE(read);
        return pixels;
    }

    // The material with a shader sampling `texture` (point filtered) as
    // _MainTex, drawn with DrawQuad.
    std::vector<uint8_t> DrawTextured(ProceduralMaterial& material, ProceduralTexture& texture)
    {
        // Picture and texture are both 256 texels wide, so with point filtering each pixel takes
        // one texel unmixed: pixel 0 samples u = 0.5 / 256, the centre of texel 0.
        texture.SetFilterMode(0);
        const ShaderAssetBuilder programs = BuildTestPrograms({{kTexturedProgramES3, {}, {"_MainTex"}}});
        // Cull Off and ZTest Always keep winding and depth from hiding the quad.
        shader = MakeShader(TestShaderText("Test/Procedural", nullptr, "_MainTex (\"Base\", 2D) = \"white\" {}\n",
                                           TestPassText(0, nullptr, "  Cull Off\n  ZTest Always\n"))
                                .c_str(),
                            &programs);
        EXPECT_NE(shader, nullptr);
        if (shader == nullptr)
            return {};
        material.SetShader(shader);
        FastPropertyName mainTex;
        mainTex.Init("_MainTex");
        material.SetTexture(mainTex, &texture, texture.GetInstanceID());
        return DrawQuad(material);
    }

    GLESScene scene;
    GfxDeviceGLES* gles = nullptr;
    Shader* shader = nullptr;
    RenderSurfaceHandle colour;
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;
};
}

TEST_F(ProceduralMaterialGLESTest, AQuadShowsTheGeneratedTexture)
{
    MaterialOptions readable;
    readable.flags = kProceduralReadable; // keeps level 0 on the CPU to compare with
    readable.mipmaps = 1;
    ProceduralMaterial* material = MakeMaterial(readable, "Procedural");
    SetInput(*material, "$outputsize", {8, 8});
    SetInput(*material, "tint", {0.95f, 0.55f, 0.15f});
    // The inputs have to be in place before Finish, and the output is looked at only after it, as
    // generation runs on another thread.
    Finish();
    ProceduralTexture* diffuse = TextureOf(*material, 0);
    ASSERT_EQ(diffuse->GetOutputInfo().uploadState, kProceduralGeneratedUploaded);
    ASSERT_EQ(diffuse->GetDataWidth(), kSize);
    const std::vector<uint8_t> picture = DrawTextured(*material, *diffuse);
    // Also catches the empty picture of a failed draw before its pixels are read.
    ASSERT_EQ(picture.size(), size_t(kSize) * kSize * 4);
    WriteScreenPNG(picture, kSize, kSize, "procedural-material.png");
    // Row 0 of the texture is at v = 0, the bottom row GL reads first.
    std::vector<uint8_t> generated(size_t(kSize) * kSize * 4);
    ASSERT_TRUE(diffuse->ReadRawPixels(generated.data()));
    EXPECT_EQ(CountDifferingPixels(picture, generated, 1), 0);
}

TEST_F(ProceduralMaterialGLESTest, APvrtcOutputIsDecodedByTheDeviceAndLooksLikeTheRawOne)
{
    MaterialOptions readable;
    readable.flags = kProceduralReadable;
    readable.mipmaps = 1;
    MaterialOptions compressed = readable;
    // Without the readable flag this texture's pixels are not kept for comparing, so a second
    // material with the same inputs supplies the reference.
    compressed.flags = 0;
    compressed.format = 0; // PVRTC4RGBA: llvmpipe has no PVRTC, the device decodes it
    ProceduralMaterial* raw = MakeMaterial(readable, "Raw");
    ProceduralMaterial* material = MakeMaterial(compressed, "Compressed");
    for (ProceduralMaterial* each : {raw, material})
    {
        SetInput(*each, "$outputsize", {8, 8});
        SetInput(*each, "tint", {0.95f, 0.55f, 0.15f});
    }
    Finish();
    ProceduralTexture* diffuse = TextureOf(*material, 0);
    ASSERT_EQ(diffuse->GetOutputInfo().uploadState, kProceduralGeneratedUploaded);
    ASSERT_EQ(diffuse->GetOutputInfo().textureFormat, kTexFormatPVRTC4RGBA);
    ASSERT_EQ(diffuse->GetDataWidth(), kSize);
    const std::vector<uint8_t> picture = DrawTextured(*material, *diffuse);
    ASSERT_EQ(picture.size(), size_t(kSize) * kSize * 4);
    WriteScreenPNG(picture, kSize, kSize, "procedural-material-pvrtc.png");
    std::vector<uint8_t> generated(size_t(kSize) * kSize * 4);
    ASSERT_TRUE(TextureOf(*raw, 0)->ReadRawPixels(generated.data()));
    // PVRTC loses detail, so single bytes may be well off and only the mean is judged. It is taken
    // over all four channels, 256 * 256 * 4 = 262144 bytes; the limit of 4 allows a total just
    // below 1048576.
    double total = 0;
    for (size_t i = 0; i < picture.size(); ++i)
        total += std::abs(int(picture[i]) - int(generated[i]));
    const double mean = total / double(picture.size());
    std::printf("PVRTC drawn against RAW generated, %d x %d: mean difference %.2f\n", kSize, kSize, mean);
    EXPECT_LT(mean, 4.0);
}
