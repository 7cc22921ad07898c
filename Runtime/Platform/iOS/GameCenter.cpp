#include "Runtime/Platform/iOS/GameCenter.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/Formats/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture2DBindings.h"

#include "platform/gamekit/GameKit.h"

#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace
{
struct PendingGameCenterCallback
{
    const char* name;
    int32_t argument;
};

struct GameCenterQueue
{
    std::recursive_mutex mutex;
    std::deque<PendingGameCenterCallback> entries;
};

GameCenterQueue& Queue()
{
    static GameCenterQueue queue;
    return queue;
}

void InvokeManagedGameCenterMethod(const char* name, int32_t argument)
{
    ScriptingInvocation invocation("KovexEngine", "KovexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", name);
    if (argument != kGameCenterNoArgument)
        invocation.arguments.AddInt(argument);
    invocation.Invoke();
}

GameCenterMethodInvoker g_Invoker = &InvokeManagedGameCenterMethod;

// Guarded by the queue's mutex: the completion handlers share it.
std::shared_ptr<std::map<std::string, std::shared_ptr<GKAchievement>>> g_AchievementCache;
bool g_CompletionBanner = false;
bool g_LoginScreenShown = false;

std::shared_ptr<UIViewController> g_ShownScreen;
// The local user's photo, or the placeholder that stands for it.
int32_t g_LocalUserImage = 0;

// As the date's description reads: "2026-12-31 03:03:15 +0000".
std::string DateDescription(double secondsSince1970)
{
    const std::time_t seconds = static_cast<std::time_t>(secondsSince1970);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &utc);
    return text;
}

// Contents unset, as the service's photo has not come.
Texture2D* CreatePlaceholderUserImage()
{
    return CreateTexture2DFromScript(76, 76, kTexFormatARGB32, false, false, 0);
}

void HandleAuthenticationResult(const std::shared_ptr<UIViewController>& viewController)
{
    if (viewController)
    {
        SetPlayerFocus(false);
        g_LoginScreenShown = true;
        return;
    }
    if (g_LoginScreenShown)
    {
        SetPlayerFocus(true);
        g_LoginScreenShown = false;
    }
    QueueGameCenterCallback("AuthenticateCallbackWrapper", GKLocalPlayer::localPlayer()->isAuthenticated() ? 1 : 0);
}

void ReportSingleAchievement(const std::shared_ptr<GKAchievement>& achievement)
{
    achievement->reportAchievementWithCompletionHandler(
        [](std::shared_ptr<NSError> error) { QueueGameCenterCallback("ProgressCallbackWrapper", error ? 0 : 1); });
}

void ReportProgressWithCache(const std::string& identifier, double progress)
{
    std::shared_ptr<GKAchievement> achievement;
    {
        std::lock_guard lock(Queue().mutex);
        auto& cache = *g_AchievementCache;
        auto found = cache.find(identifier);
        if (found != cache.end())
        {
            achievement = found->second;
            if (achievement->percentComplete >= 100 || !(progress > achievement->percentComplete))
            {
                QueueGameCenterCallback("ProgressCallbackWrapper", 0);
                return;
            }
            achievement->showsCompletionBanner = g_CompletionBanner;
            achievement->percentComplete = progress;
        }
        else
        {
            achievement = GKAchievement::initWithIdentifier(identifier);
            achievement->percentComplete = progress;
            achievement->showsCompletionBanner = g_CompletionBanner;
            cache[identifier] = achievement;
        }
    }
    ReportSingleAchievement(achievement);
}

std::vector<EngineString> ManagedStringArray(ScriptingArrayPtr array)
{
    std::vector<EngineString> strings;
    const int32_t count = scripting_array_length_or_zero(array);
    for (int32_t i = 0; i < count; ++i)
        strings.push_back(
            ScriptingStringToUTF8(reinterpret_cast<ScriptingStringPtr>(scripting_array_get_element(array, i))));
    return strings;
}

ScriptingStringPtr ManagedString(const EngineString& text)
{
    return scripting_string_new_len(text.data(), static_cast<uint32_t>(text.size()));
}

