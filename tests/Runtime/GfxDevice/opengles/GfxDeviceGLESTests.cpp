// The OpenGL ES device on llvmpipe, through the GfxDevice interface: meshes
// drawn with compiled GLSL programs and per-draw uniforms read back against
// a CPU rasterisation, MSAA resolve, grab, read-back, render-texture
// switching, and the faults the device guards against. What draws and reads
// back runs twice: on the device itself and through the client device, whose
// worker replays the commands on the device on the render thread.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GpuProgramsGLES.h"
#include "Runtime/GfxDevice/opengles/ExternalSurfacesGLES.h"

#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Textures/Formats/TextureDecompression.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/DecompressedLevelsGLES.h"
#include "Runtime/Textures/Formats/TextureFormat.h"
#include "Runtime/Core/Math/HalfConverter.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/Shaders/ProgramParameterValues.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "platform/gles/EAGLContext.h"
#include "platform/gles/RGBAImage.h"
#include "tests/support/Log/LogCapture.h"

#include "tests/support/GfxDevice/ComputeTextureBinding.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"
#include "tests/support/GLESScene/GLESScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

using DeviceColour = std::array<int, 4>;

// A triangle in normalized device coordinates with its colour.
struct ReferenceTriangle
{
    float x[3], y[3];
    DeviceColour colour;
};

// The CPU rasterisation: a pixel takes the colour of the last triangle that
// covers its centre. Rows bottom to top, as GL reads them.
RGBAImage RasteriseReference(const std::vector<ReferenceTriangle>& triangles, int size, DeviceColour background)
{
    RGBAImage image;
    image.width = image.height = size;
    image.pixels.resize(static_cast<size_t>(size) * size * 4);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px)
        {
            DeviceColour c = background;
            const float x = (px + 0.5f) / size * 2 - 1, y = (py + 0.5f) / size * 2 - 1;
            for (const ReferenceTriangle& t : triangles)
            {
                auto edge = [&](int a, int b)
                { return (t.x[b] - t.x[a]) * (y - t.y[a]) - (t.y[b] - t.y[a]) * (x - t.x[a]); };
                const float e0 = edge(0, 1), e1 = edge(1, 2), e2 = edge(2, 0);
                if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0))
                    c = t.colour;
            }
            for (int k = 0; k < 4; ++k)
                image.pixels[(static_cast<size_t>(py) * size + px) * 4 + k] = static_cast<uint8_t>(c[k]);
        }
    return image;
}

// One GLES device, reached either directly or through the client device and
// its worker on the render thread; the helpers draw and read back through
// whichever the test renders with.
int g_ClientDeviceLevel = 2;

// Counts the layer's glUniform4fv calls while it lives, then puts the
// layer's entry point back.
class Uniform4fvCounter
{
public:
    explicit Uniform4fvCounter(CallLayerGLES& layer) : layer_(layer)
    {
        calls = 0;
        real = layer.gl.glUniform4fv;
        layer.gl.glUniform4fv = [](GLint location, GLsizei count, const GLfloat* v)
        {
            ++calls;
            real(location, count, v);
        };
    }
    ~Uniform4fvCounter() { layer_.gl.glUniform4fv = real; }
    int Calls() const { return calls; }

private:
    static inline int calls = 0;
    static inline decltype(GLESEntryPoints::glUniform4fv) real = nullptr;
    CallLayerGLES& layer_;
};

class GLESDeviceHarness
{
protected:
    void OpenDevice(int level, bool threaded)
    {
        // Property names and the other start-up registries, once per run.
        static const bool initialised = (RunInitCallbacks(), true);
        (void)initialised;
        level_ = level;
        if (!threaded)
        {
            direct_ = std::make_unique<GfxDeviceGLES>();
            ASSERT_TRUE(direct_->Init(level));
            gles_ = direct_.get();
            device_ = gles_;
            SetRealGfxDevice(gles_);
        }
        else
        {
            g_ClientDeviceLevel = level;
            // Made under the label the worker destroys real devices with.
            GetGfxDeviceEnvironment().createGLESDevice = [](int, bool) -> GfxDevice*
            {
                GfxDeviceGLES* device = KOVEX_NEW(GfxDeviceGLES, MemLabel::GfxDevice)();
                if (device != nullptr && !device->Init(g_ClientDeviceLevel))
                {
                    KOVEX_DELETE(device, MemLabel::GfxDevice);
                    return nullptr;
                }
                return device;
            };
            client_ = static_cast<GfxDeviceClient*>(CreateClientGfxDevice(
                level == 1 ? kGfxRendererOpenGLES20 : kGfxRendererOpenGLES3x, kGfxCreateThreaded));
            ASSERT_NE(client_, nullptr);
            ASSERT_TRUE(client_->IsThreaded());
            gles_ = static_cast<GfxDeviceGLES*>(client_->GetWrappedDevice());
            device_ = client_;
        }
        SetGfxDevice(device_);
    }
    void CloseDevice()
    {
        if (device_ == nullptr)
            return;
        device_->SetRenderTargets(backBufferSetup());
        for (RenderSurfaceHandle& surface : surfaces_)
            device_->DestroyRenderSurface(surface);
        for (GfxBuffer* buffer : buffers_)
            device_->DeleteBuffer(buffer);
        if (program_ != nullptr)
            device_->DestroyGpuProgram(program_);
        if (output_.params != nullptr)
        {
            device_->DestroyGpuProgramParameters(output_.params);
            output_.params = nullptr;
        }
        SetGfxDevice(nullptr);
        if (client_ != nullptr)
        {
            KOVEX_DELETE(client_, MemLabel::GfxDevice);
            client_ = nullptr;
            GetGfxDeviceEnvironment().createGLESDevice = nullptr;
        }
        SetRealGfxDevice(nullptr);
        direct_.reset();
        device_ = nullptr;
        gles_ = nullptr;
    }
    bool es2() const { return level_ == 1; }
    bool threaded() const { return client_ != nullptr; }
    // Lets the render thread catch up with what was sent.
    void sync() { device_->FinishRendering(); }
    RenderSurfaceSetup backBufferSetup()
    {
        if (!threaded())
            return gles_->CurrentFramebuffer().BackBufferSetup();
        RenderSurfaceSetup setup;
        setup.color[0] = device_->GetBackBufferColorSurface();
        setup.colorCount = 1;
        setup.depth = device_->GetBackBufferDepthSurface();
        setup.cubeFace = -1;
        return setup;
    }

    // A colour render texture (samples > 1: a multisampled renderbuffer
    // without texture) and a depth surface of the size.
    RenderSurfaceHandle colourSurface(int size, int samples = 1, int format = 0, uint32_t flags = 0)
    {
        return colourSurface(size, size, samples, format, flags);
    }
    RenderSurfaceHandle colourSurface(int width, int height, int samples, int format, uint32_t flags)
    {
        const TextureID texture = samples > 1 ? 0 : device_->CreateTextureID();
        surfaces_.push_back(device_->CreateRenderColorSurface(texture, width, height, samples, 1, 2, format, flags));
        return surfaces_.back();
    }
    RenderSurfaceHandle depthSurface(int size, int samples = 1)
    {
        surfaces_.push_back(device_->CreateRenderDepthSurface(0, size, size, samples, 2, 2, 0));
        return surfaces_.back();
    }
    void target(RenderSurfaceHandle colour, RenderSurfaceHandle depth = RenderSurfaceHandle())
    {
        RenderSurfaceSetup setup;
        setup.color[0] = colour;
        setup.colorCount = 1;
        setup.depth = depth;
        setup.cubeFace = -1;
        device_->SetRenderTargets(setup);
        device_->SetViewport(RectInt{0, 0, colour.object->width, colour.object->height});
    }
    void clear(DeviceColour c)
    {
        const float colour[4] = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
        device_->Clear(7, colour, 1.0f, 0);
    }
    RGBAImage read(int size)
    {
        RGBAImage image;
        image.width = image.height = size;
        image.pixels.resize(static_cast<size_t>(size) * size * 4);
        GfxReadbackImage out{size, size, size * 4, 4, image.pixels.data()};
        EXPECT_TRUE(device_->ReadbackImage(out, 0, 0, size, size, 0, 0));
        return image;
    }
    // (x, y) from the bottom-left corner.
    static DeviceColour at(const RGBAImage& image, int x, int y)
    {
        const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    void buildProgram(const char* source = nullptr)
    {
        if (source == nullptr)
            source = es2() ? kDeviceProgramES2 : kSolidColourProgramES3;
        program_ = device_->CreateGpuProgram(es2() ? 5 : 4, source, output_);
        ASSERT_NE(program_, nullptr);
        ASSERT_TRUE(program_->IsSupported());
    }

    // The program with this draw's colour: the parameters write the draw's
    // buffer, the device applies it (as a pass binds its programs).
    void bindProgram(DeviceColour c)
    {
        ShaderPropertySheet sheet(MemLabel::Default);
        sheet.SetVector(FastPropertyName(FastPropertyName::GetID("_Color")),
                        Vector4f(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f), false);
        bindProgram(sheet);
    }
    void bindProgram(const ShaderPropertySheet& sheet)
    {
        values_.clear();
        WriteProgramValues(*output_.params, &sheet, nullptr, values_, 0, nullptr, nullptr);
        if (device_->IsThreadable())
        {
            GpuProgram* programs[kShaderTypeCount] = {nullptr, program_, program_, nullptr, nullptr, nullptr};
            const uint8_t* buffers[kShaderTypeCount] = {nullptr, values_.data(), values_.data(),
                                                        nullptr, nullptr,        nullptr};
            static_cast<GfxThreadableDevice*>(device_)->SetShadersThreadable(programs, buffers);
            return;
        }
        GpuProgramStageBinding stages[kShaderTypeCount];
        for (int stage : {kShaderVertex, kShaderFragment})
            stages[stage] = GpuProgramStageBinding{program_, output_.params, values_.data()};
        device_->SetShadersMainThread(stages, 0);
    }

    // Two quads in one vertex buffer (vertices 0-3 and 4-7) and the six
    // indices of one quad.
    void buildMesh(const std::vector<float>& positions)
    {
        vertices_ = device_->CreateVertexBuffer();
        device_->UpdateBuffer(vertices_, 0, 0, positions.size() * 4, positions.data(), 0);
        const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
        indices_ = device_->CreateIndexBuffer();
        device_->UpdateBuffer(indices_, 0, 0, sizeof(quad), quad, 0);
        buffers_.push_back(vertices_);
        buffers_.push_back(indices_);
        VertexChannelsLayout layout;
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        declaration_ = device_->GetVertexDeclaration(layout);
    }
    void draw(const std::vector<DrawBuffersRange>& ranges, bool indexed = true)
    {
        VertexStreamSource stream;
        stream.buffer = vertices_;
        stream.stride = 12;
        device_->DrawBuffers(indexed ? indices_ : nullptr, &stream, 1, ranges.data(), static_cast<int>(ranges.size()),
                             declaration_, output_.GetChannels());
    }
    static DrawBuffersRange quadRange(uint32_t baseVertex)
    {
        DrawBuffersRange range;
        range.indexCount = 6;
        range.baseVertex = baseVertex;
        range.vertexCount = 4;
        return range;
    }

    int level_ = 2;
    std::unique_ptr<GfxDeviceGLES> direct_;
    GfxDeviceClient* client_ = nullptr;
    // What the test renders through, and the GLES device below it.
    GfxDevice* device_ = nullptr;
    GfxDeviceGLES* gles_ = nullptr;
    std::vector<RenderSurfaceHandle> surfaces_;
    std::vector<GfxBuffer*> buffers_;
    GpuProgram* program_ = nullptr;
    CreatedGpuProgramData output_;
    dynamic_array<uint8_t> values_;
    VertexBuffer* vertices_ = nullptr;
    IndexBuffer* indices_ = nullptr;
    VertexDeclaration* declaration_ = nullptr;
};

// What only the GLES device itself can show: its GL state, caches and
// contexts.
class GfxDeviceGLESTest : public GLESDeviceHarness, public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { OpenDevice(GetParam(), false); }
    void TearDown() override { CloseDevice(); }
};

// Where geometry stages are core (ES 3.2 contexts).
class GfxDeviceGeometryGLESTest : public GLESDeviceHarness, public ::testing::Test
{
protected:
    void SetUp() override { OpenDevice(3, false); }
    void TearDown() override { CloseDevice(); }
};

// Drawing and reading back, on the device itself and through the client and
// its render thread.
struct DrawPath
{
    int level;
    bool threaded;
};

class GfxDeviceDrawTest : public GLESDeviceHarness, public ::testing::TestWithParam<DrawPath>
{
protected:
    void SetUp() override { OpenDevice(GetParam().level, GetParam().threaded); }
    void TearDown() override { CloseDevice(); }
};

