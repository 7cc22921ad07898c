// A frame of 2,000 cubes (20 materials, each its own colour) into a 192x192
// target on llvmpipe: through the camera's whole path (culling, render
// objects, sorting, batching, drawing) beside the loop a user of the device
// would write: the renderers sorted by material once, before timing, then
// each material's pass set once and its cubes drawn through the same device,
// without culling or batching. Both sides draw one frame first: the
// read-backs must be the same pixels, with cubes in them, and both must have
// drawn every cube, or there is no ratio. After its timed frames each side
// reads back again (the camera's later frames reuse the order it sorted in
// the first): the last timed frame, drawn over a target filled with another
// colour first, must hold the same pixels, and every timed frame must have
// drawn every cube, or the run fails.
//
// Where a frame's time goes, on two cores: the driver's share (the same 2,000
// draws on both sides, 2.9 ms of llvmpipe and its shaders) moves by 5 to 10%
// from one run to the next, as much as the whole difference. The camera's
// sort of its 2,000 entries took 0.27 ms a frame, the whole gap; it now tries
// the order it found last frame first and checks it with one comparison an
// entry, so a scene that did not change is not sorted again (0.92x before,
// about 0.98x then). What was left of the camera's own code, about 0.08 ms
// over the plain loop's, is per-renderer work the loop does not do: each
// object's forward light block (its harmonics zeroed in new memory), its
// mesh buffers, the dynamic casts from renderer to mesh renderer, the
// culling and the render-object records.
//
// Where it stands: the plain loop's raw mesh draw used to copy the mesh's
// geometry into the device's dynamic buffer for every draw (a lock, an
// allocation and a vertex-declaration lookup each); it now draws from the
// mesh's own buffers, as the mesh renderers do, and the loop's frame got
// about 0.3 ms shorter while the camera path's did not change (its own code
// 19% of its profile before and after; the loop's fell from 15% to 11%,
// its C library share from 8% to 6%). Five interleaved runs on two pinned
// cores of a shared, loaded machine: a tree from before that change gave
// 0.94, 1.01, 1.02, 1.03, 1.04x (median 1.02), the tree after it 0.82,
// 0.84, 0.85, 0.91, 0.92x (median 0.85); ours took 2.13-2.53 ms a frame
// before and 2.18-2.53 ms after, the loop 2.21-2.38 ms before and
// 1.89-2.34 ms after. Today's tree with the copying draw put back for
// the measurement alone gave 1.05, 1.04, 0.88, 1.03x beside 0.86, 0.80,
// 0.75, 0.90x for the tree as it is (four interleaved runs; the loop
// 2.39-2.49 ms a frame copying, 2.10-2.18 ms not). What bounds ours is the per-renderer
// work above, now beside a peer that does none of it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistration.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Lighting/LightingRegistration.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/ShaderAssetBuilder.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/Texture2D.h"
#include "bench/support/RatioReporter.h"
#include "bench/support/LastIteration.h"
#include "bench/support/SamePixels.h"
#include "bench/support/gfx/SpoiledTarget.h"
#include "bench/support/scenes/CubeGridScene.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tools/make-engine-data/FirstLevelScene.h"

namespace
{
void StartEngine()
{
    static const bool started = []
    {
        StartCubeGridObjectModel();
        return true;
    }();
    (void)started;
}

class BenchScene : public CubeGridScene
{
public:
    bool Open()
    {
        StartEngine();
        if (!OpenCubeGrid())
            return false;
        // The plain loop's order, worked out once: by material, then by
        // creation.
        for (size_t i = 0; i < renderers_.size(); ++i)
            plainOrder_.push_back({materials_[(i * 7) % kMaterials], transforms_[i]});
        std::stable_sort(plainOrder_.begin(), plainOrder_.end(),
                         [](const PlainDraw& a, const PlainDraw& b) { return a.material < b.material; });
        return true;
    }

    void OursFrame()
    {
        device_->BeginFrame();
        GetRenderManager().RenderCameras(0);
        device_->EndFrame();
        device_->FinishRendering();
    }