void GC_Authenticate()
{
    GameCenterAuthenticate();
}
bool GC_Authenticated()
{
    return GameCenterAuthenticated();
}
ScriptingStringPtr GC_UserName()
{
    return ManagedString(GameCenterUserName());
}
ScriptingStringPtr GC_UserID()
{
    return ManagedString(GameCenterUserID());
}
bool GC_Underage()
{
    return GameCenterUnderage();
}
void GC_LoadFriends()
{
    GameCenterLoadFriends();
}
void GC_LoadUsers(ScriptingArrayPtr ids)
{
    GameCenterLoadUsers(ManagedStringArray(ids));
}
void GC_LoadAchievementDescriptions()
{
    GameCenterLoadAchievementDescriptions();
}
void GC_ReportProgress(ScriptingStringPtr id, double progress)
{
    GameCenterReportProgress(ICallString(id).ToUTF8(), progress);
}
void GC_ReportScore(int64_t score, ScriptingStringPtr category)
{
    GameCenterReportScore(score, ICallString(category).ToUTF8());
}
void GC_ResetAllAchievements()
{
    GameCenterResetAllAchievements();
}
void GC_ShowDefaultAchievementBanner(bool show)
{
    GameCenterShowDefaultAchievementBanner(show);
}
void GC_ShowAchievementsUI()
{
    GameCenterShowAchievementsUI();
}
void GC_ShowLeaderboardUI()
{
    GameCenterShowLeaderboardUI(EngineString(), 2);
}
void GC_ShowSpecificLeaderboardUI(ScriptingStringPtr id, int32_t timeScope)
{
    GameCenterShowLeaderboardUI(ICallString(id).ToUTF8(), timeScope);
}

// The records the layer builds in managed memory, in the managed layouts.
struct ManagedAchievementRecord
{
    ScriptingStringPtr identifier;
    double percentCompleted;
    int32_t completed;
    int32_t hidden;
    int32_t lastReportedDate;
};

struct ManagedScoreRecord
{
    ScriptingStringPtr category;
    int32_t valueLow;
    int32_t valueHigh;
    int32_t date;
    ScriptingStringPtr formattedValue;
    ScriptingStringPtr playerID;
    int32_t rank;
};

// Named answers that carry an array of records.
void InvokeGameCenterArrayMethod(const char* name, ScriptingArrayPtr array)
{
    ScriptingInvocation invocation("KovexEngine", "KovexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", name);
    invocation.arguments.AddArray(array);
    invocation.Invoke();
}

ScriptingArrayPtr NewRecordArray(const char* recordName, size_t elementSize, uint32_t count)
{
    ScriptingClassPtr klass = GetScriptingClass("KovexEngine", "KovexEngine.SocialPlatforms.GameCenter", recordName);
    return klass != nullptr ? scripting_array_new(klass, int(elementSize), count) : nullptr;
}

void AnswerAchievements(const std::vector<std::shared_ptr<GKAchievement>>& achievements)
{
    ScriptingArrayPtr array = NewRecordArray("GcAchievementData", sizeof(ManagedAchievementRecord),
                                             static_cast<uint32_t>(achievements.size()));
    if (array == nullptr)
        return;
    auto* records =
        static_cast<ManagedAchievementRecord*>(scripting_array_element_ptr(array, 0, sizeof(ManagedAchievementRecord)));
    for (size_t i = 0; i < achievements.size(); ++i)
    {
        const GKAchievement& achievement = *achievements[i];
        records[i].identifier = ManagedString(EngineString(std::string_view(achievement.identifier)));
        records[i].percentCompleted = achievement.percentComplete;
        records[i].completed = achievement.completed() ? 1 : 0;
        records[i].hidden = 0;
        records[i].lastReportedDate = static_cast<int32_t>(achievement.lastReportedDate);
    }
    InvokeGameCenterArrayMethod("AchievementCallbackWrapper", array);
}

void GC_LoadAchievements()
{
    GameCenterLoadAchievements(&AnswerAchievements);
}

