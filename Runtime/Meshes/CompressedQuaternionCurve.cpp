/*
 * Packs a rotation curve into small vectors of times, rotations and slopes, and rebuilds the keys
 * from them. Both directions leave the times to a helper, and the number of times sets the number
 * of keys. Slopes lie in one flat array, all in slopes first and then, if they differ, all out
 * slopes; the reader tells the two cases apart by the count alone.
 */
#include "Runtime/Meshes/CompressedQuaternionCurve.h"

#include <algorithm>
#include <cstdint>

void CompressedAnimationCurve::CompressTimeKeys(const AnimationCurveQuaternion& curve)
{
    const int n = curve.GetKeyCount();
    // The origin is 0 unless a key lies before it, so the difference below does not go negative
    // before the cast to unsigned.
    float first = 0;
    for (int i = 0; i < n; ++i)
        first = std::min(first, curve.GetKey(i).time);
    dynamic_array<uint32_t> deltas(MemLabel::TempAlloc);
    deltas.resize_uninitialized(size_t(n));
    uint32_t previous = 0;
    for (int i = 0; i < n; ++i)
    {
        const uint32_t c = uint32_t((curve.GetKey(i).time - first) * 100.0f);
        // Times 0, 0.5 and 1.25 become the hundredths 0, 50 and 125 and are stored as 0, 50 and
        // 75. A key earlier than the one before it wraps around, and the reader's unsigned sum
        // wraps back.
        deltas[size_t(i)] = c - previous;
        previous = c;
    }
    m_Times.PackInts(deltas.data(), uint32_t(n));
}

bool CompressedAnimationCurve::DecompressTimeKeys(AnimationCurveQuaternion& curve) const
{
    dynamic_array<uint32_t> deltas(MemLabel::TempAlloc);
    deltas.resize_uninitialized(m_Times.m_NumItems);
    // Unpacking goes to a temporary first, so a failure here leaves the curve's keys as they were.
    if (!m_Times.UnpackInts(deltas.data()))
        return false;
    auto& keys = curve.GetKeys();
    keys.clear();
    if (!keys.resize_initialized(deltas.size(), KeyframeTpl<Quaternionf>()))
        return false;
    uint32_t total = 0;
    for (size_t i = 0; i < deltas.size(); ++i)
    {
        // The sum stays an integer, so rounding does not build up from key to key.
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
    auto append = [&slopes](const Quaternionf& q)
    {
        slopes.push_back(q.x);
        slopes.push_back(q.y);
        slopes.push_back(q.z);
        slopes.push_back(q.w);
    };
    for (int i = 0; i < n; ++i)
        append(curve.GetKey(i).inSlope);
    // One differing component in one key is enough to store all out slopes: 3 keys take 12 floats
    // when the slopes are equal and 24 otherwise.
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
    const uint32_t n = m_Times.m_NumItems;
    // Times of no bits take no bytes, so their count alone could ask for any
    // number of keys: it is held to the rotations there are.
    const bool timesFit = m_Times.m_BitSize != 0 ? m_Times.IsConsistent()
                                                 : n <= std::max<uint32_t>(1, uint32_t(m_Values.m_Data.size() / 4));
    if (!timesFit || !m_Values.IsConsistent() || !m_Slopes.IsConsistent())
        return false;
    dynamic_array<Quaternionf> values(MemLabel::TempAlloc);
    values.resize_uninitialized(m_Values.m_NumItems);
    // In and out slopes of every key at most: slopes past them are never
    // used, and slopes of no bits could otherwise be any number.
    dynamic_array<float> slopes(MemLabel::TempAlloc);
    slopes.resize_uninitialized(
        size_t(std::min<uint64_t>({m_Slopes.m_NumItems, uint64_t(n) * 8, uint64_t(INT32_MAX)})));
    if (!m_Values.UnpackQuats(values.data()) ||
        (!slopes.empty() && !m_Slopes.UnpackFloats(slopes.data(), 1, 4, 0, int(slopes.size()))))
        return false;
    AnimationCurveQuaternion& curve = destination.curve;
    if (!DecompressTimeKeys(curve))
        return false;
    // With 3 keys, 24 slopes mean both kinds are there: key 1 has its in slope at 4 and its out
    // slope at 12 + 4 = 16. With 12 slopes it reads both from 4.
    const bool both = uint64_t(m_Slopes.m_NumItems) == uint64_t(n) * 8;
    auto& keys = curve.GetKeys();
    for (uint32_t i = 0; i < n; ++i)
    {
        if (i < values.size())
            keys[i].value = values[i];
        const size_t in = size_t(i) * 4;
        const size_t out = both ? size_t(n) * 4 + in : in;
        if (in + 4 <= slopes.size())
            keys[i].inSlope = Quaternionf(slopes[in], slopes[in + 1], slopes[in + 2], slopes[in + 3]);
        if (out + 4 <= slopes.size())
            keys[i].outSlope = Quaternionf(slopes[out], slopes[out + 1], slopes[out + 2], slopes[out + 3]);
    }
    curve.SetPreInfinity(m_PreInfinity);
    curve.SetPostInfinity(m_PostInfinity);
    // The keys were written straight into the array, so the curve has to be told to drop its
    // cache.
    curve.InvalidateCache();
    destination.path = m_Path;
    return true;
}
