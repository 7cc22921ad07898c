#include "platform/gamekit/GameKit.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSDate.h"

#include <mutex>

namespace {

std::shared_ptr<NSError> notAuthenticated() {
    return NSError::make(GKErrorDomain, GKErrorNotAuthenticated,
                         "The requested operation could not be completed because local player has not been "
                         "authenticated.");
}

struct Kept {
    std::mutex mutex;
    std::vector<GKAchievement> achievements;
    std::vector<GKScore> scores;
};

Kept& kept() {
    static Kept reports;
    return reports;
}

void later(std::function<void()> work) { dispatch_async(dispatch_get_main_queue(), std::move(work)); }

}  // namespace

void GKPlayer::loadPlayersForIdentifiersWithCompletionHandler(const std::vector<std::string>&, PlayersHandler handler) {
    if (handler) later([handler] { handler({}, notAuthenticated()); });
}

const std::shared_ptr<GKLocalPlayer>& GKLocalPlayer::localPlayer() {
    static const auto player = std::make_shared<GKLocalPlayer>();
    return player;
}

void GKLocalPlayer::setAuthenticateHandler(AuthenticateHandler handler) {
    if (handler) later([handler] { handler(nullptr, notAuthenticated()); });
}

void GKLocalPlayer::loadFriendPlayersWithCompletionHandler(GKPlayer::PlayersHandler handler) {
    if (handler) later([handler] { handler({}, notAuthenticated()); });
}

std::shared_ptr<GKAchievement> GKAchievement::initWithIdentifier(std::string identifier) {
    auto achievement = std::make_shared<GKAchievement>();
    achievement->identifier = std::move(identifier);
    return achievement;
}

void GKAchievement::loadAchievementsWithCompletionHandler(AchievementsHandler handler) {
    std::vector<std::shared_ptr<GKAchievement>> copies;
    for (const GKAchievement& achievement : keptAchievements())
        copies.push_back(std::make_shared<GKAchievement>(achievement));
    if (handler) later([handler, copies] { handler(copies, nullptr); });
}

void GKAchievement::resetAchievementsWithCompletionHandler(GKErrorHandler handler) {
    {
        std::lock_guard lock(kept().mutex);
        kept().achievements.clear();
    }
    if (handler) later([handler] { handler(nullptr); });
}

void GKAchievement::reportAchievementWithCompletionHandler(GKErrorHandler handler) {
    {
        std::lock_guard lock(kept().mutex);
        GKAchievement report = *this;
        report.lastReportedDate = NSDate::date().timeIntervalSince1970();
        bool replaced = false;
        for (GKAchievement& earlier : kept().achievements)
            if (earlier.identifier == identifier) {
                earlier = report;
                replaced = true;
            }
        if (!replaced) kept().achievements.push_back(report);
    }
    if (handler) later([handler] { handler(nullptr); });
}

std::vector<GKAchievement> GKAchievement::keptAchievements() {
    std::lock_guard lock(kept().mutex);
    return kept().achievements;
}

void GKAchievementDescription::loadAchievementDescriptionsWithCompletionHandler(DescriptionsHandler handler) {
    if (handler) later([handler] { handler({}, notAuthenticated()); });
}

std::shared_ptr<GKScore> GKScore::initWithLeaderboardIdentifier(std::string identifier) {
    auto score = std::make_shared<GKScore>();
    score->leaderboardIdentifier = std::move(identifier);
    return score;
}

void GKScore::reportScoresWithCompletionHandler(const std::vector<std::shared_ptr<GKScore>>& scores,
                                                GKErrorHandler handler) {
    {
        std::lock_guard lock(kept().mutex);
        for (const auto& score : scores)
            if (score) kept().scores.push_back(*score);
    }
    if (handler) later([handler] { handler(nullptr); });
}

std::vector<GKScore> GKScore::keptScores() {
    std::lock_guard lock(kept().mutex);
    return kept().scores;
}

std::shared_ptr<GKLeaderboard> GKLeaderboard::initWithPlayers(std::vector<std::shared_ptr<GKPlayer>> players) {
    auto board = init();
    board->players = std::move(players);
    return board;
}

void GKLeaderboard::loadScoresWithCompletionHandler(ScoresHandler handler) {
    loading_ = true;
    std::weak_ptr<GKLeaderboard> weak = weak_from_this();
    later([weak, handler] {
        if (auto self = weak.lock()) self->loading_ = false;
        if (handler) handler({}, notAuthenticated());
    });
}

std::shared_ptr<UIViewController> GKGameCenterViewControllerMake() { return nullptr; }

void GKResetKeptReports() {
    std::lock_guard lock(kept().mutex);
    kept().achievements.clear();
    kept().scores.clear();
}