// The kit's scores carry their board and value.
ScriptingArrayPtr ScoreRecords(const std::vector<std::shared_ptr<GKScore>>& scores)
{
    ScriptingArrayPtr array =
        NewRecordArray("GcScoreData", sizeof(ManagedScoreRecord), static_cast<uint32_t>(scores.size()));
    if (array == nullptr || scores.empty())
        return array;
    auto* records = static_cast<ManagedScoreRecord*>(scripting_array_element_ptr(array, 0, sizeof(ManagedScoreRecord)));
    for (size_t i = 0; i < scores.size(); ++i)
    {
        const GKScore& score = *scores[i];
        const uint64_t value = static_cast<uint64_t>(score.value);
        const std::string formatted = std::to_string(score.value);
        ConsolePrint("Nr %d: %s - %s - %s\n", static_cast<int>(i), "", formatted.c_str(), DateDescription(0).c_str());
        records[i] = {ManagedString(EngineString(std::string_view(score.leaderboardIdentifier))),
                      static_cast<int32_t>(value & 0xffffffffu),
                      static_cast<int32_t>(value >> 32),
                      0,
                      ManagedString(EngineString(std::string_view(formatted))),
                      ManagedString(EngineString()),
                      0};
    }
    return array;
}

// The service ranks the scores: a failed load logs and answers none.
void LoadScores(const std::shared_ptr<GKLeaderboard>& board,
                void (*answer)(std::vector<std::shared_ptr<GKScore>> scores, bool loaded))
{
    board->loadScoresWithCompletionHandler(
        [board, answer](std::vector<std::shared_ptr<GKScore>> scores, std::shared_ptr<NSError> error)
        {
            if (error)
            {
                ConsolePrint("Failed to load scores %s\n", error->localizedDescription.c_str());
                scores.clear();
            }
            answer(std::move(scores), error == nullptr);
        });
}

void GC_LoadScores(ScriptingStringPtr category)
{
    auto board = GKLeaderboard::init();
    const EngineString id = ICallString(category).ToUTF8();
    board->identifier.assign(id.data(), id.size());
    board->timeScope = GKLeaderboardTimeScopeAllTime;
    board->rangeLocation = 1;
    board->rangeLength = 1;
    LoadScores(board, [](std::vector<std::shared_ptr<GKScore>> scores, bool)
               { InvokeGameCenterArrayMethod("ScoreLoaderCallbackWrapper", ScoreRecords(scores)); });
}

ScriptingObjectPtr GC_UserImage()
{
    Object* image = GameCenterUserImage();
    return image != nullptr ? GetOrCreateScriptingWrapper(image) : nullptr;
}

// The managed leaderboard's fields: the layer's object, then the board.
struct ManagedLeaderboardFields
{
    ZarvikObject header;
    GameCenterLeaderboard* native;
};

GameCenterLeaderboard& LeaderboardOf(ScriptingObjectPtr self)
{
    if (self == nullptr)
        RaiseNullReferenceException("The leaderboard is null");
    auto* fields = reinterpret_cast<ManagedLeaderboardFields*>(self);
    if (fields->native == nullptr)
    {
        fields->native = new GameCenterLeaderboard();
        fields->native->managed = zarvik_gchandle_new_weakref(self, false);
    }
    return *fields->native;
}

// The request goes to the service's board; its answer reaches the script
// on a later frame. The ranked scores themselves go to the managed board
// only with a signed-in player, which this kit never has.
void StartLeaderboardLoad(GameCenterLeaderboard& record, std::shared_ptr<GKLeaderboard> board)
{
    board->identifier = record.category;
    board->timeScope = record.timeScope;
    board->playerScope = record.playerScope;
    board->rangeLocation = record.from;
    board->rangeLength = record.count;
    record.board = board;
    LoadScores(board, [](std::vector<std::shared_ptr<GKScore>>, bool loaded)
               { QueueGameCenterCallback("LeaderboardCallbackWrapper", loaded ? 1 : 0); });
}

// A request naming a malformed player or board is refused unsent, answered
// as a failed load on a later frame.
void RefuseLeaderboardLoad(GameCenterLeaderboard& record)
{
    record.board.reset();
    QueueGameCenterCallback("LeaderboardCallbackWrapper", 0);
}

