// The engine's approximate float comparison for the UI's own tests of
// axis values and alpha: |b - a| below a relative 1e-6 or, near zero,
// eight times the smallest normal float. The same rule as the managed
// API's, computed here so the UI needs no running script runtime for it.
#pragma once

#include <algorithm>
#include <cmath>

namespace KovexEngine::UI
{
inline bool Approximately(float a, float b)
{
    constexpr float kEpsilon = 1.17549435e-38f;
    const float relative = 1e-6f * std::max(std::fabs(a), std::fabs(b));
    return std::fabs(b - a) < std::max(relative, kEpsilon * 8.0f);
}
}
