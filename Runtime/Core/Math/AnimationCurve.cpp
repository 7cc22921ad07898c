/*
 * Evaluates keyframe curves as one cubic per component and remembers the last segment's polynomial
 * in a cache. Evaluate leads to EvaluateFloat for one component and to EvaluateClamp for more; on
 * a cache miss these find the two keys around the time with FindSegment, or take an end key, then
 * fill the cache and read the result from it. EvaluateFloat passes ping-pong and unknown wrap
 * modes to EvaluateWithoutCache, which writes no cache. Lookups need keys sorted by time, and key
 * edits must drop both caches, because a cached cubic does not notice that its keys changed.
 */
#include "Runtime/Core/Math/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Components of the curve value types, so that one implementation serves the
// three curves: each component is a cubic of its own.
template <class T>
struct CurveValueTraits;

template <>
struct CurveValueTraits<float>
{
    static constexpr int kCount = 1;
    static float& Get(float& v, int) { return v; }
    static float Get(const float& v, int) { return v; }
    static float Zero() { return 0.0f; }
};

template <>
struct CurveValueTraits<Vector3f>
{
    static constexpr int kCount = 3;
    static float& Get(Vector3f& v, int i) { return v[i]; }
    static float Get(const Vector3f& v, int i) { return v[i]; }
    static Vector3f Zero() { return Vector3f(0, 0, 0); }
};

// The four components are interpolated independently and nothing here normalises the result, so
// between two unit keys it is in general not of unit length.
template <>
struct CurveValueTraits<Quaternionf>
{
    static constexpr int kCount = 4;
    static float& Get(Quaternionf& v, int i) { return v[i]; }
    static float Get(const Quaternionf& v, int i) { return v[i]; }
    static Quaternionf Zero() { return Quaternionf(0, 0, 0, 0); }
};

template <class T>
bool IsFiniteValue(const T& v)
{
    for (int i = 0; i < CurveValueTraits<T>::kCount; ++i)
        if (!std::isfinite(CurveValueTraits<T>::Get(v, i)))
            return false;
    return true;
}

template <class T>
T EvaluateCache(const typename AnimationCurveTpl<T>::Cache& cache, float t)
{
    typedef CurveValueTraits<T> Traits;
    const float x = t - cache.time;
    T result = Traits::Zero();
    for (int i = 0; i < Traits::kCount; ++i)
    {
        const float a = Traits::Get(cache.coeff[0], i);
        const float b = Traits::Get(cache.coeff[1], i);
        const float c = Traits::Get(cache.coeff[2], i);
        const float d = Traits::Get(cache.coeff[3], i);
        Traits::Get(result, i) = d + x * (c + x * (b + x * a));
    }
    return result;
}

// Moves the cached segment's start to newStart, keeping its polynomial: the
// cubic is re-expanded around the new start.
template <class T>
void MoveCacheStart(typename AnimationCurveTpl<T>::Cache& cache, float newStart)
{
    typedef CurveValueTraits<T> Traits;
    const float delta = newStart - cache.time;
    for (int i = 0; i < Traits::kCount; ++i)
    {
        // The old coefficients are copied out first, because the new c and d still need the old b
        // and c. Moving x^2 (b = 1) by delta 1 gives c = 2 and d = 1, which is (x + 1)^2; a stays
        // the same under any shift.
        const float a = Traits::Get(cache.coeff[0], i);
        const float b = Traits::Get(cache.coeff[1], i);
        const float c = Traits::Get(cache.coeff[2], i);
        const float d = Traits::Get(cache.coeff[3], i);
        Traits::Get(cache.coeff[1], i) = b + 3.0f * a * delta;
        Traits::Get(cache.coeff[2], i) = c + delta * (2.0f * b + 3.0f * a * delta);
        Traits::Get(cache.coeff[3], i) = d + delta * (c + delta * (b + delta * a));
    }
    cache.time = newStart;
}

// The range is half open, so a time equal to timeEnd misses and gets the segment that starts
// there. NaN fails both comparisons and misses as well.
template <class T>
bool CacheCovers(const typename AnimationCurveTpl<T>::Cache& cache, float t)
{
    return t >= cache.time && t < cache.timeEnd;
}
} // namespace

template <class T>
KeyframeTpl<T>::KeyframeTpl()
    : time(0.0f), value(CurveValueTraits<T>::Zero()), inSlope(CurveValueTraits<T>::Zero()),
      outSlope(CurveValueTraits<T>::Zero())
{
}

