// A frame of 2,000 draws with per-draw uniforms (a colour and the object's
// matrix) into a 64x64 render texture on llvmpipe: through GfxDeviceGLES
// (state objects, matrices, parameter buffers, DrawBuffers) beside a
// hand-written GLES loop that makes the same GL calls a careful author would.
// Both sides draw the quads with culling off; before anything is timed each
// side renders one frame and the two read-backs must be the same pixels,
// with quads lit, or the program stops without a ratio. After its timed
// frames each side reads back again: the last timed frame, drawn over a
// target filled with another colour first, must hold those same pixels, or
// the run fails.
//
// Where a frame's time goes, on two cores: both sides send the driver the
// same calls, one glUniformMatrix4fv, one glUniform4fv and one
// glDrawElements a draw and nothing else per draw (counted through the GL
// entry points). Inside each draw llvmpipe copies about 33 KB of its own
// state, which is half of the frame on either side and leaves the
// first-level cache cold for whatever runs between two draws. What bounds
// the device is the lines its own per-draw code touches in that cold cache:
// callgrind's cache model (48 KB first level) counts about 37 first-level
// read misses a draw in the device's code (49 before a program kept its
// value records in one table and the draw state sat beside the world
// matrix), against about 8 in the hand-written loop, at about 1,190
// instructions a draw against about 100. The misses left are the caller's
// parameter buffer, channels, layout and buffers, the program and its
// parameters, and the call layer's entry points and state: one object
// each. The driver's copy misses as often on both sides.
//
// Where it stands, on two cores of a machine under heavy load (load
// average 40 to 50 on 15 cores), medians of three runs of five interleaved
// repetitions: ours 4.73 ms, hand-written 4.51 ms, 0.953x (runs 0.953x,
// 1.15x, 0.828x); the binary before the change, run in turn with it, 0.92x
// (0.92x, 0.782x, 0.971x). Under that load the same binary ranged from
// 0.65x to 1.23x across runs, so these figures do not resolve a change of a
// few per cent; the miss counts above do.
#include "bench/Runtime/GfxDevice/FrameOfDraws/Frame2000Draws.h"
#include "bench/Runtime/GfxDevice/FrameOfDraws/HandWrittenFrame.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/Shaders/ProgramParameterValues.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "bench/support/LastIteration.h"
#include "bench/support/RatioReporter.h"
#include "bench/support/SamePixels.h"
#include "bench/support/gfx/SpoiledTarget.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

using namespace frame2000;