void GCL_LoadScores(ScriptingObjectPtr self, ScriptingStringPtr category, int32_t from, int32_t count,
                    int32_t playerScope, int32_t timeScope)
{
    GameCenterLeaderboard& board = LeaderboardOf(self);
    board.category = ICallString(category).ToUTF8();
    board.from = from;
    board.count = count;
    board.playerScope = playerScope;
    board.timeScope = timeScope;
    board.userIDs.clear();
    StartLeaderboardLoad(board, GKLeaderboard::init());
}

void GCL_LoadScoresWithUsers(ScriptingObjectPtr self, ScriptingStringPtr category, int32_t timeScope,
                             ScriptingArrayPtr userIDs)
{
    GameCenterLeaderboard& board = LeaderboardOf(self);
    board.category = ICallString(category).ToUTF8();
    board.timeScope = timeScope;
    // A load for named players always asks for ranks 1 to 10 of everyone,
    // whatever an earlier load of this board asked for.
    board.from = 1;
    board.count = 10;
    board.playerScope = 0;
    board.userIDs = ManagedStringArray(userIDs);
    // Players named from outside are checked; a malformed list is not kept.
    bool acceptable = !board.userIDs.empty() && board.userIDs.size() <= kMaxGameCenterPlayerIDs;
    for (const EngineString& id : board.userIDs)
        acceptable = acceptable && IsAcceptableGameCenterID(std::string_view(id.data(), id.size()));
    if (!acceptable)
    {
        board.userIDs.clear();
        return RefuseLeaderboardLoad(board);
    }
    // The players are looked up first; a board of everyone stands in when
    // they cannot be.
    std::vector<std::string> identifiers;
    for (const EngineString& id : board.userIDs)
        identifiers.emplace_back(id.data(), id.size());
    board.lookup = std::make_shared<GameCenterLeaderboard*>(&board);
    std::weak_ptr<GameCenterLeaderboard*> lookup = board.lookup;
    GKPlayer::loadPlayersForIdentifiersWithCompletionHandler(
        identifiers,
        [lookup](std::vector<std::shared_ptr<GKPlayer>> players, std::shared_ptr<NSError> error)
        {
            if (error)
                ConsolePrint("Failed to init leaderboard with player ids %s\n", error->localizedDescription.c_str());
            const auto record = lookup.lock();
            if (!record)
                return; // disposed meanwhile
            StartLeaderboardLoad(**record, error ? GKLeaderboard::init() : GKLeaderboard::initWithPlayers(players));
        });
}

bool GCL_Loading(ScriptingObjectPtr self)
{
    auto* fields = reinterpret_cast<ManagedLeaderboardFields*>(self);
    return fields != nullptr && fields->native != nullptr && fields->native->board &&
           fields->native->board->isLoading();
}

void GCL_Dispose(ScriptingObjectPtr self)
{
    auto* fields = reinterpret_cast<ManagedLeaderboardFields*>(self);
    if (fields == nullptr || fields->native == nullptr)
        return;
    if (fields->native->managed != 0)
        scripting_gchandle_free(fields->native->managed);
    delete fields->native;
    fields->native = nullptr;
}

template <class F>
void AddGameCenterCall(const char* name, F function)
{
    scripting_add_internal_call(name, reinterpret_cast<const void*>(function));
}

void RegisterGameCenterInternalCalls()
{
// The calls of the managed classes' tables (scripts/engine/GameCenterPlatform.bindings,
// GcLeaderboard.bindings).
#define VELORA_CALLS_OF_Runtime_Platform_iOS_GameCenter
#define ICALL(name, body) AddGameCenterCall(name, body);
#include "Runtime/Scripting/ModuleInternalCalls.inc"
#undef ICALL
#undef VELORA_CALLS_OF_Runtime_Platform_iOS_GameCenter
}

const bool s_GameCenterCallsEntered = AddInternalCallRegistrar(&RegisterGameCenterInternalCalls);
} // namespace

bool GameCenterInternalCallsEntered()
{
    return s_GameCenterCallsEntered;
}

bool IsAcceptableGameCenterID(std::string_view id)
{
    if (id.empty() || id.size() > 128)
        return false;
    for (char c : id)
        if (c <= ' ' || c > '~')
            return false;
    return true;
}

