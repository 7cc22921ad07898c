// 100 rays of 6 m among boxes on a grid, once in a scene of 20,000 boxes
// and once in the 200 boxes at that scene's middle, where every ray runs.
// The printed ratio is the small scene's time over the large one's; the
// target is at least 0.5 (a ray in the large scene costs at most twice as
// much). Each ray of both scenes' last timed casts must have hit at the
// distance, or missed where, a slab test of the ray against every box of the
// grid gives, worked from the boxes' placement alone; and both scenes' hits
// and sums of distances must agree; or the run fails.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "bench/support/BenchSmoke.h"
#include "bench/support/RatioReporter.h"
#include "platform/physicskit/PhysicsKit.h"

namespace
{
constexpr float kSpacing = 4.0f;
constexpr int kRays = 100;

struct BoxScene
{
    physicskit::Scene scene;
    std::vector<std::unique_ptr<physicskit::Actor>> boxes;
};

// side x side boxes of 1 m, centred on the origin; every fourth one moves.
std::unique_ptr<BoxScene> MakeScene(int side)
{
    auto made = std::make_unique<BoxScene>();
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
        {
            physicskit::Pose pose;
            pose.position = {(i - side / 2) * kSpacing, 0.5f, (j - side / 2) * kSpacing};
            const bool dynamic = (i + j) % 4 == 0;
            made->boxes.push_back(dynamic ? made->scene.CreateDynamic(pose) : made->scene.CreateStatic(pose));
            made->boxes.back()->CreateShape(physicskit::Geometry::Box({0.5f, 0.5f, 0.5f}));
            made->scene.AddActor(*made->boxes.back());
            made->boxes.back()->SetGravityEnabled(false); // they stay where they are
        }
    // A scene that has been stepped, as a game's is when it casts rays.
    for (int step = 0; step < 50; ++step)
        made->scene.Simulate(0.02f);
    return made;
}

struct Ray
{
    physicskit::Vec3 origin, direction;
};

// Level rays at box height inside the middle 14 x 14 boxes' area.
std::vector<Ray> MakeRays()
{
    std::mt19937 random(20000);
    std::uniform_real_distribution<float> across(-20.0f, 20.0f), turn(0.0f, 6.2831853f);
    std::vector<Ray> rays;
    for (int i = 0; i < kRays; ++i)
    {
        const float angle = turn(random);
        rays.push_back({{across(random), 0.5f, across(random)}, {std::cos(angle), 0.0f, std::sin(angle)}});
    }
    return rays;
}

double g_Distances[2] = {0, 0};
int g_Hits[2] = {0, 0};
// Each ray's hit distance in the last timed casts of each scene, -1 for none.
std::vector<float> g_RayDistances[2];

// The distance to the first box of the side x side grid the ray meets within
// max metres, by slabs in the ground's plane (the rays are level at the
// boxes' half height); -1 when it meets none or starts inside one, as the
// casts count only hits beyond their origin.
float SlabDistance(const Ray& ray, int side, float max)
{
    float nearest = -1;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
        {
            const float centre[2] = {(i - side / 2) * kSpacing, (j - side / 2) * kSpacing};
            const float origin[2] = {ray.origin.x, ray.origin.z}, direction[2] = {ray.direction.x, ray.direction.z};
            float enter = -1e30f, exit = 1e30f;
            for (int axis = 0; axis < 2; ++axis)
            {
                const float low = centre[axis] - 0.5f, high = centre[axis] + 0.5f;
                if (direction[axis] == 0)
                {
                    if (origin[axis] < low || origin[axis] > high)
                        enter = 1e30f;
                    continue;
                }
                const float a = (low - origin[axis]) / direction[axis], b = (high - origin[axis]) / direction[axis];
                enter = std::max(enter, std::min(a, b));
                exit = std::min(exit, std::max(a, b));
            }
            if (enter > exit || exit < 0)
                continue;
            if (enter <= 0)
                return -1;
            if (enter <= max && (nearest < 0 || enter < nearest))
                nearest = enter;
        }
    return nearest;
}

void CastRays(benchmark::State& state, int side, int slot)
{
    const std::unique_ptr<BoxScene> made = MakeScene(side);
    const std::vector<Ray> rays = MakeRays();
    std::vector<float>& perRay = g_RayDistances[slot];
    perRay.assign(rays.size(), -1);
    for (auto _ : state)
    {
        double distances = 0;
        int hits = 0;
        for (size_t r = 0; r < rays.size(); ++r)
        {
            physicskit::RayHit hit;
            const bool counted = made->scene.Raycast(rays[r].origin, rays[r].direction, 6.0f, hit) && hit.distance > 0;
            perRay[r] = counted ? hit.distance : -1;
            if (counted)
            {
                distances += hit.distance;
                ++hits;
            }
        }
        benchmark::DoNotOptimize(distances);
        g_Distances[slot] = distances;
        g_Hits[slot] = hits;
    }
}

void Rays_LargeScene(benchmark::State& state)
{
    CastRays(state, 141, 0);
}
void Rays_SmallScene(benchmark::State& state)
{
    CastRays(state, 14, 1);
}
} // namespace

BENCHMARK(Rays_LargeScene)->Name("Rays100/ours")->Unit(benchmark::kMicrosecond)->Repetitions(BenchRepetitions(5));
BENCHMARK(Rays_SmallScene)->Name("Rays100/200boxes")->Unit(benchmark::kMicrosecond)->Repetitions(BenchRepetitions(5));

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::vector<Ray> rays = MakeRays();
    int differing = 0;
    for (size_t r = 0; r < rays.size(); ++r)
    {
        const float expected = SlabDistance(rays[r], 14, 6.0f);
        for (const std::vector<float>& perRay : g_RayDistances)
            differing += perRay.size() != rays.size() || std::fabs(perRay[r] - expected) > 1e-4f ? 1 : 0;
    }
    const bool same =
        g_Hits[0] == g_Hits[1] && g_Hits[0] > 0 && std::fabs(g_Distances[0] - g_Distances[1]) < 1e-3 && differing == 0;
    std::printf("same work: %s (%d and %d hits; 19,881 and 196 boxes; %d rays off the slab test's distances)\n",
                same ? "yes" : "NO", g_Hits[0], g_Hits[1], differing);
    benchmark::Shutdown();
    return same && !reporter.Failed() ? 0 : 1;
}
