// Hermite keyframe curves of floats, Vector3f and Quaternionf, evaluated many
// times per frame by audio, legacy animation and scripts. Each curve keeps
// the cubic of the segment it used last (one cache for Evaluate, one for the
// clamped evaluation), so consecutive evaluations at nearby times cost one
// range test and one polynomial and allocate nothing.
//
// A curve must not be evaluated from two threads at once: evaluation writes
// the caches.
#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>
#include <utility>

// A key: time, value and the two slopes. An outSlope (or the next key's
// inSlope) of +infinity makes the segment hold the left key's value.
template <class T>
struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;
    T outSlope;

    // Zero time, value and slopes (a zero quaternion, not the identity).
    KeyframeTpl();
    // Slopes 0.
    KeyframeTpl(float inTime, const T& inValue);
};

typedef KeyframeTpl<float> Keyframe;

// Wrap modes as stored in curves.
enum CurveWrapMode : int32_t
{
    kInternalPingPong = 0,
    kInternalRepeat = 1,
    kInternalClamp = 2,
};

template <class T>
class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> KeyframeType;
    typedef dynamic_array<KeyframeType> KeyframeContainer;
    typedef typename KeyframeContainer::iterator iterator;
    typedef typename KeyframeContainer::const_iterator const_iterator;

    // The cubic of one segment: start <= t < end gives
    // d + x * (c + x * (b + x * a)) with x = t - start. An empty cache starts at
    // +infinity, so no time hits it.
    struct Cache
    {
        int32_t index;
        float time;
        float timeEnd;
        T coeff[4]; // a, b, c, d

        Cache() { Invalidate(); }
        void Invalidate();
    };

    AnimationCurveTpl();

    // Evaluate honours the pre- and post-infinity wrap modes (float curves;
    // the vector and quaternion curves have only the clamped evaluation and
    // Evaluate is that). EvaluateClamp holds the end values beyond the keys.
    T Evaluate(float t) const;
    T EvaluateClamp(float t) const;

    void InvalidateCache();

    int GetKeyCount() const { return int(m_Curve.size()); }
    const KeyframeType& GetKey(int index) const { return m_Curve[size_t(index)]; }
    // A caller that changes a key through this must call InvalidateCache.
    KeyframeType& GetKey(int index) { return m_Curve[size_t(index)]; }
    const KeyframeContainer& GetKeys() const { return m_Curve; }
    // For readers that fill the keys in place; they call InvalidateCache after.
    KeyframeContainer& GetKeys() { return m_Curve; }
    iterator begin() { return m_Curve.begin(); }
    iterator end() { return m_Curve.end(); }

    // Replaces the keys, which must be sorted by time.
    void Assign(const KeyframeType* first, const KeyframeType* last);

    // Inserts before the first key whose time is not less than the new key's;
    // a key at that very time already present (or no memory for the key) makes
    // it return -1 and insert nothing.
    int AddKey(const KeyframeType& key);
    void RemoveKeys(iterator first, iterator last);
    // Drops keys whose time or value is infinite or NaN, keeping the order.
    void StripInvalidKeys();
    // Times times factor, slopes divided by it.
    void ScaleTime(float factor);

    // (first key's time, last key's time); (+infinity, -infinity) without keys.
    std::pair<float, float> GetRange() const;

    int32_t GetPreInfinity() const { return m_PreInfinity; }
    int32_t GetPostInfinity() const { return m_PostInfinity; }
    void SetPreInfinity(int32_t mode)
    {
        m_PreInfinity = mode;
        InvalidateCache();
    }
    void SetPostInfinity(int32_t mode)
    {
        m_PostInfinity = mode;
        InvalidateCache();
    }
    int32_t GetRotationOrder() const { return m_RotationOrder; }
    void SetRotationOrder(int32_t order) { m_RotationOrder = order; }

    // Both caches, for tests and diagnostics.
    const Cache& GetEvaluationCache() const { return m_EvaluationCache; }
    const Cache& GetClampCache() const { return m_ClampCache; }

private:
    void FindSegment(float t, int hint, int& left, int& right) const;
    void CalculateCache(Cache& cache, int left, int right, float timeOffset) const;
    void SetConstantCache(Cache& cache, int index, float start, float end) const;
    float WrapTime(float t) const;
    T EvaluateWithoutCache(float t) const;
    T EvaluateFloat(float t) const;

    mutable Cache m_EvaluationCache;
    mutable Cache m_ClampCache;
    KeyframeContainer m_Curve;
    int32_t m_PreInfinity;
    int32_t m_PostInfinity;
    int32_t m_RotationOrder;
};

typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVector3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuaternion;

extern template struct KeyframeTpl<float>;
extern template struct KeyframeTpl<Vector3f>;
extern template struct KeyframeTpl<Quaternionf>;
extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;
