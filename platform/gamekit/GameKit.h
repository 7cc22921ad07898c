// The game-services kit, as a device answers it when no player is signed
// in: authentication ends without a player, and everything that needs the
// service (friends, other players, achievement descriptions, leaderboards)
// fails with "not authenticated". Achievements and scores reported are kept
// on the device, as the kit keeps reports it cannot send yet; nothing is
// ever sent. Completion handlers run on the main queue.
#pragma once

#include "platform/foundation/NSError.h"
#include "platform/uikit/UIViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

inline constexpr const char* GKErrorDomain = "GKErrorDomain";
inline constexpr long GKErrorNotAuthenticated = 6;

using GKErrorHandler = std::function<void(std::shared_ptr<NSError> error)>;

class GKPlayer {
public:
    using PlayersHandler =
        std::function<void(std::vector<std::shared_ptr<GKPlayer>> players, std::shared_ptr<NSError> error)>;
    static void loadPlayersForIdentifiersWithCompletionHandler(const std::vector<std::string>& identifiers,
                                                               PlayersHandler handler);
    std::string alias;
    std::string playerID;
};

class GKLocalPlayer {
public:
    static const std::shared_ptr<GKLocalPlayer>& localPlayer();
    bool isAuthenticated() const { return false; }
    bool isUnderage() const { return false; }
    std::string alias() const { return {}; }
    std::string playerID() const { return {}; }

    // Answered once on the main queue, with no sign-in screen and the
    // not-authenticated error.
    using AuthenticateHandler =
        std::function<void(std::shared_ptr<UIViewController> viewController, std::shared_ptr<NSError> error)>;
    void setAuthenticateHandler(AuthenticateHandler handler);
    void loadFriendPlayersWithCompletionHandler(GKPlayer::PlayersHandler handler);
};

class GKAchievement {
public:
    using AchievementsHandler =
        std::function<void(std::vector<std::shared_ptr<GKAchievement>> achievements, std::shared_ptr<NSError> error)>;
    static std::shared_ptr<GKAchievement> initWithIdentifier(std::string identifier);
    // Copies of the achievements kept on the device, in the order first reported.
    static void loadAchievementsWithCompletionHandler(AchievementsHandler handler);
    static void resetAchievementsWithCompletionHandler(GKErrorHandler handler);
    // Kept on the device (replacing an earlier report of the identifier).
    void reportAchievementWithCompletionHandler(GKErrorHandler handler);

    // The reports kept, for inspection.
    static std::vector<GKAchievement> keptAchievements();

    std::string identifier;
    double percentComplete = 0;
    bool showsCompletionBanner = false;
    double lastReportedDate = 0;  // seconds since 1970
    bool completed() const { return percentComplete >= 100; }
};

class GKAchievementDescription {
public:
    using DescriptionsHandler = std::function<void(std::vector<std::shared_ptr<GKAchievementDescription>> descriptions,
                                                   std::shared_ptr<NSError> error)>;
    static void loadAchievementDescriptionsWithCompletionHandler(DescriptionsHandler handler);
    std::string identifier, title, achievedDescription, unachievedDescription;
};

class GKScore {
public:
    static std::shared_ptr<GKScore> initWithLeaderboardIdentifier(std::string identifier);
    // Kept on the device.
    static void reportScoresWithCompletionHandler(const std::vector<std::shared_ptr<GKScore>>& scores,
                                                  GKErrorHandler handler);
    static std::vector<GKScore> keptScores();

    std::string leaderboardIdentifier;
    int64_t value = 0;
};

enum GKLeaderboardTimeScope : long {
    GKLeaderboardTimeScopeToday = 0,
    GKLeaderboardTimeScopeWeek = 1,
    GKLeaderboardTimeScopeAllTime = 2,
};

// A request for ranked scores; the service ranks them, so without a
// signed-in player a load ends with "not authenticated".
class GKLeaderboard : public std::enable_shared_from_this<GKLeaderboard> {
public:
    using ScoresHandler =
        std::function<void(std::vector<std::shared_ptr<GKScore>> scores, std::shared_ptr<NSError> error)>;
    static std::shared_ptr<GKLeaderboard> init() { return std::make_shared<GKLeaderboard>(); }
    // The scores of these players only.
    static std::shared_ptr<GKLeaderboard> initWithPlayers(std::vector<std::shared_ptr<GKPlayer>> players);
    // Loading from the call until the handler runs.
    bool isLoading() const { return loading_; }
    void loadScoresWithCompletionHandler(ScoresHandler handler);

    std::string identifier;
    long timeScope = GKLeaderboardTimeScopeAllTime;
    long playerScope = 0;
    long rangeLocation = 1;
    long rangeLength = 25;
    std::vector<std::shared_ptr<GKPlayer>> players;

private:
    bool loading_ = false;
};

// The service's own screen needs a signed-in player: none is made.
std::shared_ptr<UIViewController> GKGameCenterViewControllerMake();

// Forgets every kept report (tests).
void GKResetKeptReports();
