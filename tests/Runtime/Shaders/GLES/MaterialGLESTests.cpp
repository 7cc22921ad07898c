// A material drawn for real: a shader asset from the shader corpus whose
// compiled block holds GLSL programs, set through Material::SetPass on the
// OpenGL ES device (llvmpipe), a full-target quad, and its pixels read back.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/BuiltinTimeParams.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "tests/Runtime/Shaders/Runtime/ShaderRuntimeTestSupport.h"
#include "tests/Runtime/Shaders/ShaderTestSupport.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"
#include "Runtime/Shaders/Runtime/ShaderAssetBuilder.h"

namespace
{
using Kovex::Material;
using Pixel = std::array<int, 4>;

// The colour of the built-in time vector (t / 20, t, 2t, 3t), scaled into
// the 0-1 range for a time of 12.5 seconds.
const char* const kTimeColourProgramES3 =
    KOVEX_TEST_VERTEX_STAGE_ES3 "#ifdef FRAGMENT\n"
                                "uniform highp vec4 _Time;\n"
                                "out mediump vec4 fragColor;\n"
                                "void main() { fragColor = vec4(_Time.x, _Time.y / 25.0, _Time.z / 100.0, 1.0); }\n"
                                "#endif\n";

// The GLSL text of both stages goes into each stage's record; the device
// cuts out the stage it compiles.
ShaderAssetBuilder ProgramsReading(const char* code, const char* vectorName)
{
    // Builds one record per stage, both with the same text and the same parameter. vectorName has
    // to be the uniform that the text reads, as with "_Time" for the time program; otherwise the
    // record would describe a parameter the program does not use.
    ShaderAssetBuilder builder;
    for (int stage = 0; stage < 2; ++stage)
    {
        SubProgramRecordBuilder record;
        record.programType = 4; // GLSL ES 3
        record.Code(code);
        record.blocks[0].parameters.push_back({EngineString(vectorName), 0, 1, 4, 0, 0});
        builder.Add(record);
    }
    return builder;
}

// Holds everything one draw needs. SetUp leaves a solid colour material, a bound colour target and
// a quad ready; a test changes the material or the time and calls DrawQuad. The raw pointers are
// released by hand in TearDown.
class MaterialOnGLESTest : public ::testing::Test
{
protected:
    static constexpr int kSize = 32;