// Only ES 3 has float and multisampled targets and uniform blocks.
class GfxDeviceDrawES3Test : public GfxDeviceDrawTest
{
protected:
    // Draws the built program over an 8 x 8 target with the texture as
    // _MainTex and the tint, and reads the target back.
    RGBAImage drawTinted(TextureID texture, const Vector4f& tint)
    {
        buildMesh({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0});
        target(colourSurface(8));
        clear(DeviceColour{0, 0, 0, 255});
        device_->SetProjectionMatrix(Matrix4x4f::identity);
        device_->SetViewMatrix(Matrix4x4f::identity);
        device_->SetRasterState(device_->CreateRasterState(GfxRasterState{0, 0, 0}));
        ShaderPropertySheet sheet(MemLabel::Default);
        sheet.SetVector(FastPropertyName(FastPropertyName::GetID("_Tint")), tint, false);
        sheet.SetTextureID(FastPropertyName(FastPropertyName::GetID("_MainTex")), texture, 2);
        bindProgram(sheet);
        draw({quadRange(0)});
        return read(8);
    }
};

std::string DrawPathName(const ::testing::TestParamInfo<DrawPath>& info)
{
    return std::string(info.param.level == 1 ? "ES2" : "ES3") + (info.param.threaded ? "Threaded" : "Direct");
}

const DeviceColour kDeviceBlack{0, 0, 0, 255}, kDeviceRed{255, 0, 0, 255}, kDeviceGreen{0, 255, 0, 255},
    kDeviceBlue{0, 0, 255, 255};

TEST_P(GfxDeviceGLESTest, CreationReportsTheLevelAndRenderer)
{
    EXPECT_EQ(gles_->GetAPILevel(), GetParam());
    EXPECT_EQ(gles_->GetRenderer(), es2() ? 8 : 11);
    EXPECT_TRUE(gles_->IsThreadable());
    {
        // A threadable device takes programs only through its threadable entry.
        LogCapture log(LogCapture::kPlainLinesAsMessages);
        GpuProgramStageBinding stages[kShaderTypeCount];
        gles_->SetShadersMainThread(stages, 0);
        EXPECT_EQ(log.Count("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"), 1u);
    }
    EXPECT_EQ(GetCurrentGLLayer(), &gles_->Layer());
    // The first context is both current and master; handle 1 returns to it.
    const ContextTableGLES& contexts = gles_->Contexts();
    ASSERT_EQ(contexts.contexts.size(), 1u);
    EXPECT_EQ(contexts.current, contexts.master);
    gles_->SetActiveContext(reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(contexts.contexts.size(), 2u);
    EXPECT_NE(contexts.current, contexts.master);
    gles_->SetActiveContext(reinterpret_cast<void*>(1));
    EXPECT_EQ(contexts.current, contexts.master);
}

TEST_P(GfxDeviceDrawTest, MeshWithPerDrawUniformsMatchesTheCPURasterisation)
{
    const int size = 64;
    buildProgram();
    // Quad A on the left, quad B on the right; one DrawBuffers call draws
    // both from the same six indices, each range from its own base vertex.
    buildMesh({-0.9f, -0.9f, 0, -0.1f, -0.9f, 0, -0.1f, -0.1f, 0, -0.9f, -0.1f, 0,
               0.1f,  0.1f,  0, 0.9f,  0.1f,  0, 0.9f,  0.9f,  0, 0.1f,  0.9f,  0});
    target(colourSurface(size), depthSurface(size));
    clear(kDeviceBlack);
    device_->SetRasterState(device_->CreateRasterState(GfxRasterState{0, 0, 0}));
    device_->SetProjectionMatrix(Matrix4x4f::identity);
    device_->SetViewMatrix(Matrix4x4f::identity);

    bindProgram(kDeviceRed);
    draw({quadRange(0), quadRange(4)});
    // The second draw: quad A again, moved by its world matrix, in green.
    Matrix4x4f world;
    world.SetTranslate(Vector3f(0.5f, 1.0f, 0));
    device_->SetWorldMatrix(world);
    bindProgram(kDeviceGreen);
    draw({quadRange(0)});

    const RGBAImage actual = read(size);
    auto quad = [](float x0, float y0, float x1, float y1, DeviceColour c) {
        return std::vector<ReferenceTriangle>{{{x0, x1, x1}, {y0, y0, y1}, c}, {{x0, x1, x0}, {y0, y1, y1}, c}};
    };
    std::vector<ReferenceTriangle> triangles = quad(-0.9f, -0.9f, -0.1f, -0.1f, kDeviceRed);
    for (auto list : {quad(0.1f, 0.1f, 0.9f, 0.9f, kDeviceRed), quad(-0.4f, 0.1f, 0.4f, 0.9f, kDeviceGreen)})
        triangles.insert(triangles.end(), list.begin(), list.end());
    const RGBAImage reference = RasteriseReference(triangles, size, kDeviceBlack);

    const std::string directory = ScreensFolder() + "/";
    const std::string suffix = es2() ? "es2" : "es3";
    std::string error;
    EXPECT_TRUE(writeRGBAImagePNG(reference, directory + "device_reference_" + suffix + ".png", &error)) << error;
    EXPECT_TRUE(writeRGBAImagePNG(actual, directory + "device_actual_" + suffix + ".png", &error)) << error;

    // Pixels may differ only where an edge runs through them.
    int differing = 0;
    for (size_t i = 0; i < actual.pixels.size(); i += 4)
        for (int k = 0; k < 4; ++k)
            if (std::abs(actual.pixels[i + k] - reference.pixels[i + k]) > 2)
            {
                ++differing;
                break;
            }
    EXPECT_LE(differing, size * size / 100) << "see " << directory;
    // Interiors: each quad in its colour, red and blue in their places.
    EXPECT_EQ(at(actual, 16, 16), kDeviceRed);
    EXPECT_EQ(at(actual, 56, 40), kDeviceRed);
    EXPECT_EQ(at(actual, 32, 48), kDeviceGreen);
    EXPECT_EQ(at(actual, 60, 4), kDeviceBlack);
}

TEST_P(GfxDeviceGLESTest, ReflectionAndUploadSkipUnchangedValues)
{
    buildProgram();
    const GpuProgramParameters& parameters = *output_.params;
    // The built-in matrix is kept apart; _Color is a four-column value.
    EXPECT_GE(parameters.builtinMatrices[kBuiltinInstanceMatrixMVP].index, 0);
    ASSERT_EQ(parameters.valueParams.size(), 1u);
    EXPECT_EQ(parameters.valueParams[0].nameID, FastPropertyName::GetID("_Color"));
    EXPECT_EQ(parameters.valueParams[0].colCount, 4);

    Uniform4fvCounter counter(gles_->Layer());
    bindProgram(kDeviceBlack); // the first value is always sent, even zeros
    bindProgram(kDeviceBlack);
    bindProgram(kDeviceRed);
    EXPECT_EQ(counter.Calls(), 2);
}

// A renderer's own sheet, written by the shader side for the program the
// device has bound, replaces the value the draw was bound with.
TEST_P(GfxDeviceDrawTest, ARenderersSheetReachesTheBoundProgram)
{
    ShaderPropertySheet green(MemLabel::Default);
    green.SetVector(FastPropertyName(FastPropertyName::GetID("_Color")), Vector4f(0, 1, 0, 1), false);
    ApplyPropertySheet(*device_, green); // no program bound yet: nothing to write for
    EXPECT_EQ(device_->GetActiveParameters(), nullptr);

    buildProgram();
    buildMesh({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0});
    target(colourSurface(8));
    clear(kDeviceBlack);
    device_->SetRasterState(device_->CreateRasterState(GfxRasterState{0, 0, 0}));
    device_->SetProjectionMatrix(Matrix4x4f::identity);
    device_->SetViewMatrix(Matrix4x4f::identity);
    bindProgram(kDeviceRed);
    EXPECT_EQ(device_->GetActiveParameters(), output_.params);
    for (bool shared : {false, true})
    {
        ApplyPropertySheet(*device_, green, shared);
        draw({quadRange(0)});
        EXPECT_EQ(at(read(8), 4, 4), kDeviceGreen) << "shared " << shared;
        bindProgram(kDeviceRed);
    }
}

TEST_P(GfxDeviceDrawTest, RenderTextureSwitchingKeepsEachTargetsContents)
{
    const int size = 16;
    RenderSurfaceHandle a = colourSurface(size), b = colourSurface(size);
    target(a);
    clear(kDeviceRed);
    target(b);
    clear(kDeviceBlue);
    const size_t cached = threaded() ? 0 : gles_->CurrentFramebuffer().CacheSize();
    target(a);
    EXPECT_EQ(at(read(size), 5, 5), kDeviceRed);
    target(b);
    EXPECT_EQ(at(read(size), 5, 5), kDeviceBlue);
    // Setups seen before reuse their framebuffer objects.
    if (!threaded())
    {
        EXPECT_EQ(gles_->CurrentFramebuffer().CacheSize(), cached);
    }
    EXPECT_EQ(device_->GetActiveRenderColorSurface(0).object, b.object);
    EXPECT_EQ(device_->GetActiveRenderTargetCount(), 1);

    // Destroying the pending target falls back to the back buffer.
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    device_->DestroyRenderSurface(surfaces_[1]);
    sync();
    EXPECT_EQ(log.Count("Destroying active render texture"), 1u);
    EXPECT_TRUE(device_->GetActiveRenderColorSurface(0).object->backBuffer);
}

TEST_P(GfxDeviceDrawTest, GrabCopiesARegionOfTheCurrentTarget)
{
    const int size = 32;
    RenderSurfaceHandle source = colourSurface(size), destination = colourSurface(16);
    target(source);
    clear(kDeviceRed);
    device_->SetScissorRect(RectInt{16, 16, 16, 16});
    clear(kDeviceGreen);
    device_->DisableScissor();
    // The top-right quarter is green; the grab starts 8 pixels left of it.
    device_->GrabIntoRenderTexture(destination, RenderSurfaceHandle(), 8, 16, 16, 16);
    target(destination);
    const RGBAImage grabbed = read(16);
    EXPECT_EQ(at(grabbed, 2, 8), kDeviceRed);
    EXPECT_EQ(at(grabbed, 12, 8), kDeviceGreen);
}

TEST_P(GfxDeviceGLESTest, ATextureTheDeviceDoesNotKnowUnbindsItsUnit)
{
    const TextureID known = device_->CreateTextureID();
    const uint8_t pixel[4] = {1, 2, 3, 4};
    device_->UploadTexture2D(known, 2, pixel, 4, 1, 1, 4, 1, 0, 0); // RGBA32
    const TextureBinding bindings[2] = {{3, -1, known}, {3, -1, device_->CreateTextureID()}};
    GLint bound = -1;
    device_->SetTextures(kShaderFragment, 1, &bindings[0]);
    gles_->Layer().gl.glActiveTexture(GL_TEXTURE3);
    gles_->Layer().gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), gles_->FindTexture(known)->name);
    device_->SetTextures(kShaderFragment, 1, &bindings[1]);
    gles_->Layer().gl.glActiveTexture(GL_TEXTURE3);
    gles_->Layer().gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    device_->DeleteTexture(known);
}

TEST_P(GfxDeviceGLESTest, AGrabIntoChannelsTheSourceLacksBlitsOrReadsAndUploads)
{
    const int size = 8;
    constexpr int kRGB565 = 4, kARGB4444 = 2;
    ASSERT_TRUE(GetGraphicsCaps().supportsRenderTextureFormat[kRGB565]);
    // A source without a texture (a renderbuffer) is copied from the
    // framebuffer; one with a texture is drawn with the blit program below.
    surfaces_.push_back(device_->CreateRenderColorSurface(0, size, size, 1, 1, 2, kRGB565, 0));
    RenderSurfaceHandle source = surfaces_.back();
    RenderSurfaceHandle rgba = colourSurface(size), fourBits = colourSurface(size, 1, kARGB4444, 0);
    RenderSurfaceHandle marked = colourSurface(size, 1, kARGB4444, 0);
    target(fourBits);
    clear(DeviceColour{0, 0, 255, 255});
    target(source);
    clear(DeviceColour{255, 0, 0, 255});
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    device_->GrabIntoRenderTexture(rgba, RenderSurfaceHandle(), 0, 0, size, size);
    device_->GrabIntoRenderTexture(fourBits, RenderSurfaceHandle(), 0, 0, size, size);
    // The source has no alpha: the destination's comes out opaque.
    target(rgba);
    EXPECT_EQ(at(read(size), 3, 3), (DeviceColour{255, 0, 0, 255}));
    target(fourBits);
    const bool blits = GetGraphicsCaps().gles.hasFramebufferBlit;
    // Without a blit only an RGBA 8 destination can be filled; another
    // keeps what it held.
    const DeviceColour expected = blits ? DeviceColour{255, 0, 0, 255} : DeviceColour{0, 0, 255, 255};
    EXPECT_EQ(at(read(size), 3, 3), expected);
    const RenderSurfaceGLES* row = static_cast<const RenderSurfaceGLES*>(marked.object);
    const std::string report = FormatString("Unsupported render texture format :%d", row->formatRow).c_str();
    EXPECT_EQ(log.Count(report), blits ? 0u : 1u);

    // From a texture the draw fills any destination, the framebuffer blit or not.
    RenderSurfaceHandle textured = colourSurface(size, 1, kRGB565, 0);
    target(textured);
    clear(DeviceColour{255, 0, 0, 255});
    device_->GrabIntoRenderTexture(marked, RenderSurfaceHandle(), 0, 0, size, size);
    target(marked);
    EXPECT_EQ(at(read(size), 3, 3), (DeviceColour{255, 0, 0, 255}));
    EXPECT_EQ(log.Count(report), blits ? 0u : 1u);
}

