// The controller's frames: the API chosen at launch, and the display link
// on the virtual clock driving exactly one engine frame per tick.
#include "tests/Classes/ControllerFixture.h"

#include "Classes/KovexStartup.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Player/BuildSettings.h"
#include "platform/gles/EAGLContext.h"
#include "platform/quartz/CADisplayLink.h"

namespace
{
// Frames are presented to a small screen: these tests count frames, and
// reading back a phone-sized drawable for each would only cost time.
class RenderingTest : public ControllerTest
{
protected:
    void SetUp() override
    {
        UIScreen::setMainScreenSize({24, 32}, 1);
        ControllerTest::SetUp();
    }
    void TearDown() override
    {
        ControllerTest::TearDown();
        UIScreen::setMainScreenKind(UIScreenKind::iPhone6);
    }
};

int FrameCount()
{
    return GetTimeManager()->GetFrameCount();
}

TEST(DisplayLinkInterval, RefreshesBetweenFramesForTheTargetRate)
{
    struct Case
    {
        int target;
        int interval;
    };
    const Case cases[] = {{-1, 2}, {0, 2}, {120, 1}, {60, 1}, {45, 1}, {30, 2}, {25, 2}, {20, 3}, {7, 8}, {1, 60}};
    for (const Case& c : cases)
        EXPECT_EQ(KovexDisplayLinkFrameIntervalFor(c.target), c.interval) << "target " << c.target;
}

TEST_F(RenderingTest, TheLaunchChoosesTheFirstAPIThatCanBeCreated)
{
    EXPECT_EQ(Controller().renderingAPI(), apiOpenGLES2) << "ES 3 waits for a 7.0 system";
    ASSERT_TRUE(KovexGetMainEAGLContext());
    EXPECT_EQ(KovexGetMainEAGLContext()->API(), kEAGLRenderingAPIOpenGLES2);

    struct Case
    {
        std::vector<int32_t> renderers; // build settings: 16 Metal, 11 ES 3, 8 ES 2
        bool atLeast70, atLeast80;
        int selected;
    };
    const Case cases[] = {
        {{16, 11, 8}, true, false, apiOpenGLES3}, // Metal waits for 8.0
        {{16, 11, 8}, true, true, apiOpenGLES3},  // no Metal device here: the next one
        {{11, 8}, false, false, apiOpenGLES2},    {{8, 11}, true, true, apiOpenGLES2}, {{16}, true, true, 0},
        {{}, true, true, apiOpenGLES2}, // an empty list means ES 2
    };
    const std::vector<int32_t> kept = GetBuildSettings().m_GraphicsAPIs;
    const bool kept70 = iosVersionAtLeast70, kept80 = iosVersionAtLeast80;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.renderers));
        GetBuildSettings().m_GraphicsAPIs = c.renderers;
        iosVersionAtLeast70 = c.atLeast70;
        iosVersionAtLeast80 = c.atLeast80;
        Controller().selectRenderingAPI();
        EXPECT_EQ(Controller().renderingAPI(), c.selected);
        EXPECT_EQ(KovexSelectedRenderingAPI(), c.selected);
        EXPECT_EQ(KovexGetMainEAGLContext() != nullptr, c.selected == apiOpenGLES2 || c.selected == apiOpenGLES3);
        EXPECT_EQ(KovexGetMetalDevice(), nullptr);
    }
    GetBuildSettings().m_GraphicsAPIs = kept;
    iosVersionAtLeast70 = kept70;
    iosVersionAtLeast80 = kept80;
    Controller().selectRenderingAPI();
}

// No script sets a target: 30 frames a second, every second refresh; 600
// frames take 20 virtual seconds, one frame per tick and none between.
TEST_F(RenderingTest, TheDisplayLinkRunsOneFramePerTickAtThirtyFramesASecond)
{
    EXPECT_FALSE(Controller().displayLink());
    StartAndShowTheEngine();
    EXPECT_TRUE(Controller().renderingInited()) << "the device reported itself up";
    ASSERT_TRUE(Controller().displayLink());
    EXPECT_EQ(Controller().displayLink()->frameInterval(), 2);
    EXPECT_FALSE(Controller().processEventsAfterFrame());

    const double refresh = 1.0 / CADisplayLink::kRefreshesPerSecond;
    const int first = FrameCount();
    std::vector<int> perRefresh;
    for (int i = 0; i < 8; ++i)
    {
        const int before = FrameCount();
        m_Clock->advance(refresh);
        perRefresh.push_back(FrameCount() - before);
    }
    // Exactly one of every two refreshes ticks; which one depends on the
    // phase the link was added in.
    EXPECT_TRUE(perRefresh == (std::vector<int>{1, 0, 1, 0, 1, 0, 1, 0}) ||
                perRefresh == (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1}))
        << ::testing::PrintToString(perRefresh);

    const double start = m_Clock->now();
    const int before = FrameCount();
    m_Clock->advance(20.0);
    EXPECT_EQ(FrameCount() - before, 600);
    EXPECT_NEAR(m_Clock->now() - start, 20.0, 1e-9);
    EXPECT_GE(FrameCount() - first, 604);
}

// While paused the link keeps ticking without frames; while inactive a
// tick does nothing at all.
TEST_F(RenderingTest, NoFrameRunsWhilePausedOrInactive)
{
    StartAndShowTheEngine();
    ASSERT_TRUE(Controller().displayLink());
    struct Case
    {
        const char* what;
        bool paused, inactive;
        int frames;
    };
    const Case cases[] = {
        {"running", false, false, 30},
        {"paused", true, false, 0},
        {"inactive", false, true, 0},
        {"both", true, true, 0},
    };
    for (const Case& c : cases)
    {
        KovexPause(c.paused ? 1 : 0);
        Controller().setAppInactive(c.inactive);
        const int before = FrameCount();
        m_Clock->advance(1.0);
        EXPECT_EQ(FrameCount() - before, c.frames) << c.what;
        EXPECT_FALSE(Controller().displayLink()->isPaused()) << c.what << ": the link is resumed after each tick";
    }
    KovexPause(0);
    Controller().setAppInactive(false);
}

TEST_F(RenderingTest, AFrameRateChangeSetsTheInterval)
{
    StartAndShowTheEngine();
    struct Case
    {
        int target;
        int interval;
    };
    const Case cases[] = {{0, 1}, {-5, 1}, {120, 1}, {60, 1}, {30, 2}, {7, 8}, {1, 60}};
    for (const Case& c : cases)
    {
        Controller().callbackFramerateChange(c.target);
        EXPECT_EQ(Controller().displayLink()->frameInterval(), c.interval) << "target " << c.target;
    }
    Controller().callbackFramerateChange(60);
    const int before = FrameCount();
    m_Clock->advance(0.5);
    EXPECT_EQ(FrameCount() - before, 30);
}
} // namespace