template <class T>
KeyframeTpl<T>::KeyframeTpl(float inTime, const T& inValue)
    : time(inTime), value(inValue), inSlope(CurveValueTraits<T>::Zero()), outSlope(CurveValueTraits<T>::Zero())
{
}

template <class T>
void AnimationCurveTpl<T>::Cache::Invalidate()
{
    // The index is only a search hint. FindSegment checks it against the key count and the key
    // times, so a reset one can cost a longer search but not a wrong segment.
    index = 0;
    time = kInfinity;
    // With the end at 0, even t = +infinity, which passes the start test, misses an empty cache.
    timeEnd = 0.0f;
    for (T& c : coeff)
        c = CurveValueTraits<T>::Zero();
}

template <class T>
AnimationCurveTpl<T>::AnimationCurveTpl()
    : m_PreInfinity(kInternalClamp), m_PostInfinity(kInternalClamp), m_RotationOrder(4)
{
}

template <class T>
void AnimationCurveTpl<T>::InvalidateCache()
{
    m_EvaluationCache.Invalidate();
    m_ClampCache.Invalidate();
}

template <class T>
void AnimationCurveTpl<T>::Assign(const KeyframeType* first, const KeyframeType* last)
{
    m_Curve.assign(first, last);
    InvalidateCache();
}

template <class T>
int AnimationCurveTpl<T>::AddKey(const KeyframeType& key)
{
    // Done before the duplicate test, so the caches are dropped even when no key is added.
    InvalidateCache();
    // The first key not earlier than the new one is the only place a duplicate can be, given
    // sorted keys, and also the insert position: adding time 2 to times 0, 1, 3 returns index 2.
    auto at = std::lower_bound(m_Curve.begin(), m_Curve.end(), key,
                               [](const KeyframeType& a, const KeyframeType& b) { return a.time < b.time; });
    if (at != m_Curve.end() && at->time == key.time)
        return -1;
    // A failed insert shows only as an unchanged key count, so the count is taken beforehand.
    const size_t countBefore = m_Curve.size();
    at = m_Curve.insert(at, key);
    if (m_Curve.size() == countBefore)
        return -1; // no memory: the manager has reported it
    return int(at - m_Curve.begin());
}

template <class T>
void AnimationCurveTpl<T>::RemoveKeys(iterator first, iterator last)
{
    InvalidateCache();
    m_Curve.erase(first, last);
}

template <class T>
void AnimationCurveTpl<T>::StripInvalidKeys()
{
    InvalidateCache();
    // Slopes are not tested, since an infinite slope is a valid step marker. remove_if only moves
    // the kept keys forward; erase then cuts off the tail.
    m_Curve.erase(std::remove_if(m_Curve.begin(), m_Curve.end(),
                                 [](const KeyframeType& key)
                                 { return !std::isfinite(key.time) || !IsFiniteValue(key.value); }),
                  m_Curve.end());
}

// Slopes are value per time, so dividing them keeps the curve's shape: a gap of 1 with slope 3
// becomes a gap of 2 with slope 1.5 for factor 2, and the product stays 3. The factor must be
// positive: zero would divide by zero, and a negative one would reverse the key order that the
// searches need.
template <class T>
void AnimationCurveTpl<T>::ScaleTime(float factor)
{
    typedef CurveValueTraits<T> Traits;
    InvalidateCache();
    for (KeyframeType& key : m_Curve)
    {
        key.time *= factor;
        for (int i = 0; i < Traits::kCount; ++i)
        {
            Traits::Get(key.inSlope, i) /= factor;
            Traits::Get(key.outSlope, i) /= factor;
        }
    }
}

template <class T>
std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    // The reversed infinities are neutral when ranges are merged by minimum and maximum.
    if (m_Curve.empty())
        return std::make_pair(kInfinity, -kInfinity);
    return std::make_pair(m_Curve.front().time, m_Curve.back().time);
}

