// A muscle clip of linear curves for the clip-time and humanoid tests: each
// mapped slot runs straight from its first-frame value to its last over the
// clip, as a dense clip of two frames, so a test can work out every sample
// by hand.
#pragma once

#include <map>
#include <utility>

#include "Runtime/Kinetra/Clip/ClipMuscleConstant.h"
#include "Runtime/Kinetra/Clip/ClipSampling.h"
#include "Runtime/Kinetra/Math/XformMath.h"
#include "Runtime/Kinetra/Memory/Allocator.h"
#include "Runtime/Kinetra/Motion/ClipMotion.h"
#include "tests/support/Kinetra/KinetraRecords.h"

namespace kinetra_test
{
class MuscleClipFixture
{
public:
    // slot -> {value at start, value at stop}
    MuscleClipFixture(const std::map<int, std::pair<float, float>>& curves, float start = 0, float stop = 1)
    {
        DenseSpec dense{2, uint32_t(curves.size()), 1.0f / (stop - start), start, {}};
        dense.samples.resize(curves.size() * 2);
        std::vector<kinetra::ValueDelta> deltas;
        uint32_t index = 0;
        for (const auto& [slot, values] : curves)
        {
            constant.m_IndexArray[slot] = int32_t(index);
            dense.samples[index] = values.first;
            dense.samples[curves.size() + index] = values.second;
            deltas.push_back({values.first, values.second});
            m_Curves[slot] = values;
            ++index;
        }
        clip = MakeClip(arena, {}, 0, dense, {});
        constant.m_Clip.Set(clip);
        arena.Fill(constant.m_ValueArrayDelta, deltas);
        constant.m_StartTime = start;
        constant.m_StopTime = stop;
        // Every flag off; tests turn on what they test.
        constant.m_KeepOriginalPositionY = false;
        cache = kinetra::AllocClipCache(*clip, kinetra::GetClipCurveCount(*clip), allocator);
    }
    ~MuscleClipFixture() { kinetra::FreeClipCache(cache, allocator); }
    MuscleClipFixture(const MuscleClipFixture&) = delete;
    MuscleClipFixture& operator=(const MuscleClipFixture&) = delete;

    // The slot's value at a clip time, worked out from its line.
    float ValueAt(int slot, float time) const
    {
        const auto found = m_Curves.find(slot);
        if (found == m_Curves.end())
            return 0;
        const float u = (time - constant.m_StartTime) / (constant.m_StopTime - constant.m_StartTime);
        return found->second.first + (found->second.second - found->second.first) * u;
    }
    // The clip's samples at a clip time, indexed by curve.
    std::vector<float> ValuesAt(float time) const
    {
        std::vector<float> values;
        for (const auto& entry : m_Curves)
            values.push_back(ValueAt(entry.first, time));
        return values;
    }

    RecordArena arena;
    kinetra::memory::KinetraAllocator allocator;
    kinetra::ClipMuscleConstant constant;
    kinetra::Clip* clip = nullptr;
    kinetra::ClipCache* cache = nullptr;

private:
    std::map<int, std::pair<float, float>> m_Curves;
};

// The seven slots of a transform from `first`, constant at x.
inline void AddConstantX(std::map<int, std::pair<float, float>>& curves, int first, const kinetra::xform& x)
{
    const float values[7] = {x.t.x, x.t.y, x.t.z, x.q.x, x.q.y, x.q.z, x.q.w};
    for (int i = 0; i < 7; ++i)
        curves[first + i] = {values[i], values[i]};
}

// Seven slots moving from a to b (rotations interpolated per component).
inline void AddMovingX(std::map<int, std::pair<float, float>>& curves, int first, const kinetra::xform& a,
                       const kinetra::xform& b)
{
    const float from[7] = {a.t.x, a.t.y, a.t.z, a.q.x, a.q.y, a.q.z, a.q.w};
    const float to[7] = {b.t.x, b.t.y, b.t.z, b.q.x, b.q.y, b.q.z, b.q.w};
    for (int i = 0; i < 7; ++i)
        curves[first + i] = {from[i], to[i]};
}

inline kinetra::float4 RotY(float radians)
{
    return kinetra::QuatFromAxisAngle(0, 1, 0, radians);
}

inline kinetra::ClipMotionInput Times(float previous, float time, float speed = 1)
{
    kinetra::ClipMotionInput input;
    input.previousTime = previous;
    input.time = time;
    input.speed = speed;
    return input;
}

inline kinetra::xform MakeX(float x, float y, float z, const kinetra::float4& q = {0, 0, 0, 1})
{
    kinetra::xform r;
    r.t = {x, y, z, 0};
    r.q = q;
    return r;
}
}
