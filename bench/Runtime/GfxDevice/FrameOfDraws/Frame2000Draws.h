// What the benchmarks of a frame of 2,000 draws with per-draw uniforms
// share: the quad, the draws' matrices and colours, the engine's start.
#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/Thread.h"

#include <cstdint>
#include <vector>

namespace frame2000
{

constexpr int kDraws = 2000;
constexpr int kSize = 64;

// A square 0.1 wide around the origin, counter-clockwise, in clip units because no projection
// scales it later.
inline const float kQuad[] = {-0.05f, -0.05f, 0, 0.05f, -0.05f, 0, 0.05f, 0.05f, 0, -0.05f, 0.05f, 0};
inline const uint16_t kQuadIndices[] = {0, 1, 2, 0, 2, 3};

struct DrawInput
{
    Matrix4x4f world;
    float colour[4];
};

inline std::vector<DrawInput> MakeDraws()
{
    std::vector<DrawInput> draws(kDraws);
    for (int i = 0; i < kDraws; ++i)
    {
        // Places draws in rows of 45, 0.04 apart: draw 1999 is column 19, row 44, at (-0.14,
        // 0.86). The quads are wider than this step, so neighbours overlap and the draw order
        // decides the picture.
        draws[i].world.SetTranslate(
            Vector3f(-0.9f + 0.04f * static_cast<float>(i % 45), -0.9f + 0.04f * static_cast<float>(i / 45), 0));
        // The remainders 0-6, 0-4 and 0-2 scale to 0-1, so the colours repeat after 105 draws.
        draws[i].colour[0] = static_cast<float>(i % 7) / 6.0f;
        draws[i].colour[1] = static_cast<float>(i % 5) / 4.0f;
        draws[i].colour[2] = static_cast<float>(i % 3) / 2.0f;
        draws[i].colour[3] = 1;
    }
    return draws;
}

inline void StartEngine()
{
    // The static's initialiser runs once per process, so repeated calls do nothing more.
    static const bool started = []
    {
        Thread::SetMainThreadID();
        GetMemoryManager().ThreadInitialize();
        RunInitCallbacks();
        return true;
    }();
    (void)started;
}

} // namespace frame2000
