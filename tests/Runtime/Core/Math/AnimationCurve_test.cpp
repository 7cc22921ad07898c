#include "Runtime/Core/Math/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
const float kInf = std::numeric_limits<float>::infinity();

Keyframe Key(float time, float value, float inSlope = 0, float outSlope = 0)
{
    Keyframe k(time, value);
    k.inSlope = inSlope;
    k.outSlope = outSlope;
    return k;
}

AnimationCurve MakeCurve(std::vector<Keyframe> keys, int pre = kInternalClamp, int post = kInternalClamp)
{
    AnimationCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    curve.SetPreInfinity(pre);
    curve.SetPostInfinity(post);
    return curve;
}

// The cubic Hermite segment from its textbook basis.
float Hermite(const Keyframe& l, const Keyframe& r, float t)
{
    const float dx = r.time - l.time;
    const float s = (t - l.time) / dx;
    const float h00 = 2 * s * s * s - 3 * s * s + 1, h10 = s * s * s - 2 * s * s + s;
    const float h01 = -2 * s * s * s + 3 * s * s, h11 = s * s * s - s * s;
    return h00 * l.value + h10 * dx * l.outSlope + h01 * r.value + h11 * dx * r.inSlope;
}

float Smooth(float s)
{
    return 3 * s * s - 2 * s * s * s;
} // keys (0, 0), (1, 1), slopes 0
} // namespace

TEST(AnimationCurve, SegmentsConstantLinearAndHermite)
{
    const std::vector<Keyframe> keys = {Key(0, 5, 0, kInf), Key(1, 7, 2, 2), Key(3, 11, 2, -1.5f), Key(4.5f, 2, 3, 0)};
    AnimationCurve curve = MakeCurve(keys);
    for (float t = 0; t < 4.5f; t += 0.05f)
    {
        float expected;
        if (t < 1)
            expected = 5; // step: holds the left value
        else if (t < 3)
            expected = 7 + 2 * (t - 1); // slopes equal to the chord: a straight line
        else
            expected = Hermite(keys[2], keys[3], t);
        EXPECT_NEAR(curve.Evaluate(t), expected, 2e-4f) << t;
        EXPECT_NEAR(curve.EvaluateClamp(t), expected, 2e-4f) << t;
    }
    // Random order of times exercises the hint search in both directions.
    std::mt19937 random(1);
    AnimationCurve fresh = MakeCurve(keys);
    for (int i = 0; i < 300; ++i)
    {
        const float t = std::uniform_real_distribution<float>(-1, 6)(random);
        const AnimationCurve uncached = MakeCurve(keys);
        EXPECT_FLOAT_EQ(fresh.Evaluate(t), uncached.Evaluate(t)) << t;
    }
}

TEST(AnimationCurve, WrapModes)
{
    struct Case
    {
        int mode;
        float t;
        float expected;
    };
    const Case cases[] = {
        {kInternalClamp, 0.5f, 0.5f},
        {kInternalClamp, 1, 1},
        {kInternalClamp, 7, 1},
        {kInternalClamp, -3, 0},
        {kInternalRepeat, 1, 0},
        {kInternalRepeat, 1.25f, Smooth(0.25f)},
        {kInternalRepeat, 3.5f, 0.5f},
        {kInternalRepeat, -0.75f, Smooth(0.25f)},
        {kInternalRepeat, -2, 0},
        {kInternalPingPong, 1, 1},
        {kInternalPingPong, 1.25f, Smooth(0.75f)},
        {kInternalPingPong, 2.25f, Smooth(0.25f)},
        {kInternalPingPong, -0.25f, Smooth(0.25f)},
        {kInternalPingPong, -1.5f, 0.5f},
        {7, 1.25f, Smooth(0.25f)}, // unknown modes repeat
    };
    for (const Case& c : cases)
    {
        const AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 1)}, c.mode, c.mode);
        EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-5f) << "mode " << c.mode << " t " << c.t;
        // Twice: the second evaluation may come from the cache.
        EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-5f) << "mode " << c.mode << " t " << c.t;
        EXPECT_NEAR(curve.EvaluateClamp(c.t), c.t <= 0 ? 0 : c.t >= 1 ? 1 : Smooth(c.t), 1e-5f);
    }
}

