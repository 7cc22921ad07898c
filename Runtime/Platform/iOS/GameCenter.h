// The native side of the scripts' game-services platform. Data reaches
// scripts at once by calling static methods of the managed
// GameCenterPlatform class by name; completion signals are queued and the
// player loop delivers one per frame, so scripts get the data first and the
// signal on a later frame. The kit talks to no real service: without its
// simulated player authentication answers 0; reports are kept on the device.
#pragma once

#include "Runtime/Core/Strings/EngineString.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class GKAchievement;
class GKLeaderboard;
class Object;

// The argument meaning "call without argument".
inline constexpr int32_t kGameCenterNoArgument = -1000;

// Calls the named static method of the managed GameCenterPlatform class.
using GameCenterMethodInvoker = void (*)(const char* name, int32_t argument);
// Replaces the invoker (the managed one by default); answers the previous.
GameCenterMethodInvoker SetGameCenterMethodInvoker(GameCenterMethodInvoker invoker);
void InvokeGameCenterMethod(const char* name, int32_t argument = kGameCenterNoArgument);

// The queue of completion signals; any thread may push.
void QueueGameCenterCallback(const char* name, int32_t argument = kGameCenterNoArgument);
// Once per frame from the player loop: the oldest signal, if any.
void DeliverPendingGameCenterCallback();
size_t PendingGameCenterCallbackCount();

// What the internal calls do.
void GameCenterAuthenticate();
bool GameCenterAuthenticated();
EngineString GameCenterUserName();
EngineString GameCenterUserID();
bool GameCenterUnderage();
void GameCenterLoadFriends();
void GameCenterLoadUsers(const std::vector<EngineString>& ids);
void GameCenterLoadAchievementDescriptions();
// The achievements the service holds replace the cache progress reports
// compare with; the answer gets them (none after an error).
void GameCenterLoadAchievements(void (*answer)(const std::vector<std::shared_ptr<GKAchievement>>& achievements));
// The local user's photo once signed in; otherwise a new 76 x 76 placeholder,
// kept as the local user's image.
Object* GameCenterUserImage();
void GameCenterReportProgress(const EngineString& identifier, double progress);
void GameCenterReportScore(int64_t score, const EngineString& category);
void GameCenterResetAllAchievements();
void GameCenterShowDefaultAchievementBanner(bool show);
void GameCenterShowAchievementsUI();
void GameCenterShowLeaderboardUI(const EngineString& identifier, int32_t timeScope);
// Forgets the achievement cache (tests).
void GameCenterResetState();

// The layer's object behind a script's leaderboard load: the request as the
// script made it, and whether the service is still answering. Owned by the
// managed leaderboard (released by its Dispose), which it references weakly.
struct GameCenterLeaderboard
{
    uint32_t managed = 0;
    std::string category;
    int32_t from = 0;
    int32_t count = 0;
    int32_t playerScope = 0;
    int32_t timeScope = 0;
    std::vector<EngineString> userIDs;
    // The service's board of the last load.
    std::shared_ptr<GKLeaderboard> board;
    // Lives with the record: the service's answers find the record (and
    // through it the managed leaderboard) only while it lives.
    std::shared_ptr<GameCenterLeaderboard*> alive;
};

// A player or board identifier from a script: 1 to 128 printable ASCII
// characters, no spaces or controls. Others are refused unsent.
bool IsAcceptableGameCenterID(std::string_view id);
// The most players one request may name.
inline constexpr size_t kMaxGameCenterPlayerIDs = 100;

bool GameCenterInternalCallsEntered();
