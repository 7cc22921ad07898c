// The tap controller's timing on a virtual clock: a single tap 500 ms after
// its release, a double tap instead when the second release comes sooner
// and near enough, far taps starting over, the back key firing at once and
// then once a second while held, and a consumed tap swallowed.
#include <gtest/gtest.h>

#include "scripts/app/TapInput.h"
#include "tests/scripts/app/AppTestSupport.h"
#include "tests/scripts/app/RecordingGui.h"

namespace AppScripts::Testing
{
namespace
{
class TapInputTest : public AppScriptsTest
{
protected:
    void SetUp() override
    {
        AppScriptsTest::SetUp();
        TapInput::Reset();
        TapInput::onSingleTap.Add([this] { events.push_back("single@" + std::to_string(input.nowMs - start)); });
        TapInput::onDoubleTap.Add([this] { events.push_back("double@" + std::to_string(input.nowMs - start)); });
        TapInput::onBack.Add([this] { events.push_back("back@" + std::to_string(input.nowMs - start)); });
        start = input.nowMs;
    }
    void TearDown() override { TapInput::Reset(); }
    // Frames of frameMs up to the time (ms after the start); a release in
    // the frame that reaches its time.
    void RunTo(int64_t ms)
    {
        while (input.nowMs - start < ms)
        {
            input.nowMs += frameMs;
            TapInput::UpdateTaps(input);
        }
    }
    void ReleaseAt(int64_t ms, float x, float y)
    {
        RunTo(ms - 20);
        input.nowMs = start + ms;
        input.mouse = {x, y, 0};
        input.released = true;
        TapInput::UpdateTaps(input);
        input.released = false;
    }

    VirtualTapInput input;
    int64_t start = 0;
    int64_t frameMs = 20;
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST_F(TapInputTest, ASingleTapIsReportedJustAfter500Ms)
{
    ReleaseAt(100, 200, 300);
    RunTo(600);
    EXPECT_TRUE(events.empty()) << "500 ms have passed, not more";
    RunTo(620);
    EXPECT_EQ(events, Events{"single@620"});
    RunTo(3000);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(TapInputTest, ASecondReleaseInTimeAndNearIsADoubleTapAndNoSingleTapFollows)
{
    ReleaseAt(100, 200, 300);
    ReleaseAt(350, 230, 330); // 42 px away, within 48 (10 % of 480)
    EXPECT_EQ(events, Events{"double@350"});
    RunTo(3000);
    EXPECT_EQ(events, Events{"double@350"});
}

TEST_F(TapInputTest, TapsTooFarApartStartOverAndOnlyTheSecondIsReported)
{
    ReleaseAt(100, 100, 100);
    ReleaseAt(500, 100, 149); // 49 px: beyond the radius
    RunTo(1000);
    EXPECT_TRUE(events.empty()) << "500 ms after the second release, not more";
    RunTo(1020);
    EXPECT_EQ(events, Events{"single@1020"});
}

TEST_F(TapInputTest, ASecondReleaseAfter500MsIsANewTap)
{
    ReleaseAt(100, 200, 300);
    // Frames reach the single tap's time first.
    ReleaseAt(700, 200, 300);
    EXPECT_EQ(events, Events{"single@620"});
    RunTo(1300);
    EXPECT_EQ(events, (Events{"single@620", "single@1220"}));
}

TEST_F(TapInputTest, TheBackKeyFiresAtOnceThenOnceASecondWhileHeld)
{
    // Frames of 30 ms: none falls exactly a second after a firing.
    frameMs = 30;
    input.backHeld = true;
    RunTo(3100);
    // Fired at once, then at the first frame more than 1.0 s after each firing.
    EXPECT_EQ(events, (Events{"back@30", "back@1050", "back@2070", "back@3090"}));
    input.backHeld = false;
    RunTo(5000);
    input.backHeld = true;
    RunTo(5040);
    EXPECT_EQ(events.back(), "back@5040") << "pressed again after the latch cleared";
}

TEST_F(TapInputTest, AConsumedTapIsSwallowed)
{
    RunTo(100);
    TapInput::consumed = true;
    ReleaseAt(120, 200, 300);
    EXPECT_FALSE(TapInput::consumed);
    RunTo(2000);
    EXPECT_TRUE(events.empty());
}
}
}
