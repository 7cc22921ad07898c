/*
 * Answers the game-services calls from two process-wide records: the simulated service with its
 * sign-in state, and the achievements and scores reported by the program. Players, photos,
 * descriptions and rankings need a signed-in player and otherwise give a not-authenticated error;
 * reporting, and reading achievements back, work without one. Those requests copy the settings
 * under the service's lock and work on the copy, and handlers are called later on the main queue.
 * The two records meet in the rankings, where the service's scores and the kept reports are merged
 * into one board.
 */
#include "platform/gamekit/GameKit.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSDate.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <mutex>
#include <set>

namespace {

std::shared_ptr<NSError> notAuthenticated() {
    return NSError::make(GKErrorDomain, GKErrorNotAuthenticated,
                         "The requested operation could not be completed because local player has not been "
                         "authenticated.");
}

// Reports of achievements and scores, held in memory for the life of the process. Both lists are
// touched only under the mutex. No function here holds this mutex and the service's at once, so
// the two have no locking order to respect.
struct Kept {
    std::mutex mutex;
    std::vector<GKAchievement> achievements;
    std::vector<GKScore> scores;
};

// A static inside the function is built on first use, and C++ makes that construction safe when
// several threads arrive together.
Kept& kept() {
    static Kept reports;
    return reports;
}

// The simulated service and whether its player has signed in.
struct Service {
    std::mutex mutex;
    // The environment is read when the service is first used; a change to the variable after that
    // has no effect.
    GKServiceSettings settings = GKServiceSettings::fromEnvironment();
    bool signedIn = false;
    // Set only while a sign-in screen is awaited; signIn takes it out and calls it once.
    GKLocalPlayer::AuthenticateHandler pendingSignIn;
};

Service& service() {
    static Service state;
    return state;
}

// Takes the service's mutex, which is not recursive, so it must not be called by code already
// holding it. The same goes for signedInService.
bool signedIn() {
    std::lock_guard lock(service().mutex);
    return service().signedIn;
}

// The settings while the player is signed in; none otherwise.
std::optional<GKServiceSettings> signedInService() {
    // Returns a copy, so callers work on settings that stay the same even if GKSetServiceSettings
    // replaces them meanwhile.
    std::lock_guard lock(service().mutex);
    if (!service().signedIn) return std::nullopt;
    return service().settings;
}

// Handlers go through here so that they run after the calling method has returned and outside its
// locks. A handler may therefore call back into the kit without locking a mutex twice.
void later(std::function<void()> work) { dispatch_async(dispatch_get_main_queue(), std::move(work)); }

std::shared_ptr<GKPlayer> makePlayer(const GKSimulatedPlayer& simulated, bool isFriend) {
    auto player = std::make_shared<GKPlayer>();
    player->alias = simulated.alias;
    player->playerID = simulated.playerID;
    player->isFriend = isFriend;
    player->photo = simulated.photo;
    return player;
}

// The local player is looked up first and is never marked as a friend. Each call makes a new
// object, so two lookups of one identifier give different pointers with equal contents. An unknown
// identifier gives null.
std::shared_ptr<GKPlayer> findPlayer(const GKServiceSettings& settings, const std::string& id) {
    if (settings.localPlayer.playerID == id) return makePlayer(settings.localPlayer, false);
    for (const auto& player : settings.friends)
        if (player.playerID == id) return makePlayer(player, true);
    for (const auto& player : settings.others)
        if (player.playerID == id) return makePlayer(player, false);
    return nullptr;
}

std::shared_ptr<UIImage> swatch(double red, double green, double blue, CGFloat side) {
    return UIImage::imageWithColor(UIColor::colorWithRedGreenBlueAlpha(red, green, blue, 1), {side, side});
}

}  // namespace