// Copies from the framebuffer into a texture, counted.
int g_FramebufferCopies = 0;
decltype(&::glCopyTexSubImage2D) g_RealCopyTexSubImage2D = nullptr;

void GL_APIENTRY CountCopyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y,
                                        GLsizei width, GLsizei height)
{
    ++g_FramebufferCopies;
    g_RealCopyTexSubImage2D(target, level, xoffset, yoffset, x, y, width, height);
}

// Every pixel of the 8 x 8 source its own colour and alpha, (x, y) from the
// bottom left.
DeviceColour GrabPatternColour(int x, int y)
{
    return {x * 36, y * 36, 200 - x * 12 - y * 8, 255 - x * 20};
}

TEST_P(GfxDeviceGLESTest, AGrabFromARenderTextureDrawsTheRegionWithTheBlitProgram)
{
    const int size = 8;
    GLESEntryPoints& gl = gles_->Layer().gl;
    g_RealCopyTexSubImage2D = gl.glCopyTexSubImage2D;
    gl.glCopyTexSubImage2D = &CountCopyTexSubImage2D;
    g_FramebufferCopies = 0;
    const DeviceColour untouched{9, 99, 199, 255};
    struct Case
    {
        const char* name;
        int x, y, width, height;
    };
    // A render texture, and (where the context has them) a multisampled
    // renderbuffer whose resolved copy is drawn from.
    for (int samples : {1, 4})
    {
        if (samples > 1 && es2())
            continue;
        SCOPED_TRACE(samples > 1 ? "multisampled source" : "texture source");
        RenderSurfaceHandle source = colourSurface(size, samples, 0, 0);
        target(source);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                device_->SetScissorRect(RectInt{x, y, 1, 1});
                clear(GrabPatternColour(x, y));
            }
        device_->DisableScissor();
        // The region's texels land at (0, 0) of the destination in the same
        // orientation; where the region leaves the source, the source's edge
        // texels repeat (its clamped sampling); the rest of the destination
        // keeps its contents.
        for (const Case& c :
             {Case{"whole", 0, 0, 8, 8}, Case{"offset", 2, 5, 4, 3}, Case{"partly outside", 5, 6, 6, 4}})
        {
            SCOPED_TRACE(c.name);
            RenderSurfaceHandle destination = colourSurface(size);
            target(destination);
            clear(untouched);
            target(source);
            device_->SetViewport(RectInt{1, 1, 3, 3});
            device_->GrabIntoRenderTexture(destination, RenderSurfaceHandle(), c.x, c.y, c.width, c.height);
            EXPECT_EQ(gles_->GetViewport(), (RectInt{1, 1, 3, 3}));
            EXPECT_FALSE(gles_->IsScissorEnabled());
            target(destination);
            const RGBAImage grabbed = read(size);
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                {
                    const bool inside = x < c.width && y < c.height;
                    const DeviceColour expected =
                        inside ? GrabPatternColour(std::min(x + c.x, size - 1), std::min(y + c.y, size - 1))
                               : untouched;
                    EXPECT_EQ(at(grabbed, x, y), expected) << "destination " << x << "," << y;
                }
        }
    }
    gl.glCopyTexSubImage2D = g_RealCopyTexSubImage2D;
    EXPECT_EQ(g_FramebufferCopies, 0);
}

TEST_P(GfxDeviceGLESTest, TheFramebufferManagerKeepsItsBlitProgramUntilItsCacheIsDropped)
{
    FramebufferGLES& framebuffer = gles_->CurrentFramebuffer();
    BlitProgramGLES* blit = framebuffer.GetBlitPrograms();
    ASSERT_NE(blit, nullptr);
    const GLuint program = blit->Program();
    EXPECT_NE(program, 0u);
    EXPECT_EQ(framebuffer.GetBlitPrograms(), blit);
    EXPECT_EQ(blit->Program(), program);
    // A grab from a render texture draws with it.
    RenderSurfaceHandle source = colourSurface(4), destination = colourSurface(4);
    target(source);
    clear(kDeviceRed);
    device_->GrabIntoRenderTexture(destination, RenderSurfaceHandle(), 0, 0, 4, 4);
    EXPECT_EQ(gles_->Layer().CurrentProgram(), program);
    // After a context loss the names are gone: it is compiled again.
    framebuffer.DropCache();
    EXPECT_EQ(blit->Program(), 0u);
    ASSERT_NE(framebuffer.GetBlitPrograms(), nullptr);
    const GLuint again = blit->Program();
    EXPECT_NE(again, 0u);
    framebuffer.ReleaseBlitPrograms();
    EXPECT_EQ(blit->Program(), 0u);
    EXPECT_FALSE(::glIsProgram(again));
    ::glDeleteProgram(program);
}

// Level 1 of a render texture, read back.
DeviceColour ReadMipOne(GfxDevice& device, RenderSurfaceHandle surface, int size)
{
    RenderSurfaceSetup setup;
    setup.color[0] = surface;
    setup.colorCount = 1;
    setup.mipLevel = 1;
    setup.cubeFace = -1;
    device.SetRenderTargets(setup);
    device.SetViewport(RectInt{0, 0, size / 2, size / 2});
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size);
    GfxReadbackImage image{size / 2, size / 2, size * 2, 4, pixels.data()};
    EXPECT_TRUE(device.ReadbackImage(image, 0, 0, size / 2, size / 2, 0, 0));
    return {pixels[0], pixels[1], pixels[2], pixels[3]};
}

// The textures whose mip chains were made, by the name bound when each was.
std::vector<GLint> g_MipChainsMade;
GLESEntryPoints* g_RecordedGL = nullptr;
decltype(&::glGenerateMipmap) g_RealGenerateMipmap = nullptr;

void GL_APIENTRY RecordGenerateMipmap(GLenum target)
{
    GLint bound = 0;
    g_RecordedGL->glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    g_MipChainsMade.push_back(bound);
    g_RealGenerateMipmap(target);
}

TEST_P(GfxDeviceGLESTest, AutomaticMipMapsAreMadeOnceRenderingMovesToAnotherTarget)
{
    const int size = 8;
    const uint32_t mips = kSurfaceHasMips | kSurfaceAutoMips;
    RenderSurfaceHandle automatic = colourSurface(size, 1, 0, mips),
                        manual = colourSurface(size, 1, 0, kSurfaceHasMips);
    GLESEntryPoints& gl = gles_->Layer().gl;
    g_RecordedGL = &gl;
    g_RealGenerateMipmap = gl.glGenerateMipmap;
    g_MipChainsMade.clear();
    gl.glGenerateMipmap = &RecordGenerateMipmap;
    for (RenderSurfaceHandle surface : {automatic, manual})
    {
        target(surface);
        clear(kDeviceRed);
    }
    target(colourSurface(size));
    clear(kDeviceGreen);
    gl.glGenerateMipmap = g_RealGenerateMipmap;
    // Once, for the automatic surface only, as rendering left it.
    const auto* surface = static_cast<const RenderSurfaceGLES*>(automatic.object);
    const TextureGLES* texture = gles_->FindTexture(surface->textureID);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(g_MipChainsMade, (std::vector<GLint>{GLint(texture->name)}));
    // Level 1 read back where the context can render into it (ES 2.0
    // attaches level 0 only).
    if (GetParam() == 1)
        return;
    EXPECT_EQ(ReadMipOne(*device_, automatic, size), kDeviceRed);
    EXPECT_NE(ReadMipOne(*device_, manual, size), kDeviceRed);
}

TEST_P(GfxDeviceGLESTest, DiscardedContentsAreClearedOnTilersAndInvalidatedWhereTheyAreNotKept)
{
    const int size = 8;
    const bool tiler = GetGraphicsCaps().gles.isPowerVROrMali;
    RenderSurfaceHandle kept = colourSurface(size), other = colourSurface(size);
    target(kept);
    clear(kDeviceRed);
    // A discarded target is not loaded: a tiler clears it to black when it
    // is bound again (without a full clear), others leave what GL has.
    for (bool clears : {false, true})
    {
        GetGraphicsCaps().gles.isPowerVROrMali = clears;
        target(other);
        clear(kDeviceGreen);
        target(kept);
        device_->DiscardContents(kept);
        EXPECT_EQ(at(read(size), 1, 1), clears ? (DeviceColour{0, 0, 0, 255}) : kDeviceRed) << clears;
    }
    GetGraphicsCaps().gles.isPowerVROrMali = tiler;

    // A new frame does not load the last frame's picture.
    gles_->BeginFrame();
    EXPECT_EQ(gles_->CurrentFramebuffer().BackBufferColor()->loadAction, 2);
    EXPECT_EQ(gles_->CurrentFramebuffer().BackBufferDepth()->loadAction, 2);
    gles_->EndFrame();

    // Discarding the current target, where GL can invalidate, drops its
    // colour when the next target becomes pending.
    static std::vector<GLenum> invalidated;
    invalidated.clear();
    const bool invalidates = GetGraphicsCaps().gles.hasInvalidateFramebuffer;
    GetGraphicsCaps().gles.hasInvalidateFramebuffer = true;
    gles_->Layer().gl.glInvalidateFramebuffer = [](GLenum, GLsizei count, const GLenum* attachments)
    { invalidated.assign(attachments, attachments + count); };
    target(kept);
    read(size); // binds it
    device_->DiscardContents(kept);
    target(other);
    EXPECT_EQ(invalidated, (std::vector<GLenum>{GL_COLOR_ATTACHMENT0}));
    GetGraphicsCaps().gles.hasInvalidateFramebuffer = invalidates;
}

// On either device (direct or through the render thread), with the caps
// the context reports: a current target discarded and then left for another
// target that is cleared is invalidated once.
TEST_P(GfxDeviceDrawTest, LeavingADiscardedTargetInvalidatesItOnce)
{
    const int size = 8;
    RenderSurfaceHandle kept = colourSurface(size), other = colourSurface(size);
    ASSERT_TRUE(GetGraphicsCaps().gles.hasInvalidateFramebuffer);
    static std::atomic<int> invalidations{0};
    invalidations = 0;
    GLESEntryPoints& gl = gles_->Layer().gl;
    auto* real = gl.glInvalidateFramebuffer;
    gl.glInvalidateFramebuffer = [](GLenum, GLsizei, const GLenum*) { ++invalidations; };
    target(kept);
    clear(kDeviceRed);
    device_->DiscardContents(kept);
    target(other);
    clear(kDeviceGreen);
    sync();
    EXPECT_EQ(invalidations.load(), 1);
    gl.glInvalidateFramebuffer = real;
}

TEST_P(GfxDeviceDrawTest, ReadbackKeepsChannelOrderInEveryImageFormat)
{
    const int size = 8;
    target(colourSurface(size));
    clear(DeviceColour{255, 128, 0, 64});
    struct Case
    {
        int format;
        std::vector<uint8_t> expected;
    };
    for (const Case& c : {Case{4, {255, 128, 0, 64}}, Case{3, {255, 128, 0}}, Case{1, {64}}})
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4, 7);
        const int bytes = static_cast<int>(c.expected.size());
        GfxReadbackImage image{size, size, size * bytes, c.format, pixels.data()};
        ASSERT_TRUE(device_->ReadbackImage(image, 2, 2, 4, 4, 1, 1)) << c.format;
        // Inside the destination rectangle the pixel, outside untouched.
        for (int k = 0; k < bytes; ++k)
        {
            EXPECT_NEAR(pixels[static_cast<size_t>(size * bytes + bytes + k)], c.expected[k], 1) << c.format;
            EXPECT_EQ(pixels[static_cast<size_t>(k)], 7) << c.format;
        }
    }
    std::vector<uint8_t> pixels(16);
    GfxReadbackImage unsupported{2, 2, 8, 13, pixels.data()};
    EXPECT_FALSE(device_->ReadbackImage(unsupported, 0, 0, 2, 2, 0, 0));
    GfxReadbackImage outside{2, 2, 8, 4, pixels.data()};
    EXPECT_FALSE(device_->ReadbackImage(outside, 0, 0, 2, 2, 1, 0));
}

