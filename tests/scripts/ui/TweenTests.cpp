// Colour and float tweens stepped frame by frame on a virtual clock: the
// channels each colour mode moves, the first value in the frame a tween
// starts, the end value once more after the duration, a second tween
// replacing the first, an inactive host, and unscaled time.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "scripts/ui/Tweens.h"
#include "tests/scripts/ui/UITestLog.h"

namespace KovexEngine::UI
{
namespace
{
// Frame times under the test's control.
class VirtualClock
{
public:
    // Replaces the process-wide tween clock for the lifetime of this object: the first function
    // gives scaled frame time, the second unscaled. Both refer to this object, so the destructor
    // has to put the old clock back before they dangle.
    VirtualClock()
    {
        m_Saved = TweenFrameClock();
        TweenFrameClock() = {[this] { return frame * timeScale; }, [this] { return frame; }};
    }
    ~VirtualClock() { TweenFrameClock() = m_Saved; }
    // The length of one frame in seconds. It may be changed at any time, as the functions read it
    // on each call.
    float frame = 1.0f / 60;
    float timeScale = 1;

private:
    TweenClock m_Saved;
};

// Runs coroutines by hand: each takes its first step when it is started and one more per Frame, so
// a test decides exactly how many steps a tween has made.
class TestHost : public CoroutineHost
{
public:
    bool alive() const override { return isAlive; }
    bool activeInHierarchy() const override { return active; }
    void StartCoroutine(std::shared_ptr<TweenEnumerator> coroutine) override
    {
        // A coroutine that ends at its first step is never stored, which is why instant tweens
        // leave runningCount at 0.
        if (coroutine->MoveNext())
            m_Running.push_back(std::move(coroutine));
    }
    void StopCoroutine(TweenEnumerator* coroutine) override
    {
        // Matches by address; stopping a coroutine that is not running changes nothing.
        m_Running.erase(std::remove_if(m_Running.begin(), m_Running.end(),
                                       [coroutine](const auto& c) { return c.get() == coroutine; }),
                        m_Running.end());
    }
    // One frame: every running coroutine one step.
    void Frame()
    {
        // Works on a copy, because finished coroutines are erased from m_Running inside the loop
        // and a callback may start or stop others. The copied shared pointers also keep a stopped
        // coroutine alive until the loop ends.
        const auto running = m_Running;
        for (const auto& coroutine : running)
            if (!coroutine->MoveNext())
                StopCoroutine(coroutine.get());
    }
    size_t runningCount() const { return m_Running.size(); }
    // Switches for the tests: a host that is gone and a host that is merely inactive are treated
    // differently by the runner.
    bool isAlive = true, active = true;

private:
    std::vector<std::shared_ptr<TweenEnumerator>> m_Running;
};

void ExpectColor(Color got, Color expected)
{
    EXPECT_FLOAT_EQ(got.r, expected.r);
    EXPECT_FLOAT_EQ(got.g, expected.g);
    EXPECT_FLOAT_EQ(got.b, expected.b);
    EXPECT_FLOAT_EQ(got.a, expected.a);
}
}

TEST(TweenTest, ColourModesMoveTheirChannelsOnly)
{
    struct Case
    {
        ColorTween::ColorTweenMode mode;
        Color from, to;
        float percentage;
        Color expected;
    };
    // Channels outside the mode keep the start colour: Alpha at one half leaves red at 1 and moves
    // alpha from 1 to 0.5. In the All case at a quarter, green goes from 0.2 to 0.2 + 0.4 * 0.25 =
    // 0.3.
    const Case cases[] = {
        {ColorTween::ColorTweenMode::Alpha, {1, 0, 0, 1}, {0, 0, 0, 0}, 0.5f, {1, 0, 0, 0.5f}},
        {ColorTween::ColorTweenMode::RGB, {1, 1, 1, 1}, {0, 0, 0, 0}, 0.5f, {0.5f, 0.5f, 0.5f, 1}},
        {ColorTween::ColorTweenMode::All, {0, 0.2f, 1, 0}, {1, 0.6f, 0, 1}, 0.25f, {0.25f, 0.3f, 0.75f, 0.25f}},
        // The percentage is clamped.
        {ColorTween::ColorTweenMode::All, {0, 0, 0, 0}, {1, 1, 1, 1}, 1.5f, {1, 1, 1, 1}},
        {ColorTween::ColorTweenMode::All, {0, 0, 0, 0}, {1, 1, 1, 1}, -2, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        ColorTween tween;
        tween.startColor = c.from;
        tween.targetColor = c.to;
        tween.tweenMode = c.mode;
        std::vector<Color> seen;
        tween.AddOnChangedCallback([&seen](Color v) { seen.push_back(v); });
        tween.TweenValue(c.percentage);
        // TweenValue calls back before it returns, and once, whatever the mode.
        ASSERT_EQ(seen.size(), 1u);
        ExpectColor(seen[0], c.expected);
    }
}

TEST(TweenTest, FloatTweenReportsEveryFrameThenTheEndOnceMore)
{
    VirtualClock clock;
    TestHost host;
    TweenRunner<FloatTween> runner;
    runner.Init(&host);
    FloatTween tween;
    tween.startValue = 0;
    tween.targetValue = 1;
    // Nine frames of 1/60 s add up to 0.15, so whether the ninth sum is still below the duration
    // depends on float rounding. The expected list below therefore repeats the same additions
    // rather than assuming a count.
    tween.duration = 0.15f;
    std::vector<float> seen;
    tween.AddOnChangedCallback([&seen](float v) { seen.push_back(v); });

    runner.StartTween(tween);
    ASSERT_EQ(seen.size(), 1u); // the first step runs in the frame the tween starts
    EXPECT_FLOAT_EQ(seen[0], (1.0f / 60) / 0.15f);
    for (int frame = 0; frame < 20; ++frame)
        host.Frame();
    // Elapsed 1/60, 2/60, ...: new values while below 0.15, the last one
    // clamped to at most 1, then 1 again on the next frame.
    float elapsed = 0;
    std::vector<float> expected;
    while (elapsed < 0.15f)
    {
        elapsed += 1.0f / 60;
        expected.push_back(std::min(elapsed / 0.15f, 1.0f));
    }
    expected.push_back(1);
    ASSERT_EQ(seen.size(), expected.size());
    // Nine or ten values while running, plus the end value once more.
    EXPECT_GE(seen.size(), 10u);
    EXPECT_LE(seen.size(), 11u);
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_FLOAT_EQ(seen[i], expected[i]) << i;
    // Values may repeat at the end but do not go back.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(host.runningCount(), 0u);
}

TEST(TweenTest, ColourTweenOnTheClockEndsAtTheTarget)
{
    VirtualClock clock;
    // A quarter is exact in binary, so the four steps add up to exactly 1 and the number of values
    // is certain.
    clock.frame = 0.25f;
    TestHost host;
    TweenRunner<ColorTween> runner;
    runner.Init(&host);
    ColorTween tween;
    tween.startColor = {1, 1, 1, 1};
    tween.targetColor = {0, 0.5f, 1, 0};
    tween.duration = 1;
    std::vector<Color> seen;
    tween.AddOnChangedCallback([&seen](Color v) { seen.push_back(v); });
    runner.StartTween(tween);
    for (int frame = 0; frame < 6; ++frame)
        host.Frame();
    // 0.25, 0.5, 0.75, 1 while running, then 1 again.
    ASSERT_EQ(seen.size(), 5u);
    // A quarter of the way: red falls from 1 to 0.75, green from 1 to 0.875, and blue stays at 1
    // because start and target agree.
    ExpectColor(seen[0], {0.75f, 0.875f, 1, 0.75f});
    ExpectColor(seen[1], {0.5f, 0.75f, 1, 0.5f});
    ExpectColor(seen[3], {0, 0.5f, 1, 0});
    ExpectColor(seen[4], {0, 0.5f, 1, 0});
}

// A runner holds one tween at a time: starting another stops the running coroutine first, and the
// stopped tween does not jump to its end value.
TEST(TweenTest, SecondTweenReplacesTheFirst)
{
    VirtualClock clock;
    TestHost host;
    TweenRunner<FloatTween> runner;
    runner.Init(&host);
    std::vector<float> first, second;
    FloatTween a, b;
    a.duration = b.duration = 1;
    a.targetValue = 1;
    b.startValue = 10;
    b.targetValue = 20;
    a.AddOnChangedCallback([&first](float v) { first.push_back(v); });
    b.AddOnChangedCallback([&second](float v) { second.push_back(v); });
    runner.StartTween(a);
    host.Frame();
    runner.StartTween(b);
    for (int i = 0; i < 5; ++i)
        host.Frame();
    // One value at the start and one from the single frame before the replacement; the later
    // frames add none.
    EXPECT_EQ(first.size(), 2u);
    EXPECT_EQ(host.runningCount(), 1u);
    EXPECT_EQ(second.size(), 6u);
    // The first step already moves on by a frame, so 10 itself is not reported. After six steps of
    // 1/60 the value is about 11, well short of 20.
    EXPECT_TRUE(std::all_of(second.begin(), second.end(), [](float v) { return v > 10 && v < 20; }));
}

TEST(TweenTest, InactiveHostGetsTheEndValueOnceAtOnce)
{
    VirtualClock clock;
    TestHost host;
    // Active is off while the host is still alive, so the runner applies the target of 4 directly
    // and starts no coroutine; the frame that follows adds nothing.
    host.active = false;
    TweenRunner<FloatTween> runner;
    runner.Init(&host);
    FloatTween tween;
    tween.startValue = 2;
    tween.targetValue = 4;
    tween.duration = 1;
    std::vector<float> seen;
    tween.AddOnChangedCallback([&seen](float v) { seen.push_back(v); });
    runner.StartTween(tween);
    host.Frame();
    EXPECT_EQ(seen, std::vector<float>{4});
    EXPECT_EQ(host.runningCount(), 0u);
}

TEST(TweenTest, UnscaledTweenAdvancesWhileTimeStands)
{
    VirtualClock clock;
    clock.timeScale = 0;
    clock.frame = 0.5f;
    TestHost host;
    TweenRunner<FloatTween> runner;
    runner.Init(&host);
    std::vector<float> scaled, unscaled;
    FloatTween tween;
    tween.duration = 1;
    tween.targetValue = 1;
    // Copied before the callbacks are added, so that each tween reports to its own list.
    FloatTween unscaledTween = tween;
    unscaledTween.ignoreTimeScale = true;
    tween.AddOnChangedCallback([&scaled](float v) { scaled.push_back(v); });
    unscaledTween.AddOnChangedCallback([&unscaled](float v) { unscaled.push_back(v); });
    // A second runner is needed because starting both on one would replace the first tween.
    TweenRunner<FloatTween> unscaledRunner;
    unscaledRunner.Init(&host);
    runner.StartTween(tween);
    unscaledRunner.StartTween(unscaledTween);
    host.Frame();
    host.Frame();
    // With frames of 0.5 s over 1 s the unscaled tween reports 0.5, 1 and the closing 1. The
    // scaled one is stepped just as often but its elapsed time stays 0, so it repeats its start
    // value.
    EXPECT_EQ(unscaled, (std::vector<float>{0.5f, 1, 1}));
    EXPECT_EQ(scaled, (std::vector<float>{0, 0, 0}));
}

TEST(TweenTest, DegenerateTweensEndAtOnce)
{
    VirtualClock clock;
    TestHost host;
    TweenRunner<FloatTween> runner;
    runner.Init(&host);
    // No duration: the end value at once.
    FloatTween instant;
    // The duration is left at its default, so there is nothing to step through and the value is
    // reported once.
    instant.targetValue = 3;
    std::vector<float> seen;
    instant.AddOnChangedCallback([&seen](float v) { seen.push_back(v); });
    runner.StartTween(instant);
    EXPECT_EQ(seen, std::vector<float>{3});
    EXPECT_EQ(host.runningCount(), 0u);
    // No callback: runs, changes nothing, ends at its first step.
    FloatTween silent;
    silent.duration = 1;
    runner.StartTween(silent);
    // Despite a duration of 1 s the tween does not stay in the host's list, as there is nobody to
    // report to.
    EXPECT_EQ(host.runningCount(), 0u);
}

TEST(TweenTest, RunnerWithoutHostWarnsAndAppliesNothing)
{
    UITestLog log;
    TweenRunner<ColorTween> runner;
    ColorTween tween;
    int calls = 0;
    tween.AddOnChangedCallback([&calls](Color) { ++calls; });
    // Init has not been called, so the runner has no host: it warns and returns without calling
    // back.
    runner.StartTween(tween);
    TestHost dead;
    // A host that is no longer alive counts as none. Contrast the inactive host, which still gets
    // the end value.
    dead.isAlive = false;
    runner.Init(&dead);
    runner.StartTween(tween);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(log.warnings.size(), 2u);
}

// The coroutine runs one way: Current yields nothing, Reset throws, and after Dispose a further
// MoveNext reports the end instead of taking a step.
TEST(TweenTest, CoroutineCannotBeReset)
{
    FloatTween tween;
    TweenCoroutine<FloatTween> coroutine(tween);
    EXPECT_EQ(coroutine.Current(), nullptr);
    EXPECT_THROW(coroutine.Reset(), std::logic_error);
    coroutine.Dispose();
    EXPECT_FALSE(coroutine.MoveNext());
}
}