// Finds the last key at or before t and the one after it, trying three segments from hint on
// before a binary search. The curve must have at least one key, or right becomes -1. At or after
// the last key both results are that key.
template <class T>
void AnimationCurveTpl<T>::FindSegment(float t, int hint, int& left, int& right) const
{
    const int count = int(m_Curve.size());
    if (hint != -1 && hint >= 0 && hint < count)
    {
        if (t > m_Curve[size_t(hint)].time)
        {
            // Playback forward usually stays in the segment or enters a near one. With times 0, 1,
            // 2, 3, 4, hint 2 and t = 3.5, step 0 fails against 3 and step 1 passes against 4,
            // giving keys 3 and 4.
            for (int i = 0; i < 3; ++i)
            {
                if (hint + i + 1 < count && t < m_Curve[size_t(hint + i + 1)].time)
                {
                    left = hint + i;
                    right = std::min(hint + i + 1, count - 1);
                    return;
                }
            }
        }
        else
        {
            // The same walk towards earlier keys: from hint 2 with times 0, 1, 2 and t = 0.5, the
            // third step reaches key 0 and gives keys 0 and 1.
            for (int i = 0; i < 3; ++i)
            {
                if (hint - i >= 0 && t >= m_Curve[size_t(hint - i)].time)
                {
                    left = hint - i;
                    right = std::min(hint - i + 1, count - 1);
                    return;
                }
            }
        }
    }
    // n = number of keys at or before t.
    const auto after = std::upper_bound(m_Curve.begin(), m_Curve.end(), t,
                                        [](float time, const KeyframeType& key) { return time < key.time; });
    // With times 0, 1, 2, t = 1 gives n = 2 and keys 1 and 2; t = 2 gives n = 3 and key 2 twice.
    const int n = int(after - m_Curve.begin());
    // A time before every key (NaN, or rounding of a wrapped time) uses the
    // first segment rather than a key before the first.
    left = std::max(n - 1, 0);
    right = std::min(n, count - 1);
}

// Converts the Hermite segment between two keys to powers of the time since its start. timeOffset
// moves the cached range, not the shape, into the cycle that the caller's unwrapped time lies in,
// so later times in that cycle hit without wrapping again.
template <class T>
void AnimationCurveTpl<T>::CalculateCache(Cache& cache, int left, int right, float timeOffset) const
{
    typedef CurveValueTraits<T> Traits;
    const KeyframeType& l = m_Curve[size_t(left)];
    const KeyframeType& r = m_Curve[size_t(right)];
    cache.index = left;
    cache.time = l.time + timeOffset;
    cache.timeEnd = r.time + timeOffset;

    // Keeps the divisions below finite when both keys share a time or are the same key. timeEnd
    // still comes from the real times, so such a segment covers no time and is not reused.
    float dx = r.time - l.time;
    if (dx < 0.0001f)
        dx = 0.0001f;
    const float dx2 = dx * dx;
    const float dx3 = dx2 * dx;

    // Quaternion curves step as a whole when any component steps.
    bool stepAll = false;
    if (Traits::kCount == 4)
    {
        for (int i = 0; i < Traits::kCount; ++i)
            if (Traits::Get(l.outSlope, i) == kInfinity || Traits::Get(r.inSlope, i) == kInfinity)
                stepAll = true;
    }

    for (int i = 0; i < Traits::kCount; ++i)
    {
        const float m1 = Traits::Get(l.outSlope, i);
        const float m2 = Traits::Get(r.inSlope, i);
        const float dy = Traits::Get(r.value, i) - Traits::Get(l.value, i);
        float& a = Traits::Get(cache.coeff[0], i);
        float& b = Traits::Get(cache.coeff[1], i);
        float& c = Traits::Get(cache.coeff[2], i);
        float& d = Traits::Get(cache.coeff[3], i);
        d = Traits::Get(l.value, i);
        // Tested before the formulas, which would turn an infinite slope into infinities or NaN. d
        // already holds the left value, so zeroing the rest holds it over the whole segment.
        if (stepAll || m1 == kInfinity || m2 == kInfinity)
        {
            a = b = c = 0.0f;
            continue;
        }
        // c fixes the slope at the start; a and b make the cubic arrive at the right value with
        // slope m2. Values 0 and 4 over dx = 2 with zero slopes give a = -1 and b = 3, and at x =
        // 2 the result is -8 + 12 = 4.
        a = (dx * m1 + dx * m2 - 2.0f * dy) / dx3;
        b = (3.0f * dy - 2.0f * dx * m1 - dx * m2) / dx2;
        c = m1;
    }
}