GameCenterMethodInvoker SetGameCenterMethodInvoker(GameCenterMethodInvoker invoker)
{
    GameCenterMethodInvoker previous = g_Invoker;
    g_Invoker = invoker ? invoker : &InvokeManagedGameCenterMethod;
    return previous;
}

void InvokeGameCenterMethod(const char* name, int32_t argument)
{
    g_Invoker(name, argument);
}

void QueueGameCenterCallback(const char* name, int32_t argument)
{
    std::lock_guard lock(Queue().mutex);
    Queue().entries.push_back({name, argument});
}

void DeliverPendingGameCenterCallback()
{
    // Held while the script runs: a signal it queues on this thread goes in
    // behind, for a later frame.
    std::lock_guard lock(Queue().mutex);
    if (Queue().entries.empty())
        return;
    const PendingGameCenterCallback entry = Queue().entries.front();
    if (entry.name)
        InvokeGameCenterMethod(entry.name, entry.argument);
    Queue().entries.pop_front();
}

size_t PendingGameCenterCallbackCount()
{
    std::lock_guard lock(Queue().mutex);
    return Queue().entries.size();
}

void GameCenterAuthenticate()
{
    const auto& player = GKLocalPlayer::localPlayer();
    if (player->isAuthenticated())
        return InvokeGameCenterMethod("AuthenticateCallbackWrapper", 1);
    player->setAuthenticateHandler([](std::shared_ptr<UIViewController> viewController, std::shared_ptr<NSError>)
                                   { HandleAuthenticationResult(viewController); });
}

bool GameCenterAuthenticated()
{
    return GKLocalPlayer::localPlayer()->isAuthenticated();
}
EngineString GameCenterUserName()
{
    return EngineString(std::string_view(GKLocalPlayer::localPlayer()->alias()));
}
EngineString GameCenterUserID()
{
    return EngineString(std::string_view(GKLocalPlayer::localPlayer()->playerID()));
}
bool GameCenterUnderage()
{
    return GKLocalPlayer::localPlayer()->isUnderage();
}

void GameCenterLoadFriends()
{
    // Without a signed-in player the script's friends callback hears false at
    // once. It is reached through the managed trigger: the managed class has
    // no "FriendsCallbackWrapper", so a call by that name would find nothing
    // and the callback would never run.
    if (!GameCenterAuthenticated())
        return InvokeGameCenterMethod("TriggerFriendsCallbackWrapper", 0);
    GKLocalPlayer::localPlayer()->loadFriendPlayersWithCompletionHandler(
        [](std::vector<std::shared_ptr<GKPlayer>>, std::shared_ptr<NSError>)
        { QueueGameCenterCallback("TriggerFriendsCallbackWrapper", 1); });
}

void GameCenterLoadUsers(const std::vector<EngineString>& ids)
{
    // A malformed identifier is refused unsent, as a load that found no one.
    bool acceptable = !ids.empty() && ids.size() <= kMaxGameCenterPlayerIDs;
    for (const EngineString& id : ids)
        acceptable = acceptable && IsAcceptableGameCenterID(std::string_view(id.data(), id.size()));
    if (!acceptable)
        return QueueGameCenterCallback("TriggerUsersCallbackWrapper");
    std::vector<std::string> identifiers;
    for (const EngineString& id : ids)
        identifiers.emplace_back(id.data(), id.size());
    GKPlayer::loadPlayersForIdentifiersWithCompletionHandler(
        identifiers,
        [](std::vector<std::shared_ptr<GKPlayer>> players, std::shared_ptr<NSError> error)
        {
            // Players are only found through the service; none answers here.
            if (players.empty() || error)
                QueueGameCenterCallback("TriggerUsersCallbackWrapper");
        });
}

void GameCenterLoadAchievementDescriptions()
{
    GKAchievementDescription::loadAchievementDescriptionsWithCompletionHandler(
        [](std::vector<std::shared_ptr<GKAchievementDescription>> descriptions, std::shared_ptr<NSError> error)
        {
            if (error)
            {
                ConsolePrint("Failed to load achievement descriptions %s\n", error->localizedDescription.c_str());
                QueueGameCenterCallback("ClearAchievementDescriptions", 0);
                QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
                return;
            }
            InvokeGameCenterMethod("ClearAchievementDescriptions", static_cast<int32_t>(descriptions.size()));
            QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
        });
}