TEST(AnimationCurve, ClampCachesCoverTheEnds)
{
    const AnimationCurve curve = MakeCurve({Key(0, 3), Key(1, 4)});
    EXPECT_EQ(curve.Evaluate(-5), 3);
    EXPECT_EQ(curve.GetEvaluationCache().time, -1005.0f);
    EXPECT_EQ(curve.GetEvaluationCache().timeEnd, 0.0f);
    EXPECT_EQ(curve.Evaluate(-5.5f), 3);
    EXPECT_EQ(curve.GetEvaluationCache().time, -1005.0f); // a hit leaves it as it was
    EXPECT_EQ(curve.Evaluate(-2000), 3);
    EXPECT_EQ(curve.GetEvaluationCache().time, -3000.0f); // refilled

    EXPECT_EQ(curve.Evaluate(9), 4);
    EXPECT_EQ(curve.GetEvaluationCache().time, 1.0f);
    EXPECT_EQ(curve.GetEvaluationCache().timeEnd, kInf);
    EXPECT_EQ(curve.EvaluateClamp(1e30f), 4);
    EXPECT_EQ(curve.GetClampCache().timeEnd, kInf);
}

TEST(AnimationCurve, DegenerateCurvesStayFinite)
{
    EXPECT_EQ(AnimationCurve().Evaluate(1), 0);
    EXPECT_EQ(AnimationCurve().GetRange(), std::make_pair(kInf, -kInf));
    EXPECT_EQ(MakeCurve({Key(2, 9)}).Evaluate(-100), 9);

    // Two keys at one time: the cache widens the span instead of dividing by 0.
    for (int mode : {kInternalClamp, kInternalRepeat, kInternalPingPong})
    {
        const AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 1), Key(1, 2), Key(2, 3)}, mode, mode);
        for (float t = -3; t < 5; t += 0.125f)
            EXPECT_TRUE(std::isfinite(curve.Evaluate(t))) << "mode " << mode << " t " << t;
        const AnimationCurve stacked = MakeCurve({Key(1, 5), Key(1, 6)}, mode, mode);
        for (float t : {-4.0f, 0.5f, 1.0f, 3.0f})
            EXPECT_TRUE(std::isfinite(stacked.Evaluate(t))) << "mode " << mode << " t " << t;
    }
    // Unwrapped evaluation of a zero-length segment gives its left key.
    EXPECT_EQ(MakeCurve({Key(1, 5), Key(1, 6)}, kInternalPingPong, kInternalPingPong).Evaluate(1), 5);

    // A NaN time must not index before the first key.
    const AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 1)}, kInternalPingPong, kInternalRepeat);
    curve.Evaluate(std::nanf(""));
    curve.EvaluateClamp(std::nanf(""));
}

TEST(AnimationCurve, EditingKeys)
{
    AnimationCurve curve = MakeCurve({Key(0, 0), Key(2, 2)});
    EXPECT_EQ(curve.Evaluate(1), 1);
    EXPECT_EQ(curve.AddKey(Key(1, 10)), 1);
    EXPECT_EQ(curve.Evaluate(1), 10); // the cache went with the change
    EXPECT_EQ(curve.AddKey(Key(1, 20)), -1);
    EXPECT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(1).value, 10);
    EXPECT_EQ(curve.AddKey(Key(5, 1)), 3);
    EXPECT_EQ(curve.AddKey(Key(-1, 1)), 0);

    curve.RemoveKeys(curve.begin() + 1, curve.begin() + 3);
    EXPECT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetRange(), std::make_pair(-1.0f, 5.0f));

    AnimationCurve scaled = MakeCurve({Key(0, 0, 0, 4), Key(2, 2, 1, 1)});
    scaled.Evaluate(1);
    scaled.ScaleTime(2);
    EXPECT_EQ(scaled.GetKey(1).time, 4);
    EXPECT_EQ(scaled.GetKey(0).outSlope, 2);
    EXPECT_EQ(scaled.GetKey(1).inSlope, 0.5f);
    EXPECT_NEAR(scaled.Evaluate(2), MakeCurve({Key(0, 0, 0, 4), Key(2, 2, 1, 1)}).Evaluate(1), 1e-6f);

    AnimationCurve invalid = MakeCurve({Key(0, 1), Key(std::nanf(""), 2), Key(2, 3), Key(3, kInf)});
    invalid.StripInvalidKeys();
    ASSERT_EQ(invalid.GetKeyCount(), 2);
    EXPECT_EQ(invalid.GetKey(0).time, 0);
    EXPECT_EQ(invalid.GetKey(1).time, 2);

    const AnimationCurve defaults;
    EXPECT_EQ(defaults.GetPreInfinity(), kInternalClamp);
    EXPECT_EQ(defaults.GetPostInfinity(), kInternalClamp);
    EXPECT_EQ(defaults.GetRotationOrder(), 4);
}

