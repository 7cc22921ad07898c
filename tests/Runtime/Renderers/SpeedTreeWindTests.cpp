// The trees' wind: curve sampling, the direction and strength transitions,
// gusts, the outputs, and the manager's per-frame targets from the sources.
#include <cmath>

#include "Runtime/Core/Pools/PoolAllocator.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Renderers/SpeedTreeWindManager.h"
#include "tests/Runtime/Renderers/RendererTestSupport.h"

namespace
{
// Compares by component with a small tolerance, since normalising and easing leave rounding
// errors.
void ExpectVector(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

void ExpectVector(const Vector4f& actual, const Vector4f& expected)
{
    ExpectVector(Vector3f(actual.x, actual.y, actual.z), Vector3f(expected.x, expected.y, expected.z));
    EXPECT_NEAR(actual.w, expected.w, 1e-5f);
}

// A wind blowing along direction at strength, arrived there at time 0.
void Settle(SpeedTreeWind& wind, const Vector3f& direction, float strength)
{
    // The transition times are set to zero so that the target is reached at once, then restored,
    // because later SetWindTarget calls in the tests depend on them.
    const float strengthTime = wind.parameters[kWindStrengthTransitionTime];
    const float directionTime = wind.parameters[kWindDirectionTransitionTime];
    wind.parameters[kWindStrengthTransitionTime] = 0;
    wind.parameters[kWindDirectionTransitionTime] = 0;
    // The first advance only fixes the time base. The second, at the same time, takes on the
    // target set in between without moving any oscillator.
    AdvanceWind(wind, true, 0.0);
    SetWindTarget(wind, direction, strength);
    AdvanceWind(wind, true, 0.0);
    wind.parameters[kWindStrengthTransitionTime] = strengthTime;
    wind.parameters[kWindDirectionTransitionTime] = directionTime;
}

// Ten samples cover strengths 0 to 1, so strength s falls at position 9s. For 0.5 that is 4.5,
// halfway between 16 and 25, which is 20.5; for 0.2 it is 1.8, giving 0.2 * 1 + 0.8 * 4 = 3.4.
// Strength 1.5 is clamped to the last sample.
TEST(SpeedTreeWind, CurvesAreSampledAtNinthsOfTheCombinedStrength)
{
    SpeedTreeWind wind;
    for (int i = 0; i < kWindCurveSamples; ++i)
        wind.parameters[kWindGlobalCurve + i] = float(i * i);
    const struct
    {
        float strength;
        float expected;
    } cases[] = {
        {0.0f, 0.0f}, {1.0f, 81.0f}, {0.5f, (16.0f + 25.0f) / 2}, {0.2f, 1.0f * 0.2f + 4.0f * 0.8f}, {1.5f, 81.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(SampleWindCurve(wind, kWindGlobalCurve, c.strength), c.expected, 1e-4f) << c.strength;
}

TEST(SpeedTreeWind, FirstAdvanceHoldsStillThenOscillatorsAndGroundMoveByTheStep)
{
    SpeedTreeWind wind;
    // Each oscillator gets a flat curve with its own speed, k + 1, so its movement does not depend
    // on the strength and mixed-up oscillators would show.
    for (int k = 0; k < kWindOscillatorCount; ++k)
        for (int i = 0; i < kWindCurveSamples; ++i)
            wind.parameters[kWindOscillatorSpeedCurves + k * kWindCurveSamples + i] = float(k + 1);
    wind.parameters[kWindGroundOffsetSpeed] = 0.5f;
    wind.parameters[kWindStrengthTransitionTime] = 0;
    wind.parameters[kWindDirectionTransitionTime] = 0;
    SetWindTarget(wind, Vector3f(0.6f, 0.8f, 0), 1.0f);
    // The first advance has no earlier time to measure from, so it must not count the 5 seconds as
    // a step.
    AdvanceWind(wind, true, 5.0);
    for (int k = 0; k < kWindOscillatorCount; ++k)
        EXPECT_EQ(wind.oscillatorTimes[k], 0.0f) << k;
    EXPECT_EQ(wind.groundOffset.x, 0.0f);

    AdvanceWind(wind, true, 7.0);
    // The step is 7 - 5 = 2 seconds, so oscillator k moves by 2 * (k + 1). The ground moves 2 *
    // 0.5 = 1 along the direction, giving (0.6, 0.8).
    for (int k = 0; k < kWindOscillatorCount; ++k)
        EXPECT_FLOAT_EQ(wind.oscillatorTimes[k], 2.0f * float(k + 1)) << k;
    EXPECT_FLOAT_EQ(wind.groundOffset.x, 2.0f * 0.5f * 0.6f);
    EXPECT_FLOAT_EQ(wind.groundOffset.y, 2.0f * 0.5f * 0.8f);

    // A wind that is not enabled only takes the time.
    AdvanceWind(wind, false, 9.0);
    // Keeping the time current means that a wind enabled later does not make up for the idle
    // period in one large step.
    EXPECT_EQ(wind.lastUpdateTime, 9.0);
    EXPECT_FLOAT_EQ(wind.oscillatorTimes[0], 2.0f);
}

TEST(SpeedTreeWind, DirectionTurnsThroughTheMidpointAndAReversalPassesThroughZero)
{
    // With a transition time of 2, a quarter turn takes 1.5 seconds and a full reversal takes 2.
    // The midpoint of opposite directions is the zero vector, which has no direction to normalise
    // to, so zero is expected halfway.
    const struct
    {
        Vector3f target;
        double end; // the direction transition time of 2 scaled by how far it turns
        Vector3f halfway;
    } cases[] = {
        {Vector3f(0, 0, 1), 1.5, Vector3f(std::sqrt(0.5f), 0, std::sqrt(0.5f))},
        {Vector3f(-1, 0, 0), 2.0, Vector3f(0, 0, 0)},
    };
    for (const auto& c : cases)
    {
        SpeedTreeWind wind;
        wind.parameters[kWindDirectionTransitionTime] = 2.0f;
        // Settling at time 0 makes the expected end times equal to the lengths of the transitions.
        Settle(wind, Vector3f(1, 0, 0), 0.5f);
        ExpectVector(wind.direction, Vector3f(1, 0, 0));
        SetWindTarget(wind, c.target, 0.5f);
        EXPECT_DOUBLE_EQ(wind.directionEndTime, c.end);
        // The easing is symmetric, so half the time is also half the way.
        AdvanceWind(wind, true, c.end / 2);
        ExpectVector(wind.direction, c.halfway);
        AdvanceWind(wind, true, c.end);
        ExpectVector(wind.direction, c.target);
    }
}

TEST(SpeedTreeWind, StrengthEasesToItsTargetAndArrivesAtOnceWithoutATransitionTime)
{
    SpeedTreeWind wind;
    wind.parameters[kWindStrengthTransitionTime] = 2.0f;
    Settle(wind, Vector3f(1, 0, 0), 0.0f);
    SetWindTarget(wind, Vector3f(1, 0, 0), 1.0f);
    EXPECT_DOUBLE_EQ(wind.strengthEndTime, 2.0);
    AdvanceWind(wind, true, 0.5);
    // The easing is 3w^2 - 2w^3; at w = 0.25 that is 0.1875 - 0.03125 = 0.15625.
    EXPECT_NEAR(wind.strength, 0.15625f, 1e-6f); // w = 1/4 eased
    AdvanceWind(wind, true, 1.0);
    EXPECT_NEAR(wind.strength, 0.5f, 1e-6f);
    // Time 3 lies past the end at 2, so the strength must stop at the target and not overshoot.
    AdvanceWind(wind, true, 3.0);
    EXPECT_FLOAT_EQ(wind.strength, 1.0f);

    // A transition of no length must not hold the old strength forever.
    wind.parameters[kWindStrengthTransitionTime] = 0.0f;
    SetWindTarget(wind, Vector3f(1, 0, 0), 0.25f);
    AdvanceWind(wind, true, 4.0);
    EXPECT_FLOAT_EQ(wind.strength, 0.25f);
    // The w component of the wind vector output carries the current strength.
    EXPECT_FLOAT_EQ(wind.outputs[kWindOutVector].w, 0.25f);
}

TEST(SpeedTreeWind, GustsStartByFrequencyAreCappedAndRiseHoldAndFall)
{
    SpeedTreeWind wind;
    float* P = wind.parameters;
    P[kWindStrengthTransitionTime] = 1.0f;
    // Equal minimum and maximum take the chance out of the gust's strength and duration; the
    // lengths of the rise and fall still vary, so those are checked against ranges.
    P[kWindGustStrengthMin] = P[kWindGustStrengthMax] = 0.9f;
    P[kWindGustDurationMin] = P[kWindGustDurationMax] = 2.0f;
    P[kWindGustRiseScale] = P[kWindGustFallScale] = 1.0f;
    // A strength of 0.5 leaves room for a gust of 0.5 at most, which is what caps the 0.9 asked
    // for.
    wind.strength = 0.5f;
    // The random sequence is not held by the wind, so it is restarted here to keep draws made by
    // other tests from changing this one.
    ResetWindRandom();

    // At frequency zero, fifty advances must not start a single gust.
    P[kWindGustFrequency] = 0.0f;
    for (int i = 1; i <= 50; ++i)
        UpdateGust(wind, double(i), 1.0);
    EXPECT_EQ(wind.gustStartTime, 0.0);
    EXPECT_EQ(wind.gust, 0.0f);

    // The frequency is raised so far that the test counts on a gust starting within this
    // one-second step.
    P[kWindGustFrequency] = 100.0f;
    UpdateGust(wind, 60.0, 1.0);
    EXPECT_EQ(wind.gustStartTime, 60.0);
    EXPECT_NEAR(wind.gustTarget, 0.5, 1e-6) << "capped at 1 - strength";
    // D = 0.5 x (1 + 0) = 0.5 here: rise within [0.5, 1], hold 2, fall within [1, 1.5].
    EXPECT_GE(wind.gustRiseEnd, 60.5 - 1e-6);
    EXPECT_LE(wind.gustRiseEnd, 61.0 + 1e-6);
    EXPECT_NEAR(wind.gustHoldEnd - wind.gustRiseEnd, 2.0, 1e-5);
    EXPECT_GE(wind.gustFallEnd - wind.gustHoldEnd, 1.0 - 1e-5);

    // The midpoint is taken from the rise end actually drawn. Halfway up, the gust is half its
    // target of 0.5, so 0.25 whatever the length of the rise.
    const double rising = (60.0 + wind.gustRiseEnd) / 2;
    UpdateGust(wind, rising, rising - 60.0);
    EXPECT_EQ(wind.gustStartTime, 60.0) << "no new gust while one rises";
    EXPECT_NEAR(wind.gust, 0.25f, 1e-5f);

    // Past the fall the gust is gone, and the next advance starts another.
    const double fallEnd = wind.gustFallEnd;
    // Two continuations from the same state: the copy has gusts switched off and shows the old one
    // fading to zero, which the restart in the original would hide.
    SpeedTreeWind falling = wind;
    falling.parameters[kWindGustFrequency] = 0.0f;
    UpdateGust(falling, fallEnd + 1.0, 1.0);
    EXPECT_EQ(falling.gust, 0.0f);
    UpdateGust(wind, fallEnd + 1.0, 1.0);
    EXPECT_EQ(wind.gustStartTime, fallEnd + 1.0);
}

TEST(SpeedTreeWind, OutputsFollowTheSimulationAndTheParameters)
{
    SpeedTreeWind wind;
    float* P = wind.parameters;
    // Every oscillator runs at speed 3 except number 8, which stands still to test the twitch that
    // depends on it.
    for (int k = 0; k < kWindOscillatorCount; ++k)
        for (int i = 0; i < kWindCurveSamples; ++i)
            P[kWindOscillatorSpeedCurves + k * kWindCurveSamples + i] = k == 8 ? 0.0f : 3.0f;
    // Flat curves make the sampled values independent of the strength; the 7 comes back as y of
    // the global output.
    for (int i = 0; i < kWindCurveSamples; ++i)
    {
        P[kWindGlobalCurve + i] = 7.0f;
        P[136 + i] = 0.5f;
    }
    P[kWindGlobalDivisor] = 4.0f;
    P[kWindGlobalScalar] = 9.0f;
    P[kWindLeaf1TwitchScalar] = 1.5f;
    P[kWindLeaf2TwitchScalar] = 1.5f;
    // The anchor is the base (0, 1, 0) plus the direction (1, 0, 0) times 2, so (2, 1, 0). The
    // output holds it normalised, with its length, the square root of 5, in w.
    P[kWindAnchorBase + 1] = 1.0f;
    P[kWindAnchorScale] = 2.0f;
    P[kWindAnchorDistanceScale] = 1.0f;
    wind.options[kWindOptionScaleBranch1Adherence] = 1;
    Settle(wind, Vector3f(1, 0, 0), 1.0f);
    // A step of 2 seconds at speed 3 brings the moving oscillators to 6, the value expected in the
    // global and frond outputs.
    AdvanceWind(wind, true, 2.0);

    ExpectVector(wind.outputs[kWindOutVector], Vector4f(1, 0, 0, 1));
    // The third value is the reciprocal of the divisor, 1 / 4, and the fourth is the scalar 9.
    ExpectVector(wind.outputs[kWindOutGlobal], Vector4f(6, 7, 0.25f, 9));
    const float L = std::sqrt(5.0f);
    ExpectVector(wind.outputs[kWindOutBranchAnchor], Vector4f(2 / L, 1 / L, 0, L));
    EXPECT_FLOAT_EQ(wind.outputs[kWindOutBranchAdherences].y, 0.5f * 2.0f);
    EXPECT_FLOAT_EQ(wind.outputs[kWindOutLeaf1Twitch].y, 10.0f * 1.5f / 3.0f);
    // The leaf 1 value above divides by the oscillator speed 3; with a speed of zero the output
    // must be zero and not the result of a division by zero.
    EXPECT_EQ(wind.outputs[kWindOutLeaf2Twitch].y, 0.0f) << "its oscillator does not move";
    EXPECT_FLOAT_EQ(wind.outputs[kWindOutFrondRipple].x, 6.0f);

    P[kWindGlobalDivisor] = 0.0f;
    AdvanceWind(wind, true, 3.0);
    // A divisor of zero gives 1 in place of a reciprocal.
    EXPECT_EQ(wind.outputs[kWindOutGlobal].z, 1.0f);
}

// Fixture for the manager, which is global like the list of wind sources, so whatever a test adds
// would reach the next one unless TearDown removes it. AddSource places a source on its own
// transform and registers a pointer to it.
class SpeedTreeWindManagerTest : public RendererTest
{
protected:
    void TearDown() override
    {
        // The registered pointers lead into the fixture's own vector, so the list is emptied
        // before that vector is gone.
        GetWindSources().clear();
        SpeedTreeWindManager& manager = *GetSpeedTreeWindManager();
        // Shared winds belong to the tests, so their entries are just dropped; local winds are
        // created by the manager and must be given back to it one at a time.
        manager.GetSharedWinds().clear();
        while (!manager.GetLocalWinds().empty())
            manager.DestroyLocalWind(manager.GetLocalWinds().back());
        RendererTest::TearDown();
    }
    WindSource* AddSource(int32_t mode, const Vector3f& position, const Quaternionf& rotation, float strength,
                          float radius)
    {
        Kovex::GameObject* gameObject = MakeGameObject({"Transform"});
        Transform& transform = *dynamic_cast<Transform*>(gameObject->GetTransform());
        transform.SetLocalPosition(position);
        transform.SetLocalRotation(rotation);
        // The initialiser follows the field order, with radius before strength, the reverse of the
        // parameters.
        sources.push_back({mode, radius, strength, gameObject});
        GetWindSources().push_back(&sources.back());
        return &sources.back();
    }
    std::vector<WindSource> sources = std::vector<WindSource>();
    SpeedTreeWindManager& manager = *GetSpeedTreeWindManager();

public:
    // Pointers to the elements are registered while more are added, so the vector must not
    // reallocate. A test that needs more than 8 sources has to raise this.
    SpeedTreeWindManagerTest() { sources.reserve(8); }
};

// Nothing is set up here: the hook and the sheet sizes must already be in place from start-up.
TEST_F(SpeedTreeWindManagerTest, StartUpInstalledTheHookAndMeasuredTheSheets)
{
    EXPECT_NE(GetPlayerLoopHooks()[kWindUpdateHook], nullptr);
    EXPECT_GT(GetReducedWindSheetSize(), 0u);
    EXPECT_GT(GetFullWindSheetSize(), GetReducedWindSheetSize());
}

TEST_F(SpeedTreeWindManagerTest, LocalWindsComeFromTheirOwnNamedPool)
{
    const PoolAllocator* pool = GetSpeedTreeLocalWindPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_STREQ(pool->GetName(), "SpeedTreeLocalWind");
    // Pins the block size, so a change to it has to be made here as well.
    EXPECT_EQ(pool->GetBlockSize(), 1904u);
    EXPECT_EQ(pool->GetMemLabel(), MemLabel::Terrain);
}

TEST_F(SpeedTreeWindManagerTest, WithoutSourcesFlaggedWindsCalmDownAndUnflaggedOnesFreeze)
{
    SpeedTreeWind flagged, idle;
    flagged.targetDirection = Vector3f(0, 1, 0);
    flagged.targetStrength = 0.5f;
    manager.GetSharedWinds().push_back({&flagged, true});
    manager.GetSharedWinds().push_back({&idle, false});
    manager.UpdateAllWind(1.0);
    // With no source to give a new direction the old one stays, and just the target strength drops
    // to zero, so the wind dies down without turning.
    ExpectVector(flagged.targetDirection, Vector3f(0, 1, 0));
    EXPECT_EQ(flagged.targetStrength, 0.0f);
    EXPECT_FALSE(manager.GetSharedWinds()[0].dirty);
    EXPECT_EQ(flagged.lastUpdateTime, 1.0);
    // The unflagged wind still takes the time, though it is not simulated.
    EXPECT_EQ(idle.lastUpdateTime, 1.0);
    EXPECT_EQ(idle.outputs[kWindOutVector], Vector4f(0, 0, 0, 0)) << "not advanced";
    EXPECT_EQ(manager.GetLastUpdateTime(), 1.0);
}

TEST_F(SpeedTreeWindManagerTest, SharedWindsFeelDirectionalSourcesLocalWindsAlsoNearbySphericalOnes)
{
    const float s = std::sqrt(0.5f);
    // The rotation is a quarter turn about y, which takes the forward axis +z to +x.
    AddSource(kWindSourceDirectional, Vector3f(0, 0, 0), Quaternionf(0, s, 0, s), 2.0f, 0.0f); // blows along +x
    AddSource(kWindSourceSpherical, Vector3f(0, 0, 0), Quaternionf::identity(), 3.0f, 10.0f);
    AddSource(kWindSourceSpherical, Vector3f(0, 0, 0), Quaternionf::identity(), 5.0f, 0.0f); // reaches nothing

    SpeedTreeWind shared;
    manager.GetSharedWinds().push_back({&shared, true});
    // Local winds have bounds, which decide the spherical sources that reach them; the manager
    // owns them and TearDown destroys them.
    SpeedTreeLocalWind* near = manager.CreateLocalWind();
    SpeedTreeLocalWind* far = manager.CreateLocalWind();
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    // The nearest point of the box is (2, 0, 0), well within the radius of 10, while the far box
    // starts at x = 49. The aim point lies above the centre by half the vertical extent.
    near->bounds = AABB(Vector3f(3, 0, 0), Vector3f(1, 2, 1)); // 2 from the source; aimed at (3, 1, 0)
    far->bounds = AABB(Vector3f(50, 0, 0), Vector3f(1, 2, 1));
    near->dirty = far->dirty = true;
    // The directional sum is kept per update time: a later time than any
    // other test's.
    manager.UpdateAllWind(100.0);

    ExpectVector(shared.targetDirection, Vector3f(1, 0, 0));
    // The shared wind feels just the directional source of strength 2; the spherical ones add
    // nothing to it.
    EXPECT_FLOAT_EQ(shared.targetStrength, 2.0f);
    ExpectVector(far->wind.targetDirection, Vector3f(1, 0, 0));
    EXPECT_FLOAT_EQ(far->wind.targetStrength, 2.0f);
    // The spherical source pushes with its full strength 3 from its position towards the aim
    // point, with no falloff over distance. The sum is about (4.85, 0.95, 0), so the strength is
    // about 4.94.
    const Vector3f sum = Vector3f(2, 0, 0) + Vector3f(3, 1, 0) * (3.0f / std::sqrt(10.0f));
    ExpectVector(near->wind.targetDirection, sum / Magnitude(sum));
    EXPECT_NEAR(near->wind.targetStrength, Magnitude(sum), 1e-5f);
    EXPECT_FALSE(near->dirty);
}
} // namespace