    void SetUp() override
    {
        // A failure here leaves SetUp at once with device still null, which is the case TearDown
        // tests for.
        ASSERT_TRUE(scene.Open({}));
        device = &scene.Device();

        UseMaterialOf(ProgramsReading(kSolidColourProgramES3, "_Color"));

        colour = BindColourTargetGLES(*device, kSize);
        // With all three matrices at identity, corner positions of -1 and 1 are already clip space
        // positions, so the quad covers the whole target.
        device->SetWorldMatrix(Matrix4x4f::identity);
        device->SetViewMatrix(Matrix4x4f::identity);
        device->SetProjectionMatrix(Matrix4x4f::identity);

        const float quad[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
        vertices = device->CreateVertexBuffer();
        device->UpdateBuffer(vertices, 0, 0, sizeof(quad), quad, 0);
        // Two triangles that share the edge from corner 0 to corner 2.
        const uint16_t indexData[6] = {0, 1, 2, 0, 2, 3};
        indices = device->CreateIndexBuffer();
        device->UpdateBuffer(indices, 0, 0, sizeof(indexData), indexData, 0);
        VertexChannelsLayout layout;
        // The one channel is the position: three floats from offset 0 of stream 0. This has to
        // agree with the 12-byte stride given in DrawQuad.
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        declaration = device->GetVertexDeclaration(layout);
    }
    // Order matters here. The material, the shader and the time manager go first, then the back
    // buffer is bound again so that the colour surface is no longer the current target when it is
    // destroyed. The scene closes last because the device comes from it.
    void TearDown() override
    {
        DestroyMaterial();
        if (time != nullptr)
            DestroySingleObject(time);
        if (device != nullptr)
        {
            device->SetRenderTargets(device->CurrentFramebuffer().BackBufferSetup());
            device->DestroyRenderSurface(colour);
            device->DeleteBuffer(vertices);
            device->DeleteBuffer(indices);
        }
        scene.Close();
    }

    // Swaps in a shader and material made from the given programs. The previous pair is destroyed
    // first, so a test can call this again after SetUp has done so.
    void UseMaterialOf(const ShaderAssetBuilder& programs)
    {
        DestroyMaterial();
        shader = MakeShader(ReadShaderCorpus("compiled_color.shader").c_str(), &programs);
        ASSERT_NE(shader, nullptr);
        material = Material::CreateMaterial(*shader, 0);
    }
    // The material goes before the shader it was created from. Clearing both pointers makes a
    // repeated call skip the destruction, which happens when UseMaterialOf and TearDown each call
    // this.
    void DestroyMaterial()
    {
        if (material != nullptr)
            DestroySingleObject(material);
        if (shader != nullptr)
            DestroySingleObject(shader);
        material = nullptr;
        shader = nullptr;
        Shader::ProcessScheduled();
    }

    // Clears to black, sets the material's first pass and draws the quad;
    // the pixel at the target's centre.
    Pixel DrawQuad()
    {
        const float black[4] = {0, 0, 0, 1};
        device->Clear(7, black, 1.0f, 0);
        // SetPass makes the pass current and returns the channel assignments that DrawBuffers
        // needs, so it has to come before the draw. On null the result is an all-zero pixel, which
        // also fails the caller's comparison because every expected alpha is 255.
        const ChannelAssigns* channels = material->SetPass(0, GetDefaultPassContext(), 0);
        EXPECT_NE(channels, nullptr);
        if (channels == nullptr)
            return {};
        VertexStreamSource stream;
        stream.buffer = vertices;
        // Three floats of 4 bytes per vertex.
        stream.stride = 12;
        DrawBuffersRange range;
        range.indexCount = 6;
        range.vertexCount = 4;
        device->DrawBuffers(indices, &stream, 1, &range, 1, declaration, *channels);

        bool read = false;
        const std::vector<uint8_t> pixels = ReadColourTargetGLES(*device, kSize, &read);
        EXPECT_TRUE(read);
        // Every pixel is covered: the corners equal the centre.
        const uint8_t* centre = &pixels[(kSize / 2 * kSize + kSize / 2) * 4];
        // Compares the first and the last pixel of the buffer. At 4 bytes per pixel they start at
        // byte 0 and at 32 * 32 * 4 - 4 = 4092.
        for (size_t corner : {size_t{0}, pixels.size() - 4})
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(pixels[corner + k], centre[k]) << "corner byte " << corner + k;
        return {centre[0], centre[1], centre[2], centre[3]};
    }

    static void ExpectNear(const Pixel& actual, const Pixel& expected)
    {
        // One step of tolerance absorbs rounding to 8 bits: 0.5 * 255 = 127.5 may be stored as 127
        // or 128.
        for (int k = 0; k < 4; ++k)
            EXPECT_LE(std::abs(actual[k] - expected[k]), 1) << "channel " << k;
    }

    GLESScene scene;
    // Borrowed from the scene and not deleted here. It stays null until the scene has opened.
    GfxDeviceGLES* device = nullptr;
    Shader* shader = nullptr;
    Material* material = nullptr;
    // Set by the one test that installs a time manager, and destroyed in TearDown.
    TimeManager* time = nullptr;
    RenderSurfaceHandle colour;
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
};
}

TEST_F(MaterialOnGLESTest, TheQuadTakesTheColourTheMaterialsPropertiesSet)
{
    // The shader's default colour, then the material's own values.
    ExpectNear(DrawQuad(), {255, 0, 0, 255});
    const FastPropertyName color(FastPropertyName::GetID("_Color"));
    // Changing a property on the existing material has to show in the next DrawQuad, because
    // SetPass runs again for each draw.
    material->SetColor(color, ColorRGBAf(0, 1, 0, 1));
    ExpectNear(DrawQuad(), {0, 255, 0, 255});
    material->SetColor(color, ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    // 0.25, 0.5 and 0.75 times 255 are 63.75, 127.5 and 191.25.
    ExpectNear(DrawQuad(), {64, 128, 191, 255});
}

TEST_F(MaterialOnGLESTest, TheBuiltinTimeFollowsTheTimeManager)
{
    time = KOVEX_NEW(TimeManager, MemLabel::BaseObject)(MemLabel::BaseObject);
    Object::AssignRuntimeInstanceID(time);
    // The manager has to be registered and its time set before SetBuiltinTimeParamsFromTimeManager
    // runs, since that call fills the built-in vectors from it.
    SetGlobalManager(kTimeManager, time);
    time->m_ActiveTime.m_CurFrameTime = 12.5;
    SetBuiltinTimeParamsFromTimeManager();
    UseMaterialOf(ProgramsReading(kTimeColourProgramES3, "_Time"));
    // For t = 12.5 the program outputs 0.625, 12.5 / 25 = 0.5 and 25 / 100 = 0.25, which times 255
    // gives about 159, 128 and 64.
    ExpectNear(DrawQuad(), {159, 128, 64, 255});
}
