/*
 * Connects the managed GameCenterPlatform and leaderboard classes to GameKit. Script calls arrive
 * through the GC_ and GCL_ functions and start a request, whose completion handler sends the
 * answer back. Records and images go to the managed side straight from the handler, while most
 * completion signals are queued by name and handed over one at a time by
 * DeliverPendingGameCenterCallback, so the data is in place before its signal. One recursive mutex
 * guards the queue, the achievement cache and the banner flag. A managed leaderboard that loads
 * scores gets a native record, which late answers reach through a weak pointer.
 */
#include "Runtime/Platform/iOS/GameCenter.h"
#include "Runtime/Platform/iOS/GameCenterShellHooks.h"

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
#include "platform/uikit/UIImage.h"

#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <functional>
#include <mutex>
#include <set>
#include <string>

namespace
{
struct PendingGameCenterCallback
{
    // Only the pointer is kept, so a queued name has to outlive its delivery; the callers here
    // pass string literals.
    const char* name;
    int32_t argument;
};

struct GameCenterQueue
{
    // Recursive because locks nest on one thread: GameCenterReportProgress holds it around
    // ReportProgressWithCache, which locks again and may queue a signal, and a script run by the
    // delivery can queue further signals.
    std::recursive_mutex mutex;
    std::deque<PendingGameCenterCallback> entries;
};

GameCenterQueue& Queue()
{
    // Built on first use, which the language makes thread-safe, so it is ready even for a call
    // made while other statics are still being set up.
    static GameCenterQueue queue;
    return queue;
}

void InvokeManagedGameCenterMethod(const char* name, int32_t argument)
{
    ScriptingInvocation invocation("KovexEngine", "KovexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", name);
    // The marker value selects the overload of the call without arguments; any other number, 0
    // included, is passed on as the one int argument.
    if (argument != kGameCenterNoArgument)
        invocation.arguments.AddInt(argument);
    invocation.Invoke();
}

// Only InvokeGameCenterMethod goes through this pointer. The calls that carry records, arrays or
// images build their own invocation, so replacing the invoker does not redirect them.
GameCenterMethodInvoker g_Invoker = &InvokeManagedGameCenterMethod;

// Guarded by the queue's mutex: the completion handlers share it.
std::shared_ptr<std::map<std::string, std::shared_ptr<GKAchievement>>> g_AchievementCache;
// Copied into an achievement when its progress is reported; changing it does not touch reports
// already sent. Read and written under the queue's mutex.
bool g_CompletionBanner = false;
// True from the moment the login screen takes the focus until the authentication handler is next
// called without a screen, so that the focus is given back only if it was taken.
bool g_LoginScreenShown = false;

GameCenterShellHooks g_ShellHooks;
// Holds the service's screen from its creation until its finish handler runs or the state is
// reset.
std::shared_ptr<GKGameCenterViewController> g_ShownScreen;
// The local user's photo, or the placeholder that stands for it.
int32_t g_LocalUserImage = 0;

// As the date's description reads: "2026-12-31 03:03:15 +0000".
std::string DateDescription(double secondsSince1970)
{
    // The cast drops the fraction of a second, so 0.9 reads as 1970-01-01 00:00:00 +0000.
    const std::time_t seconds = static_cast<std::time_t>(secondsSince1970);
    std::tm utc{};
    // The time is broken down in UTC, which is what makes the fixed +0000 in the format true
    // whatever the device's time zone.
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

// A texture of the image's size in points, holding the image's pixels; a
// texture that cannot take them is returned without.
Texture2D* TextureFromImage(const std::shared_ptr<UIImage>& image)
{
    const CGSize size = image->size();
    // A fractional size loses its fraction here: 75.5 by 76 points gives a texture of 75 by 76 to
    // start with.
    Texture2D* texture = CreateTexture2DFromScript(static_cast<int>(size.width), static_cast<int>(size.height),
                                                   kTexFormatARGB32, false, false, 0);
    if (texture == nullptr)
        return nullptr;
    // The pixels travel as PNG data, so the texture is filled by the engine's ordinary image
    // loading and this code needs no knowledge of the image's pixel layout.
    if (const auto png = UIImagePNGRepresentation(image))
        LoadImageIntoTexture2D(*texture, png->data(), png->size(), false);
    return texture;
}

// A player's photo as the scripts get it: a player without one (or whose
// photo failed) gets the placeholder.
Texture2D* TextureFromUserPhoto(const std::shared_ptr<UIImage>& photo)
{
    return photo ? TextureFromImage(photo) : CreatePlaceholderUserImage();
}

int32_t InstanceIDOf(Object* object)
{
    // 0 stands for no object, the same value g_LocalUserImage starts with and is reset to.
    return object != nullptr ? object->GetInstanceID() : 0;
}

ScriptingObjectPtr WrapperOf(Object* object)
{
    return object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
}

// Named answers that carry a record or a texture, then an index.
void InvokeGameCenterIndexedMethod(const char* name, void* record, ScriptingObjectPtr object, int32_t index)
{
    ScriptingInvocation invocation("KovexEngine", "KovexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", name);
    // A record wins over the object. Without a record the object is added even when null, so the
    // managed method still gets its two arguments, as happens when a texture could not be made.
    if (record != nullptr)
        invocation.arguments.AddStruct(record);
    else
        invocation.arguments.AddObject(object);
    invocation.arguments.AddInt(index);
    invocation.Invoke();
}

void PresentOnRootViewController(const std::shared_ptr<UIViewController>& controller)
{
    // Without the hook, or when it gives no controller, nothing is presented and the caller is not
    // told.
    const auto root = g_ShellHooks.rootViewController ? g_ShellHooks.rootViewController() : nullptr;
    if (root)
        root->presentViewControllerAnimatedCompletion(controller, true);
}

// Runs each time GameKit calls the authentication handler. A sign-in that needs the login screen
// comes through twice or more: first with the screen to present, later without one, when the
// outcome is read from the local player.
void HandleAuthenticationResult(const std::shared_ptr<UIViewController>& viewController)
{
    if (viewController)
    {
        // The player loses focus while the login screen is up; no answer is queued yet, as the
        // sign-in is still undecided.
        SetPlayerFocus(false);
        g_LoginScreenShown = true;
        PresentOnRootViewController(viewController);
        return;
    }
    // Comes before the outcome is looked at, so the focus returns whether the player signed in or
    // cancelled.
    if (g_LoginScreenShown)
    {
        SetPlayerFocus(true);
        g_LoginScreenShown = false;
    }
    const auto& player = GKLocalPlayer::localPlayer();
    if (!player->isAuthenticated())
        return QueueGameCenterCallback("AuthenticateCallbackWrapper", 0);
    // The photo first: the scripts hear of the sign-in with it in place.
    player->loadPhotoForSize(0,
                             [](std::shared_ptr<UIImage> photo, std::shared_ptr<NSError>)
                             {
                                 // Only the instance ID is kept. A failed photo leaves the ID of a
                                 // placeholder, and the sign-in is still answered with 1.
                                 g_LocalUserImage = InstanceIDOf(TextureFromUserPhoto(photo));
                                 QueueGameCenterCallback("AuthenticateCallbackWrapper", 1);
                             });
}

// The script hears 1 when the service took the report and 0 when it returned an error. The answer
// is queued, so it runs on delivery and not inside GameKit's handler.
void ReportSingleAchievement(const std::shared_ptr<GKAchievement>& achievement)
{
    achievement->reportAchievementWithCompletionHandler(
        [](std::shared_ptr<NSError> error) { QueueGameCenterCallback("ProgressCallbackWrapper", error ? 0 : 1); });
}

// Requires g_AchievementCache to be filled, since it is dereferenced without a check;
// GameCenterReportProgress sees to that before both of its calls.
void ReportProgressWithCache(const std::string& identifier, double progress)
{
    std::shared_ptr<GKAchievement> achievement;
    {
        // Held across the lookup and the update, so that two reports for one achievement cannot
        // both compare with the old percentage.
        std::lock_guard lock(Queue().mutex);
        auto& cache = *g_AchievementCache;
        auto found = cache.find(identifier);
        if (found != cache.end())
        {
            achievement = found->second;
            // Only a real advance is sent. With 40 cached, a report of 40 or 25 is answered 0
            // without a request, and 55 goes through. A finished achievement takes no further
            // reports. Written as a negated comparison, the test also turns away a NaN, which
            // compares false with everything.
            if (achievement->percentComplete >= 100 || !(progress > achievement->percentComplete))
            {
                QueueGameCenterCallback("ProgressCallbackWrapper", 0);
                return;
            }
            achievement->showsCompletionBanner = g_CompletionBanner;
            // The cache takes the new percentage before the service has answered, so a second
            // report made meanwhile is measured against this one.
            achievement->percentComplete = progress;
        }
        else
        {
            // The service's list did not name this achievement, so there is nothing to compare
            // with and the first report is sent whatever its value, even 0.
            achievement = GKAchievement::initWithIdentifier(identifier);
            achievement->percentComplete = progress;
            achievement->showsCompletionBanner = g_CompletionBanner;
            cache[identifier] = achievement;
        }
    }
    // The shared pointer taken under the lock keeps the achievement alive here even if the cache
    // is replaced in the meantime.
    ReportSingleAchievement(achievement);
}

std::vector<EngineString> ManagedStringArray(ScriptingArrayPtr array)
{
    std::vector<EngineString> strings;
    // A null array counts as length 0 and gives an empty list, which both the user load and the
    // leaderboard load refuse.
    const int32_t count = scripting_array_length_or_zero(array);
    for (int32_t i = 0; i < count; ++i)
        strings.push_back(
            ScriptingStringToUTF8(reinterpret_cast<ScriptingStringPtr>(scripting_array_get_element(array, i))));
    return strings;
}

ScriptingStringPtr ManagedString(const EngineString& text)
{
    // The length is passed along, so the text need not end in a zero byte.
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
    // Both arguments are dropped by GameCenterShowLeaderboardUI, so this call and the one for a
    // specific board open the same screen.
    GameCenterShowLeaderboardUI(EngineString(), 2);
}
void GC_ShowSpecificLeaderboardUI(ScriptingStringPtr id, int32_t timeScope)
{
    GameCenterShowLeaderboardUI(ICallString(id).ToUTF8(), timeScope);
}

// The records the layer builds in managed memory, in the managed layouts.
struct ManagedAchievementRecord
{
    // Field order and widths are part of the contract with the managed struct, because the records
    // are written straight into a managed array. Flags take a full int32_t for the same reason.
    ScriptingStringPtr identifier;
    double percentCompleted;
    int32_t completed;
    int32_t hidden;
    int32_t lastReportedDate;
};

struct ManagedScoreRecord
{
    ScriptingStringPtr category;
    // The 64-bit score is carried as two 32-bit halves; ScoreRecord does the split.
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
    // A class that cannot be found gives a null array. elementSize has to be the size of the
    // native struct that the caller then lays over the elements.
    ScriptingClassPtr klass = GetScriptingClass("KovexEngine", "KovexEngine.SocialPlatforms.GameCenter", recordName);
    return klass != nullptr ? scripting_array_new(klass, int(elementSize), count) : nullptr;
}

void AnswerAchievements(const std::vector<std::shared_ptr<GKAchievement>>& achievements)
{
    ScriptingArrayPtr array = NewRecordArray("GcAchievementData", sizeof(ManagedAchievementRecord),
                                             static_cast<uint32_t>(achievements.size()));
    // Without the array there is nothing to hand over, so the managed callback is not called at
    // all.
    if (array == nullptr)
        return;
    // The elements lie one after another, so a pointer to the first serves as a plain array of
    // records.
    auto* records =
        static_cast<ManagedAchievementRecord*>(scripting_array_element_ptr(array, 0, sizeof(ManagedAchievementRecord)));
    for (size_t i = 0; i < achievements.size(); ++i)
    {
        const GKAchievement& achievement = *achievements[i];
        records[i].identifier = ManagedString(EngineString(std::string_view(achievement.identifier)));
        records[i].percentCompleted = achievement.percentComplete;
        records[i].completed = achievement.completed() ? 1 : 0;
        // GKAchievement's hidden state is not consulted: scripts get 0 here for every achievement.
        records[i].hidden = 0;
        records[i].lastReportedDate = static_cast<int32_t>(achievement.lastReportedDate);
    }
    InvokeGameCenterArrayMethod("AchievementCallbackWrapper", array);
}

void GC_LoadAchievements()
{
    GameCenterLoadAchievements(&AnswerAchievements);
}

ScriptingStringPtr ManagedString(const std::string& text)
{
    return ManagedString(EngineString(std::string_view(text)));
}

ManagedScoreRecord ScoreRecord(const GKScore& score)
{
    // Going through unsigned makes the shift fill with zeros and keeps the bit pattern. A score of
    // 4294967301 splits into low 5 and high 1; a score of -1 gives -1 in both halves, which join
    // up to -1 again.
    const uint64_t value = static_cast<uint64_t>(score.value);
    return {ManagedString(score.leaderboardIdentifier),
            static_cast<int32_t>(value & 0xffffffffu),
            static_cast<int32_t>(value >> 32),
            static_cast<int32_t>(score.date),
            ManagedString(score.formattedValue),
            ManagedString(score.player ? score.player->playerID : std::string()),
            static_cast<int32_t>(score.rank)};
}

ScriptingArrayPtr ScoreRecords(const std::vector<std::shared_ptr<GKScore>>& scores)
{
    ScriptingArrayPtr array =
        NewRecordArray("GcScoreData", sizeof(ManagedScoreRecord), static_cast<uint32_t>(scores.size()));
    // An empty load still returns an array of length 0, so scripts can tell it from null; the
    // return also avoids asking for the address of an element that does not exist.
    if (array == nullptr || scores.empty())
        return array;
    auto* records = static_cast<ManagedScoreRecord*>(scripting_array_element_ptr(array, 0, sizeof(ManagedScoreRecord)));
    for (size_t i = 0; i < scores.size(); ++i)
    {
        const GKScore& score = *scores[i];
        const std::string player = score.player ? score.player->playerID : std::string();
        ConsolePrint("Nr %d: %s - %s - %s\n", static_cast<int>(i), player.c_str(), score.formattedValue.c_str(),
                     DateDescription(score.date).c_str());
        records[i] = ScoreRecord(score);
    }
    return array;
}

// The service ranks the scores: a failed load logs and answers none.
void LoadScores(const std::shared_ptr<GKLeaderboard>& board,
                std::function<void(std::vector<std::shared_ptr<GKScore>> scores, bool loaded)> answer)
{
    // The handler captures the board as well as the answer, which keeps the board alive until the
    // service has replied.
    board->loadScoresWithCompletionHandler(
        [board, answer](std::vector<std::shared_ptr<GKScore>> scores, std::shared_ptr<NSError> error)
        {
            if (error)
            {
                ConsolePrint("Failed to load scores %s\n", error->localizedDescription.c_str());
                // Cleared so that the answer sees either a full result or none, even if GameKit
                // delivered some scores along with the error.
                scores.clear();
            }
            // The flag separates a failed load from a board that has no scores, since both arrive
            // as an empty list.
            answer(std::move(scores), error == nullptr);
        });
}

// Calls the named method of the managed leaderboard with one argument.
template <class AddArgument>
void InvokeLeaderboardMethod(ScriptingObjectPtr leaderboard, const char* name, AddArgument add)
{
    // The class is taken from the object itself, so the method is looked up on the leaderboard's
    // own type without naming it here.
    ScriptingInvocation invocation(scripting_object_get_class(leaderboard), name);
    invocation.target = leaderboard;
    add(invocation.arguments);
    invocation.Invoke();
}

// A loaded board's scores, then its details, reach the managed leaderboard.
void FillManagedLeaderboard(ScriptingObjectPtr leaderboard, const GKLeaderboard& board,
                            const std::vector<std::shared_ptr<GKScore>>& scores)
{
    ScriptingArrayPtr records = ScoreRecords(scores);
    InvokeLeaderboardMethod(leaderboard, "SetScores", [&](ScriptingArgumentList& list) { list.AddArray(records); });
    // A local player without a score on this board leaves SetLocalScore uncalled, and the managed
    // object keeps what it had.
    if (board.localPlayerScore)
    {
        // A named variable, because the argument list is given its address; it has to live until
        // InvokeLeaderboardMethod has made the call.
        ManagedScoreRecord local = ScoreRecord(*board.localPlayerScore);
        InvokeLeaderboardMethod(leaderboard, "SetLocalScore",
                                [&](ScriptingArgumentList& list) { list.AddStruct(&local); });
    }
    InvokeLeaderboardMethod(leaderboard, "SetMaxRange",
                            [&](ScriptingArgumentList& list) { list.AddInt(static_cast<int32_t>(board.maxRange)); });
    ScriptingStringPtr title = ManagedString(board.title);
    InvokeLeaderboardMethod(leaderboard, "SetTitle",
                            [&](ScriptingArgumentList& list)
                            { list.AddObject(reinterpret_cast<ScriptingObjectPtr>(title)); });
}

void GC_LoadScores(ScriptingStringPtr category)
{
    auto board = GKLeaderboard::init();
    const EngineString id = ICallString(category).ToUTF8();
    board->identifier.assign(id.data(), id.size());
    board->timeScope = GKLeaderboardTimeScopeAllTime;
    // Ranks count from 1, so a start of 1 and a length of 1 ask for the top score alone, over all
    // time.
    board->rangeLocation = 1;
    board->rangeLength = 1;
    // The loaded flag is ignored: after a failure the scripts receive an empty array through the
    // same callback.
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
    // The object header must come first and the pointer right behind it, because managed
    // references are cast to this struct directly.
    ZarvikObject header;
    GameCenterLeaderboard* native;
};

// Gives the native record of a managed leaderboard and makes it on first use. A null reference
// raises the managed exception; after a dispose the next load builds a fresh record.
GameCenterLeaderboard& LeaderboardOf(ScriptingObjectPtr self)
{
    if (self == nullptr)
        RaiseNullReferenceException("The leaderboard is null");
    auto* fields = reinterpret_cast<ManagedLeaderboardFields*>(self);
    if (fields->native == nullptr)
    {
        fields->native = new GameCenterLeaderboard();
        // A weak handle, so the native record does not keep the managed leaderboard from being
        // collected.
        fields->native->managed = zarvik_gchandle_new_weakref(self, false);
        // A token that only the record owns. Completion handlers hold weak pointers to it, and
        // when GCL_Dispose deletes the record the token goes with it, so their lock fails and they
        // do not touch freed memory.
        fields->native->alive = std::make_shared<GameCenterLeaderboard*>(fields->native);
    }
    return *fields->native;
}

// The request goes to the service's board. A loaded board's scores and
// details reach the managed leaderboard at once, while it lives; the
// completion signal reaches the script on a later frame.
void StartLeaderboardLoad(GameCenterLeaderboard& record, std::shared_ptr<GKLeaderboard> board)
{
    board->identifier = record.category;
    board->timeScope = record.timeScope;
    board->playerScope = record.playerScope;
    board->rangeLocation = record.from;
    board->rangeLength = record.count;
    // Replaces the board of any earlier load, so GCL_Loading follows the newest one. An earlier
    // request still under way keeps its own board through its handler.
    record.board = board;
    std::weak_ptr<GameCenterLeaderboard*> alive = record.alive;
    LoadScores(board,
               [alive, board](std::vector<std::shared_ptr<GKScore>> scores, bool loaded)
               {
                   const auto owner = alive.lock();
                   // Two things can be gone by now: the record, if the script disposed of it, and
                   // the managed object, if it was collected. Either leaves this null and the
                   // scores are dropped.
                   ScriptingObjectPtr managed = owner ? scripting_gchandle_get_target((*owner)->managed) : nullptr;
                   if (loaded && managed != nullptr)
                       FillManagedLeaderboard(managed, *board, scores);
                   // Queued in every case, even for a disposed leaderboard, with 1 for a loaded
                   // board and 0 for a failed one.
                   QueueGameCenterCallback("LeaderboardCallbackWrapper", loaded ? 1 : 0);
               });
}

// A request naming a malformed player or board is refused unsent, answered
// as a failed load on a later frame.
void RefuseLeaderboardLoad(GameCenterLeaderboard& record)
{
    // Drops the board of an earlier load, so GCL_Loading answers false from here on.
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
    // This load covers everyone in the chosen player scope, so names left by an earlier load for
    // given players are cleared.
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
    // One bad identifier refuses the whole list; once that is found, the remaining ones are no
    // longer examined.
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
    // The lookup can outlast the leaderboard, so the handler gets the weak token and not the
    // record itself.
    std::weak_ptr<GameCenterLeaderboard*> lookup = board.alive;
    GKPlayer::loadPlayersForIdentifiersWithCompletionHandler(
        identifiers,
        [lookup](std::vector<std::shared_ptr<GKPlayer>> players, std::shared_ptr<NSError> error)
        {
            if (error)
                ConsolePrint("Failed to init leaderboard with player ids %s\n", error->localizedDescription.c_str());
            const auto record = lookup.lock();
            if (!record)
                return; // disposed meanwhile
            // The range set above, from 1 for 10 entries, applies to both boards. The settings are
            // read from the record now, after the lookup, and not as they stood when the request
            // was made.
            StartLeaderboardLoad(**record, error ? GKLeaderboard::init() : GKLeaderboard::initWithPlayers(players));
        });
}

bool GCL_Loading(ScriptingObjectPtr self)
{
    // Reads the fields directly instead of going through LeaderboardOf, so asking a leaderboard
    // that never loaded creates no record, and a null reference answers false instead of raising.
    auto* fields = reinterpret_cast<ManagedLeaderboardFields*>(self);
    return fields != nullptr && fields->native != nullptr && fields->native->board &&
           fields->native->board->isLoading();
}

void GCL_Dispose(ScriptingObjectPtr self)
{
    auto* fields = reinterpret_cast<ManagedLeaderboardFields*>(self);
    if (fields == nullptr || fields->native == nullptr)
        return;
    // The handle has to be freed while the record that stores it still exists.
    if (fields->native->managed != 0)
        scripting_gchandle_free(fields->native->managed);
    delete fields->native;
    // Makes a second dispose return early and lets a later load start over with a new record.
    fields->native = nullptr;
}

// The calls of the managed classes' tables (scripts/engine/GameCenterPlatform.bindings,
// GcLeaderboard.bindings).
#include "Runtime/Platform/iOS/GameCenter.calls.inc"

void RegisterGameCenterInternalCalls()
{
    RegisterModuleCalls(kGameCenterCalls);
}

// Initializing this constant enters the registrar during static setup, with no explicit call; the
// calls themselves are registered when RegisterGameCenterInternalCalls runs.
const bool s_GameCenterCallsEntered = AddInternalCallRegistrar(&RegisterGameCenterInternalCalls);
} // namespace

bool GameCenterInternalCallsEntered()
{
    return s_GameCenterCallsEntered;
}

// Accepts 1 to 128 characters, each printable ASCII other than the space. "player7" passes;
// "player 7", a line break or an empty string does not.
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
    // The former invoker is returned so that a caller can put it back; passing null brings back
    // the managed one.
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
    // Completion handlers may call from another thread than the one that delivers, so the entry is
    // added under the lock.
    std::lock_guard lock(Queue().mutex);
    Queue().entries.push_back({name, argument});
}

