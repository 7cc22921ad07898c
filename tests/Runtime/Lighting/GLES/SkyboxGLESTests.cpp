// The skybox sphere drawn through the OpenGL ES device on llvmpipe with the
// skybox matrices, 10 times beyond the camera's far plane: the projection's
// infinite far plane keeps every pixel covered, each showing the direction
// it looks along. The picture is kept as build/screens/skybox.png (or in
// VELORA_SCREENS_DIR).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GpuProgramsGLES.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Lighting/SkyboxMeshes.h"
#include "Runtime/Shaders/ProgramParameterValues.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "tests/Runtime/Lighting/LightingTestEnvironment.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"

namespace
{
// The sky colour is the direction: 0.5 + 0.5 d.
const char* const kDirectionProgram =
    "#version 300 es\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "#ifdef VERTEX\n"
    "in highp vec4 in_POSITION0;\n"
    "in highp vec3 in_TEXCOORD0;\n"
    "out highp vec3 direction;\n"
    "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; direction = in_TEXCOORD0; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "in highp vec3 direction;\n"
    "out mediump vec4 colour;\n"
    "void main() { colour = vec4(normalize(direction) * 0.5 + 0.5, 1.0); }\n"
    "#endif\n";

constexpr int kSize = 128;
}

TEST(SkyboxGLES, TheSphereBeyondTheFarPlaneCoversTheView)
{
    GLESScene scene;
    ASSERT_TRUE(scene.Open({}));
    GfxDeviceGLES* gles = &scene.Device();
    CreatedGpuProgramData output;
    GpuProgram* program = gles->CreateGpuProgram(4, kDirectionProgram, output);
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->IsSupported());
    RenderSurfaceHandle surface = BindColourTargetGLES(*gles, kSize);
    const float black[4] = {0, 0, 0, 0};
    gles->Clear(7, black, 1.0f, 0);
    gles->SetRasterState(gles->CreateRasterState(GfxRasterState{0, 0, 0}));

    // A 90-degree camera at (5, 0, 0) looking along +z, far plane 100: the sphere is drawn at 1000.
    CameraObject camera;
    camera.transform->SetPosition(Vector3f(5, 0, 0));
    camera.camera->MarkTransformDirty();
    camera.camera->SetFov(90);
    camera.camera->SetAspect(1);
    camera.camera->SetFar(100);
    Matrix4x4f world, projection;
    CalculateSkyboxMatrices(*camera.camera, world, projection);
    gles->SetViewMatrix(camera.camera->GetWorldToCameraMatrix());
    gles->SetWorldMatrix(world);
    gles->SetProjectionMatrix(projection);

    ShaderPropertySheet sheet(MemLabel::Default);
    dynamic_array<uint8_t> values;
    WriteProgramValues(*output.params, &sheet, nullptr, values, 0, nullptr, nullptr);
    GpuProgram* programs[kShaderTypeCount] = {nullptr, program, program, nullptr, nullptr, nullptr};
    const uint8_t* buffers[kShaderTypeCount] = {nullptr, values.data(), values.data(), nullptr, nullptr, nullptr};
    gles->SetShadersThreadable(programs, buffers);
    VertexStreamSource stream;
    stream.buffer = SkyboxSphereVertexBuffer(*gles);
    stream.stride = sizeof(SkyboxSphereVertex);
    DrawBuffersRange range;
    range.vertexCount = static_cast<uint32_t>(GetSkyboxSphereVertexCount());
    gles->DrawBuffers(nullptr, &stream, 1, &range, 1, SkyboxSphereVertexDeclaration(*gles), output.GetChannels());

    bool read = false;
    const std::vector<uint8_t> pixels = ReadColourTargetGLES(*gles, kSize, &read);
    ASSERT_TRUE(read);
    int uncovered = 0;
    for (size_t p = 3; p < pixels.size(); p += 4)
        uncovered += pixels[p] == 0 ? 1 : 0;
    WriteScreenPNG(pixels, kSize, kSize, "skybox.png");
    EXPECT_EQ(uncovered, 0) << "the far plane clipped the sky";

    // Pixel (x, y) from the bottom looks along (2 (x + 0.5) / size - 1, 2 (y + 0.5) / size - 1, 1): the
    // sphere sits at the camera, so its colour is that direction's.
    const int samples[][2] = {{64, 64}, {4, 4}, {123, 10}, {20, 110}};
    for (const auto& s : samples)
    {
        const Vector3f d = Normalize(Vector3f(2 * (s[0] + 0.5f) / kSize - 1, 2 * (s[1] + 0.5f) / kSize - 1, 1));
        const uint8_t* p = &pixels[(size_t(s[1]) * kSize + s[0]) * 4];
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p[k], (d[k] * 0.5f + 0.5f) * 255, 6) << s[0] << "," << s[1] << " channel " << k;
    }

    ReleaseSkyboxMeshes();
    gles->SetRenderTargets(gles->CurrentFramebuffer().BackBufferSetup());
    gles->DestroyRenderSurface(surface);
    gles->DestroyGpuProgram(program);
    gles->DestroyGpuProgramParameters(output.params);
    output.params = nullptr;
    scene.Close();
    SetGfxDevice(&GetLightingTestDevice());
}