TEST_P(GfxDeviceGLESTest, SeparateStencilRenderbufferIsDeletedWithItsSurface)
{
    gles_->SetUsesPackedDepthStencil(false);
    RenderSurfaceHandle depth = depthSurface(16);
    const GLuint stencil = static_cast<RenderSurfaceGLES*>(depth.object)->stencilRenderbuffer;
    const GLuint storage = static_cast<RenderSurfaceGLES*>(depth.object)->renderbuffer;
    ASSERT_TRUE(IsGLName(stencil));
    EXPECT_TRUE(::glIsRenderbuffer(stencil));
    // Drawn with once, so a cached framebuffer holds both.
    target(colourSurface(16), depth);
    clear(kDeviceBlack);
    gles_->DestroyRenderSurface(surfaces_[0]);
    EXPECT_FALSE(::glIsRenderbuffer(stencil));
    EXPECT_FALSE(::glIsRenderbuffer(storage));
}

TEST_P(GfxDeviceGLESTest, TextureUploadRefusesDataItCannotUploadSoundly)
{
    struct Case
    {
        const char* what;
        int format;
        size_t size;
        bool uploaded;
    };
    // 35: an ATC format, which this device cannot sample and has no decoder
    // for; 4: RGBA32 of 8x8 needs 256 bytes.
    const std::vector<Case> cases = {
        {"undecodable compressed", 35, 64, false},
        {"short data", 4, 255, false},
        {"whole data", 4, 256, true},
    };
    std::vector<uint8_t> data(256, 200);
    for (const Case& c : cases)
    {
        LogCapture log(LogCapture::kPlainLinesAsMessages);
        const TextureID texture = gles_->CreateTextureID();
        gles_->UploadTexture2D(texture, 2, data.data(), c.size, 8, 8, c.format, 1, 0, 0);
        EXPECT_EQ(gles_->GetNativeTexturePointer(texture) != nullptr, c.uploaded) << c.what;
        EXPECT_EQ(log.Count("Texture upload"), c.uploaded ? 0 : 1) << c.what;
        gles_->DeleteTexture(texture);
    }
}

// One RGBA8 texel of a texture's first level, through a framebuffer of its
// own; (0, 0) is the first texel of the uploaded data.
std::array<GLubyte, 4> ReadTexelGLES(GfxDeviceGLES& device, TextureID texture, int x, int y)
{
    CallLayerGLES& layer = device.Layer();
    const GLuint name = device.FindTexture(texture)->name;
    GLint previous = 0;
    layer.gl.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    layer.gl.glGenFramebuffers(1, &framebuffer);
    layer.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    layer.gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    std::array<GLubyte, 4> pixel{};
    layer.gl.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    layer.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    layer.gl.glDeleteFramebuffers(1, &framebuffer);
    return pixel;
}

// A rectangle of a compressed format the device lacks is decoded and sent
// as RGBA32 into the texture the whole image was decoded into. DXT1 blocks
// of one colour: colour 0 (RGB 565) with every index 0.
TEST_P(GfxDeviceGLESTest, RectanglesOfACompressedFormatTheDeviceLacksAreDecompressed)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCaps saved = caps;
    caps.supportsTextureFormat[kTexFormatDXT1] = false;
    auto block = [](uint16_t rgb565)
    { return std::vector<uint8_t>{uint8_t(rgb565 & 0xFF), uint8_t(rgb565 >> 8), 0, 0, 0, 0, 0, 0}; };
    const std::vector<uint8_t> red = block(0xF800), green = block(0x07E0);
    std::vector<uint8_t> image;
    for (int i = 0; i < 4; ++i)
        image.insert(image.end(), red.begin(), red.end());
    const TextureID texture = gles_->CreateTextureID();
    gles_->UploadTexture2D(texture, 2, image.data(), image.size(), 8, 8, kTexFormatDXT1, 1, 0, 0);
    ASSERT_NE(gles_->FindTexture(texture), nullptr);
    ASSERT_EQ(ReadTexelGLES(*gles_, texture, 5, 1), (std::array<GLubyte, 4>{255, 0, 0, 255}));

    gles_->UploadTextureSubData2D(texture, green.data(), green.size(), 0, 4, 0, 4, 4, kTexFormatDXT1, 0);
    EXPECT_EQ(ReadTexelGLES(*gles_, texture, 5, 1), (std::array<GLubyte, 4>{0, 255, 0, 255}));
    EXPECT_EQ(ReadTexelGLES(*gles_, texture, 3, 1), (std::array<GLubyte, 4>{255, 0, 0, 255}));
    EXPECT_EQ(ReadTexelGLES(*gles_, texture, 5, 4), (std::array<GLubyte, 4>{255, 0, 0, 255}));
    caps = saved;
    gles_->DeleteTexture(texture);
}

// A rectangle of a compressed format the device takes goes to GL as it
// is, blocks and all.
TEST_P(GfxDeviceGLESTest, RectanglesOfACompressedFormatTheDeviceTakesAreSentAsBlocks)
{
    if (IsCompressedFormatUnsupported(kTexFormatETC2RGB))
        return; // OpenGL ES 2 has no ETC2: decoded, as above
    static std::vector<std::vector<GLint>> sent;
    static decltype(gles_->Layer().gl.glCompressedTexSubImage2D) real;
    sent.clear();
    real = gles_->Layer().gl.glCompressedTexSubImage2D;
    gles_->Layer().gl.glCompressedTexSubImage2D = [](GLenum target, GLint level, GLint x, GLint y, GLsizei width,
                                                     GLsizei height, GLenum format, GLsizei size, const void* data)
    {
        sent.push_back({level, x, y, width, height, size});
        real(target, level, x, y, width, height, format, size, data);
    };
    const std::vector<uint8_t> image(32, 0), block(8, 0xA5);
    const TextureID texture = gles_->CreateTextureID();
    gles_->UploadTexture2D(texture, 2, image.data(), image.size(), 8, 8, kTexFormatETC2RGB, 1, 0, 0);
    ASSERT_NE(gles_->FindTexture(texture), nullptr);
    sent.clear();
    gles_->UploadTextureSubData2D(texture, block.data(), block.size(), 0, 4, 0, 4, 4, kTexFormatETC2RGB, 0);
    EXPECT_EQ(sent, (std::vector<std::vector<GLint>>{{0, 4, 0, 4, 4, 8}}));
    EXPECT_EQ(gles_->Layer().gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    gles_->Layer().gl.glCompressedTexSubImage2D = real;
    gles_->DeleteTexture(texture);
}

// Formats GL cannot take as they are go up as RGBA32: ARGB floats (which
// no GL level here samples), BGRA32 where the device lacks it, and Alpha8 on
// desktop GL without swizzles (alpha kept, colour black).
TEST_P(GfxDeviceGLESTest, FormatsTheDeviceLacksAreUploadedAsRGBA32)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCaps saved = caps;
    auto texel = [&](TextureID texture) { return ReadTexelGLES(*gles_, texture, 0, 0); };

    const float argb[4] = {1.0f, 0.5f, 0.25f, 0.0f};
    const TextureID floats = gles_->CreateTextureID();
    gles_->UploadTexture2D(floats, 2, reinterpret_cast<const uint8_t*>(argb), sizeof(argb), 1, 1, kTexFormatARGBFloat,
                           1, 0, 0);
    ASSERT_NE(gles_->FindTexture(floats), nullptr);
    EXPECT_EQ(texel(floats), (std::array<GLubyte, 4>{128, 64, 0, 255}));

    caps.supportsTextureFormat[kTexFormatBGRA32] = false;
    const uint8_t bgra[4] = {10, 20, 30, 40};
    const TextureID swapped = gles_->CreateTextureID();
    gles_->UploadTexture2D(swapped, 2, bgra, sizeof(bgra), 1, 1, kTexFormatBGRA32, 1, 0, 0);
    ASSERT_NE(gles_->FindTexture(swapped), nullptr);
    EXPECT_EQ(texel(swapped), (std::array<GLubyte, 4>{30, 20, 10, 40}));

    caps.gles.isES = false;
    caps.gles.bgraSupport = 1;
    EXPECT_EQ(UploadFormatGLES(kTexFormatAlpha8), kTexFormatRGBA32);
    const uint8_t alpha[2] = {7, 200};
    std::vector<uint8_t> converted;
    ConvertUploadPixelsGLES(kTexFormatAlpha8, alpha, sizeof(alpha), converted);
    EXPECT_EQ(converted, (std::vector<uint8_t>{0, 0, 0, 7, 0, 0, 0, 200}));
    caps.gles.bgraSupport = 2;
    EXPECT_EQ(UploadFormatGLES(kTexFormatAlpha8), kTexFormatAlpha8) << "swizzles make an alpha-only texture";

    caps = saved;
    gles_->DeleteTexture(floats);
    gles_->DeleteTexture(swapped);
}

// Where the context swizzles, a BGRA32 texture is kept as GL's RGBA and
// sampled through a swizzle that exchanges red and blue, and an Alpha8 one
// is kept in red and read as alpha; RGBA32 keeps the identity.
TEST_P(GfxDeviceGLESTest, TexturesKeptInOtherChannelsSampleThroughTheirSwizzle)
{
    // OpenGL ES 2 has no texture swizzles; every ES 3 context has them.
    if (GetParam() == 1)
        return;
    ASSERT_EQ(GetGraphicsCaps().gles.bgraSupport, 2);
    auto swizzle = [&](TextureID texture)
    {
        gles_->Layer().BindTextureOnUnit(0, gles_->FindTexture(texture)->name, 2);
        std::array<GLint, 4> channels{};
        const GLenum names[4] = {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B,
                                 GL_TEXTURE_SWIZZLE_A};
        for (int i = 0; i < 4; ++i)
            gles_->Layer().gl.glGetTexParameteriv(GL_TEXTURE_2D, names[i], &channels[size_t(i)]);
        return channels;
    };
    const uint8_t texel[4] = {10, 20, 30, 40};
    struct Case
    {
        int format;
        std::array<GLint, 4> channels;
    };
    const Case cases[] = {
        {kTexFormatBGRA32, {GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA}},
        {kTexFormatAlpha8, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}},
        {kTexFormatRGBA32, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    };
    for (const Case& c : cases)
    {
        const TextureID texture = gles_->CreateTextureID();
        gles_->UploadTexture2D(texture, 2, texel, sizeof(texel), 1, 1, c.format, 1, 0, 0);
        ASSERT_NE(gles_->FindTexture(texture), nullptr) << c.format;
        EXPECT_EQ(swizzle(texture), c.channels) << c.format;
        gles_->DeleteTexture(texture);
    }
}

// Mesa's software renderer offers no sparse-texture extension: the device
// says so, answers a 1 x 1 tile and makes no texture; tiles go nowhere.
TEST_P(GfxDeviceGLESTest, SparseTexturesAreNotOfferedHereAndNothingIsMade)
{
    EXPECT_EQ(GetGraphicsCaps().hasSparseTextures, 0);
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    const TextureID texture = gles_->CreateTextureID();
    int tileWidth = 0, tileHeight = 0;
    gles_->CreateSparseTexture(texture, 512, 256, 4, 1, &tileWidth, &tileHeight);
    EXPECT_EQ(tileWidth, 1);
    EXPECT_EQ(tileHeight, 1);
    EXPECT_EQ(gles_->GetNativeTexturePointer(texture), nullptr);
    const std::vector<uint8_t> pixels(256 * 128 * 4, 9);
    gles_->UploadSparseTextureTile(texture, 0, 0, 0, pixels.data(), pixels.size(), 256 * 4);
    EXPECT_EQ(gles_->GetNativeTexturePointer(texture), nullptr);
    EXPECT_TRUE(log.Messages().empty());
}

TEST_P(GfxDeviceGLESTest, RecreatingResourcesKeepsAUsableCurrentContext)
{
    gles_->SetActiveContext(reinterpret_cast<void*>(0x55));
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    gles_->RecreateDeviceResources();
    EXPECT_EQ(log.Count("Cannot reload shaders on this platform"), 1u);
    EXPECT_EQ(gles_->Contexts().current, gles_->Contexts().master);
    target(colourSurface(8));
    clear(kDeviceGreen);
    EXPECT_EQ(at(read(8), 3, 3), kDeviceGreen);
}