    // The plain loop: target, clear, matrices, then per material its pass
    // and per renderer its mesh.
    void PlainFrame()
    {
        device_->BeginFrame();
        RenderSurfaceSetup setup;
        setup.color[0] = colour_;
        setup.depth = depth_;
        setup.colorCount = 1;
        setup.cubeFace = -1;
        device_->SetRenderTargets(setup);
        device_->SetViewport(RectInt{0, 0, kSize, kSize});
        const float black[4] = {0, 0, 0, 1};
        device_->Clear(7, black, 1.0f, 0);
        device_->SetProjectionMatrix(camera_->GetProjectionMatrix());
        device_->SetViewMatrix(camera_->GetWorldToCameraMatrix());
        Kovex::Material* current = nullptr;
        const ChannelAssigns* channels = nullptr;
        for (const PlainDraw& draw : plainOrder_)
        {
            if (draw.material != current)
            {
                current = draw.material;
                channels = current->SetPass(0, GetDefaultPassContext(), 0);
            }
            if (channels == nullptr)
                continue;
            Matrix4x4f world;
            draw.transform->GetLocalToWorldMatrix(world);
            device_->SetWorldMatrix(world);
            DrawMeshRaw(*channels, *cube_, 0);
        }
        device_->EndFrame();
        device_->FinishRendering();
    }

    void SpoilFrame() { SpoilColourSurface(*device_, colour_); }

    void ResetDrawCalls() { device_->GetFrameStats().ResetFrameStats(); }
    // The draw calls made since the last reset.
    int64_t DrawCalls() { return device_->GetFrameStats().counters.drawCalls.calls; }

    int DrawCallsOf(bool ours)
    {
        ResetDrawCalls();
        ours ? OursFrame() : PlainFrame();
        return int(DrawCalls());
    }

private:
    struct PlainDraw
    {
        Kovex::Material* material;
        Transform* transform;
    };

    std::vector<PlainDraw> plainOrder_;
};

BenchScene* GetScene()
{
    static BenchScene* scene = []
    {
        BenchScene* s = new BenchScene();
        if (!s->Open())
        {
            delete s;
            return static_cast<BenchScene*>(nullptr);
        }
        return s;
    }();
    return scene;
}

bool g_SameWork = false;
// The plain loop's frame drawn before timing.
std::vector<uint8_t> g_Reference;

void Frames(benchmark::State& state, bool ours)
{
    if (!g_SameWork)
    {
        state.SkipWithError("the two sides did not draw the same picture");
        return;
    }
    BenchScene& scene = *GetScene();
    scene.ResetDrawCalls();
    RunSpoilingBeforeLast(
        state, [&] { ours ? scene.OursFrame() : scene.PlainFrame(); }, [&] { scene.SpoilFrame(); });
    const int64_t calls = scene.DrawCalls();
    const bool same = SamePixelsLit(scene.Pixels(), g_Reference,
                                    ours ? "by the camera path's timed frames" : "by the plain loop's timed frames",
                                    "the frame drawn before timing");
    if (!same || calls != int64_t(state.iterations()) * kRenderers)
        state.SkipWithError("the timed frames drew other pixels or another number of cubes");
    state.SetItemsProcessed(state.iterations() * kRenderers);
}

BENCHMARK_CAPTURE(Frames, ours, true)->Name("ForwardFrame2000/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frames, plain, false)->Name("ForwardFrame2000/plainloop")->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    BenchScene* opened = GetScene();
    if (opened == nullptr)
    {
        std::printf("no OpenGL ES device\n");
        return 1;
    }
    BenchScene& scene = *opened;
    scene.PlainFrame();
    const std::vector<uint8_t> plain = scene.Pixels();
    scene.OursFrame();
    const std::vector<uint8_t> ours = scene.Pixels();
    const int plainCalls = scene.DrawCallsOf(false);
    const int oursCalls = scene.DrawCallsOf(true);
    g_SameWork = SamePixelsLit(ours, plain, "by the camera path", "the plain loop's") && plainCalls == kRenderers &&
                 oursCalls == kRenderers;
    std::printf("draw calls: plain %d, ours %d\n", plainCalls, oursCalls);
    g_Reference = plain;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return g_SameWork && !reporter.Failed() ? 0 : 1;
}