// Delivers one signal per call, in the order queued. If A and B wait and A's script queues C, B
// and C are left afterwards and B runs on the next call.
void DeliverPendingGameCenterCallback()
{
    // Held while the script runs: a signal it queues on this thread goes in
    // behind, for a later frame.
    std::lock_guard lock(Queue().mutex);
    if (Queue().entries.empty())
        return;
    // Copied out, so the name and argument used for the call do not depend on what the script does
    // to the queue.
    const PendingGameCenterCallback entry = Queue().entries.front();
    if (entry.name)
        InvokeGameCenterMethod(entry.name, entry.argument);
    // Removed only after the call, so PendingGameCenterCallbackCount still counts the running
    // signal. An entry with a null name is dropped here without a call.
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
    // An already signed-in player is answered at once and directly, not through the queue, so the
    // script's callback runs inside its own call to authenticate.
    if (player->isAuthenticated())
        return InvokeGameCenterMethod("AuthenticateCallbackWrapper", 1);
    // GameKit keeps the handler and calls it for the login screen and again for the outcome; the
    // error is left aside because HandleAuthenticationResult asks the player itself.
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

// The records the user loads hand over, in the managed layouts.
struct ManagedUserProfileRecord
{
    // Laid out to match the managed struct field by field, like the other records; the friend flag
    // is an int32_t.
    ScriptingStringPtr alias;
    ScriptingStringPtr playerID;
    int32_t isFriend;
    ScriptingObjectPtr image;
};

struct ManagedAchievementDescriptionRecord
{
    ScriptingStringPtr identifier;
    ScriptingStringPtr title;
    ScriptingObjectPtr image; // images follow separately
    ScriptingStringPtr achievedDescription;
    ScriptingStringPtr unachievedDescription;
    int32_t hidden;
    int32_t maximumPoints;
};

void QueueUserLoadTrigger(bool friends)
{
    // The friends trigger is given 1 for success, while the users trigger is queued without an
    // argument.
    if (friends)
        QueueGameCenterCallback("TriggerFriendsCallbackWrapper", 1);
    else
        QueueGameCenterCallback("TriggerUsersCallbackWrapper");
}

// Each player's record goes to the scripts at once with a placeholder; its
// photo follows, and the trigger is queued once every photo of the batch has
// come. Each batch counts its own photos, so overlapping loads do not mix.
void ProcessUsers(const std::vector<std::shared_ptr<GKPlayer>>& players, bool friends,
                  const std::function<bool(const GKPlayer&)>& isFriend)
{
    const int32_t count = static_cast<int32_t>(players.size());
    // Comes before any record, because the SetUser and SetFriends calls that follow address
    // entries by index below this count.
    InvokeGameCenterMethod(friends ? "ClearFriends" : "ClearUsers", count);
    // With no players there are no photos to wait for, and without this the trigger would never be
    // queued.
    if (count == 0)
        return QueueUserLoadTrigger(friends);
    // Shared by the photo handlers of this batch, as they finish after this function has returned.
    auto finished = std::make_shared<int32_t>(0);
    for (int32_t i = 0; i < count; ++i)
    {
        const GKPlayer& player = *players[size_t(i)];
        ManagedUserProfileRecord record{ManagedString(player.alias), ManagedString(player.playerID),
                                        isFriend(player) ? 1 : 0, WrapperOf(CreatePlaceholderUserImage())};
        InvokeGameCenterIndexedMethod(friends ? "SetFriends" : "SetUser", &record, nullptr, i);
        player.loadPhotoForSize(0,
                                [friends, i, count, finished](std::shared_ptr<UIImage> photo, std::shared_ptr<NSError>)
                                {
                                    InvokeGameCenterIndexedMethod(friends ? "SetFriendImage" : "SetUserImage", nullptr,
                                                                  WrapperOf(TextureFromUserPhoto(photo)), i);
                                    // Photos can arrive in any order, so the count decides and not
                                    // the index. A failed photo counts too: with three players and
                                    // one failure, the third handler still queues the trigger.
                                    if (++*finished == count)
                                        QueueUserLoadTrigger(friends);
                                });
    }
}

void GameCenterLoadFriends()
{
    // Without a signed-in player the script's friends callback hears false at
    // once. It is reached through the managed trigger: the managed class has
    // no "FriendsCallbackWrapper", so a call by that name would find nothing
    // and the callback would never run.
    if (!GameCenterAuthenticated())
        return InvokeGameCenterMethod("TriggerFriendsCallbackWrapper", 0);
    // The error is not looked at: the list that comes is processed as it is, and an empty one
    // still clears the managed friends and queues the trigger.
    GKLocalPlayer::localPlayer()->loadFriendPlayersWithCompletionHandler(
        [](std::vector<std::shared_ptr<GKPlayer>> friends, std::shared_ptr<NSError>)
        { ProcessUsers(friends, true, [](const GKPlayer&) { return true; }); });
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
    // Copied to plain strings, the form in which the GameKit call takes its identifiers.
    for (const EngineString& id : ids)
        identifiers.emplace_back(id.data(), id.size());
    GKPlayer::loadPlayersForIdentifiersWithCompletionHandler(
        identifiers,
        [](std::vector<std::shared_ptr<GKPlayer>> players, std::shared_ptr<NSError> error)
        {
            // Ends the load with the trigger alone; ClearUsers is not called, so the managed list
            // is left untouched.
            if (players.empty() || error)
                return QueueGameCenterCallback("TriggerUsersCallbackWrapper");
            // Whether each is a friend comes from the local player's friends.
            GKLocalPlayer::localPlayer()->loadFriendPlayersWithCompletionHandler(
                [players](std::vector<std::shared_ptr<GKPlayer>> friends, std::shared_ptr<NSError>)
                {
                    std::set<std::string> friendIDs;
                    for (const auto& player : friends)
                        friendIDs.insert(player->playerID);
                    // The set is captured by value because the friend test is handed on as a
                    // function. If the friends could not be loaded and the list is empty, all
                    // players are marked as not friends.
                    ProcessUsers(players, false,
                                 [friendIDs](const GKPlayer& player) { return friendIDs.count(player.playerID) > 0; });
                });
        });
}

// The managed trigger takes an int (which it ignores): queued without one,
// it would be called short of its argument.
static void QueueDescriptionTrigger()
{
    QueueGameCenterCallback("TriggerAchievementDescriptionCallback", 0);
}

void GameCenterLoadAchievementDescriptions()
{
    GKAchievementDescription::loadAchievementDescriptionsWithCompletionHandler(
        [](std::vector<std::shared_ptr<GKAchievementDescription>> descriptions, std::shared_ptr<NSError> error)
        {
            if (error)
            {
                ConsolePrint("Failed to load achievement descriptions %s\n", error->localizedDescription.c_str());
                // Both signals are queued, and since one is delivered per call, the list is
                // cleared first and the script's callback follows on a later one.
                QueueGameCenterCallback("ClearAchievementDescriptions", 0);
                QueueDescriptionTrigger();
                return;
            }
            const int32_t count = static_cast<int32_t>(descriptions.size());
            InvokeGameCenterMethod("ClearAchievementDescriptions", count);
            if (count == 0)
                return QueueDescriptionTrigger();
            auto finished = std::make_shared<int32_t>(0);
            for (int32_t i = 0; i < count; ++i)
            {
                const GKAchievementDescription& description = *descriptions[size_t(i)];
                // The image stays null at first: the texts are handed over now and
                // SetAchievementDescriptionImage supplies each picture when it has loaded.
                ManagedAchievementDescriptionRecord record{ManagedString(description.identifier),
                                                           ManagedString(description.title),
                                                           nullptr,
                                                           ManagedString(description.achievedDescription),
                                                           ManagedString(description.unachievedDescription),
                                                           description.hidden ? 1 : 0,
                                                           static_cast<int32_t>(description.maximumPoints)};
                InvokeGameCenterIndexedMethod("SetAchievementDescription", &record, nullptr, i);
                description.loadImageWithCompletionHandler(
                    [i, count, finished](std::shared_ptr<UIImage> image, std::shared_ptr<NSError> imageError)
                    {
                        // An image that failed is skipped and its description keeps the null
                        // image, unlike user photos, which fall back to a placeholder.
                        if (!imageError && image)
                            InvokeGameCenterIndexedMethod("SetAchievementDescriptionImage", nullptr,
                                                          WrapperOf(TextureFromImage(image)), i);
                        // Counted whether or not the image came, since a single failure would
                        // otherwise hold the trigger back for good.
                        if (++*finished == count)
                            QueueDescriptionTrigger();
                    });
            }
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
                // The callback gets an empty list after a failure, and the cache keeps what it
                // held before.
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
                // The lock covers the swap alone; the answer below runs script code and is called
                // after it is released.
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
    // Keeping the ID lets a signed-in player's next request return this same placeholder instead
    // of creating another.
    g_LocalUserImage = placeholder != nullptr ? placeholder->GetInstanceID() : 0;
    return placeholder;
}

void GameCenterReportProgress(const EngineString& identifier, double progress)
{
    const std::string id(identifier.data(), identifier.size());
    {
        // Stays held through the call below, so the cache cannot be replaced or reset between the
        // check and its use. ReportProgressWithCache locks again, which the recursive mutex
        // allows.
        std::lock_guard lock(Queue().mutex);
        if (g_AchievementCache)
        {
            ReportProgressWithCache(id, progress);
            return;
        }
    }
    // The first report has nothing to compare with, so the service's achievements are fetched and
    // the report is repeated against them.
    GKAchievement::loadAchievementsWithCompletionHandler(
        [id, progress](std::vector<std::shared_ptr<GKAchievement>> achievements, std::shared_ptr<NSError> error)
        {
            if (error)
                return;
            {
                std::lock_guard lock(Queue().mutex);
                // Two early reports can both start this load. If the first fills the cache and
                // records 20, the second finds it in place and compares its 50 with that 20;
                // replacing the map would lose the progress already recorded.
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
    // The answer is queued as 1 when the service accepted the score and 0 on an error.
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
    // ReportProgressWithCache reads the flag under the same mutex, possibly from a completion
    // handler.
    std::lock_guard lock(Queue().mutex);
    g_CompletionBanner = show;
}

void GameCenterShowAchievementsUI()
{
    // The service's screen exists only for a signed-in player.
    g_ShownScreen = GKGameCenterViewControllerMake();
    // Has to return before the focus is taken away, since only the screen's finish handler gives
    // it back.
    if (!g_ShownScreen)
        return;
    g_ShownScreen->gameCenterViewControllerDidFinish = [](GKGameCenterViewController& screen)
    {
        SetPlayerFocus(true);
        // Moving the pointer out clears the global and keeps the screen alive until the end of the
        // handler, so the reference is still valid for the dismissal.
        const auto shown = std::move(g_ShownScreen);
        screen.dismissViewControllerAnimatedCompletion(true);
    };
    // The finish handler is already in place at this point, so the focus cannot be lost to a
    // screen that has no way to return it.
    SetPlayerFocus(false);
    PresentOnRootViewController(g_ShownScreen);
}

// The screen opens at its default page: which board and time scope it shows
// is left to the screen.
void GameCenterShowLeaderboardUI(const EngineString&, int32_t)
{
    GameCenterShowAchievementsUI();
}

void SetGameCenterShellHooks(const GameCenterShellHooks& hooks)
{
    g_ShellHooks = hooks;
}

const GameCenterShellHooks& GetGameCenterShellHooks()
{
    return g_ShellHooks;
}

// Puts the state back to its starting values and discards signals not yet delivered. The shell
// hooks and the method invoker stay installed, and requests already sent are not cancelled, so
// their handlers can still queue signals afterwards.
void GameCenterResetState()
{
    std::lock_guard lock(Queue().mutex);
    g_AchievementCache.reset();
    g_CompletionBanner = false;
    g_LocalUserImage = 0;
    g_LoginScreenShown = false;
    g_ShownScreen.reset();
    Queue().entries.clear();
}
