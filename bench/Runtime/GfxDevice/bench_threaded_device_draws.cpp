// A frame of 2,000 draws with per-draw uniforms (a colour and the object's
// matrix) into a 64x64 render texture on llvmpipe, as the main thread sees
// it: through the client device, whose worker replays the frame on the GLES
// device on the render thread, beside the GLES device driven directly from
// the main thread and beside the same frame written by hand in plain GLES
// (FrameOfDraws/HandWrittenFrame.h), the best a program without the engine
// does with the same three GL calls a draw.
//
// All sides are timed to the same point: from the frame's first call until
// its rendering has finished (FinishRendering, glFinish), so the client
// device's time includes its wait for the render thread to replay the frame.
// The counter main_thread_ms prints how long the main thread spent in the
// frame's calls up to EndFrame, which for the client device is the part a
// game loop would not wait for; cpu_ms_all_threads the process's CPU time a
// frame on every thread (main, render thread, the driver's own threads).
//
// Before anything is timed each side renders one frame and the read-backs
// must be the same pixels, with quads lit, or the program stops without a
// ratio. After its timed frames each side reads back again: the last timed
// frame, drawn over a target filled with another colour first, must hold
// those same pixels, or the run fails.
//
// What bounds the ratio: the frame is nothing but device calls. The main
// thread records it in about 0.2 ms; the render thread then makes the same
// three GL calls a draw as the direct side and the hand-written frame
// (glUniformMatrix4fv, glUniform4fv, glDrawElements, counted at the GL entry
// points), and about 89% of its busy time is inside the driver: llvmpipe
// copies 33 KB of fragment state into its scene for every draw whose colour
// changed, and allocates that scene. The rest is the GLES device's own code,
// as on the direct side (about 5.5%), reading the commands (about 3%) and the
// ring (about 2%; state commands give their room back with the next draw, not
// one by one). With no other work on the main thread to overlap, the
// threaded frame ends when the replay ends, and the replay cannot end before
// the hand-written frame, which makes the same driver calls and nothing
// else: that row is the floor, a few per cent under the direct device, so
// this frame cannot reach much above 1.1x the direct device however little
// the render thread does outside the driver. faults_per_frame counts the
// process's page faults in a frame: tens while the C heap keeps the driver's
// scene memory mapped (platform/gles/DriverHeapPad.h), thousands at a few
// microseconds each when that memory goes back to the kernel and is faulted
// in again every frame.
//
// Where it stands, on cores 7 and 8 of a shared machine under load (frames
// of about 8 ms that take about 4.5 ms when it is quiet; from run to run the
// ratio moves by some 10%), medians of three runs of five interleaved
// repetitions: ours 8.04 ms, direct 7.84 ms, hand-written 7.53 ms, that is
// 0.975x the direct device and 0.90x the hand-written frame (0.93x and 0.82x,
// ours 8.84 ms, while the worker published its read position after every
// command). All threads' CPU a frame: ours 9.1 ms, direct 8.8 ms.
#include "bench/Runtime/GfxDevice/FrameOfDraws/Frame2000Draws.h"
#include "bench/Runtime/GfxDevice/FrameOfDraws/HandWrittenFrame.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/Shaders/ProgramParameterValues.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "bench/support/LastIteration.h"
#include "bench/support/RatioReporter.h"
#include "bench/support/SamePixels.h"
#include "bench/support/gfx/SpoiledTarget.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace
{

using namespace frame2000;

GfxDevice* CreateRenderThreadGLES(int, bool)
{
    GfxDeviceGLES* device = KOVEX_NEW(GfxDeviceGLES, MemLabel::GfxDevice)();
    if (device != nullptr && !device->Init(2))
    {
        KOVEX_DELETE(device, MemLabel::GfxDevice);
        return nullptr;
    }
    return device;
}

using Clock = std::chrono::steady_clock;

// One scene, drawn through the GLES device or through the client device.
class Scene
{
public:
    explicit Scene(bool threaded) : threaded_(threaded) {}
    bool Start()
    {
        StartEngine();
        if (threaded_)
        {
            GetGfxDeviceEnvironment().createGLESDevice = &CreateRenderThreadGLES;
            client_ = static_cast<GfxDeviceClient*>(CreateClientGfxDevice(kGfxRendererOpenGLES3x, kGfxCreateThreaded));
            if (client_ == nullptr || !client_->IsThreaded())
                return false;
            device_ = client_;
        }
        else
        {
            direct_ = std::make_unique<GfxDeviceGLES>();
            if (!direct_->Init(2))
                return false;
            device_ = direct_.get();
            SetRealGfxDevice(direct_.get());
        }
        SetGfxDevice(device_);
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
        noCull_ = device_->CreateRasterState(GfxRasterState{0, 0, 0});

        // The shader system's per-draw parameter values, written once.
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

    struct FrameTimes
    {
        double untilFinished = 0; // BeginFrame to the finished rendering
        double untilEndFrame = 0; // the main thread's calls
    };

    // One frame, rendered to its end.
    FrameTimes Frame()
    {
        const Clock::time_point start = Clock::now();
        const float black[4] = {0, 0, 0, 1};
        device_->BeginFrame();
        device_->SetRenderTargets(setup_);
        device_->SetViewport(RectInt{0, 0, kSize, kSize});
        device_->Clear(1, black, 1, 0);
        device_->SetRasterState(noCull_);
        device_->SetProjectionMatrix(Matrix4x4f::identity);
        device_->SetViewMatrix(Matrix4x4f::identity);
        GpuProgram* programs[kShaderTypeCount] = {nullptr, program_, program_, nullptr, nullptr, nullptr};
        for (int i = 0; i < kDraws; ++i)
        {
            device_->SetWorldMatrix(draws_[i].world);
            if (threaded_)
            {
                // What the shader system hands a device that is not threadable.
                GpuProgramStageBinding stages[kShaderTypeCount];
                stages[kShaderVertex] = GpuProgramStageBinding{program_, output_.params, buffers_[i].data()};
                stages[kShaderFragment] = stages[kShaderVertex];
                device_->SetShadersMainThread(stages, 0);
            }
            else
            {
                const uint8_t* parameterBuffers[kShaderTypeCount] = {
                    nullptr, buffers_[i].data(), buffers_[i].data(), nullptr, nullptr, nullptr};
                direct_->SetShadersThreadable(programs, parameterBuffers);
            }
            device_->DrawBuffers(indices_, &stream_, 1, &range_, 1, declaration_, output_.GetChannels());
        }
        device_->EndFrame();
        FrameTimes times;
        times.untilEndFrame = std::chrono::duration<double>(Clock::now() - start).count();
        device_->FinishRendering();
        times.untilFinished = std::chrono::duration<double>(Clock::now() - start).count();
        return times;
    }
    std::vector<uint8_t> Pixels()
    {
        std::vector<uint8_t> pixels(kSize * kSize * 4);
        device_->FinishRendering();
        GfxReadbackImage image{kSize, kSize, kSize * 4, 4, pixels.data()};
        if (!device_->ReadbackImage(image, 0, 0, kSize, kSize, 0, 0))
            pixels.clear();
        return pixels;
    }
    void Finish() { device_->FinishRendering(); }
    void SpoilFrame() { SpoilColourSurface(*device_, colour_); }
    ~Scene()
    {
        if (device_ != nullptr)
        {
            device_->FinishRendering();
            RenderSurfaceSetup back;
            back.color[0] = device_->GetBackBufferColorSurface();
            back.colorCount = 1;
            back.depth = device_->GetBackBufferDepthSurface();
            back.cubeFace = -1;
            device_->SetRenderTargets(back);
            device_->DestroyRenderSurface(colour_);
            device_->DeleteBuffer(vertices_);
            device_->DeleteBuffer(indices_);
            if (program_ != nullptr)
                device_->DestroyGpuProgram(program_);
            device_->DestroyGpuProgramParameters(output_.params);
            output_.params = nullptr;
        }
        SetGfxDevice(nullptr);
        if (client_ != nullptr)
        {
            KOVEX_DELETE(client_, MemLabel::GfxDevice);
            GetGfxDeviceEnvironment().createGLESDevice = nullptr;
        }
        SetRealGfxDevice(nullptr);
        direct_.reset();
    }

private:
    bool threaded_;
    std::unique_ptr<GfxDeviceGLES> direct_;
    GfxDeviceClient* client_ = nullptr;
    GfxDevice* device_ = nullptr;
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

// The process's page faults and its CPU time on all threads (main, render
// thread, the driver's own threads) between two points, a frame's share.
class ProcessCosts
{
public:
    ProcessCosts() { getrusage(RUSAGE_SELF, &before_); }
    void Report(benchmark::State& state)
    {
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        if (state.iterations() == 0)
            return;
        const double frames = static_cast<double>(state.iterations());
        state.counters["faults_per_frame"] = static_cast<double>(after.ru_minflt - before_.ru_minflt) / frames;
        state.counters["cpu_ms_all_threads"] = 1000.0 *
                                               (Seconds(after.ru_utime) + Seconds(after.ru_stime) -
                                                Seconds(before_.ru_utime) - Seconds(before_.ru_stime)) /
                                               frames;
    }

private:
    static double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * t.tv_usec; }
    rusage before_{};
};

// Frames of one side, made once; each timed until its rendering finished,
// the last one, drawn over a target filled with another colour first
// (outside the timing), read back after timing.
void Frames(benchmark::State& state, bool threaded)
{
    Scene scene(threaded);
    if (!scene.Start())
    {
        state.SkipWithError("no ES 3 device");
        return;
    }
    double mainThread = 0;
    ProcessCosts costs;
    RunSpoilingBeforeLast(
        state,
        [&]
        {
            const Scene::FrameTimes times = scene.Frame();
            mainThread += times.untilEndFrame;
            state.SetIterationTime(times.untilFinished);
        },
        [&] { scene.SpoilFrame(); });
    scene.Finish();
    costs.Report(state);
    if (!SamePixelsLit(scene.Pixels(), g_Reference,
                       threaded ? "by the client device's timed frames" : "by the direct device's timed frames",
                       "the frame drawn before timing"))
        state.SkipWithError("the last timed frame holds other pixels");
    state.SetItemsProcessed(state.iterations() * kDraws);
    if (state.iterations() > 0)
    {
        const double frames = static_cast<double>(state.iterations());
        state.counters["main_thread_ms"] = 1000.0 * mainThread / frames;
    }
}

// The hand-written frame's frames, each timed until glFinish returned; the
// last one drawn over a target filled with another colour first.
void HandWrittenFrames(benchmark::State& state)
{
    HandWrittenScene scene;
    if (!scene.Start())
    {
        state.SkipWithError("no ES 3 context");
        return;
    }
    ProcessCosts costs;
    RunSpoilingBeforeLast(
        state,
        [&]
        {
            const Clock::time_point start = Clock::now();
            scene.Frame();
            state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        },
        [&] { scene.SpoilFrame(); });
    costs.Report(state);
    if (!SamePixelsLit(scene.Pixels(), g_Reference, HandWrittenScene::kSide, "the frame drawn before timing"))
        state.SkipWithError("the last timed frame holds other pixels");
    state.SetItemsProcessed(state.iterations() * kDraws);
}

// One frame of each side, read back: the same pixels, quads lit.
bool BothSidesDrawTheSamePixels()
{
    std::vector<uint8_t> ours, direct, handWritten;
    {
        Scene scene(true);
        if (!scene.Start())
            return false;
        scene.Frame();
        ours = scene.Pixels();
    }
    {
        Scene scene(false);
        if (!scene.Start())
            return false;
        scene.Frame();
        direct = scene.Pixels();
    }
    {
        HandWrittenScene scene;
        if (!scene.Start())
            return false;
        scene.Frame();
        handWritten = scene.Pixels();
    }
    g_Reference = direct;
    return SamePixelsLit(ours, direct, "through the client device", "the direct device's") &&
           SamePixelsLit(handWritten, direct, "by the hand-written frame", "the direct device's");
}

} // namespace

BENCHMARK_CAPTURE(Frames, threaded, true)
    ->Name("ThreadedFrame2000Draws/ours")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frames, direct, false)
    ->Name("ThreadedFrame2000Draws/direct")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(HandWrittenFrames)
    ->Name("ThreadedFrame2000Draws/handwritten")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