TEST(AnimationCurve, VectorCurvesStepPerComponent)
{
    KeyframeTpl<Vector3f> a(0, Vector3f(0, 0, 0)), b(1, Vector3f(1, 2, 3));
    a.outSlope = Vector3f(0, kInf, 0);
    AnimationCurveVector3 curve;
    const KeyframeTpl<Vector3f> keys[] = {a, b};
    curve.Assign(keys, keys + 2);
    const Vector3f mid = curve.Evaluate(0.5f);
    EXPECT_NEAR(mid.x, 0.5f, 1e-6f);
    EXPECT_EQ(mid.y, 0.0f); // only y steps
    EXPECT_NEAR(mid.z, 1.5f, 1e-5f);
    EXPECT_EQ(curve.Evaluate(9), Vector3f(1, 2, 3));
    EXPECT_EQ(curve.Evaluate(-9), Vector3f(0, 0, 0));

    // One stepping component stops the whole quaternion.
    KeyframeTpl<Quaternionf> qa(0, Quaternionf(0, 0, 0, 1)), qb(1, Quaternionf(0, 1, 0, 0));
    qa.outSlope.w = kInf;
    AnimationCurveQuaternion rotation;
    const KeyframeTpl<Quaternionf> qkeys[] = {qa, qb};
    rotation.Assign(qkeys, qkeys + 2);
    EXPECT_EQ(rotation.Evaluate(0.5f), Quaternionf(0, 0, 0, 1));
    qa.outSlope.w = 0;
    const KeyframeTpl<Quaternionf> smooth[] = {qa, qb};
    rotation.Assign(smooth, smooth + 2);
    const Quaternionf blended = rotation.Evaluate(0.5f); // not normalised
    EXPECT_NEAR(blended.y, 0.5f, 1e-6f);
    EXPECT_NEAR(blended.w, 0.5f, 1e-6f);
    EXPECT_EQ(KeyframeTpl<Quaternionf>().inSlope, Quaternionf(0, 0, 0, 0));
}

TEST(AnimationCurve, RepeatCachesStopAtTheFirstAndLastKey)
{
    // A time wrapped by repeat lands in some segment; the cache built for
    // it must not reach over the curve's own ends, where the unwrapped
    // curve takes over: right after an earlier (or later) time, the first
    // and last keys still read their own values.
    const std::vector<Keyframe> keys = {Key(0.1f, -2.02321f, 0, 1.7f), Key(0.37f, 1.25f, -0.4f, 0.3f),
                                        Key(1.3f, 0.658761f, 2.1f, 0)};
    std::mt19937 random(4);
    int wrongFirst = 0, wrongLast = 0;
    for (int i = 0; i < 4000; ++i)
    {
        AnimationCurve curve = MakeCurve(keys, kInternalRepeat, kInternalRepeat);
        const float before = keys.front().time - std::uniform_real_distribution<float>(0.0f, 40.0f)(random);
        curve.Evaluate(before);
        if (curve.Evaluate(keys.front().time) != keys.front().value)
            ++wrongFirst;
        const float after = keys.back().time + std::uniform_real_distribution<float>(0.0f, 40.0f)(random);
        curve.Evaluate(after);
        const float justBefore = std::nextafter(keys.back().time, 0.0f);
        const AnimationCurve uncached = MakeCurve(keys, kInternalRepeat, kInternalRepeat);
        if (curve.Evaluate(justBefore) != uncached.Evaluate(justBefore))
            ++wrongLast;
    }
    EXPECT_EQ(wrongFirst, 0);
    EXPECT_EQ(wrongLast, 0);
}

namespace
{
// The curve worked in double precision, from the keys alone: repeat wraps
// both ends, the segment's cubic from its Hermite basis, a step holding the
// left key.
double RepeatedHermite(const std::vector<Keyframe>& keys, double t)
{
    const double first = keys.front().time, last = keys.back().time, range = last - first;
    if (t < first || t >= last)
        t = first + (t - first) - range * std::floor((t - first) / range);
    size_t left = 0;
    while (left + 2 < keys.size() && t >= keys[left + 1].time)
        ++left;
    const Keyframe &l = keys[left], &r = keys[left + 1];
    if (l.outSlope == kInf || r.inSlope == kInf)
        return l.value;
    const double dx = double(r.time) - l.time, s = (t - l.time) / dx;
    const double h00 = 2 * s * s * s - 3 * s * s + 1, h10 = s * s * s - 2 * s * s + s;
    const double h01 = -2 * s * s * s + 3 * s * s, h11 = s * s * s - s * s;
    return h00 * l.value + h10 * dx * l.outSlope + h01 * r.value + h11 * dx * r.inSlope;
}

// Two to five keys from `first` on, gaps of 0.05 to 1, some slopes steps.
std::vector<Keyframe> RandomKeys(std::mt19937& random, float first)
{
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<Keyframe> keys;
    float time = first;
    for (int i = 0, count = 2 + int(random() % 4); i < count; ++i, time += 0.05f + unit(random))
        keys.push_back(Key(time, unit(random) * 6 - 3, random() % 8 == 0 ? kInf : unit(random) * 4 - 2,
                           random() % 8 == 0 ? kInf : unit(random) * 4 - 2));
    return keys;
}
} // namespace

