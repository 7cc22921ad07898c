// One GI update of the test scene (a 2 x 1 m wall of 16 x 8 patches and a
// panel of 4 x 4 in front of it, lit by its orange emission and a white
// light on the wall) through the kit's update manager, beside a plain C
// loop that does the same per update: gather over the form factors, light
// every point (its emission, and its albedo times the direct, bounced and
// environment light) and encode the gathered light of every output texel.
// Before timing, both take one update from the same start and must send the
// same light from every point (the run checks it). The printed ratio is the
// plain loop's time over ours (above 1: ours is faster).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/support/BenchSmoke.h"
#include "bench/support/RatioReporter.h"
#include "platform/gi/GIKit.h"
#include "tools/make-engine-data/GIFormFactors.h"

namespace
{
using namespace Enlighten;

constexpr int kWidth = 20, kHeight = 8;

std::vector<GIRectangle> WallAndPanel()
{
    return {{Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 1, 0), 16, 8, 0, 0},
            {Vector3f(0.2f, 0.2f, 0.3f), Vector3f(0, 0.6f, 0), Vector3f(0.6f, 0, 0), 4, 4, 16, 0}};
}

// The scene as the kit takes it and as the plain loop takes it.
struct Scene
{
    std::vector<GIPoint> points;
    std::vector<uint8_t> formFactors;
    std::vector<float> positions, uvs;   // 6 and 2 floats per point
    std::vector<float> albedo, emission; // 4 floats per point
    std::vector<uint32_t> rowStart, sources;
    std::vector<float> weights;
};

Scene MakeScene()
{
    Scene scene;
    const std::vector<GIRectangle> surfaces = WallAndPanel();
    scene.points = MakeGIPoints(surfaces);
    const auto rows = ComputeFormFactors(scene.points, surfaces);
    scene.formFactors = EncodeFormFactors(rows);
    scene.rowStart.push_back(0);
    for (size_t i = 0; i < scene.points.size(); ++i)
    {
        const GIPoint& p = scene.points[i];
        scene.positions.insert(scene.positions.end(),
                               {p.position.x, p.position.y, p.position.z, p.normal.x, p.normal.y, p.normal.z});
        scene.uvs.insert(scene.uvs.end(), {(p.texelX + 0.5f) / kWidth, (p.texelY + 0.5f) / kHeight});
        const bool panel = p.texelX >= 16;
        scene.albedo.insert(scene.albedo.end(), {panel ? 0.8f : 0.6f, panel ? 0.8f : 0.6f, panel ? 0.8f : 0.6f, 1});
        scene.emission.insert(scene.emission.end(),
                              {panel ? 1.0f : 0.0f, panel ? 0.55f : 0.0f, panel ? 0.15f : 0.0f, 1});
        for (const auto& [source, weight] : rows[i])
        {
            scene.sources.push_back(source);
            scene.weights.push_back(weight);
        }
        scene.rowStart.push_back(uint32_t(scene.sources.size()));
    }
    return scene;
}

// The kit side: the system, its buffers and the manager.
struct Kit
{
    RadSystemCore* core = nullptr;
    InputWorkspace* workspace = nullptr;
    PrecomputedVisibilityData* visibility = nullptr;
    MultithreadCpuUpdateManager* manager = nullptr;
    BaseSystem* system = nullptr;
    AlbedoBuffer* buffers[2] = {nullptr, nullptr};

    explicit Kit(const Scene& scene)
    {
        uint8_t header[24] = {};
        const int32_t size[2] = {kWidth, kHeight};
        std::memcpy(header + 16, size, 8);
        core = CreateRadSystemCore(header, 24);
        workspace = CreateInputWorkspace(
            header, 16,
            DataBlock{reinterpret_cast<const uint8_t*>(scene.positions.data()), uint32_t(scene.positions.size() * 4)},
            DataBlock{reinterpret_cast<const uint8_t*>(scene.uvs.data()), uint32_t(scene.uvs.size() * 4)});
        visibility = CreatePrecomputedVisibilityData(scene.formFactors.data(), uint32_t(scene.formFactors.size()));
        void* memory = Geo::GeoAlloc(sizeof(MultithreadCpuUpdateManager), 16, __FILE__, __LINE__, "manager");
        manager = new (memory) MultithreadCpuUpdateManager(UpdateManagerProperties(), nullptr);
        system = manager->AllocateSystem(core, workspace, visibility, 1);
        const std::vector<float>* colours[2] = {&scene.albedo, &scene.emission};
        for (int b = 0; b < 2; ++b)
        {
            buffers[b] = CreateAlbedoBuffer(
                workspace, Geo::GeoAlloc(CalcAlbedoBufferSize(workspace), 16, __FILE__, __LINE__, "buffer"));
            std::memcpy(buffers[b]->PointColours(), colours[b]->data(), colours[b]->size() * sizeof(float));
        }
        SystemAlbedoData data;
        data.albedo = buffers[0];
        data.emissive = buffers[1];
        if (system != nullptr)
        {
            system->SetAlbedoData(data);
            manager->EnqueueAddSystem(system);
        }
        manager->EnqueueSetUpdateCounters(-1);
        DirectionalLight light;
        light.kind = kDirectionalLight;
        light.id = GeoGuid{1, 1};
        light.colour[0] = light.colour[1] = light.colour[2] = light.colour[3] = 1;
        light.direction[2] = -1;
        manager->GetWorker()->UpdateLight(light, sizeof(light));
    }
    ~Kit()
    {
        manager->Release();
        for (AlbedoBuffer* buffer : buffers)
            Geo::GeoFree(buffer, __FILE__, __LINE__, "buffer");
        ReleasePrecomputedVisibilityData(visibility);
        ReleaseInputWorkspace(workspace);
        ReleaseRadSystemCore(core);
    }
    // One update, whatever changed.
    void Update()
    {
        manager->EnqueueInvalidateAll();
        manager->Update();
    }
};