TEST_P(GfxDeviceGLESTest, InitKeepsTheCapabilitiesDetectionFound)
{
    // Detection again on the same context gives what the device left.
    const GraphicsCaps kept = GetGraphicsCaps();
    GraphicsCaps detected;
    int level = GetParam();
    {
        LogCapture quiet(LogCapture::kPlainLinesAsMessages);
        DetectCapsGLES(gles_->Layer(), detected, level);
    }
    EXPECT_EQ(kept.maxRenderTextureSize, detected.maxRenderTextureSize);
    EXPECT_EQ(kept.maxTextureSize, detected.maxTextureSize);
    EXPECT_EQ(kept.maxTexUnits, detected.maxTexUnits);
    EXPECT_EQ(kept.hasMultiSample, detected.hasMultiSample);
    EXPECT_EQ(kept.gles.majorVersion, detected.gles.majorVersion);
    EXPECT_EQ(kept.gles.minorVersion, detected.gles.minorVersion);
    EXPECT_EQ(kept.gles.supportsES2Programs, detected.gles.supportsES2Programs);
    EXPECT_EQ(kept.gles.supportsES3Programs, detected.gles.supportsES3Programs);
    GLint renderbufferSize = 0;
    ::glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbufferSize);
    EXPECT_EQ(kept.maxRenderTextureSize, renderbufferSize);
}

TEST_P(GfxDeviceDrawTest, InvalidSurfaceSizesFailWithAMessageAndTakeNoPixels)
{
    const int limit = GetGraphicsCaps().maxRenderTextureSize;
    struct Case
    {
        int width, height;
    };
    for (const Case& c : {Case{0, 0}, Case{-4, 8}, Case{8, 0}, Case{limit + 1, 8}})
    {
        LogCapture log(LogCapture::kPlainLinesAsMessages);
        const RenderSurfaceHandle failed = colourSurface(c.width, c.height, 1, 0, 0);
        EXPECT_FALSE(device_->IsValidRenderTextureSize(c.width, c.height));
        // Nothing is drawn into it, and read-back says so.
        RenderSurfaceSetup setup;
        setup.color[0] = failed;
        setup.colorCount = 1;
        setup.cubeFace = -1;
        device_->SetRenderTargets(setup);
        device_->SetViewport(RectInt{0, 0, 4, 4});
        clear(kDeviceRed);
        std::vector<uint8_t> pixels(16, 7);
        GfxReadbackImage image{2, 2, 8, 4, pixels.data()};
        EXPECT_FALSE(device_->ReadbackImage(image, 0, 0, 2, 2, 0, 0));
        EXPECT_EQ(pixels, std::vector<uint8_t>(16, 7));
        // The read-back was answered, so the creation has run by now.
        EXPECT_EQ(failed.object->flags & kSurfaceCreateFailed, kSurfaceCreateFailed) << c.width << "x" << c.height;
        EXPECT_EQ(log.Count("RenderTexture: cannot create a"), 1u) << c.width << "x" << c.height;
    }
    // A depth surface of no size fails the same way.
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    surfaces_.push_back(device_->CreateRenderDepthSurface(0, 0, 16, 1, 2, 2, 0));
    sync();
    EXPECT_EQ(surfaces_.back().object->flags & kSurfaceCreateFailed, kSurfaceCreateFailed);
    EXPECT_EQ(log.Count("RenderTexture: cannot create a"), 1u);
    // A valid surface after them still draws.
    target(colourSurface(4));
    clear(kDeviceGreen);
    EXPECT_EQ(at(read(4), 1, 1), kDeviceGreen);
}

TEST_P(GfxDeviceGLESTest, ReadbackOfTheSurfacelessBackBufferFails)
{
    // The headless context has no drawable: GL refuses the read.
    gles_->SetRenderTargets(gles_->CurrentFramebuffer().BackBufferSetup());
    std::vector<uint8_t> pixels(16, 7);
    GfxReadbackImage image{2, 2, 8, 4, pixels.data()};
    EXPECT_FALSE(gles_->ReadbackImage(image, 0, 0, 2, 2, 0, 0));
    EXPECT_EQ(pixels, std::vector<uint8_t>(16, 7));
    EXPECT_FALSE(gles_->CaptureScreenshot(0, 0, 2, 2, pixels.data()));
}

TEST_P(GfxDeviceGLESTest, DerivedRasterStatesStayBounded)
{
    const DeviceRasterState* state = gles_->CreateRasterState(GfxRasterState{2, 1, 0});
    const size_t before = gles_->StateObjectCount();
    for (int i = 1; i <= 40000; ++i)
    {
        gles_->SetGlobalDepthBias(static_cast<float>(i) / 64.0f, 0);
        gles_->SetRasterState(state);
    }
    EXPECT_LE(gles_->StateObjectCount(), before + GfxDeviceGLES::kDerivedRasterStateCapacity);
    // The last slope is the one GL has; an early slope comes back right too.
    GLfloat factor = 0;
    ::glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    EXPECT_EQ(factor, 40000.0f / 64.0f);
    gles_->SetGlobalDepthBias(1.0f / 64.0f, 0);
    gles_->SetRasterState(state);
    ::glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    EXPECT_EQ(factor, 1.0f / 64.0f);
    EXPECT_EQ(gles_->CurrentRasterState()->sourceState.depthBias, 1);
    gles_->SetGlobalDepthBias(0, 0);
    gles_->SetRasterState(state);
    EXPECT_EQ(gles_->CurrentRasterState(), state);
}

TEST_P(GfxDeviceDrawTest, AnImmediateModeQuadCoversItsCorner)
{
    // The quad the blits and helpers draw: (0,0)-(1,1), here with identity
    // matrices the top-right quarter of the target.
    const int size = 32;
    buildProgram();
    target(colourSurface(size), depthSurface(size));
    clear(kDeviceBlack);
    device_->SetRasterState(device_->CreateRasterState(GfxRasterState{0, 0, 0}));
    device_->SetProjectionMatrix(Matrix4x4f::identity);
    device_->SetViewMatrix(Matrix4x4f::identity);
    device_->SetWorldMatrix(Matrix4x4f::identity);
    bindProgram(kDeviceGreen);
    const ChannelAssigns channels = output_.GetChannels();
    device_->ImmediateBegin(kPrimitiveQuads, &channels);
    device_->ImmediateVertex(0.0f, 0.0f, 0.1f);
    device_->ImmediateVertex(0.0f, 1.0f, 0.1f);
    device_->ImmediateVertex(1.0f, 1.0f, 0.1f);
    device_->ImmediateVertex(1.0f, 0.0f, 0.1f);
    device_->ImmediateEnd();

    const RGBAImage actual = read(size);
    EXPECT_EQ(at(actual, 24, 24), kDeviceGreen);
    EXPECT_EQ(at(actual, 17, 30), kDeviceGreen);
    EXPECT_EQ(at(actual, 8, 8), kDeviceBlack);
    EXPECT_EQ(at(actual, 24, 8), kDeviceBlack);
    EXPECT_EQ(at(actual, 8, 24), kDeviceBlack);
}

TEST_P(GfxDeviceDrawES3Test, FloatTargetsReadBackTheDrawnValues)
{
    const int size = 4;
    const float drawn[4] = {0.25f, 0.5f, 1.0f, 0.75f};
    // Render-texture formats 2 (half) and 11 (float), each read into every
    // image format the device supports.
    for (const int format : {2, 11})
    {
        target(colourSurface(size, 1, format, 0));
        device_->Clear(1, drawn, 1.0f, 0);
        struct Case
        {
            int imageFormat;
            std::vector<uint8_t> expected;
        };
        auto bytesOf = [](const void* data, size_t count)
        {
            const auto* p = static_cast<const uint8_t*>(data);
            return std::vector<uint8_t>(p, p + count);
        };
        const float argb[4] = {0.75f, 0.25f, 0.5f, 1.0f};
        const uint16_t halves[4] = {HalfConverter::FloatToHalf(0.25f), HalfConverter::FloatToHalf(0.5f),
                                    HalfConverter::FloatToHalf(1.0f), HalfConverter::FloatToHalf(0.75f)};
        const uint16_t rgb565 = static_cast<uint16_t>(8 << 11 | 32 << 5 | 31);
        const std::vector<Case> cases = {
            {4, {64, 128, 255, 191}}, {5, {191, 64, 128, 255}}, {3, {64, 128, 255}},      {1, {191}},
            {20, bytesOf(drawn, 16)}, {6, bytesOf(argb, 16)},   {17, bytesOf(halves, 8)}, {7, bytesOf(&rgb565, 2)},
        };
        for (const Case& c : cases)
        {
            const int bytes = static_cast<int>(c.expected.size());
            std::vector<uint8_t> pixels(static_cast<size_t>(size * size * bytes), 7);
            GfxReadbackImage image{size, size, size * bytes, c.imageFormat, pixels.data()};
            ASSERT_TRUE(device_->ReadbackImage(image, 0, 0, size, size, 0, 0)) << format << " " << c.imageFormat;
            const std::vector<uint8_t> last(pixels.end() - bytes, pixels.end());
            for (int k = 0; k < bytes; ++k)
                EXPECT_NEAR(last[k], c.expected[k], 1)
                    << "format " << format << " image " << c.imageFormat << " byte " << k;
        }
    }
}

