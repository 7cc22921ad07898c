// Culling 100,000 renderer bounds against one camera's six planes: the scene
// culling jobs on the job system beside a plain single-threaded loop over
// the same entries and planes (layer mask, then the six-plane box test).
// Both sides yield the same visible indices, checked once before timing.
//
// The job system sizes its workers by the processors the process may run
// on, minus one: `taskset -c 0-4` gives 4 workers, `taskset -c 0-1` one.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Threads/Thread.h"
#include "bench/support/RatioReporter.h"

namespace
{
constexpr int kRenderers = 100000;

class BenchRenderer : public BaseRenderer
{
public:
    BenchRenderer() : BaseRenderer(kRendererMesh) {}
    void Render(int, const ChannelAssigns&) override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    int32_t GetMaterialID(int) const override { return 0; }
    int GetSubsetIndex(int) const override { return 0; }
    void UpdateTransformInfo() override {}
};

struct Scene
{
    BenchRenderer renderer;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    CullingParameters parameters;
    std::vector<uint32_t> indices;
    SceneCullingOutput output;

    Scene() : nodes(kRenderers), bounds(kRenderers), indices(kRenderers)
    {
        std::mt19937 random(5);
        std::uniform_real_distribution<float> spread(-200, 200);
        std::uniform_real_distribution<float> size(0.2f, 4);
        for (int i = 0; i < kRenderers; ++i)
        {
            nodes[i].renderer = &renderer;
            nodes[i].layer = i % 8;
            bounds[i] = AABB(Vector3f(spread(random), spread(random), spread(random)),
                             Vector3f(size(random), size(random), size(random)));
        }
        Matrix4x4f projection;
        projection.SetPerspective(60, 16.0f / 9.0f, 0.3f, 300);
        Plane planes[6];
        ExtractFrustumPlanes(projection, planes);
        SetCullingPlanes(parameters, planes, 6);
        parameters.cullingMask = ~(1u << 7);
        parameters.renderers[kDynamicRenderers] = RendererCullData{bounds.data(), nodes.data(), size_t(kRenderers)};
        output.lists[kDynamicRenderers].indices = indices.data();
        output.lists[kDynamicRenderers].reserved = indices.size();
    }
};

Scene& GetScene()
{
    static Scene* scene = []
    {
        Thread::SetMainThreadID();
        CreateJobQueue("Kovex Job System", "Worker Thread");
        return new Scene();
    }();
    return *scene;
}

size_t CullWithJobs(Scene& scene)
{
    JobFence fence;
    CullSceneJobs(fence, JobFence(), scene.parameters, scene.output);
    SyncFence(fence);
    return scene.output.lists[kDynamicRenderers].size;
}

size_t CullPlainly(Scene& scene, std::vector<uint32_t>& out)
{
    size_t count = 0;
    const CullingParameters& p = scene.parameters;
    for (uint32_t i = 0; i < uint32_t(kRenderers); ++i)
    {
        const SceneNode& node = scene.nodes[i];
        if ((p.cullingMask & (1u << (node.layer & 31))) == 0 || node.renderer == nullptr || node.disabled != 0)
            continue;
        if (IntersectAABBPlaneBounds(scene.bounds[i], p.cullingPlanes, p.cullingPlaneCount))
            out[count++] = i;
    }
    return count;
}

void CheckSameWork()
{
    static const bool checked = []
    {
        Scene& scene = GetScene();
        std::vector<uint32_t> plain(kRenderers);
        const size_t plainCount = CullPlainly(scene, plain);
        const size_t count = CullWithJobs(scene);
        if (count != plainCount || !std::equal(plain.begin(), plain.begin() + count, scene.indices.begin()))
        {
            std::fprintf(stderr, "the culling jobs and the plain loop disagree (%zu, %zu)\n", count, plainCount);
            std::abort();
        }
        std::printf("visible: %zu of %d; job workers: %u\n", count, kRenderers, GetJobQueueThreadCount());
        return true;
    }();
    (void)checked;
}

void CullScene100k_ours(benchmark::State& state)
{
    CheckSameWork();
    Scene& scene = GetScene();
    for (auto _ : state)
        benchmark::DoNotOptimize(CullWithJobs(scene));
    state.SetItemsProcessed(state.iterations() * kRenderers);
    state.counters["workers"] = GetJobQueueThreadCount();
}

void CullScene100k_plain(benchmark::State& state)
{
    CheckSameWork();
    Scene& scene = GetScene();
    std::vector<uint32_t> out(kRenderers);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(CullPlainly(scene, out));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
}

BENCHMARK(CullScene100k_ours)->Name("CullScene100k/ours")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(CullScene100k_plain)->Name("CullScene100k/plain")->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCH_MAIN_WITH_RATIOS()