void GameCenterLoadAchievements(void (*answer)(const std::vector<std::shared_ptr<GKAchievement>>& achievements))
{
    GKAchievement::loadAchievementsWithCompletionHandler(
        [answer](std::vector<std::shared_ptr<GKAchievement>> achievements, std::shared_ptr<NSError> error)
        {
            if (error)
            {
                ConsolePrint("Failed to load achievements %s\n", error->localizedDescription.c_str());
                answer({});
                return;
            }
            // What the service holds now replaces what progress reports
            // compare with.
            auto cache = std::make_shared<std::map<std::string, std::shared_ptr<GKAchievement>>>();
            for (size_t i = 0; i < achievements.size(); ++i)
            {
                const GKAchievement& achievement = *achievements[i];
                ConsolePrint("Nr %d: %s - %d - %s\n", static_cast<int>(i), achievement.identifier.c_str(),
                             achievement.completed() ? 1 : 0, DateDescription(achievement.lastReportedDate).c_str());
                (*cache)[achievement.identifier] = achievements[i];
            }
            {
                std::lock_guard lock(Queue().mutex);
                g_AchievementCache = cache;
            }
            answer(achievements);
        });
}

Object* GameCenterUserImage()
{
    if (GameCenterAuthenticated())
        if (Object* photo = InstanceIDToObject(g_LocalUserImage))
            return photo;
    Texture2D* placeholder = CreatePlaceholderUserImage();
    g_LocalUserImage = placeholder != nullptr ? placeholder->GetInstanceID() : 0;
    return placeholder;
}

void GameCenterReportProgress(const EngineString& identifier, double progress)
{
    const std::string id(identifier.data(), identifier.size());
    {
        std::lock_guard lock(Queue().mutex);
        if (g_AchievementCache)
        {
            ReportProgressWithCache(id, progress);
            return;
        }
    }
    GKAchievement::loadAchievementsWithCompletionHandler(
        [id, progress](std::vector<std::shared_ptr<GKAchievement>> achievements, std::shared_ptr<NSError> error)
        {
            if (error)
                return;
            {
                std::lock_guard lock(Queue().mutex);
                if (!g_AchievementCache)
                {
                    g_AchievementCache = std::make_shared<std::map<std::string, std::shared_ptr<GKAchievement>>>();
                    for (const auto& achievement : achievements)
                        (*g_AchievementCache)[achievement->identifier] = achievement;
                }
            }
            ReportProgressWithCache(id, progress);
        });
}

void GameCenterReportScore(int64_t score, const EngineString& category)
{
    auto report = GKScore::initWithLeaderboardIdentifier(std::string(category.data(), category.size()));
    report->value = score;
    GKScore::reportScoresWithCompletionHandler({report}, [](std::shared_ptr<NSError> error)
                                               { QueueGameCenterCallback("ScoreCallbackWrapper", error ? 0 : 1); });
}

void GameCenterResetAllAchievements()
{
    GKAchievement::resetAchievementsWithCompletionHandler(
        [](std::shared_ptr<NSError> error)
        { QueueGameCenterCallback("TriggerResetAchievementCallback", error ? 0 : 1); });
}

void GameCenterShowDefaultAchievementBanner(bool show)
{
    std::lock_guard lock(Queue().mutex);
    g_CompletionBanner = show;
}

void GameCenterShowAchievementsUI()
{
    // The service's screen exists only for a signed-in player.
    g_ShownScreen = GKGameCenterViewControllerMake();
    if (g_ShownScreen)
        SetPlayerFocus(false);
}

void GameCenterShowLeaderboardUI(const EngineString&, int32_t)
{
    GameCenterShowAchievementsUI();
}

void GameCenterResetState()
{
    std::lock_guard lock(Queue().mutex);
    g_AchievementCache.reset();
    g_CompletionBanner = false;
    g_LocalUserImage = 0;
    Queue().entries.clear();
}
