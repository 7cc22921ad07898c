// One GI update of the test scene (a 2 x 1 m wall of 16 x 8 patches and a
// panel of 4 x 4 in front of it, lit by its orange emission and a white
// light on the wall) through the kit's update manager, beside a plain C
// loop that does the same per update: gather over the form factors, light
// every point (its emission, and its albedo times the direct, bounced and
// environment light) and encode the gathered light of every output texel.
// Each side's timed updates run from the same start; after the run, what the
// last timed run of each side left (the light every point sent, and every
// byte of the encoded output texels) is compared with the other side's after
// as many updates from the same start, and a difference fails the run. The
// plain loop encodes as the kit does (the same rounding), so the bytes match
// exactly. The printed ratio is the plain loop's time over ours (above 1:
// ours is faster). Where it stands, three runs pinned to one core of a
// shared, loaded machine (median of the five repetitions of each run):
// 1.34, 1.35, 1.36x, ours 4.27-4.41 us an update and the plain loop
// 5.78-5.98 us; a tree from before the texels were compared gave 1.28,
// 1.30, 1.30x in the same spell (ours 4.31-4.40 us, the loop 5.59-5.74 us:
// filling the texels no point lies in costs the loop about 0.2 us). Runs
// in busier spells of the machine gave 0.79-1.17x: the load moves this
// ratio more than either side.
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
    // RGBM over 5 in linear space, as the kit encodes it: alpha the ceiling
    // of the multiplier x 255 (at least 1), each channel rounded half away
    // from zero, the scale worked in the same order.
    const float largest = std::max(std::max(std::max(c[0], c[1]), c[2]), 0.0f);
    const float multiplier = std::min(largest / 5.0f, 1.0f);
    const int alpha = std::clamp(int(std::ceil(multiplier * 255.0f)), 1, 255);
    const float scale = 5.0f * (float(alpha) / 255.0f);
    for (int k = 0; k < 3; ++k)
        out[k] = uint8_t(std::lround(std::min(std::max(0.0f, c[k]) / scale, 1.0f) * 255.0f));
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
    // The texels no point lies in take the environment's light (none here).
    const float none[3] = {0, 0, 0};
    uint8_t environment[4];
    EncodePlain(none, environment);
    for (size_t t = 0; t < state.output.size(); t += 4)
        std::memcpy(&state.output[t], environment, 4);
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

// What a side's updates left: the light every point sent and the output
// texels, after this many updates from the same start.
struct Outcome
{
    int64_t updates = 0;
    std::vector<float> sent;
    std::vector<uint8_t> texels;
};

Outcome OutcomeOf(Kit& kit, int64_t updates)
{
    Outcome outcome;
    outcome.updates = updates;
    if (kit.system == nullptr)
        return outcome;
    outcome.sent = kit.system->GetSentLight();
    IGpuTexture* texture = kit.system->GetOutputTexture(0, kOutputFormatRGBM);
    IGpuTextureUpdater* updater = texture != nullptr ? texture->GetTextureUpdater() : nullptr;
    const auto* pixels = updater != nullptr ? static_cast<const uint8_t*>(updater->GetTextureData()) : nullptr;
    for (int y = 0; pixels != nullptr && y < kHeight; ++y)
    {
        const uint8_t* row = pixels + size_t(y) * size_t(updater->GetRowPitch());
        outcome.texels.insert(outcome.texels.end(), row, row + kWidth * 4);
    }
    return outcome;
}

Outcome OutcomeOf(const Plain& plain, int64_t updates)
{
    return {updates, plain.sent, plain.output};
}

template <class Side>
Outcome Replay(const Scene& scene, int64_t updates);
template <>
Outcome Replay<Kit>(const Scene& scene, int64_t updates)
{
    Kit kit(scene);
    for (int64_t u = 0; u < updates; ++u)
        kit.Update();
    return OutcomeOf(kit, updates);
}
template <>
Outcome Replay<Plain>(const Scene& scene, int64_t updates)
{
    Plain plain(scene.points.size());
    for (int64_t u = 0; u < updates; ++u)
        UpdatePlain(scene, plain);
    return OutcomeOf(plain, updates);
}

// The last timed run of each side.
Outcome g_TimedKit, g_TimedPlain;

// A side's timed outcome against the other side's after as many updates:
// the same light sent from every point and the same bytes in every texel.
bool SameOutcome(const char* side, const Outcome& timed, const Outcome& other)
{
    float largest = 0.0f;
    bool same = timed.updates > 0 && timed.sent.size() == other.sent.size() && !timed.texels.empty() &&
                timed.texels.size() == other.texels.size();
    for (size_t i = 0; same && i < timed.sent.size(); ++i)
        largest = std::max(largest, std::fabs(timed.sent[i] - other.sent[i]));
    size_t differing = 0;
    for (size_t i = 0; same && i < timed.texels.size(); ++i)
        differing += timed.texels[i] != other.texels[i];
    same = same && largest < 1e-5f && differing == 0;
    std::printf("check %s: after its %lld timed updates, largest difference in the light sent %g, %zu of %zu texel "
                "bytes differ: %s\n",
                side, static_cast<long long>(timed.updates), double(largest), differing, timed.texels.size(),
                same ? "same" : "NOT THE SAME");
    return same;
}

void GIUpdate_Kit(benchmark::State& state)
{
    const Scene scene = MakeScene();
    Kit kit(scene);
    for (auto _ : state)
        kit.Update();
    g_TimedKit = OutcomeOf(kit, int64_t(state.iterations()));
}

void GIUpdate_Plain(benchmark::State& state)
{
    const Scene scene = MakeScene();
    Plain plain(scene.points.size());
    for (auto _ : state)
        UpdatePlain(scene, plain);
    g_TimedPlain = OutcomeOf(plain, int64_t(state.iterations()));
}
} // namespace

BENCHMARK(GIUpdate_Kit)->Name("GIUpdate/ours")->Unit(benchmark::kMicrosecond)->Repetitions(BenchRepetitions(5));
BENCHMARK(GIUpdate_Plain)->Name("GIUpdate/plainloop")->Unit(benchmark::kMicrosecond)->Repetitions(BenchRepetitions(5));

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const Scene scene = MakeScene();
    std::printf("%zu points, %zu form factors\n", scene.points.size(), scene.sources.size());
    // A run filtered to one side still checks what it timed against the other.
    const bool oursSame =
        g_TimedKit.updates == 0 || SameOutcome("ours", g_TimedKit, Replay<Plain>(scene, g_TimedKit.updates));
    const bool peerSame =
        g_TimedPlain.updates == 0 || SameOutcome("plainloop", g_TimedPlain, Replay<Kit>(scene, g_TimedPlain.updates));
    const bool same = oursSame && peerSame && (g_TimedKit.updates > 0 || g_TimedPlain.updates > 0);
    benchmark::Shutdown();
    return same && !reporter.Failed() ? 0 : 1;
}