GKServiceSettings GKServiceSettings::sample() {
    GKServiceSettings settings;
    settings.hasLocalPlayer = true;
    settings.localPlayer = {"Local Fan", "G:1000", swatch(0.9, 0.4, 0.6, 76)};
    settings.friends = {{"Mina", "G:1001", swatch(0.3, 0.6, 0.9, 76)}, {"Jun", "G:1002", nullptr}};
    settings.others = {{"Sora", "G:2001", swatch(0.5, 0.8, 0.4, 76)}};
    // Scores are dated back from the moment the sample is made, so they suit every time scope: two
    // fall within the last day, the one three days old joins them for the week, and the one 30
    // days old counts only without a time limit.
    const double now = NSDate::date().timeIntervalSince1970();
    const double hour = 3600, day = 24 * hour;
    settings.leaderboards = {{"weekly",
                              "Weekly fans",
                              {{"G:1001", 1200, now - hour},
                               {"G:2001", 900, now - 3 * day},
                               {"G:1000", 700, now - 2 * hour},
                               {"G:1002", 300, now - 30 * day}}}};
    settings.achievementDescriptions = {
        {"fan.first", "First Stage", "Seen it", "Go to a show", false, 25, swatch(1, 0.8, 0.2, 64)},
        {"fan.secret", "Backstage", "Met the crew", "A secret", true, 50, swatch(0.4, 0.2, 0.8, 64)}};
    return settings;
}

GKServiceSettings GKServiceSettings::fromEnvironment() {
    const char* value = std::getenv("VELORA_GAMEKIT");
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    const std::string setting = value != nullptr ? value : "";
    if (setting != "signed-in" && setting != "sign-in") return {};
    GKServiceSettings settings = sample();
    settings.asksToSignIn = setting == "sign-in";
    return settings;
}

// Replacing the settings signs the player out and drops a waiting sign-in handler, which will then
// not be called. The kept reports stay; GKResetKeptReports clears those.
void GKSetServiceSettings(GKServiceSettings settings) {
    std::lock_guard lock(service().mutex);
    service().settings = std::move(settings);
    service().signedIn = false;
    service().pendingSignIn = nullptr;
}

void GKPlayer::loadPlayersForIdentifiersWithCompletionHandler(const std::vector<std::string>& identifiers,
                                                              PlayersHandler handler) {
    if (!handler) return;
    const auto settings = signedInService();
    if (!settings) return later([handler] { handler({}, notAuthenticated()); });
    std::vector<std::shared_ptr<GKPlayer>> players;
    // Unknown identifiers are left out without an error, so the result can be shorter than the
    // request and must be matched by playerID, not by position.
    for (const std::string& id : identifiers)
        if (auto player = findPlayer(*settings, id)) players.push_back(player);
    later([handler, players] { handler(players, nullptr); });
}

// The size is ignored and the photo is given as it is. A signed-in player without a photo gets
// null for both the image and the error.
void GKPlayer::loadPhotoForSize(long, PhotoHandler handler) const {
    if (!handler) return;
    if (!signedIn()) return later([handler] { handler(nullptr, notAuthenticated()); });
    // The capture copies the shared pointer instead of using this, so the player object may be
    // gone by the time the handler runs.
    later([handler, photo = photo] { handler(photo, nullptr); });
}

const std::shared_ptr<GKLocalPlayer>& GKLocalPlayer::localPlayer() {
    static const auto player = std::make_shared<GKLocalPlayer>();
    return player;
}

bool GKLocalPlayer::isAuthenticated() const { return signedIn(); }

// Signed out, this is false, just as the alias and the identifier are empty, whatever the settings
// say.
bool GKLocalPlayer::isUnderage() const {
    const auto settings = signedInService();
    return settings && settings->underage;
}

std::string GKLocalPlayer::alias() const {
    const auto settings = signedInService();
    return settings ? settings->localPlayer.alias : std::string();
}

std::string GKLocalPlayer::playerID() const {
    const auto settings = signedInService();
    return settings ? settings->localPlayer.playerID : std::string();
}

void GKLocalPlayer::setAuthenticateHandler(AuthenticateHandler handler) {
    if (!handler) return;
    // The lock is held to the end, so the check and the change of signedIn are one step. That
    // works only because later queues the handler instead of calling it here.
    std::lock_guard lock(service().mutex);
    Service& state = service();
    if (!state.settings.hasLocalPlayer) return later([handler] { handler(nullptr, notAuthenticated()); });
    // Without a sign-in screen this call itself signs the player in. A player already signed in
    // gets the same answer: no controller and no error.
    if (state.signedIn || !state.settings.asksToSignIn) {
        state.signedIn = true;
        return later([handler] { handler(nullptr, nullptr); });
    }
    // The handler is called twice on this path: now with the screen to present, and again from
    // signIn with two nulls. A second call before sign-in replaces the waiting handler, so only
    // the latest one hears of the result.
    state.pendingSignIn = handler;
    later([handler] { handler(std::make_shared<GKSignInViewController>(), nullptr); });
}

