/*
 * Drives the Game Center bridge against a simulated GameKit and checks which calls reach scripts,
 * what the kit keeps and how a leaderboard ranks. The kit's handlers run when the virtual clock
 * settles, and the signals they queue are handed over one per DeliverPendingGameCenterCallback
 * call to the installed invoker, which here writes to g_Invoked. Frames runs that whole path and
 * returns the calls in order. Invoker, bridge state and kept reports are shared, so the fixture
 * resets them before and after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Platform/iOS/GameCenter.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/foundation/NSDate.h"
#include "platform/gamekit/GameKit.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// Global because the invoker is a plain function without a context argument.
std::vector<std::string> g_Invoked;

// Records a call as its name, or as name and number. The marker for no argument keeps a call
// without one apart from a call with 0, which is written as "name 0".
void RecordInvocation(const char* name, int32_t argument)
{
    g_Invoked.push_back(argument == kGameCenterNoArgument ? std::string(name)
                                                          : std::string(name) + " " + std::to_string(argument));
}

class GameCenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Invoked.clear();
        GameCenterResetState();
        GKResetKeptReports();
        // The invoker that was installed before is returned here and put back in TearDown.
        m_Previous = SetGameCenterMethodInvoker(&RecordInvocation);
    }
    void TearDown() override
    {
        SetGameCenterMethodInvoker(m_Previous);
        GameCenterResetState();
        GKResetKeptReports();
    }
    // Runs the kit's handlers, then one frame's delivery per signal queued.
    std::vector<std::string> Frames()
    {
        // Has to come first: the handlers that run here are what queues the signals counted below.
        m_Clock.settle();
        // Drops calls made directly before this point, so the result holds only what came through
        // the queue.
        g_Invoked.clear();
        std::vector<std::string> delivered;
        while (PendingGameCenterCallbackCount() > 0)
        {
            DeliverPendingGameCenterCallback();
            delivered.insert(delivered.end(), g_Invoked.begin(), g_Invoked.end());
            // Cleared after each delivery so that no call is copied twice; as a result g_Invoked
            // is empty once Frames returns.
            g_Invoked.clear();
        }
        return delivered;
    }
    VirtualClock m_Clock;
    GameCenterMethodInvoker m_Previous = nullptr;
};
} // namespace

TEST_F(GameCenterTest, WithoutASignedInPlayerAuthenticationAnswersZeroOnALaterFrame)
{
    GameCenterAuthenticate();
    EXPECT_TRUE(g_Invoked.empty()) << "nothing at once";
    EXPECT_EQ(Frames(), (std::vector<std::string>{"AuthenticateCallbackWrapper 0"}));
    EXPECT_FALSE(GameCenterAuthenticated());
    EXPECT_FALSE(GameCenterUnderage());
    EXPECT_TRUE(GameCenterUserName().empty());
    EXPECT_TRUE(GameCenterUserID().empty());
}

TEST_F(GameCenterTest, QueuedSignalsReachScriptsOnePerFrameInOrder)
{
    QueueGameCenterCallback("ScoreCallbackWrapper", 1);
    QueueGameCenterCallback("TriggerUsersCallbackWrapper");
    DeliverPendingGameCenterCallback();
    EXPECT_EQ(g_Invoked, (std::vector<std::string>{"ScoreCallbackWrapper 1"}));
    DeliverPendingGameCenterCallback();
    EXPECT_EQ(g_Invoked, (std::vector<std::string>{"ScoreCallbackWrapper 1", "TriggerUsersCallbackWrapper"}));
    // Delivering with an empty queue does nothing, so the count stays at 2.
    DeliverPendingGameCenterCallback();
    EXPECT_EQ(g_Invoked.size(), 2u);
}

TEST_F(GameCenterTest, ProgressIsKeptOnlyWhenItGrows)
{
    struct Step
    {
        double progress;
        bool banner;
        const char* answer;
        double kept;
    };
    // The rows build on each other, as the kept value carries over. 50 after 60 answers 0 and
    // leaves 60; the second 100 answers 0 as well, because an equal value is no growth.
    const Step steps[] = {
        {60, false, "ProgressCallbackWrapper 1", 60},   {50, false, "ProgressCallbackWrapper 0", 60},
        {70, true, "ProgressCallbackWrapper 1", 70},    {100, false, "ProgressCallbackWrapper 1", 100},
        {100, false, "ProgressCallbackWrapper 0", 100},
    };
    for (const Step& step : steps)
    {
        // Set before the report, which takes the banner choice along.
        GameCenterShowDefaultAchievementBanner(step.banner);
        GameCenterReportProgress(EngineString("first.stage"), step.progress);
        EXPECT_EQ(Frames(), (std::vector<std::string>{step.answer})) << step.progress;
        const auto kept = GKAchievement::keptAchievements();
        // All reports name the same achievement, so it is updated in place and not added again.
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].percentComplete, step.kept);
    }
    // The banner was on only for the step to 70; the later report of 100 replaced that choice with
    // off.
    EXPECT_FALSE(GKAchievement::keptAchievements()[0].showsCompletionBanner);
    GameCenterResetAllAchievements();
    EXPECT_EQ(Frames(), (std::vector<std::string>{"TriggerResetAchievementCallback 1"}));
    EXPECT_TRUE(GKAchievement::keptAchievements().empty());
}

// A load takes what the service holds as the achievements progress compares
// with: after a reset and a load, a lower value than the one reported before
// is news again.
TEST_F(GameCenterTest, LoadingAchievementsReplacesWhatProgressComparesWith)
{
    // Static so that the callback below can reach it without a capture. It outlives the test,
    // hence the clear before use.
    static std::vector<std::string> loaded;
    const auto answer = [](const std::vector<std::shared_ptr<GKAchievement>>& achievements)
    {
        for (const auto& achievement : achievements)
            loaded.push_back(achievement->identifier);
    };
    loaded.clear();
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    GameCenterReportProgress(EngineString("first.stage"), 60);
    EXPECT_EQ(Frames(), (std::vector<std::string>{"ProgressCallbackWrapper 1"}));
    GameCenterLoadAchievements(answer);
    // Settling is enough here: the achievements arrive through the callback passed in, not through
    // a queued signal.
    m_Clock.settle();
    EXPECT_EQ(loaded, (std::vector<std::string>{"first.stage"}));
    EXPECT_EQ(log.Count("Nr 0: first.stage - 0 - "), 1u);

    GameCenterResetAllAchievements();
    EXPECT_EQ(Frames(), (std::vector<std::string>{"TriggerResetAchievementCallback 1"}));
    GameCenterLoadAchievements(answer);
    m_Clock.settle();
    // 50 would answer 0 if it were still compared with the earlier 60.
    GameCenterReportProgress(EngineString("first.stage"), 50);
    EXPECT_EQ(Frames(), (std::vector<std::string>{"ProgressCallbackWrapper 1"}));
    const auto kept = GKAchievement::keptAchievements();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].percentComplete, 50);
}

TEST_F(GameCenterTest, ScoresAreKeptAndNeverSent)
{
    // 2 to the power of 40 does not fit in 32 bits and would turn into 0 if the value were
    // narrowed on the way.
    GameCenterReportScore(int64_t(1) << 40, EngineString("weekly"));
    EXPECT_EQ(Frames(), (std::vector<std::string>{"ScoreCallbackWrapper 1"}));
    const auto kept = GKScore::keptScores();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].leaderboardIdentifier, "weekly");
    EXPECT_EQ(kept[0].value, int64_t(1) << 40);
}

TEST_F(GameCenterTest, WhatNeedsTheServiceEndsInItsFailurePath)
{
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    GameCenterLoadFriends();
    // This failure is reported straight from the call, without the queue, so g_Invoked is read
    // before Frames clears it.
    EXPECT_EQ(g_Invoked, (std::vector<std::string>{"TriggerFriendsCallbackWrapper 0"}));
    EXPECT_TRUE(Frames().empty());

    GameCenterLoadUsers({});
    // An empty request and one for an unknown player end in the same signal. It carries no
    // argument, so it does not tell the two apart.
    EXPECT_EQ(Frames(), (std::vector<std::string>{"TriggerUsersCallbackWrapper"}));
    GameCenterLoadUsers({EngineString("G:1")});
    EXPECT_EQ(Frames(), (std::vector<std::string>{"TriggerUsersCallbackWrapper"}));

    GameCenterLoadAchievementDescriptions();
    // The order counts: the old descriptions are cleared first, then the 0 reports the failure.
    EXPECT_EQ(Frames(),
              (std::vector<std::string>{"ClearAchievementDescriptions 0", "TriggerAchievementDescriptionCallback 0"}));
    EXPECT_EQ(log.Count("Failed to load achievement descriptions "), 1u);

    GameCenterShowAchievementsUI();
    GameCenterShowLeaderboardUI(EngineString("weekly"), 2);
    EXPECT_TRUE(Frames().empty());
}

TEST_F(GameCenterTest, TheSettingChoosesTheSimulatedPlayer)
{
    struct Case
    {
        const char* value;
        bool hasPlayer;
        bool asksToSignIn;
    };
    // Only the two exact words give a player. An unset variable, an empty one and an unknown word
    // all mean none.
    const Case cases[] = {{nullptr, false, false},
                          {"", false, false},
                          {"signed-in", true, false},
                          {"sign-in", true, true},
                          {"yes", false, false}};
    const char* previous = std::getenv("VELORA_GAMEKIT");
    // Copied before the loop, because setenv and unsetenv may invalidate the pointer from getenv.
    // Afterwards that pointer is only tested for null, to tell a variable that was unset from one
    // that was empty.
    const std::string kept = previous != nullptr ? previous : "";
    for (const Case& c : cases)
    {
        if (c.value != nullptr)
            setenv("VELORA_GAMEKIT", c.value, 1);
        else
            unsetenv("VELORA_GAMEKIT");
        const GKServiceSettings settings = GKServiceSettings::fromEnvironment();
        EXPECT_EQ(settings.hasLocalPlayer, c.hasPlayer) << (c.value ? c.value : "unset");
        EXPECT_EQ(settings.asksToSignIn, c.asksToSignIn) << (c.value ? c.value : "unset");
    }
    if (previous != nullptr)
        setenv("VELORA_GAMEKIT", kept.c_str(), 1);
    else
        unsetenv("VELORA_GAMEKIT");
}

// The kit ranks each player's best score of the board within the request's
// time and player scope; a board it does not hold is an error.
TEST_F(GameCenterTest, TheSimulatedBoardRanksByScope)
{
    GKServiceSettings settings;
    settings.hasLocalPlayer = true;
    settings.localPlayer = {"Local Fan", "G:1000", nullptr};
    settings.friends = {{"Mina", "G:1001", nullptr}};
    settings.others = {{"Sora", "G:2001", nullptr}};
    // Scores are dated back from the current time, so they fall into the same scopes whenever the
    // test runs.
    const double now = NSDate::date().timeIntervalSince1970();
    // G:1001 has two scores on purpose: 500 from a minute ago and 800 from ten days ago. Which one
    // counts depends on the time scope.
    settings.leaderboards = {{"weekly",
                              "Weekly fans",
                              {{"G:2001", 900, now - 3 * 86400},
                               {"G:1001", 500, now - 60},
                               {"G:1001", 800, now - 10 * 86400},
                               {"G:1000", 700, now - 120}}}};
    GKSetServiceSettings(settings);
    // Setting a handler starts the sign-in, which completes when the clock settles.
    GKLocalPlayer::localPlayer()->setAuthenticateHandler([](auto, auto) {});
    m_Clock.settle();
    ASSERT_TRUE(GameCenterAuthenticated());
    struct Case
    {
        long timeScope;
        long playerScope;
        std::vector<std::string> ranked; // player:value
    };
    // Over all time G:1001 stands at 800, ahead of 700. Within the week only its 500 is left, so
    // it drops behind G:1000. Today also loses the 900, which is three days old. Player scope 1
    // keeps the local player and friends and leaves out G:2001.
    const Case cases[] = {
        {GKLeaderboardTimeScopeAllTime, 0, {"G:2001:900", "G:1001:800", "G:1000:700"}},
        {GKLeaderboardTimeScopeWeek, 0, {"G:2001:900", "G:1000:700", "G:1001:500"}},
        {GKLeaderboardTimeScopeToday, 0, {"G:1000:700", "G:1001:500"}},
        {GKLeaderboardTimeScopeAllTime, 1, {"G:1001:800", "G:1000:700"}},
    };
    for (const Case& c : cases)
    {
        auto board = GKLeaderboard::init();
        board->identifier = "weekly";
        board->timeScope = c.timeScope;
        board->playerScope = c.playerScope;
        std::vector<std::string> ranked;
        board->loadScoresWithCompletionHandler(
            [&ranked](std::vector<std::shared_ptr<GKScore>> scores, std::shared_ptr<NSError> error)
            {
                ASSERT_EQ(error, nullptr);
                for (size_t i = 0; i < scores.size(); ++i)
                {
                    EXPECT_EQ(scores[i]->rank, long(i + 1));
                    ranked.push_back(scores[i]->player->playerID + ":" + std::to_string(scores[i]->value));
                }
            });
        // The handler writes to this pass's ranked by reference, so it has to run before the pass
        // ends.
        m_Clock.settle();
        EXPECT_EQ(ranked, c.ranked) << c.timeScope << " " << c.playerScope;
        // Counts ranked players, not scores: the board holds four scores but three players over
        // all time.
        EXPECT_EQ(board->maxRange, long(c.ranked.size()));
        EXPECT_EQ(board->title, "Weekly fans");
    }
    auto unknown = GKLeaderboard::init();
    unknown->identifier = "monthly";
    bool failed = false;
    unknown->loadScoresWithCompletionHandler([&failed](auto, std::shared_ptr<NSError> error)
                                             { failed = error != nullptr; });
    m_Clock.settle();
    EXPECT_TRUE(failed);
    // TearDown does not reset the service settings, so the signed-in player would otherwise stay
    // for the tests that follow.
    GKSetServiceSettings({});
    EXPECT_FALSE(GameCenterAuthenticated()) << "new settings sign the player out";
}