template <class T>
void AnimationCurveTpl<T>::SetConstantCache(Cache& cache, int index, float start, float end) const
{
    cache.index = index;
    cache.time = start;
    cache.timeEnd = end;
    cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = CurveValueTraits<T>::Zero();
    cache.coeff[3] = m_Curve[size_t(index)].value;
}

// Maps a time beyond the keys back between them by the wrap mode of that side; times from first to
// last inclusive pass unchanged. Needs at least one key.
template <class T>
float AnimationCurveTpl<T>::WrapTime(float t) const
{
    const float first = m_Curve.front().time;
    const float last = m_Curve.back().time;
    const float range = last - first;
    int32_t mode;
    if (t < first)
        mode = m_PreInfinity;
    else if (t > last)
        mode = m_PostInfinity;
    else
        return t;

    // Keys that share one time leave nothing to wrap over.
    if (mode == kInternalClamp || !(range > 0.0f))
        return t < first ? first : last;
    const float offset = t - first;
    // A triangle wave of period 2 * range. For keys from 0 to 2, t = 3 gives 2 - |3 - 0 - 2| = 1,
    // and t = 5 gives 2 - |5 - 4 - 2| = 1.
    if (mode == kInternalPingPong)
        return first + (range - std::fabs((offset - 2.0f * range * std::floor(offset / (2.0f * range))) - range));
    // floor rounds down for negative offsets too, so times before the first key wrap upwards: with
    // keys from 1 to 3, t = 0 gives 1 - 1 + 2 = 2.
    return first + offset - range * std::floor(offset / range); // repeat, and any unknown mode
}

// Uses the Hermite weights directly on a wrapped time. The evaluation cache lends its index as a
// hint but is not written: a mirrored ping-pong cycle runs a segment backwards, which a time
// offset cannot express.
template <class T>
T AnimationCurveTpl<T>::EvaluateWithoutCache(float t) const
{
    typedef CurveValueTraits<T> Traits;
    if (m_Curve.size() == 1)
        return m_Curve.front().value;

    const float wrapped = WrapTime(t);
    int left, right;
    FindSegment(wrapped, m_EvaluationCache.index, left, right);
    const KeyframeType& l = m_Curve[size_t(left)];
    const KeyframeType& r = m_Curve[size_t(right)];

    const float dx = r.time - l.time;
    float s = 0.0f;
    if (dx != 0.0f)
        s = (wrapped - l.time) / dx;
    // Weights for left value, left slope, right slope and right value: at s = 0.5 they are 0.5,
    // 0.125, -0.125 and 0.5.
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h1 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h2 = s3 - 2.0f * s2 + s;
    const float h3 = s3 - s2;
    const float h4 = 3.0f * s2 - 2.0f * s3;

    T result = Traits::Zero();
    for (int i = 0; i < Traits::kCount; ++i)
    {
        const float outSlope = Traits::Get(l.outSlope, i);
        const float inSlope = Traits::Get(r.inSlope, i);
        const float lv = Traits::Get(l.value, i);
        if (outSlope == kInfinity || inSlope == kInfinity)
        {
            Traits::Get(result, i) = lv;
            continue;
        }
        // Slopes are per unit of time while s runs from 0 to 1, hence the factor dx. With dx = 0,
        // s is 0 as well and the left value comes out.
        const float m1 = dx != 0.0f ? outSlope * dx : 0.0f;
        const float m2 = dx != 0.0f ? inSlope * dx : 0.0f;
        Traits::Get(result, i) = lv * h1 + m1 * h2 + m2 * h3 + Traits::Get(r.value, i) * h4;
    }
    return result;
}

