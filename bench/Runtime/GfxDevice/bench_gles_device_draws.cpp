// A frame of 2,000 draws with per-draw uniforms (a colour and the object's
// matrix) into a 64x64 render texture on llvmpipe: through GfxDeviceGLES
// (state objects, matrices, parameter buffers, DrawBuffers) beside a
// hand-written GLES loop that makes the same GL calls a careful author would.
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "bench/support/RatioReporter.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"
#include "platform/gles/EAGLContext.h"

#include <GLES3/gl3.h>

#include <memory>
#include <vector>

namespace {

constexpr int kDraws = 2000;
constexpr int kSize = 64;

const float kQuad[] = {-0.05f, -0.05f, 0, 0.05f, -0.05f, 0, 0.05f, 0.05f, 0, -0.05f, 0.05f, 0};
const uint16_t kQuadIndices[] = {0, 1, 2, 0, 2, 3};

struct DrawInput
{
    Matrix4x4f world;
    float colour[4];
};

std::vector<DrawInput> MakeDraws()
{
    std::vector<DrawInput> draws(kDraws);
    for (int i = 0; i < kDraws; ++i)
    {
        draws[i].world.SetTranslate(Vector3f(-0.9f + 0.04f * static_cast<float>(i % 45),
                                             -0.9f + 0.04f * static_cast<float>(i / 45), 0));
        draws[i].colour[0] = static_cast<float>(i % 7) / 6.0f;
        draws[i].colour[1] = static_cast<float>(i % 5) / 4.0f;
        draws[i].colour[2] = static_cast<float>(i % 3) / 2.0f;
        draws[i].colour[3] = 1;
    }
    return draws;
}

void StartEngine()
{
    static const bool started = [] {
        Thread::SetMainThreadID();
        GetMemoryManager().ThreadInitialize();
        RunInitCallbacks();
        return true;
    }();
    (void)started;
}

void DeviceFrame(benchmark::State& state)
{
    StartEngine();
    auto device = std::make_unique<GfxDeviceGLES>();
    if (!device->Init(2))
    {
        state.SkipWithError("no ES 3 context");
        return;
    }
    SetGfxDevice(device.get());
    SetRealGfxDevice(device.get());
    CreatedGpuProgramData output;
    GpuProgram* program = device->CreateGpuProgram(4, kSolidColourProgramES3, output);
    RenderSurfaceHandle colour =
        device->CreateRenderColorSurface(device->CreateTextureID(), kSize, kSize, 1, 1, 2, 0, 0);
    VertexBuffer* vertices = device->CreateVertexBuffer();
    device->UpdateBuffer(vertices, 0, 0, sizeof(kQuad), kQuad, 0);
    IndexBuffer* indices = device->CreateIndexBuffer();
    device->UpdateBuffer(indices, 0, 0, sizeof(kQuadIndices), kQuadIndices, 0);
    VertexChannelsLayout layout;
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    VertexDeclaration* declaration = device->GetVertexDeclaration(layout);
    VertexStreamSource stream;
    stream.buffer = vertices;
    stream.stride = 12;
    DrawBuffersRange range;
    range.indexCount = 6;
    range.vertexCount = 4;

    // The shader system's per-draw parameter buffers, written once.
    const std::vector<DrawInput> draws = MakeDraws();
    std::vector<dynamic_array<uint8_t>> buffers(kDraws);
    for (int i = 0; i < kDraws; ++i)
    {
        ShaderPropertySheet sheet(MemLabel::Default);
        sheet.SetVector(FastPropertyName(FastPropertyName::GetID("_Color")),
                        Vector4f(draws[i].colour[0], draws[i].colour[1], draws[i].colour[2], 1), false);
        output.params->WriteValues(&sheet, nullptr, buffers[i], 0, nullptr, nullptr);
    }
    RenderSurfaceSetup setup;
    setup.color[0] = colour;
    setup.colorCount = 1;
    setup.cubeFace = -1;
    const float black[4] = {0, 0, 0, 1};
    GpuProgram* programs[kShaderTypeCount] = {nullptr, program, program, nullptr, nullptr, nullptr};
    for (auto _ : state)
    {
        device->BeginFrame();
        device->SetRenderTargets(setup);
        device->SetViewport(RectInt{0, 0, kSize, kSize});
        device->Clear(1, black, 1, 0);
        device->SetProjectionMatrix(Matrix4x4f::identity);
        device->SetViewMatrix(Matrix4x4f::identity);
        for (int i = 0; i < kDraws; ++i)
        {
            device->SetWorldMatrix(draws[i].world);
            const uint8_t* parameterBuffers[kShaderTypeCount] = {nullptr, buffers[i].data(), buffers[i].data(),
                                                                 nullptr, nullptr, nullptr};
            device->SetShadersThreadable(programs, parameterBuffers);
            device->DrawBuffers(indices, &stream, 1, &range, 1, declaration, output.GetChannels());
        }
        device->EndFrame();
        device->FinishRendering();
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
    device->SetRenderTargets(device->CurrentFramebuffer().BackBufferSetup());
    device->DestroyRenderSurface(colour);
    device->DeleteBuffer(vertices);
    device->DeleteBuffer(indices);
    device->DestroyGpuProgram(program);
    device->DestroyGpuProgramParameters(output.params);
    output.params = nullptr;
    SetGfxDevice(nullptr);
    SetRealGfxDevice(nullptr);
}

GLuint CompileStage(GLenum stage, const char* text)
{
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

void HandWrittenFrame(benchmark::State& state)
{
    StartEngine();
    auto context = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
    if (!context || !EAGLContext::setCurrentContext(context))
    {
        state.SkipWithError("no ES 3 context");
        return;
    }
    const GLuint vs = CompileStage(GL_VERTEX_SHADER, "#version 300 es\nuniform highp mat4 mvp;\nin highp vec4 p;\n"
                                                     "void main() { gl_Position = mvp * p; }\n");
    const GLuint fs = CompileStage(GL_FRAGMENT_SHADER, "#version 300 es\nuniform mediump vec4 colour;\n"
                                                       "out mediump vec4 c;\nvoid main() { c = colour; }\n");
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, 0, "p");
    glLinkProgram(program);
    const GLint mvpLocation = glGetUniformLocation(program, "mvp");
    const GLint colourLocation = glGetUniformLocation(program, "colour");
    GLuint texture, framebuffer, buffers[2], vertexArray;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, kSize, kSize);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kQuad), kQuad, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kQuadIndices), kQuadIndices, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    glUseProgram(program);
    glDisable(GL_CULL_FACE);
    const std::vector<DrawInput> draws = MakeDraws();
    for (auto _ : state)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, kSize, kSize);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const Matrix4x4f viewProjection;  // identity projection and view
        for (int i = 0; i < kDraws; ++i)
        {
            Matrix4x4f mvp = viewProjection;
            mvp *= draws[i].world;
            glUniformMatrix4fv(mvpLocation, 1, GL_FALSE, mvp.GetPtr());
            glUniform4fv(colourLocation, 1, draws[i].colour);
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
    glDeleteBuffers(2, buffers);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    glDeleteProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    EAGLContext::setCurrentContext(nullptr);
}

} // namespace

BENCHMARK(DeviceFrame)->Name("GLESFrame2000Draws/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(HandWrittenFrame)->Name("GLESFrame2000Draws/handwritten")->Unit(benchmark::kMillisecond);

BENCH_MAIN_WITH_RATIOS();