TEST_P(GfxDeviceDrawES3Test, SRGBTargetsStoreEncodedValues)
{
    target(colourSurface(4, 1, 0, kSurfaceSRGB));
    const float grey[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    device_->Clear(1, grey, 1.0f, 0);
    const DeviceColour pixel = at(read(4), 2, 2);
    // GL's sRGB encoding of 0.5 is 188; alpha is stored linear.
    EXPECT_NEAR(pixel[0], 188, 1);
    EXPECT_NEAR(pixel[1], 188, 1);
    EXPECT_NEAR(pixel[2], 188, 1);
    EXPECT_NEAR(pixel[3], 128, 1);
    // The same after a plugin event resets the state.
    device_->AfterPluginEvent();
    target(colourSurface(4, 1, 0, kSurfaceSRGB));
    device_->Clear(1, grey, 1.0f, 0);
    EXPECT_NEAR(at(read(4), 1, 1)[0], 188, 1);
}

TEST_P(GfxDeviceDrawES3Test, MultisampledTargetResolvesAndGrabsIntoTextures)
{
    const int size = 32;
    buildProgram();
    buildMesh({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0});
    RenderSurfaceHandle msaa = colourSurface(size, 4), resolved = colourSurface(size), grabbed = colourSurface(size);
    ASSERT_EQ(msaa.object->samples, 4);
    device_->SetProjectionMatrix(Matrix4x4f::identity);
    device_->SetViewMatrix(Matrix4x4f::identity);
    target(msaa);
    clear(kDeviceBlack);
    device_->SetRasterState(device_->CreateRasterState(GfxRasterState{0, 0, 0}));
    // A diagonal edge through the target: only multisampling gives its
    // pixels intermediate values.
    DrawBuffersRange triangle;
    triangle.indexCount = 3;
    triangle.vertexCount = 4;
    bindProgram(kDeviceRed);
    draw({triangle});
    device_->GrabIntoRenderTexture(grabbed, RenderSurfaceHandle(), 0, 0, size, size);
    device_->ResolveColorSurface(msaa, resolved);
    for (RenderSurfaceHandle copy : {resolved, grabbed})
    {
        target(copy);
        const RGBAImage image = read(size);
        EXPECT_EQ(at(image, 28, 4), kDeviceRed);
        EXPECT_EQ(at(image, 4, 28), kDeviceBlack);
        int partial = 0;
        for (int i = 0; i < size; ++i)
        {
            const int red = at(image, i, i)[0];
            partial += red > 10 && red < 245;
        }
        EXPECT_GT(partial, size / 2);
    }
    // Resolving from a depth surface is refused with a warning.
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    device_->ResolveColorSurface(depthSurface(size), resolved);
    sync();
    EXPECT_EQ(log.Count("RenderTexture: Resolving non-color surfaces."), 1u);
}

TEST_P(GfxDeviceGLESTest, StateObjectsAreSharedAndAppliedWithTheirSubstitutions)
{
    GfxBlendState alpha;
    alpha.srcBlend = 5;
    alpha.dstBlend = 10;
    DeviceBlendState* blend = gles_->CreateBlendState(alpha);
    EXPECT_EQ(gles_->CreateBlendState(alpha), blend);
    const RenderSurfaceHandle colour = colourSurface(8), depth = depthSurface(8);
    target(colour, depth);
    gles_->SetBlendState(blend);
    EXPECT_TRUE(::glIsEnabled(GL_BLEND));
    // A plugin changes GL behind the device; afterwards the same state is
    // sent again.
    ::glDisable(GL_BLEND);
    gles_->AfterPluginEvent();
    EXPECT_FALSE(gles_->CurrentFramebuffer().IsPrepared());
    gles_->SetBlendState(blend);
    EXPECT_TRUE(::glIsEnabled(GL_BLEND));

    // Global depth bias 1.5 on a raster bias of 1 sends 2 units.
    gles_->SetGlobalDepthBias(0, 1.5f);
    gles_->SetRasterState(gles_->CreateRasterState(GfxRasterState{2, 1, 0}));
    GLfloat units = 0;
    ::glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
    EXPECT_EQ(units, 2.0f);
    EXPECT_TRUE(::glIsEnabled(GL_POLYGON_OFFSET_FILL));
    // Forcing a cull mode re-applies the state asked for: the bias is not
    // added twice, and ending the force restores its own cull mode.
    gles_->SetForceCullMode(0);
    ::glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
    EXPECT_EQ(units, 2.0f);
    EXPECT_FALSE(::glIsEnabled(GL_CULL_FACE));
    gles_->SetForceCullMode(-1);
    EXPECT_TRUE(::glIsEnabled(GL_CULL_FACE));

    gles_->SetUserBackfaceMode(true);
    gles_->SetNegativeScaleFaceFlip(true);
    GLint face = 0;
    ::glGetIntegerv(GL_FRONT_FACE, &face);
    EXPECT_EQ(face, GL_CW);

    // A depth surface without storage turns depth test and writes off.
    surfaces_.push_back(gles_->CreateRenderDepthSurface(0, 8, 8, 1, 2, 0, 0));
    target(colour, surfaces_.back());
    gles_->SetDepthState(gles_->CreateDepthState(GfxDepthState{true, 2}));
    EXPECT_FALSE(::glIsEnabled(GL_DEPTH_TEST));
    GLboolean writes = GL_TRUE;
    ::glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_FALSE(writes);
    target(colour, depth);
    gles_->SetDepthState(gles_->CreateDepthState(GfxDepthState{true, 2}));
    EXPECT_TRUE(::glIsEnabled(GL_DEPTH_TEST));
}

TEST_P(GfxDeviceDrawTest, MatricesComputeWorldViewOnDemand)
{
    Matrix4x4f view, world, projection;
    view.SetTranslate(Vector3f(0, 0, -5));
    world.SetScale(Vector3f(2, 2, 2));
    projection.SetOrtho(-1, 1, -1, 1, 0.1f, 10);
    device_->SetProjectionMatrix(projection);
    device_->SetViewMatrix(view);
    device_->SetWorldMatrix(world);
    Matrix4x4f expected = view;
    expected *= world;
    EXPECT_TRUE(CompareApproximately(device_->GetWorldViewMatrix(), expected));
    EXPECT_TRUE(CompareApproximately(device_->GetViewMatrix(), view));
    EXPECT_EQ(std::memcmp(&device_->GetDeviceProjectionMatrix(), &device_->GetProjectionMatrix(), sizeof(Matrix4x4f)),
              0);
    // A view change resets the world matrix.
    device_->SetViewMatrix(view);
    EXPECT_TRUE(CompareApproximately(device_->GetWorldMatrix(), Matrix4x4f::identity));
}

// A draw with the inputs of the last one sets no attribute while nothing
// else changed them. A draw without geometry disables them all, so the same
// mesh drawn after it must be drawn again; a vertex buffer deleted and made
// again must be read from the new one.
TEST_P(GfxDeviceDrawTest, AMeshDrawnAgainAfterItsAttributesChangedIsDrawnAgain)
{
    buildProgram();
    buildMesh({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0});
    target(colourSurface(8));
    device_->SetRasterState(device_->CreateRasterState(GfxRasterState{0, 0, 0}));
    device_->SetProjectionMatrix(Matrix4x4f::identity);
    device_->SetViewMatrix(Matrix4x4f::identity);
    bindProgram(kDeviceRed);
    clear(kDeviceBlack);
    draw({quadRange(0)});
    EXPECT_EQ(at(read(8), 4, 4), kDeviceRed);

    clear(kDeviceBlack);
    device_->DrawNullGeometry(kPrimitiveTriangles, 3, 1); // every vertex at one point: nothing drawn
    EXPECT_EQ(at(read(8), 4, 4), kDeviceBlack);
    draw({quadRange(0)});
    EXPECT_EQ(at(read(8), 4, 4), kDeviceRed) << "after a draw without geometry";

    // The left half only, in a buffer made after the first was deleted.
    GfxBuffer* first = vertices_;
    buffers_.erase(std::find(buffers_.begin(), buffers_.end(), first));
    device_->DeleteBuffer(first);
    buildMesh({-1, -1, 0, 0, -1, 0, 0, 1, 0, -1, 1, 0});
    clear(kDeviceBlack);
    draw({quadRange(0)});
    const RGBAImage image = read(8);
    EXPECT_EQ(at(image, 2, 4), kDeviceRed) << "from the new buffer";
    EXPECT_EQ(at(image, 6, 4), kDeviceBlack) << "from the new buffer";
}

// The device computes only the per-object matrices the bound program reads.
// A program that reads the inverse matrices, bound after one that read only
// the MVP for the same world, must get that world's, not older ones.
TEST_P(GfxDeviceDrawES3Test, MatricesTheLastProgramSkippedReachTheNextProgramThatReadsThem)
{
    buildProgram(
        "#version 300 es\n"
        "uniform highp mat4 glstate_matrix_mvp;\n"
        "uniform highp mat4 _World2Object;\n"
        "uniform highp mat4 glstate_matrix_invtrans_modelview0;\n"
        "uniform highp mat4 _Object2World;\n"
        "#ifdef VERTEX\n"
        "in highp vec4 in_POSITION0;\n"
        "out mediump vec4 tint;\n"
        "void main() {\n"
        "  gl_Position = glstate_matrix_mvp * in_POSITION0;\n"
        "  tint = vec4(-_World2Object[3].x, -glstate_matrix_invtrans_modelview0[1].w, _Object2World[3].y, 1);\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "in mediump vec4 tint;\n"
        "out mediump vec4 colour;\n"
        "void main() { colour = tint; }\n"
        "#endif\n");
    // The reader is kept aside while the MVP-only program is the harness's.
    GpuProgram* reader = program_;
    CreatedGpuProgramData readerOutput;
    std::swap(readerOutput.params, output_.params);
    std::swap(readerOutput.channels, output_.channels);
    buildProgram();
    auto swapPrograms = [&]
    {
        std::swap(reader, program_);
        std::swap(readerOutput.params, output_.params);
        std::swap(readerOutput.channels, output_.channels);
    };

    buildMesh({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0});
    target(colourSurface(8));
    device_->SetRasterState(device_->CreateRasterState(GfxRasterState{0, 0, 0}));
    device_->SetProjectionMatrix(Matrix4x4f::identity);
    device_->SetViewMatrix(Matrix4x4f::identity);
    // Each world is set while the MVP-only program is bound and drawn with
    // it first; its translation keeps the pixel read inside the quad.
    for (const Vector3f& move : {Vector3f(0.5f, 0.25f, 0), Vector3f(0.25f, 0.75f, 0)})
    {
        clear(kDeviceBlack);
        Matrix4x4f world;
        world.SetTranslate(move);
        device_->SetWorldMatrix(world);
        bindProgram(kDeviceRed);
        draw({quadRange(0)});
        EXPECT_EQ(at(read(8), 6, 6), kDeviceRed);
        swapPrograms();
        bindProgram(kDeviceRed);
        draw({quadRange(0)});
        const DeviceColour pixel = at(read(8), 6, 6);
        EXPECT_NEAR(pixel[0], move.x * 255, 1) << "world to object";
        EXPECT_NEAR(pixel[1], move.y * 255, 1) << "inverse transpose of the model-view";
        EXPECT_NEAR(pixel[2], move.y * 255, 1) << "object to world";
        swapPrograms();
    }
    device_->DestroyGpuProgram(reader);
    device_->DestroyGpuProgramParameters(readerOutput.params);
    readerOutput.params = nullptr;
}

// Samples _MainTex at the vertex's x and y and tints it; the matrix and
// the tint live in a uniform block.
const char* const kTintedTextureProgram =
    "#version 300 es\n"
    "layout(std140) uniform PerDraw { highp mat4 glstate_matrix_mvp; mediump vec4 _Tint; };\n"
    "#ifdef VERTEX\n"
    "in highp vec4 in_POSITION0;\n"
    "out highp vec2 uv;\n"
    "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; uv = in_POSITION0.xy; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform mediump sampler2D _MainTex;\n"
    "in highp vec2 uv;\n"
    "out mediump vec4 colour;\n"
    "void main() { colour = texture(_MainTex, uv) * _Tint; }\n"
    "#endif\n";

TEST_P(GfxDeviceDrawES3Test, UniformBlockValuesAndTexturesReachTheProgram)
{
    // The matrix and the tint live in a uniform block; the texture block of
    // the parameter buffer follows the block's values.
    buildProgram(kTintedTextureProgram);
    const GpuProgramParameters& parameters = *output_.params;
    ASSERT_EQ(parameters.constantBuffers.size(), 1u);
    ASSERT_EQ(parameters.constantBuffers[0].valueParams.size(), 1u);
    EXPECT_EQ(parameters.constantBuffers[0].valueParams[0].index, 64); // the tint's byte offset
    EXPECT_EQ(parameters.constantBuffers[0].bindIndex, 0) << "block i is bound to binding point i";
    EXPECT_NE(parameters.builtinMatrices[kBuiltinInstanceMatrixMVP].cbInfo, 0);
    ASSERT_EQ(parameters.textureParams.size(), 1u);

    const TextureID texture = device_->CreateTextureID();
    const uint8_t texel[4] = {0, 255, 255, 255};
    device_->UploadTexture2D(texture, 2, texel, sizeof(texel), 1, 1, 4, 1, 0, 0);
    const DeviceColour pixel = at(drawTinted(texture, Vector4f(1, 0.5f, 1, 1)), 4, 4);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_NEAR(pixel[1], 128, 1);
    EXPECT_EQ(pixel[2], 255);
    device_->DeleteTexture(texture);
}

// A texture drawn after a compute dispatch samples with its own filter and
// wrap, not with the sampler object the dispatch bound on the same unit.
TEST_P(GfxDeviceDrawES3Test, ATextureDrawnAfterComputeSamplesWithItsOwnSettings)
{
    buildProgram(kTintedTextureProgram);
    // Red then blue, sampled by points and clamped: every pixel left of the
    // middle reads red.
    const TextureID texture = device_->CreateTextureID();
    const uint8_t texels[8] = {255, 0, 0, 255, 0, 0, 255, 255};
    device_->UploadTexture2D(texture, 2, texels, sizeof(texels), 2, 1, 4, 1, 0, 0);
    device_->SetTextureParams(texture, 2, 0, 1, 0, 0, false, 0);
    BindComputeTexture(*device_, texture, 0, 3); // linear, repeated
    // Pixel 3 samples at u = -0.125: clamped, the red texel; repeated and
    // blended, a quarter red and three quarters blue.
    const DeviceColour pixel = at(drawTinted(texture, Vector4f(1, 1, 1, 1)), 3, 4);
    EXPECT_EQ(pixel, (DeviceColour{255, 0, 0, 255}));
    device_->DeleteTexture(texture);
}

TEST_F(GfxDeviceGeometryGLESTest, ARangeOfAnotherTopologyThanTheGeometryStageTakesIsReportedOnceAndSent)
{
    ASSERT_TRUE(GetGraphicsCaps().gles.hasGeometryShaders);
    buildProgram("#version 320 es\n"
                 "uniform highp mat4 glstate_matrix_mvp;\n"
                 "#ifdef VERTEX\n"
                 "in highp vec4 in_POSITION0;\n"
                 "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; }\n"
                 "#endif\n"
                 "#ifdef GEOMETRY\n"
                 "layout(points) in;\n"
                 "layout(points, max_vertices = 1) out;\n"
                 "void main() { gl_Position = gl_in[0].gl_Position; EmitVertex(); }\n"
                 "#endif\n"
                 "#ifdef FRAGMENT\n"
                 "out mediump vec4 fragColor;\n"
                 "void main() { fragColor = vec4(1.0); }\n"
                 "#endif\n");
    buildMesh({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0});
    bindProgram(DeviceColour{255, 255, 255, 255});
    const char* const mismatch =
        "The given primitive topology does not match with the topology expected by the geometry shader";
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    const uint32_t callsBefore = device_->GetFrameStats().counters.drawCalls.calls;
    DrawBuffersRange points;
    points.topology = kPrimitivePoints;
    points.vertexCount = 4;
    draw({points}, false);
    EXPECT_EQ(log.Count(mismatch), 0u);
    draw({quadRange(0)});
    draw({quadRange(0)});
    EXPECT_EQ(log.Count(mismatch), 1u);
    EXPECT_EQ(device_->GetFrameStats().counters.drawCalls.calls, callsBefore + 3);
}

TEST_F(GfxDeviceGeometryGLESTest, ATessellationProgramDrawsPatchesOfItsHullStagesSize)
{
    if (!GetGraphicsCaps().gles.hasTessellationShaders)
        GTEST_SKIP() << "the context has no tessellation stages";
    buildProgram(
        "#version 320 es\n"
        "uniform highp mat4 glstate_matrix_mvp;\n"
        "#ifdef VERTEX\n"
        "in highp vec4 in_POSITION0;\n"
        "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; }\n"
        "#endif\n"
        "#ifdef HULL\n"
        "layout(vertices = 4) out;\n"
        "void main() {\n"
        "  gl_out[gl_InvocationID].gl_Position = gl_in[gl_InvocationID].gl_Position;\n"
        "  gl_TessLevelOuter[0] = gl_TessLevelOuter[1] = gl_TessLevelOuter[2] = gl_TessLevelOuter[3] = 1.0;\n"
        "  gl_TessLevelInner[0] = gl_TessLevelInner[1] = 1.0;\n"
        "}\n"
        "#endif\n"
        "#ifdef DOMAIN\n"
        "layout(quads) in;\n"
        "void main() {\n"
        "  gl_Position = mix(mix(gl_in[0].gl_Position, gl_in[1].gl_Position, gl_TessCoord.x),\n"
        "                    mix(gl_in[3].gl_Position, gl_in[2].gl_Position, gl_TessCoord.x), gl_TessCoord.y);\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "out mediump vec4 fragColor;\n"
        "void main() { fragColor = vec4(1.0); }\n"
        "#endif\n");
    bindProgram(DeviceColour{255, 255, 255, 255});
    GLint patchVertices = 0;
    ::glGetIntegerv(GL_PATCH_VERTICES, &patchVertices);
    EXPECT_EQ(patchVertices, 4);
}

// An ES 3.0 device reached directly: its GL calls can be watched.
class GfxDeviceES3GLESTest : public GLESDeviceHarness, public ::testing::Test
{
protected:
    void SetUp() override { OpenDevice(2, false); }
    void TearDown() override { CloseDevice(); }
    // The texture record of a new colour surface with a texture.
    const TextureGLES* surfaceTexture(int width, int height, int depth, int dimension, uint32_t flags)
    {
        const TextureID id = device_->CreateTextureID();
        surfaces_.push_back(device_->CreateRenderColorSurface(id, width, height, 1, depth, dimension, 0, flags));
        return gles_->FindTexture(id);
    }
    GLint compareMode(RenderSurfaceHandle surface)
    {
        const TextureGLES* texture = gles_->FindTexture(surface.object->textureID);
        EXPECT_NE(texture, nullptr);
        if (texture == nullptr)
            return -1;
        const GLenum target = texture->dimension == 4 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        ::glBindTexture(target, texture->name);
        GLint mode = -1;
        ::glGetTexParameteriv(target, GL_TEXTURE_COMPARE_MODE, &mode);
        gles_->Layer().BindTexture(0, 2);
        return mode;
    }
};

TEST_F(GfxDeviceES3GLESTest, SurfacesTakeAtMostTheSamplesDetectionFound)
{
    GetGraphicsCaps().gles.maxSamples = 2;
    EXPECT_EQ(colourSurface(16, 4).object->samples, 2);
    EXPECT_EQ(depthSurface(16, 8).object->samples, 2);
    EXPECT_EQ(colourSurface(16, 1).object->samples, 1);
}

TEST_F(GfxDeviceES3GLESTest, AVolumeWithMipMapsHasAChainAsLongAsItsLargestSide)
{
    // 4 x 4 x 16: levels of depth 16, 8, 4, 2, 1.
    const TextureGLES* volume = surfaceTexture(4, 4, 16, 3, kSurfaceHasMips);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->levels, 5);
    const TextureGLES* flat = surfaceTexture(16, 4, 1, 2, kSurfaceHasMips);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->levels, 5);
}