void GKLocalPlayer::loadFriendPlayersWithCompletionHandler(GKPlayer::PlayersHandler handler) {
    if (!handler) return;
    const auto settings = signedInService();
    if (!settings) return later([handler] { handler({}, notAuthenticated()); });
    std::vector<std::shared_ptr<GKPlayer>> friends;
    for (const auto& player : settings->friends) friends.push_back(makePlayer(player, true));
    later([handler, friends] { handler(friends, nullptr); });
}

void GKLocalPlayer::loadPhotoForSize(long size, GKPlayer::PhotoHandler handler) const {
    const auto settings = signedInService();
    // A temporary player carries the photo into the shared loading code, which also handles a null
    // handler and the signed-out error. It may die at the end of this call, as the photo is
    // captured by value.
    GKPlayer self;
    if (settings) self.photo = settings->localPlayer.photo;
    self.loadPhotoForSize(size, std::move(handler));
}

void GKSignInViewController::loadView() {
    auto view = std::make_shared<UIView>(UIScreen::mainScreen()->bounds());
    view->setBackgroundColor(UIColor::whiteColor());
    auto button = UIButton::buttonWithType(UIButtonTypeSystem);
    button->setTitleForState("Sign In", UIControlStateNormal);
    const CGRect bounds = view->bounds();
    // Centres a button of 120 by 44: on a screen of 320 by 480 its origin is 160 - 60 = 100 and
    // 240 - 22 = 218.
    button->setFrame({{bounds.size.width / 2 - 60, bounds.size.height / 2 - 22}, {120, 44}});
    button->addTargetActionForControlEvents(sharedAs<GKSignInViewController>(), &GKSignInViewController::signIn,
                                            UIControlEventTouchUpInside);
    view->addSubview(button);
    setView(view);
}

void GKSignInViewController::signIn() {
    GKLocalPlayer::AuthenticateHandler handler;
    {
        std::lock_guard lock(service().mutex);
        // The settings may have been replaced while the screen was showing; without a local player
        // the tap does nothing and the screen stays.
        if (!service().settings.hasLocalPlayer) return;
        service().signedIn = true;
        handler = std::move(service().pendingSignIn);
        // A moved-from std::function has no specified content, so it is cleared explicitly. A
        // second tap then finds no handler to call.
        service().pendingSignIn = nullptr;
    }
    // Done after the lock is released, so that nothing the dismissal sets off meets a held mutex.
    if (presentingViewController()) dismissViewControllerAnimatedCompletion(true);
    if (handler) later([handler] { handler(nullptr, nullptr); });
}

std::shared_ptr<GKAchievement> GKAchievement::initWithIdentifier(std::string identifier) {
    auto achievement = std::make_shared<GKAchievement>();
    achievement->identifier = std::move(identifier);
    return achievement;
}

void GKAchievement::loadAchievementsWithCompletionHandler(AchievementsHandler handler) {
    std::vector<std::shared_ptr<GKAchievement>> copies;
    // The caller gets copies, so changing a loaded achievement does not alter the kept one until
    // it is reported again.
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
        // The copy is stamped with the time of the report; the object the caller holds keeps its
        // old lastReportedDate.
        GKAchievement report = *this;
        report.lastReportedDate = NSDate::date().timeIntervalSince1970();
        bool replaced = false;
        // One entry is kept per identifier, and the newest report wins even if its progress is
        // lower than before.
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
    if (!handler) return;
    const auto settings = signedInService();
    if (!settings) return later([handler] { handler({}, notAuthenticated()); });
    std::vector<std::shared_ptr<GKAchievementDescription>> descriptions;
    // The initialiser goes by position, so it must follow the order of the fields in
    // GKAchievementDescription. Hidden achievements are included with their flag set; leaving them
    // out of a list is up to the caller.
    for (const auto& simulated : settings->achievementDescriptions)
        descriptions.push_back(std::make_shared<GKAchievementDescription>(GKAchievementDescription{
            simulated.identifier, simulated.title, simulated.achievedDescription, simulated.unachievedDescription,
            simulated.hidden, simulated.maximumPoints, simulated.image}));
    later([handler, descriptions] { handler(descriptions, nullptr); });
}

