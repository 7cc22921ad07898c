// The game-services kit. It talks to no service. By default it answers as a
// device with no signed-in player: authentication ends without a player,
// and everything that needs the service (friends, other players,
// achievement descriptions, leaderboards) fails with "not authenticated".
// A setting (GKServiceSettings) gives it a simulated signed-in local player
// instead, with friends, other players, leaderboards with scores and
// achievement descriptions with images, all served from memory; a sign-in
// screen may come first. Achievements and scores reported are kept on the
// device, as the kit keeps reports it cannot send yet; nothing is ever
// sent. Completion handlers run on the main queue.
#pragma once

#include "platform/foundation/NSError.h"
#include "platform/gamekit/GKServiceSettings.h"
#include "platform/uikit/UIViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

inline constexpr const char* GKErrorDomain = "GKErrorDomain";
inline constexpr long GKErrorNotAuthenticated = 6;
inline constexpr long GKErrorInvalidParameter = 17;

using GKErrorHandler = std::function<void(std::shared_ptr<NSError> error)>;

class GKPlayer {
public:
    using PlayersHandler =
        std::function<void(std::vector<std::shared_ptr<GKPlayer>> players, std::shared_ptr<NSError> error)>;
    // The service's players of these IDs that it knows (signed in only).
    static void loadPlayersForIdentifiersWithCompletionHandler(const std::vector<std::string>& identifiers,
                                                               PlayersHandler handler);
    using PhotoHandler = std::function<void(std::shared_ptr<UIImage> photo, std::shared_ptr<NSError> error)>;
    // The player's photo; none (and no error) for a player without one.
    void loadPhotoForSize(long size, PhotoHandler handler) const;
    std::string alias;
    std::string playerID;
    bool isFriend = false;
    std::shared_ptr<UIImage> photo;
};

class GKLocalPlayer {
public:
    static const std::shared_ptr<GKLocalPlayer>& localPlayer();
    // The simulated player, once signed in; none before.
    bool isAuthenticated() const;
    bool isUnderage() const;
    std::string alias() const;
    std::string playerID() const;

    // Answered on the main queue. Without a simulated player: once, with no
    // sign-in screen and the not-authenticated error. With one that must
    // sign in first: with the sign-in screen (GKSignInViewController), and
    // again without it once the player has signed in there. With one signed
    // in already: without a screen or error.
    using AuthenticateHandler =
        std::function<void(std::shared_ptr<UIViewController> viewController, std::shared_ptr<NSError> error)>;
    void setAuthenticateHandler(AuthenticateHandler handler);
    void loadFriendPlayersWithCompletionHandler(GKPlayer::PlayersHandler handler);
    void loadPhotoForSize(long size, GKPlayer::PhotoHandler handler) const;
};

// The screen the kit hands out when its player must sign in. Signing in
// (its button, or signIn()) dismisses it and answers the authenticate
// handler again, signed in.
class GKSignInViewController : public UIViewController {
public:
    void signIn();
    void loadView() override;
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
    using ImageHandler = std::function<void(std::shared_ptr<UIImage> image, std::shared_ptr<NSError> error)>;
    // The description's image; an error when it has none.
    void loadImageWithCompletionHandler(ImageHandler handler) const;
    std::string identifier, title, achievedDescription, unachievedDescription;
    bool hidden = false;
    long maximumPoints = 0;
    std::shared_ptr<UIImage> image;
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
    // Filled by the service on scores it answers with.
    std::shared_ptr<GKPlayer> player;
    double date = 0;  // seconds since 1970
    std::string formattedValue;
    long rank = 0;
};

enum GKLeaderboardTimeScope : long {
    GKLeaderboardTimeScopeToday = 0,
    GKLeaderboardTimeScopeWeek = 1,
    GKLeaderboardTimeScopeAllTime = 2,
};

// A request for ranked scores. Without a signed-in player a load ends with
// "not authenticated"; with one, the simulated board of the identifier
// answers its scores (with the local player's reports) ranked by value,
// those of the time scope, the player scope (0 everyone, 1 friends) or the
// players given, in the range asked for; an unknown board is an error.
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
    // Set by a successful load.
    std::string title;
    long maxRange = 0;
    std::shared_ptr<GKScore> localPlayerScore;

private:
    bool loading_ = false;
};

// The service's own screen. Its Done button (or finish()) tells the delegate,
// which dismisses it.
class GKGameCenterViewController : public UIViewController {
public:
    std::function<void(GKGameCenterViewController&)> gameCenterViewControllerDidFinish;
    void finish();
    void loadView() override;
};

// The service's own screen needs a signed-in player: none is made without.
std::shared_ptr<GKGameCenterViewController> GKGameCenterViewControllerMake();

// What the kit simulates (the environment's setting until a call replaces
// it); replacing it signs the player out.
void GKSetServiceSettings(GKServiceSettings settings);

// Forgets every kept report (tests).
void GKResetKeptReports();
