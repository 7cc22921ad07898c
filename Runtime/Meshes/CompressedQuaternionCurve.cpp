#include "Runtime/Meshes/CompressedQuaternionCurve.h"

#include <algorithm>

#include "Runtime/Core/Log/Log.h"

void CompressedAnimationCurve::CompressTimeKeys(const AnimationCurveQuaternion& curve)
{
    const int n = curve.GetKeyCount();
    float first = 0;
    for (int i = 0; i < n; ++i)
        first = std::min(first, curve.GetKey(i).time);
    dynamic_array<uint32_t> deltas(MemLabel::TempAlloc);
    deltas.resize_uninitialized(size_t(n));
    uint32_t previous = 0;
    for (int i = 0; i < n; ++i)
    {
        const uint32_t c = uint32_t((curve.GetKey(i).time - first) * 100.0f);
        deltas[size_t(i)] = c - previous;
        previous = c;
    }
    m_Times.PackInts(deltas.data(), uint32_t(n));
}

bool CompressedAnimationCurve::DecompressTimeKeys(AnimationCurveQuaternion& curve) const
{
    dynamic_array<uint32_t> deltas(MemLabel::TempAlloc);
    deltas.resize_uninitialized(m_Times.m_NumItems);
    if (!m_Times.UnpackInts(deltas.data()))
        return false;
    auto& keys = curve.GetKeys();
    keys.resize_initialized(deltas.size(), KeyframeTpl<Quaternionf>());
    uint32_t total = 0;
    for (size_t i = 0; i < deltas.size(); ++i)
    {
        total += deltas[i];
        keys[i].time = float(double(total) * 0.01);
    }
    return true;
}

void CompressedAnimationCurve::CompressQuaternionCurve(const QuaternionCurve& source)
{
    const AnimationCurveQuaternion& curve = source.curve;
    const int n = curve.GetKeyCount();
    CompressTimeKeys(curve);
    dynamic_array<Quaternionf> values(MemLabel::TempAlloc);
    values.resize_uninitialized(size_t(n));
    bool sameSlopes = true;
    for (int i = 0; i < n; ++i)
    {
        const auto& key = curve.GetKey(i);
        values[size_t(i)] = key.value;
        sameSlopes = sameSlopes && key.inSlope.x == key.outSlope.x && key.inSlope.y == key.outSlope.y &&
                     key.inSlope.z == key.outSlope.z && key.inSlope.w == key.outSlope.w;
    }
    m_Values.PackQuats(values.data(), uint32_t(n));
    dynamic_array<float> slopes(MemLabel::TempAlloc);
    auto append = [&slopes](const Quaternionf& q) {
        slopes.push_back(q.x);
        slopes.push_back(q.y);
        slopes.push_back(q.z);
        slopes.push_back(q.w);
    };
    for (int i = 0; i < n; ++i)
        append(curve.GetKey(i).inSlope);
    if (!sameSlopes)
        for (int i = 0; i < n; ++i)
            append(curve.GetKey(i).outSlope);
    m_Slopes.PackFloats(slopes.data(), 1, 4, int(slopes.size()), 6, false);
    m_PreInfinity = curve.GetPreInfinity();
    m_PostInfinity = curve.GetPostInfinity();
    m_Path = source.path;
}

bool CompressedAnimationCurve::DecompressQuaternionCurve(QuaternionCurve& destination) const
{
    const uint32_t n = m_Values.m_NumItems;
    // Every key needs its time, its rotation and at least its in-slope.
    if (m_Times.m_NumItems != n || uint64_t(m_Slopes.m_NumItems) < uint64_t(n) * 4 || !m_Times.IsConsistent() ||
        !m_Values.IsConsistent() || !m_Slopes.IsConsistent())
    {
        ErrorString("Corrupt compressed rotation curve");
        return false;
    }
    dynamic_array<Quaternionf> values(MemLabel::TempAlloc);
    values.resize_uninitialized(n);
    dynamic_array<float> slopes(MemLabel::TempAlloc);
    slopes.resize_uninitialized(m_Slopes.m_NumItems);
    if (!m_Values.UnpackQuats(values.data()) ||
        (!slopes.empty() && !m_Slopes.UnpackFloats(slopes.data(), 1, 4, 0, int(m_Slopes.m_NumItems))))
    {
        ErrorString("Corrupt compressed rotation curve");
        return false;
    }
    AnimationCurveQuaternion& curve = destination.curve;
    if (!DecompressTimeKeys(curve))
        return false;
    const bool both = uint64_t(m_Slopes.m_NumItems) == uint64_t(n) * 8;
    auto& keys = curve.GetKeys();
    for (uint32_t i = 0; i < n; ++i)
    {
        keys[i].value = values[i];
        const float* in = slopes.data() + size_t(i) * 4;
        const float* out = both ? slopes.data() + size_t(n) * 4 + size_t(i) * 4 : in;
        keys[i].inSlope = Quaternionf(in[0], in[1], in[2], in[3]);
        keys[i].outSlope = Quaternionf(out[0], out[1], out[2], out[3]);
    }
    curve.SetPreInfinity(m_PreInfinity);
    curve.SetPostInfinity(m_PostInfinity);
    destination.path = m_Path;
    return true;
}