void GKAchievementDescription::loadImageWithCompletionHandler(ImageHandler handler) const {
    if (!handler) return;
    // Being signed out is reported before a missing image, so the invalid-parameter error is given
    // only to a signed-in player.
    if (!signedIn()) return later([handler] { handler(nullptr, notAuthenticated()); });
    if (!image)
        return later([handler] {
            handler(nullptr, NSError::make(GKErrorDomain, GKErrorInvalidParameter, "The achievement has no image."));
        });
    later([handler, image = image] { handler(image, nullptr); });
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
        // Unlike achievements, every score is added, even for the same board; rankBoard later
        // picks the best. Null entries are skipped, and the date becomes the time of the report.
        for (const auto& score : scores)
            if (score) {
                GKScore report = *score;
                report.date = NSDate::date().timeIntervalSince1970();
                kept().scores.push_back(report);
            }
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

namespace {

// The result of one ranking. local is the same object as the local player's entry in ranked, or
// null if that player has no score within the scope.
struct RankedBoard {
    std::string title;
    std::vector<std::shared_ptr<GKScore>> ranked;  // every score the request covers, best first
    std::shared_ptr<GKScore> local;
};

// Each player's best score of the board (the service's and the local
// player's reports), within the request's time and player scope, ranked.
std::optional<RankedBoard> rankBoard(const GKServiceSettings& settings, const GKLeaderboard& request) {
    const GKSimulatedLeaderboard* board = nullptr;
    // The loop does not stop at a match, so of two boards with the same identifier the last one
    // counts.
    for (const auto& candidate : settings.leaderboards)
        if (candidate.identifier == request.identifier) board = &candidate;
    if (board == nullptr) return std::nullopt;
    std::vector<GKSimulatedScore> scores = board->scores;
    // Reports carry no player of their own and are credited to the local player of the current
    // settings.
    for (const GKScore& report : GKScore::keptScores())
        if (report.leaderboardIdentifier == request.identifier)
            scores.push_back({settings.localPlayer.playerID, report.value, report.date});
    const double now = NSDate::date().timeIntervalSince1970();
    const double day = 24 * 3600;
    // The scopes are sliding windows of 24 hours and 7 days back from now, not calendar days. Any
    // other scope uses a bound far below every real date, so nothing is too old.
    const double since = request.timeScope == GKLeaderboardTimeScopeToday  ? now - day
                         : request.timeScope == GKLeaderboardTimeScopeWeek ? now - 7 * day
                                                                           : -1e300;
    // An empty set means no limit on players. Named players take precedence over playerScope;
    // scope 1 admits the local player and the friends.
    std::set<std::string> allowed;
    if (!request.players.empty()) {
        for (const auto& player : request.players)
            if (player) allowed.insert(player->playerID);
    } else if (request.playerScope == 1) {
        allowed.insert(settings.localPlayer.playerID);
        for (const auto& player : settings.friends) allowed.insert(player.playerID);
    }
    std::vector<GKSimulatedScore> best;
    for (const auto& score : scores) {
        // The time limit comes before the choice of the best score, so a player whose record is
        // too old is still ranked with a lower recent score.
        if (score.date < since || (!allowed.empty() && !allowed.count(score.playerID))) continue;
        auto same = std::find_if(best.begin(), best.end(),
                                 [&](const GKSimulatedScore& other) { return other.playerID == score.playerID; });
        // Only a strictly higher value replaces an entry, so of two equal scores of one player the
        // first seen stays.
        if (same == best.end()) best.push_back(score);
        else if (score.value > same->value) *same = score;
    }
    // The sort is stable, so players with equal values stay in the order they were first seen.
    // They still get different ranks: 900, 700, 700 become 1, 2 and 3.
    std::stable_sort(best.begin(), best.end(),
                     [](const GKSimulatedScore& a, const GKSimulatedScore& b) { return a.value > b.value; });
    RankedBoard ranked;
    ranked.title = board->title;
    for (size_t i = 0; i < best.size(); ++i) {
        auto score = std::make_shared<GKScore>();
        score->leaderboardIdentifier = request.identifier;
        score->value = best[i].value;
        score->date = best[i].date;
        score->formattedValue = std::to_string(best[i].value);
        score->rank = static_cast<long>(i + 1);
        score->player = findPlayer(settings, best[i].playerID);
        // A score may belong to a player the settings do not list; it gets a player with just the
        // identifier, so score->player is not null for any ranked entry.
        if (!score->player) score->player = makePlayer({"", best[i].playerID, nullptr}, false);
        if (best[i].playerID == settings.localPlayer.playerID) ranked.local = score;
        ranked.ranked.push_back(score);
    }
    return ranked;
}

}  // namespace

void GKLeaderboard::loadScoresWithCompletionHandler(ScoresHandler handler) {
    loading_ = true;
    // The board is held only weakly: the caller must keep it alive until the handler runs, or the
    // handler gets an empty list and the not-authenticated error.
    std::weak_ptr<GKLeaderboard> weak = weak_from_this();
    // Everything from here runs on the main queue, so sign-in state, scopes and range are those at
    // that time. Changes made to the board right after the call still count.
    later([weak, handler] {
        auto self = weak.lock();
        if (self) self->loading_ = false;
        const auto settings = signedInService();
        if (!settings || !self) {
            if (handler) handler({}, notAuthenticated());
            return;
        }
        const auto ranked = rankBoard(*settings, *self);
        if (!ranked) {
            if (handler)
                handler({}, NSError::make(GKErrorDomain, GKErrorInvalidParameter, "The leaderboard does not exist."));
            return;
        }
        self->title = ranked->title;
        // maxRange is the number of all ranked scores and localPlayerScore is set even if it lies
        // outside the range asked for; both are written before the handler runs, so it can read
        // them.
        self->maxRange = static_cast<long>(ranked->ranked.size());
        self->localPlayerScore = ranked->local;
        std::vector<std::shared_ptr<GKScore>> range;
        // Ranks start at 1, and a lower start is raised to that. With four scores, a location of 2
        // and a length of 2 give ranks 2 and 3; a range past the end is cut short.
        const long first = std::max(self->rangeLocation, 1L);
        for (long rank = first; rank < first + self->rangeLength && rank <= self->maxRange; ++rank)
            range.push_back(ranked->ranked[static_cast<size_t>(rank - 1)]);
        if (handler) handler(range, nullptr);
    });
}

void GKGameCenterViewController::loadView() {
    auto view = std::make_shared<UIView>(UIScreen::mainScreen()->bounds());
    view->setBackgroundColor(UIColor::whiteColor());
    auto done = UIButton::buttonWithType(UIButtonTypeSystem);
    done->setTitleForState("Done", UIControlStateNormal);
    // Places the button 8 points from the right edge: on a width of 320 it spans 240 to 312.
    done->setFrame({{view->bounds().size.width - 80, 20}, {72, 44}});
    done->addTargetActionForControlEvents(sharedAs<GKGameCenterViewController>(), &GKGameCenterViewController::finish,
                                          UIControlEventTouchUpInside);
    view->addSubview(done);
    setView(view);
}

// Only tells the owner through the callback; the screen does not dismiss itself, so the callback
// has to do that.
void GKGameCenterViewController::finish() {
    if (gameCenterViewControllerDidFinish) gameCenterViewControllerDidFinish(*this);
}

// Gives null while no player is signed in, so the result must be checked before it is presented.
std::shared_ptr<GKGameCenterViewController> GKGameCenterViewControllerMake() {
    return signedIn() ? std::make_shared<GKGameCenterViewController>() : nullptr;
}

// Clears both lists under one lock, so no reader sees one emptied and the other not. The settings
// and the sign-in state are left alone.
void GKResetKeptReports() {
    std::lock_guard lock(kept().mutex);
    kept().achievements.clear();
    kept().scores.clear();
}