// The plain loop's state: what every point sent, and the output texels.
struct Plain
{
    std::vector<float> sent, gathered, coverage;
    std::vector<uint8_t> output;
    explicit Plain(size_t points)
        : sent(points * 3, 0.0f), gathered(points * 3), coverage(points), output(size_t(kWidth) * kHeight * 4)
    {
    }
};

void EncodePlain(const float c[3], uint8_t* out)
{
    // RGBM over 5 in linear space, as the kit encodes it.
    const float largest = std::max(std::max(std::max(c[0], c[1]), c[2]), 0.0f);
    const float multiplier = std::min(1.0f, largest / 5.0f);
    const int alpha = std::clamp(int(std::ceil(multiplier * 255.0f)), 1, 255);
    const float scale = 5.0f * float(alpha) / 255.0f;
    for (int k = 0; k < 3; ++k)
        out[k] = uint8_t(std::lround(std::min(1.0f, std::max(0.0f, c[k]) / scale) * 255.0f));
    out[3] = uint8_t(alpha);
}

void UpdatePlain(const Scene& scene, Plain& state)
{
    const size_t points = scene.points.size();
    const uint32_t* rowStart = scene.rowStart.data();
    const uint32_t* sources = scene.sources.data();
    const float* weights = scene.weights.data();
    float* sent = state.sent.data();
    float* gathered = state.gathered.data();
    for (size_t i = 0; i < points; ++i)
    {
        float r = 0, g = 0, b = 0, w = 0;
        for (uint32_t k = rowStart[i]; k < rowStart[i + 1]; ++k)
        {
            const float* from = sent + size_t(sources[k]) * 3;
            r += weights[k] * from[0];
            g += weights[k] * from[1];
            b += weights[k] * from[2];
            w += weights[k];
        }
        gathered[i * 3] = r, gathered[i * 3 + 1] = g, gathered[i * 3 + 2] = b;
        state.coverage[i] = w;
    }
    const float bounce = UpdateManagerWorkerProperties().bounceScale;
    for (size_t i = 0; i < points; ++i)
    {
        // The white light travels -z: it lights faces toward +z.
        const float direct = std::max(0.0f, scene.positions[i * 6 + 5]);
        for (int c = 0; c < 3; ++c)
            sent[i * 3 + c] =
                scene.emission[i * 4 + c] + scene.albedo[i * 4 + c] * (direct + bounce * gathered[i * 3 + c]);
        const GIPoint& p = scene.points[i];
        EncodePlain(gathered + i * 3, &state.output[(size_t(p.texelY) * kWidth + p.texelX) * 4]);
    }
    benchmark::DoNotOptimize(state.output.data());
}

bool g_Same = false;
float g_LargestDifference = 0.0f;

void CheckSameWork(const Scene& scene)
{
    Kit kit(scene);
    Plain plain(scene.points.size());
    // Two updates: the second gathers what the first sent.
    for (int update = 0; update < 2; ++update)
    {
        kit.Update();
        UpdatePlain(scene, plain);
    }
    if (kit.system == nullptr)
        return;
    const std::vector<float>& ours = kit.system->GetSentLight();
    g_Same = ours.size() == plain.sent.size();
    for (size_t i = 0; g_Same && i < ours.size(); ++i)
        g_LargestDifference = std::max(g_LargestDifference, std::fabs(ours[i] - plain.sent[i]));
    g_Same = g_Same && g_LargestDifference < 1e-5f;
}

void GIUpdate_Kit(benchmark::State& state)
{
    const Scene scene = MakeScene();
    Kit kit(scene);
    for (auto _ : state)
        kit.Update();
}

void GIUpdate_Plain(benchmark::State& state)
{
    const Scene scene = MakeScene();
    Plain plain(scene.points.size());
    for (auto _ : state)
        UpdatePlain(scene, plain);
}
} // namespace

BENCHMARK(GIUpdate_Kit)->Name("GIUpdate/ours")->Unit(benchmark::kMicrosecond)->Repetitions(BenchRepetitions(5));
BENCHMARK(GIUpdate_Plain)->Name("GIUpdate/plainloop")->Unit(benchmark::kMicrosecond)->Repetitions(BenchRepetitions(5));

int main(int argc, char** argv)
{
    const Scene scene = MakeScene();
    CheckSameWork(scene);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("same work: %s (%zu points, %zu form factors; largest difference in the light sent %g)\n",
                g_Same ? "yes" : "NO", scene.points.size(), scene.sources.size(), double(g_LargestDifference));
    benchmark::Shutdown();
    return g_Same ? 0 : 1;
}