template <class T>
T AnimationCurveTpl<T>::EvaluateFloat(float t) const
{
    const int count = int(m_Curve.size());
    if (count == 1)
        return m_Curve.front().value;
    // Testing the cache before the empty case works only because key edits invalidate it; an
    // invalidated cache covers no time.
    if (CacheCovers<T>(m_EvaluationCache, t))
        return EvaluateCache<T>(m_EvaluationCache, t);
    if (count == 0)
        return CurveValueTraits<T>::Zero();

    const float first = m_Curve.front().time;
    const float last = m_Curve.back().time;
    const float range = last - first;
    int left, right;

    // The last key's own time counts as beyond the curve, so a repeating curve starts over there
    // and gives the first key's value.
    if (t >= last)
    {
        if (m_PostInfinity == kInternalRepeat)
        {
            float wrapped = first + (t - first) - range * std::floor((t - first) / range);
            // Also catches NaN, from a curve whose keys share one time.
            if (!(wrapped >= first))
                wrapped = first;
            // Rounding can land the wrapped time just past the last key.
            if (wrapped > last)
                wrapped = last;
            FindSegment(wrapped, m_EvaluationCache.index, left, right);
            // With keys at 0 and 2, t = 5 wraps to 1 and the offset 4 caches the segment for 4 to
            // 6, so t = 5.5 is then a hit.
            CalculateCache(m_EvaluationCache, left, right, t - wrapped);
            // The shifted segment may round to start just before the last
            // key: the times before it belong to the curve itself, which a
            // later evaluation there must not read from this cache.
            if (m_EvaluationCache.time < last)
                MoveCacheStart<T>(m_EvaluationCache, last);
            return EvaluateCache<T>(m_EvaluationCache, t);
        }
        if (m_PostInfinity == kInternalClamp)
        {
            SetConstantCache(m_EvaluationCache, count - 1, last, kInfinity);
            // Read directly, since for t = +infinity the polynomial would multiply infinity by
            // zero.
            return m_EvaluationCache.coeff[3];
        }
        return EvaluateWithoutCache(t);
    }
    if (t < first)
    {
        if (m_PreInfinity == kInternalRepeat)
        {
            // With keys at 0 and 2, t = -1 gives floor(-0.5) = -1 and wraps to 1; the offset -2
            // then places the segment at -2 to 0.
            float wrapped = first + (t - first) - range * std::floor((t - first) / range);
            if (!(wrapped >= first))
                wrapped = first;
            FindSegment(wrapped, m_EvaluationCache.index, left, right);
            CalculateCache(m_EvaluationCache, left, right, t - wrapped);
            // The shifted segment may round to end just past the first key:
            // the first key and what follows belong to the curve itself.
            m_EvaluationCache.timeEnd = std::min(m_EvaluationCache.timeEnd, first);
            return EvaluateCache<T>(m_EvaluationCache, t);
        }
        if (m_PreInfinity == kInternalClamp)
        {
            // A start of -infinity would make x infinite on later hits and turn the zero
            // coefficients into NaN, so the range reaches back a finite distance. An earlier time
            // misses and refills the cache.
            SetConstantCache(m_EvaluationCache, 0, t - 1000.0f, first);
            return m_EvaluationCache.coeff[3];
        }
        return EvaluateWithoutCache(t);
    }

    FindSegment(t, m_EvaluationCache.index, left, right);
    CalculateCache(m_EvaluationCache, left, right, 0.0f);
    return EvaluateCache<T>(m_EvaluationCache, t);
}

// Ignores the wrap modes and keeps a cache of its own, because beyond the keys the evaluation
// cache may hold a repeated segment where this must give the end value.
template <class T>
T AnimationCurveTpl<T>::EvaluateClamp(float t) const
{
    const int count = int(m_Curve.size());
    if (count == 0)
        return CurveValueTraits<T>::Zero();
    if (count == 1)
        return m_Curve.front().value;
    if (CacheCovers<T>(m_ClampCache, t))
        return EvaluateCache<T>(m_ClampCache, t);

    const float first = m_Curve.front().time;
    const float last = m_Curve.back().time;
    // A time equal to last goes on to FindSegment, which gives the last key twice; x is then 0 and
    // the key's value results.
    if (t > last)
    {
        SetConstantCache(m_ClampCache, count - 1, last, kInfinity);
        return m_ClampCache.coeff[3];
    }
    if (t < first)
    {
        SetConstantCache(m_ClampCache, 0, t - 1000.0f, first);
        return m_ClampCache.coeff[3];
    }
    int left, right;
    FindSegment(t, m_ClampCache.index, left, right);
    CalculateCache(m_ClampCache, left, right, 0.0f);
    return EvaluateCache<T>(m_ClampCache, t);
}

template <class T>
T AnimationCurveTpl<T>::Evaluate(float t) const
{
    if constexpr (CurveValueTraits<T>::kCount == 1)
        return EvaluateFloat(t);
    else
        return EvaluateClamp(t);
}

// The template bodies are visible only here, so each value type needs its traits above, its
// instantiations here and the matching extern declarations in the header.
template struct KeyframeTpl<float>;
template struct KeyframeTpl<Vector3f>;
template struct KeyframeTpl<Quaternionf>;
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