TEST_F(GfxDeviceES3GLESTest, ShadowMapsCompareWhereTheirSamplesCanBeSampled)
{
    struct Case
    {
        int samples, dimension;
        bool textureMultisample;
        GLint mode;
    } cases[] = {
        {1, 2, false, GL_COMPARE_REF_TO_TEXTURE},
        {4, 2, false, GL_NONE},
        {4, 2, true, GL_COMPARE_REF_TO_TEXTURE},
        {1, 4, false, GL_COMPARE_REF_TO_TEXTURE},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().gles.hasTextureMultisample = c.textureMultisample;
        surfaces_.push_back(device_->CreateRenderDepthSurface(device_->CreateTextureID(), 16, 16, c.samples,
                                                              c.dimension, 2, kSurfaceDepthCompare));
        EXPECT_EQ(compareMode(surfaces_.back()), c.mode) << c.samples << " samples, dimension " << c.dimension;
    }
}

TEST_F(GfxDeviceES3GLESTest, ASurfaceTextureStartsBilinearWithoutMipsAndClamped)
{
    const TextureGLES* texture = surfaceTexture(16, 16, 1, 2, kSurfaceHasMips);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->levels, 5);
    ::glBindTexture(GL_TEXTURE_2D, texture->name);
    GLint minFilter = 0, magFilter = 0, wrap = 0;
    ::glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    ::glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    ::glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    gles_->Layer().BindTexture(0, 2);
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
}

TEST_F(GfxDeviceES3GLESTest, ASeparateStencilIsMadeOnlyWhereDepthCubeTexturesAre)
{
    gles_->SetUsesPackedDepthStencil(false);
    for (bool cubes : {true, false})
    {
        GetGraphicsCaps().hasDepthCubeTextures = cubes;
        const auto* depth = static_cast<RenderSurfaceGLES*>(depthSurface(16).object);
        EXPECT_EQ(IsGLName(depth->stencilRenderbuffer), cubes) << cubes;
        EXPECT_TRUE(IsGLName(depth->renderbuffer));
    }
}

TEST_F(GfxDeviceES3GLESTest, AShellColourBufferKeepsItsFormatAndTheDevicesSampleLimit)
{
    GetGraphicsCaps().gles.maxSamples = 2;
    struct Case
    {
        GLenum format;
        int samples, row, expectedSamples;
    } cases[] = {{GL_RGB565, 8, 15, 2}, {GL_RGBA8, 1, 3, 1}, {GL_RGBA16F, 2, 21, 2}};
    for (const Case& c : cases)
    {
        RenderSurfaceBase* surface = WrapExternalSurfaceGLES(*gles_, nullptr, true, 0, 7, c.format, 8, 8, c.samples);
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(static_cast<RenderSurfaceGLES*>(surface)->formatRow, c.row) << c.format;
        EXPECT_EQ(surface->samples, c.expectedSamples) << c.format;
        DestroyExternalSurfaceGLES(*gles_, surface);
    }
}

// A parameter buffer whose records come in another order than the
// parameters' own reaches every uniform; a value sent before is skipped,
// per uniform, until it changes; a record of no parameter stops the upload.
TEST_F(GfxDeviceES3GLESTest, ValuesInAnyOrderReachTheirUniformsAndOnlyChangedOnesAreSentAgain)
{
    buildProgram(kLitDirectionalProgramES3);
    const GpuProgramParameters& parameters = *output_.params;
    ASSERT_EQ(parameters.valueParams.size(), 3u);
    auto* program = static_cast<GlslGpuProgramGLES*>(program_);
    // The records last first, each value its own.
    std::vector<std::array<float, 4>> values = {{0.1f, 0.2f, 0.3f, 1}, {0.4f, 0.5f, 0.6f, 0}, {0.7f, 0.8f, 0.9f, 1}};
    const auto buffer = [&](int32_t extraIndex)
    {
        std::vector<uint8_t> bytes;
        const auto put = [&](const void* data, size_t size)
        { bytes.insert(bytes.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size); };
        for (size_t i = parameters.valueParams.size(); i-- > 0;)
        {
            put(&parameters.valueParams[i].index, 4);
            put(values[i].data(), 16);
        }
        if (extraIndex >= 0)
        {
            put(&extraIndex, 4);
            put(values[0].data(), 16);
        }
        const int32_t end = -1, noTextures = 0;
        put(&end, 4);
        put(&noTextures, 4);
        return bytes;
    };
    Uniform4fvCounter counter(gles_->Layer());
    const auto uniformsHoldTheValues = [&]
    {
        for (size_t i = 0; i < values.size(); ++i)
        {
            GLfloat held[4] = {};
            ::glGetUniformfv(program->Program(), parameters.valueParams[i].index, held);
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(held[k], values[i][k]) << "uniform " << i << " component " << k;
        }
    };

    std::vector<uint8_t> bytes = buffer(-1);
    EXPECT_EQ(program->ApplyValues(*gles_, parameters, bytes.data()), bytes.data() + bytes.size());
    EXPECT_EQ(counter.Calls(), 3);
    uniformsHoldTheValues();
    EXPECT_EQ(program->ApplyValues(*gles_, parameters, bytes.data()), bytes.data() + bytes.size());
    EXPECT_EQ(counter.Calls(), 3) << "nothing changed";
    values[1][3] = 0.5f; // one word of the middle uniform
    bytes = buffer(-1);
    program->ApplyValues(*gles_, parameters, bytes.data());
    EXPECT_EQ(counter.Calls(), 4);
    uniformsHoldTheValues();

    int32_t unknown = 0;
    for (const ValueParameter& p : parameters.valueParams)
        unknown = std::max(unknown, p.index + 1);
    bytes = buffer(unknown);
    EXPECT_EQ(program->ApplyValues(*gles_, parameters, bytes.data()), nullptr);
}

// A program of another kind after the active one leaves no program active;
// the active one again is active again.
TEST_F(GfxDeviceES3GLESTest, OnlyTheDevicesOwnProgramsBecomeActive)
{
    buildProgram(kSolidColourProgramES3);
    GpuProgram other;
    const uint8_t values[] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    const uint8_t* buffers[kShaderTypeCount] = {nullptr, values, values, nullptr, nullptr, nullptr};
    for (GpuProgram* vertex : {program_, &other, program_})
    {
        GpuProgram* programs[kShaderTypeCount] = {nullptr, vertex, vertex, nullptr, nullptr, nullptr};
        gles_->SetShadersThreadable(programs, buffers);
        EXPECT_EQ(gles_->IsShaderActive(kShaderVertex), vertex == program_);
    }
}

TEST_F(GfxDeviceES3GLESTest, AnInputBeyondTheDetectedAttributeCountIsReportedAndSkipped)
{
    ASSERT_EQ(GetGraphicsCaps().gles.maxVertexAttributes, 11);
    buildMesh({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0});
    VertexChannelsLayout layout;
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    VertexStreamSource stream;
    stream.buffer = vertices_;
    stream.stride = 12;
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    channels.Bind(kShaderChannelVertex, 22); // location 10
    channels.Bind(kShaderChannelVertex, 23); // location 11: none the device has
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    SetupVertexAttributesGLES(*gles_, gles_->Layer(), channels, layout, &stream, 0, 1, 4);
    EXPECT_EQ(log.Count("Warning: Exceeds maximum vertex attributes."), 1u);
    GLint enabled = 0;
    ::glGetVertexAttribiv(10, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_TRUE);
    ::glGetVertexAttribiv(11, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_FALSE);
}

// Watches the GL calls of resolves and grabs on a direct device: each is
// logged by name (with its argument where it tells the path) and passed on.
struct WatchedCallsGLES
{
    static std::vector<std::string>& log()
    {
        static std::vector<std::string> calls;
        return calls;
    }
    static inline decltype(&::glBlitFramebuffer) blit = nullptr;
    static inline decltype(&::glInvalidateFramebuffer) invalidate = nullptr;
    static inline decltype(&::glMemoryBarrier) barrier = nullptr;
    static inline decltype(&::glDrawElements) drawElements = nullptr;