TEST(AnimationCurve, ARepeatCacheBeyondTheLastKeyLeavesTheTimesBeforeItToTheCurve)
{
    // Keys (0.7, 0) and (1.7, 1), flat: t = 1.7173 repeats to 0.7173, whose
    // shifted segment rounds to start two float steps before 1.7. The
    // curve itself holds those times, worked by hand: 3s^2 - 2s^3 with s
    // just below 1 is 1, at s = 0.0173 it is 0.00088751.
    const float justBelowLast = std::nextafter(1.7f, 0.0f);
    for (int pre : {kInternalClamp, kInternalRepeat})
    {
        const AnimationCurve curve = MakeCurve({Key(0.7f, 0), Key(1.7f, 1)}, pre, kInternalRepeat);
        EXPECT_NEAR(curve.Evaluate(1.7173f), 0.00088751f, 1e-6f);
        EXPECT_NEAR(curve.Evaluate(justBelowLast), 1.0f, 1e-6f) << "pre " << pre;
        EXPECT_NEAR(curve.Evaluate(1.7173f), 0.00088751f, 1e-6f);
        EXPECT_NEAR(curve.Evaluate(1.7f), 0.0f, 1e-6f) << "the last key's time repeats to the first key";
        EXPECT_NEAR(curve.Evaluate(std::nextafter(1.7f, 0.0f)), 1.0f, 1e-6f);
    }

    // Random curves: after a time in a later period, the few floats just
    // before the last key still read the curve's own end.
    std::mt19937 random(11);
    int wrong = 0;
    for (int i = 0; i < 4000; ++i)
    {
        const std::vector<Keyframe> keys = RandomKeys(random, std::uniform_real_distribution<float>(-3, 3)(random));
        const AnimationCurve curve = MakeCurve(keys, kInternalRepeat, kInternalRepeat);
        const float last = keys.back().time, range = last - keys.front().time;
        const float later = last + std::uniform_real_distribution<float>(0, 0.05f)(random) * range;
        float t = last;
        for (int k = 0; k < 4; ++k)
        {
            curve.Evaluate(later);
            t = std::nextafter(t, -kInf);
            if (std::fabs(curve.Evaluate(t) - RepeatedHermite(keys, t)) > 1e-4)
                ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(AnimationCurve, RepeatSequencesFollowTheCurveWorkedInDoublePrecision)
{
    // As callers evaluate: forward and backward across periods, jumps
    // between the two wrapped sides, and times before the first key, on
    // curves whose first key is not at 0. The cache carries from one call
    // to the next; each value must still be the curve's, to float rounding
    // (times close to a key or a period end, where a float may fall on
    // either side of a step, are left out).
    std::mt19937 random(12);
    std::uniform_real_distribution<float> unit(0, 1);
    double worst = 0;
    for (int i = 0; i < 400; ++i)
    {
        const std::vector<Keyframe> keys = RandomKeys(random, unit(random) * 4 - 2);
        const AnimationCurve curve = MakeCurve(keys, kInternalRepeat, kInternalRepeat);
        const float first = keys.front().time, range = keys.back().time - first;
        for (int step = 0; step < 120; ++step)
        {
            float t;
            switch (i % 4)
            {
            case 0:
                t = first + (step * 0.041f - 2.0f) * range;
                break;
            case 1:
                t = first + (3.0f - step * 0.037f) * range;
                break;
            case 2:
                t = first + (step % 2 ? 1 + unit(random) * 3 : -unit(random) * 3) * range;
                break;
            default:
                t = first + (unit(random) * 8 - 4) * range;
                break;
            }
            const double wrapped = first + (t - first) - range * std::floor((double(t) - first) / range);
            bool nearAKey = false;
            for (const Keyframe& key : keys)
                nearAKey = nearAKey || std::fabs(wrapped - key.time) < 1e-5;
            if (nearAKey)
                continue;
            worst = std::max(worst, std::fabs(curve.Evaluate(t) - RepeatedHermite(keys, t)));
        }
    }
    EXPECT_LT(worst, 1e-4);
}
