// Culling 100,000 renderer bounds against one camera's six planes: the scene
// culling jobs on the job system beside the same loop (layer mask, then the
// six-plane box test) split over the same number of threads with TBB's
// parallel_for, each chunk's visible indices then joined in order, and
// beside that loop on one thread. All three yield the same visible indices,
// checked once before timing; after each side's timed loop, the visible
// indices its last timed pass wrote (count and every index) must equal the
// ones checked, or the run fails.
//
// The job system sizes its workers by the processors the process may run
// on, minus one, and the waiting thread helps: `taskset -c 0-3` gives 3
// workers and 4 threads, which the TBB arena is given too.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Threads/Thread.h"
#include "bench/support/RatioReporter.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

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

// The plain loop over entries [first, last), into out; the count written.
size_t CullRange(const Scene& scene, uint32_t first, uint32_t last, uint32_t* out)
{
    size_t count = 0;
    const CullingParameters& p = scene.parameters;
    for (uint32_t i = first; i < last; ++i)
    {
        const SceneNode& node = scene.nodes[i];
        if ((p.cullingMask & (1u << (node.layer & 31))) == 0 || node.renderer == nullptr || node.disabled != 0)
            continue;
        if (IntersectAABBPlaneBounds(scene.bounds[i], p.cullingPlanes, p.cullingPlaneCount))
            out[count++] = i;
    }
    return count;
}

size_t CullPlainly(Scene& scene, std::vector<uint32_t>& out)
{
    return CullRange(scene, 0, uint32_t(kRenderers), out.data());
}

// The TBB side: fixed chunks, each culled into its own stretch of `scratch`
// on the arena's threads, then the visible indices joined in order.
constexpr uint32_t kChunk = 4096;
constexpr uint32_t kChunks = (uint32_t(kRenderers) + kChunk - 1) / kChunk;

size_t CullWithTBB(tbb::task_arena& arena, Scene& scene, std::vector<uint32_t>& scratch, std::vector<size_t>& counts,
                   std::vector<uint32_t>& out)
{
    arena.execute(
        [&]
        {
            tbb::parallel_for(tbb::blocked_range<uint32_t>(0, kChunks, 1),
                              [&](const tbb::blocked_range<uint32_t>& chunks)
                              {
                                  for (uint32_t c = chunks.begin(); c < chunks.end(); ++c)
                                  {
                                      const uint32_t first = c * kChunk;
                                      const uint32_t last = std::min(first + kChunk, uint32_t(kRenderers));
                                      counts[c] = CullRange(scene, first, last, scratch.data() + first);
                                  }
                              });
        });
    size_t count = 0;
    for (uint32_t c = 0; c < kChunks; ++c)
    {
        std::memcpy(out.data() + count, scratch.data() + size_t(c) * kChunk, counts[c] * sizeof(uint32_t));
        count += counts[c];
    }
    return count;
}

// As many threads as the job system works with: its workers and the
// thread that waits on the fence.
tbb::task_arena& Arena()
{
    static tbb::task_arena arena(int(GetJobQueueThreadCount()) + 1);
    return arena;
}

// The visible indices all three gave before timing.
std::vector<uint32_t>& Expected()
{
    static std::vector<uint32_t> expected;
    return expected;
}

bool SameWork()
{
    static const bool checked = []
    {
        Scene& scene = GetScene();
        std::vector<uint32_t> plain(kRenderers);
        const size_t plainCount = CullPlainly(scene, plain);
        std::vector<uint32_t> scratch(kRenderers), tbbOut(kRenderers);
        std::vector<size_t> counts(kChunks);
        const size_t tbbCount = CullWithTBB(Arena(), scene, scratch, counts, tbbOut);
        const size_t count = CullWithJobs(scene);
        const bool same = count == plainCount && tbbCount == plainCount && count > 0 &&
                          std::equal(plain.begin(), plain.begin() + count, scene.indices.begin()) &&
                          std::equal(plain.begin(), plain.begin() + count, tbbOut.begin());
        std::printf("check: visible %zu of %d (jobs), %zu (TBB), %zu (one thread): %s; threads: %u job workers and "
                    "the waiting one, a TBB arena of %d\n",
                    count, kRenderers, tbbCount, plainCount, same ? "the same indices" : "DIFFERENT",
                    GetJobQueueThreadCount(), Arena().max_concurrency());
        if (same)
            Expected().assign(plain.begin(), plain.begin() + count);
        return same;
    }();
    return checked;
}

// After a side's timed loop: the indices its last pass wrote.
void CheckTimedOutput(benchmark::State& state, size_t count, const uint32_t* indices)
{
    const std::vector<uint32_t>& expected = Expected();
    if (count != expected.size() || !std::equal(expected.begin(), expected.end(), indices))
        state.SkipWithError("a timed pass gave other visible indices than the checked ones");
}

void CullScene100k_ours(benchmark::State& state)
{
    if (!SameWork())
    {
        state.SkipWithError("the culling jobs and the plain loops disagree");
        return;
    }
    Scene& scene = GetScene();
    std::fill(scene.indices.begin(), scene.indices.end(), ~0u);
    size_t count = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(count = CullWithJobs(scene));
    CheckTimedOutput(state, count, scene.indices.data());
    state.SetItemsProcessed(state.iterations() * kRenderers);
    state.counters["workers"] = GetJobQueueThreadCount();
}

void CullScene100k_tbb(benchmark::State& state)
{
    if (!SameWork())
    {
        state.SkipWithError("the TBB loop disagrees with the others");
        return;
    }
    Scene& scene = GetScene();
    std::vector<uint32_t> scratch(kRenderers), out(kRenderers);
    std::vector<size_t> counts(kChunks);
    size_t count = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(count = CullWithTBB(Arena(), scene, scratch, counts, out));
        benchmark::DoNotOptimize(out.data());
    }
    CheckTimedOutput(state, count, out.data());
    state.SetItemsProcessed(state.iterations() * kRenderers);
    state.counters["threads"] = Arena().max_concurrency();
}

void CullScene100k_plain(benchmark::State& state)
{
    if (!SameWork())
    {
        state.SkipWithError("the one-thread loop disagrees with the others");
        return;
    }
    Scene& scene = GetScene();
    std::vector<uint32_t> out(kRenderers);
    size_t count = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(count = CullPlainly(scene, out));
        benchmark::DoNotOptimize(out.data());
    }
    CheckTimedOutput(state, count, out.data());
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
}

BENCHMARK(CullScene100k_ours)->Name("CullScene100k/ours")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(CullScene100k_tbb)->Name("CullScene100k/tbb")->Unit(benchmark::kMicrosecond)->UseRealTime();
// One thread: how much the threads of both buy.
BENCHMARK(CullScene100k_plain)->Name("CullScene100k/onethread")->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCH_MAIN_WITH_RATIOS()