// The device side: everything made once, a frame drawn per call.
class DeviceScene
{
public:
    static constexpr const char* kSide = "by the device's timed frames";
    bool Start()
    {
        StartEngine();
        device_ = std::make_unique<GfxDeviceGLES>();
        if (!device_->Init(2))
            return false;
        SetGfxDevice(device_.get());
        SetRealGfxDevice(device_.get());
        program_ = device_->CreateGpuProgram(4, kSolidColourProgramES3, output_);
        colour_ = device_->CreateRenderColorSurface(device_->CreateTextureID(), kSize, kSize, 1, 1, 2, 0, 0);
        vertices_ = device_->CreateVertexBuffer();
        device_->UpdateBuffer(vertices_, 0, 0, sizeof(kQuad), kQuad, 0);
        indices_ = device_->CreateIndexBuffer();
        device_->UpdateBuffer(indices_, 0, 0, sizeof(kQuadIndices), kQuadIndices, 0);
        VertexChannelsLayout layout;
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        declaration_ = device_->GetVertexDeclaration(layout);
        stream_.buffer = vertices_;
        stream_.stride = 12;
        range_.indexCount = 6;
        range_.vertexCount = 4;
        // The hand-written side turns culling off; so does this one.
        noCull_ = device_->CreateRasterState(GfxRasterState{0, 0, 0});

        // The shader system's per-draw parameter buffers, written once.
        draws_ = MakeDraws();
        buffers_.resize(kDraws);
        for (int i = 0; i < kDraws; ++i)
        {
            ShaderPropertySheet sheet(MemLabel::Default);
            sheet.SetVector(FastPropertyName(FastPropertyName::GetID("_Color")),
                            Vector4f(draws_[i].colour[0], draws_[i].colour[1], draws_[i].colour[2], 1), false);
            WriteProgramValues(*output_.params, &sheet, nullptr, buffers_[i], 0, nullptr, nullptr);
        }
        setup_.color[0] = colour_;
        setup_.colorCount = 1;
        setup_.cubeFace = -1;
        return program_ != nullptr;
    }
    void Frame()
    {
        const float black[4] = {0, 0, 0, 1};
        GpuProgram* programs[kShaderTypeCount] = {nullptr, program_, program_, nullptr, nullptr, nullptr};
        device_->BeginFrame();
        device_->SetRenderTargets(setup_);
        device_->SetViewport(RectInt{0, 0, kSize, kSize});
        device_->Clear(1, black, 1, 0);
        device_->SetRasterState(noCull_);
        device_->SetProjectionMatrix(Matrix4x4f::identity);
        device_->SetViewMatrix(Matrix4x4f::identity);
        for (int i = 0; i < kDraws; ++i)
        {
            device_->SetWorldMatrix(draws_[i].world);
            const uint8_t* parameterBuffers[kShaderTypeCount] = {
                nullptr, buffers_[i].data(), buffers_[i].data(), nullptr, nullptr, nullptr};
            device_->SetShadersThreadable(programs, parameterBuffers);
            device_->DrawBuffers(indices_, &stream_, 1, &range_, 1, declaration_, output_.GetChannels());
        }
        device_->EndFrame();
        device_->FinishRendering();
    }
    void SpoilFrame() { SpoilColourSurface(*device_, colour_); }
    std::vector<uint8_t> Pixels()
    {
        std::vector<uint8_t> pixels(kSize * kSize * 4);
        GfxReadbackImage image{kSize, kSize, kSize * 4, 4, pixels.data()};
        if (!device_->ReadbackImage(image, 0, 0, kSize, kSize, 0, 0))
            pixels.clear();
        return pixels;
    }
    ~DeviceScene()
    {
        if (!device_)
            return;
        device_->SetRenderTargets(device_->CurrentFramebuffer().BackBufferSetup());
        device_->DestroyRenderSurface(colour_);
        device_->DeleteBuffer(vertices_);
        device_->DeleteBuffer(indices_);
        if (program_ != nullptr)
            device_->DestroyGpuProgram(program_);
        device_->DestroyGpuProgramParameters(output_.params);
        output_.params = nullptr;
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
    }

private:
    std::unique_ptr<GfxDeviceGLES> device_;
    CreatedGpuProgramData output_;
    GpuProgram* program_ = nullptr;
    RenderSurfaceHandle colour_;
    VertexBuffer* vertices_ = nullptr;
    IndexBuffer* indices_ = nullptr;
    VertexDeclaration* declaration_ = nullptr;
    VertexStreamSource stream_;
    DrawBuffersRange range_;
    const DeviceRasterState* noCull_ = nullptr;
    std::vector<DrawInput> draws_;
    std::vector<dynamic_array<uint8_t>> buffers_;
    RenderSurfaceSetup setup_;
};

// The pixels both sides drew before timing.
std::vector<uint8_t> g_Reference;

// Frames of one side, made once; the last one, drawn over a target filled
// with another colour first (outside the timing), read back after timing.
template <typename Scene>
void Frames(benchmark::State& state)
{
    Scene scene;
    if (!scene.Start())
    {
        state.SkipWithError("no ES 3 context");
        return;
    }
    RunSpoilingBeforeLast(
        state, [&] { scene.Frame(); }, [&] { scene.SpoilFrame(); });
    if (!SamePixelsLit(scene.Pixels(), g_Reference, Scene::kSide, "the frame drawn before timing"))
        state.SkipWithError("the last timed frame holds other pixels");
    state.SetItemsProcessed(state.iterations() * kDraws);
}

// One frame of each side, read back: the same pixels, quads lit.
bool BothSidesDrawTheSamePixels()
{
    std::vector<uint8_t> ours, theirs;
    {
        DeviceScene scene;
        if (!scene.Start())
            return false;
        scene.Frame();
        ours = scene.Pixels();
    }
    {
        HandWrittenScene scene;
        if (!scene.Start())
            return false;
        scene.Frame();
        theirs = scene.Pixels();
    }
    g_Reference = theirs;
    return SamePixelsLit(ours, theirs, "on our side", "the hand-written side's");
}

} // namespace

BENCHMARK(Frames<DeviceScene>)->Name("GLESFrame2000Draws/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Frames<HandWrittenScene>)->Name("GLESFrame2000Draws/handwritten")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (!BothSidesDrawTheSamePixels())
    {
        std::fprintf(stderr, "the two sides do not draw the same pixels: no ratio\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.Failed() ? 1 : 0;
}