    static void Blit(GLint a, GLint b, GLint c, GLint d, GLint e, GLint f, GLint g, GLint h, GLbitfield mask,
                     GLenum filter)
    {
        log().push_back("blit");
        blit(a, b, c, d, e, f, g, h, mask, filter);
    }
    static void Invalidate(GLenum target, GLsizei count, const GLenum* attachments)
    {
        for (GLsizei i = 0; i < count; ++i)
            log().push_back(FormatString("invalidate 0x%04X", attachments[i]).c_str());
        invalidate(target, count, attachments);
    }
    static void Barrier(GLbitfield bits)
    {
        log().push_back(FormatString("barrier 0x%X", bits).c_str());
        barrier(bits);
    }
    static void DrawElements(GLenum mode, GLsizei count, GLenum type, const void* offset)
    {
        log().push_back("draw");
        drawElements(mode, count, type, offset);
    }
    // Wraps each slot once; a later call only starts a new log.
    template <typename Slot>
    static void Wrap(Slot& slot, Slot& original, Slot wrapper)
    {
        if (slot != wrapper)
        {
            original = slot;
            slot = wrapper;
        }
    }
    static void Install(CallLayerGLES& layer)
    {
        log().clear();
        Wrap(layer.gl.glBlitFramebuffer, blit, &Blit);
        Wrap(layer.gl.glInvalidateFramebuffer, invalidate, &Invalidate);
        Wrap(layer.gl.glMemoryBarrier, barrier, &Barrier);
        Wrap(layer.gl.glDrawElements, drawElements, &DrawElements);
    }
};

TEST_F(GfxDeviceES3GLESTest, NothingIsResolvedWhereTexturesRenderMultisampledOrNoSurfaceIs)
{
    const int size = 8;
    RenderSurfaceHandle msaa = colourSurface(size, 4), resolved = colourSurface(size), grabbed = colourSurface(size);
    struct Case
    {
        bool multiSample, renderToTexture;
        size_t blits;
    } cases[] = {{true, false, 2}, {true, true, 0}, {false, false, 0}};
    for (const Case& c : cases)
    {
        target(msaa);
        clear(kDeviceRed);
        GetGraphicsCaps().hasMultiSample = c.multiSample;
        GetGraphicsCaps().hasMultisampledRenderToTexture = c.renderToTexture;
        WatchedCallsGLES::Install(gles_->Layer());
        device_->ResolveColorSurface(msaa, resolved);
        device_->GrabIntoRenderTexture(grabbed, RenderSurfaceHandle(), 0, 0, size, size);
        EXPECT_EQ(std::count(WatchedCallsGLES::log().begin(), WatchedCallsGLES::log().end(), "blit"),
                  static_cast<std::ptrdiff_t>(c.blits))
            << c.multiSample << c.renderToTexture;
        GetGraphicsCaps().hasMultiSample = true;
        GetGraphicsCaps().hasMultisampledRenderToTexture = false;
    }
}

TEST_F(GfxDeviceES3GLESTest, AFloatTargetIsResolvedIntoAFixedPointTextureThatItsChannelsCover)
{
    const int size = 8;
    const float drawn[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    ASSERT_TRUE(GetGraphicsCaps().gles.hasFramebufferBlit);
    struct Case
    {
        int sourceFormat, x;
        std::vector<std::string> calls;
    } cases[] = {
        // The whole RGBA half target: one blit straight into the texture.
        {2, 0, {"blit"}},
        // A region: resolved into a copy of its own format, then drawn.
        {2, 2, {"blit", "draw"}},
        // Red and green only: the texture's blue and alpha are not in it.
        {13, 0, {"blit", "draw"}},
    };
    for (const Case& c : cases)
    {
        RenderSurfaceHandle source = colourSurface(size, 1, c.sourceFormat, 0);
        RenderSurfaceHandle destination = colourSurface(size);
        target(source);
        device_->Clear(1, drawn, 1.0f, 0);
        WatchedCallsGLES::Install(gles_->Layer());
        device_->GrabIntoRenderTexture(destination, RenderSurfaceHandle(), c.x, 0, size - c.x, size);
        EXPECT_EQ(WatchedCallsGLES::log(), c.calls) << c.sourceFormat << " at " << c.x;
        target(destination);
        const RGBAImage image = read(size);
        const DeviceColour expected =
            c.sourceFormat == 2 ? DeviceColour{64, 128, 191, 255} : DeviceColour{64, 128, 0, 255};
        EXPECT_EQ(at(image, 0, 0), expected) << c.sourceFormat;
    }
}

TEST_F(GfxDeviceES3GLESTest, AResolveDropsADiscardedDepthFirstAndAppliesTheLoadActionsAgain)
{
    const int size = 8;
    GetGraphicsCaps().gles.hasInvalidateFramebuffer = true;
    GetGraphicsCaps().gles.isAdrenoCopy = true;
    RenderSurfaceHandle msaa = colourSurface(size, 4), depth = depthSurface(size, 4), resolved = colourSurface(size);
    target(msaa, depth);
    clear(kDeviceRed);
    device_->DiscardContents(depth);
    ASSERT_EQ(depth.object->storeAction, 1);
    WatchedCallsGLES::Install(gles_->Layer());
    device_->ResolveColorSurface(msaa, resolved);
    // Its load action is don't care too: dropped once more where the
    // context drops unloaded contents.
    EXPECT_EQ(WatchedCallsGLES::log(), (std::vector<std::string>{"invalidate 0x8D00", "invalidate 0x8D20", "blit",
                                                                 "invalidate 0x8D00", "invalidate 0x8D20"}));
    EXPECT_EQ(depth.object->storeAction, 0);
    EXPECT_EQ(depth.object->loadAction, 0);

    // Colour whose contents were discarded is not loaded again where it
    // stays bound after the resolve.
    device_->DiscardContents(msaa);
    msaa.object->storeAction = 0;
    WatchedCallsGLES::Install(gles_->Layer());
    device_->ResolveColorSurface(msaa, resolved);
    EXPECT_EQ(WatchedCallsGLES::log(), (std::vector<std::string>{"blit", "invalidate 0x8CE0"}));
    EXPECT_EQ(msaa.object->loadAction, 0);
}

TEST_F(GfxDeviceES3GLESTest, ASourceThatIsNoLongerBoundIsResolvedFromItsOwnStorage)
{
    const int size = 8;
    RenderSurfaceHandle msaa = colourSurface(size, 4), other = colourSurface(size), resolved = colourSurface(size);
    target(msaa);
    clear(kDeviceRed);
    target(other);
    clear(kDeviceGreen);
    device_->ResolveColorSurface(msaa, resolved);
    target(resolved);
    EXPECT_EQ(at(read(size), 2, 2), kDeviceRed);
}

TEST_F(GfxDeviceES3GLESTest, AMultisampledTargetIsResolvedInItsOwnFormatBeforeItIsConverted)
{
    // ES resolves no multisampled framebuffer into another format: RGBA 8
    // into RGB 565 goes through a single-sample copy and a draw.
    const int size = 8;
    RenderSurfaceHandle msaa = colourSurface(size, 4), destination = colourSurface(size, 1, 4, 0);
    target(msaa);
    clear(kDeviceRed);
    WatchedCallsGLES::Install(gles_->Layer());
    device_->GrabIntoRenderTexture(destination, RenderSurfaceHandle(), 0, 0, size, size);
    EXPECT_EQ(WatchedCallsGLES::log(), (std::vector<std::string>{"blit", "draw"}));
    target(destination);
    EXPECT_EQ(at(read(size), 3, 3), kDeviceRed);
}

TEST_F(GfxDeviceES3GLESTest, AFloatSurfaceWithoutTextureIsBlittedIntoAnotherFloatFormat)
{
    // ES copies no float framebuffer into a texture with glCopyTexSubImage.
    const int size = 8;
    const float drawn[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    surfaces_.push_back(device_->CreateRenderColorSurface(0, size, size, 1, 1, 2, 2, 0));
    RenderSurfaceHandle source = surfaces_.back(), destination = colourSurface(size, 1, 11, 0);
    target(source);
    device_->Clear(1, drawn, 1.0f, 0);
    WatchedCallsGLES::Install(gles_->Layer());
    device_->GrabIntoRenderTexture(destination, RenderSurfaceHandle(), 0, 0, size, size);
    EXPECT_EQ(WatchedCallsGLES::log(), (std::vector<std::string>{"blit"}));
    target(destination);
    EXPECT_EQ(at(read(size), 3, 3), (DeviceColour{64, 128, 191, 255}));
}

// ES 2.0 reached directly.
class GfxDeviceES2GLESTest : public GLESDeviceHarness, public ::testing::Test
{
protected:
    void SetUp() override { OpenDevice(1, false); }
    void TearDown() override { CloseDevice(); }
};

// The draw framebuffer of each ES 2.0 resolve.
std::vector<GLuint> gAppleResolves;

TEST_F(GfxDeviceES2GLESTest, AMultisampledSurfaceIsResolvedWithTheES2ResolveBetweenItsFramebuffers)
{
    const int size = 8;
    // A renderbuffer surface standing for a multisampled one.
    RenderSurfaceHandle msaa = colourSurface(size, 2), resolved = colourSurface(size);
    ASSERT_TRUE(IsGLName(static_cast<RenderSurfaceGLES*>(msaa.object)->renderbuffer));
    msaa.object->samples = 4;
    GetGraphicsCaps().hasMultiSample = true;
    gAppleResolves.clear();
    CallLayerGLES& layer = gles_->Layer();
    layer.gl.glResolveMultisampleFramebufferAPPLE = []
    {
        GLint draw = 0;
        ::glGetIntegerv(GL_FRAMEBUFFER_BINDING, &draw);
        gAppleResolves.push_back(static_cast<GLuint>(draw));
    };
    target(msaa);
    clear(kDeviceRed);
    const GLuint bound = gles_->CurrentFramebuffer().BoundName();
    const GLuint into = gles_->CurrentFramebuffer().GetSurfaceFramebuffer(resolved.object);
    WatchedCallsGLES::Install(layer);
    device_->ResolveColorSurface(msaa, resolved);
    ASSERT_EQ(gAppleResolves.size(), 1u);
    EXPECT_EQ(gAppleResolves[0], into);
    EXPECT_NE(into, bound);
    EXPECT_EQ(std::count(WatchedCallsGLES::log().begin(), WatchedCallsGLES::log().end(), "blit"), 0);
    // Both bindings are back on the bound target.
    EXPECT_EQ(layer.CurrentFramebuffer(0), bound);
    EXPECT_EQ(layer.CurrentFramebuffer(1), bound);
}

// ES 3.1: random writes and the barriers that order them.
class GfxDeviceES31GLESTest : public GLESDeviceHarness, public ::testing::Test
{
protected:
    void SetUp() override { OpenDevice(3, false); }
    void TearDown() override { CloseDevice(); }
};

TEST_F(GfxDeviceES31GLESTest, AGrabWaitsForRandomWritesIntoItsDestination)
{
    const int size = 8;
    RenderSurfaceHandle msaa = colourSurface(size, 4), plain = colourSurface(size);
    const std::string fetch = FormatString("barrier 0x%X", GL_TEXTURE_FETCH_BARRIER_BIT).c_str();
    const std::string update = FormatString("barrier 0x%X", GL_TEXTURE_UPDATE_BARRIER_BIT).c_str();
    struct Case
    {
        bool multisampled;
        int x;
        std::vector<std::string> barriers;
    } cases[] = {
        // Resolved straight into the destination.
        {true, 0, {fetch}},
        // Resolved into a copy first, then drawn into the destination.
        {true, 2, {fetch, update}},
        {false, 2, {update}},
    };
    for (const Case& c : cases)
    {
        RenderSurfaceHandle destination = colourSurface(size);
        target(c.multisampled ? msaa : plain);
        clear(kDeviceRed);
        gles_->TextureRecord(destination.object->textureID).writeSerial = gles_->RunningSerial() + 1000;
        WatchedCallsGLES::Install(gles_->Layer());
        device_->GrabIntoRenderTexture(destination, RenderSurfaceHandle(), c.x, 0, size - c.x, size);
        std::vector<std::string> barriers;
        for (const std::string& call : WatchedCallsGLES::log())
            if (call.rfind("barrier", 0) == 0)
                barriers.push_back(call);
        EXPECT_EQ(barriers, c.barriers) << c.multisampled << " at " << c.x;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, GfxDeviceGLESTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param == 1 ? "ES2" : "ES3"; });
INSTANTIATE_TEST_SUITE_P(Paths, GfxDeviceDrawTest,
                         ::testing::Values(DrawPath{1, false}, DrawPath{2, false}, DrawPath{1, true},
                                           DrawPath{2, true}),
                         DrawPathName);
INSTANTIATE_TEST_SUITE_P(Paths, GfxDeviceDrawES3Test, ::testing::Values(DrawPath{2, false}, DrawPath{2, true}),
                         DrawPathName);

} // namespace
