/*
 * Sends Game Center requests to the native side and carries the replies back to managed callbacks.
 * A request stores its callback in a static field and then makes the native call; a matching
 * callback wrapper later finds the callback there and invokes it. There is one such field per kind
 * of request, so a new request replaces the callback of an earlier one of the same kind. Profiles
 * and achievement descriptions arrive in pieces: an array is sized, its slots and images are set
 * by index, and a trigger wrapper hands the array over. A leaderboard load also creates a
 * GcLeaderboard entry, through which scores, title and range are written into the caller's board.
 */
#include <optional>

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/StringText.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/Logging.h"
#include "scripts/engine/SocialPlatforms.h"

namespace KovexEngine
{
#include "scripts/engine/GameCenterPlatform.bindings.inc"
#include "scripts/engine/GcLeaderboard.bindings.inc"

namespace
{
ZarvikClass* g_GameCenterPlatform = nullptr;

// Asking for the statics can wait for the class constructor, so code that runs inside that
// constructor must not come through here.
GameCenterPlatformStatics& GcStatics()
{
    return *zarvik::Statics<GameCenterPlatformStatics>(g_GameCenterPlatform);
}

void GcLog(const char* message)
{
    Debug_Log(nullptr, reinterpret_cast<ZarvikObject*>(zarvik_string_new(message)), nullptr);
}

void InvokeBool(ZarvikDelegate* callback, bool value)
{
    zarvik::DelegateInvoke<void, bool>(callback, value);
}

void InvokeArray(ZarvikDelegate* callback, ZarvikArray* value)
{
    zarvik::DelegateInvoke<void, ZarvikArray*>(callback, value);
}

// Goes through GameCenterPlatform_get_localUser, which creates the user if needed and may refresh
// it. The answer is the flag cached on that user, which GameCenterPlatform_PopulateLocalUser
// copies from the native side. A false answer also logs a message, so callers need not log their
// own.
bool EnsureAuthenticated()
{
    SocialLocalUser* user = GameCenterPlatform_get_localUser(nullptr, nullptr);
    if (user->m_Authenticated)
        return true;
    GcLog(kGameCenterUnauthenticatedMessage);
    return false;
}

// The array is taken by reference so that the replacement lands in the static field itself. An
// array that already has the wanted size is kept, old records included: asking for 5 slots when 5
// exist changes nothing, while asking for 4 gives a new array.
void ResizeProfileArray(ZarvikArray*& array, int32_t size)
{
    if (array != nullptr && static_cast<int32_t>(array->max_length) == size)
        return;
    // Empty slots: the records that follow fill them.
    array = zarvik_array_new_specific(zarvik_array_class_get(SocialUserProfile::zarvik_class, 1), size);
}

// Gives callers a real array of length 0 in place of null, so a callback can read its length
// without a check.
ZarvikArray* EmptyArrayOf(ZarvikClass* klass)
{
    return zarvik_array_new(klass, 0);
}

// The cast raises if the object is of an unrelated class. The match after it is by reference, not
// by the board's id.
bool SameBoard(GcLeaderboard* entry, ZarvikObject* board)
{
    auto* cast = reinterpret_cast<SocialLeaderboard*>(ZarvikCastClassOrThrow(board, SocialLeaderboard::zarvik_class));
    return GcLeaderboard_Contains(entry, cast, nullptr);
}

}

void GameCenterPlatform_cctor(ZarvikObject*, const ZarvikMethod*)
{
    // Written directly: asking for the statics here would wait for this
    // very constructor.
    auto* statics = static_cast<GameCenterPlatformStatics*>(g_GameCenterPlatform->static_fields);
    statics->s_DescriptionCache = EmptyArrayOf(SocialAchievementDescription::zarvik_class);
    statics->s_FriendProfiles = EmptyArrayOf(SocialUserProfile::zarvik_class);
    statics->s_UserProfiles = EmptyArrayOf(SocialUserProfile::zarvik_class);
    // The list must not stay null: GameCenterPlatform_LoadLeaderboardScores and
    // GameCenterPlatform_IsLeaderboardLoading both null-check it before they read its length.
    statics->s_Leaderboards = EmptyArrayOf(GcLeaderboard::zarvik_class);
}

// Updates the existing user object in place, so references that scripts already hold see the new
// values. The object must have been created by GameCenterPlatform_get_localUser first; a null one
// raises.
void GameCenterPlatform_PopulateLocalUser(ZarvikObject*, const ZarvikMethod*)
{
    SocialLocalUser* user = zarvik::NullCheck(GcStatics().s_LocalUser);
    user->m_Authenticated = GameCenterPlatform_Internal_Authenticated();
    user->m_UserName = GameCenterPlatform_Internal_UserName();
    user->m_ID = GameCenterPlatform_Internal_UserID();
    user->m_Underage = GameCenterPlatform_Internal_Underage();
    user->m_Image = GameCenterPlatform_Internal_UserImage();
}

// An index outside the array is logged and the image dropped, with no exception: for 3 profiles, 0
// to 2 are accepted and 3 or -1 are not. A slot in range must already hold a profile, because a
// resized array starts with empty slots and the null check raises on them.
void GameCenterPlatform_SafeSetUserImage(ZarvikObject*, ZarvikArray** array, ZarvikObject* texture, int32_t index,
                                         const ZarvikMethod*)
{
    zarvik::NullCheck(*array);
    if (index < 0 || index >= static_cast<int32_t>((*array)->max_length))
    {
        GcLog(kGameCenterProfileImageMessage);
        GcLog(kGameCenterProfileImageSizeMessage);
        return;
    }
    zarvik::NullCheck(zarvik::ArrayAt<SocialUserProfile*>(*array, index))->m_Image = texture;
}

GameCenterPlatformStatics& GameCenterPlatform_Statics()
{
    return GcStatics();
}

ZarvikClass* GameCenterPlatformClass()
{
    return g_GameCenterPlatform;
}

void GameCenterPlatform_Authenticate(ZarvikObject*, ZarvikDelegate* callback, const ZarvikMethod*)
{
    // The callback is stored before the native call, so that a reply finds it even if it comes
    // during that call. There is no authentication check here, since this is the request that
    // brings authentication about.
    GcStatics().s_PendingAuthenticate = callback;
    GameCenterPlatform_Internal_Authenticate();
}

// The user object is created on first use and returned from then on.
SocialLocalUser* GameCenterPlatform_get_localUser(ZarvikObject*, const ZarvikMethod*)
{
    GameCenterPlatformStatics& statics = GcStatics();
    if (statics.s_LocalUser == nullptr)
    {
        statics.s_LocalUser = reinterpret_cast<SocialLocalUser*>(zarvik_object_new(SocialLocalUser::zarvik_class));
        SocialLocalUser_ctor(statics.s_LocalUser, nullptr);
    }
    if (GameCenterPlatform_Internal_Authenticated())
    {
        // The native values are copied only while the cached ID is still the default one. Once a
        // real ID has been stored, later calls skip the copy, and
        // GameCenterPlatform_AuthenticateCallbackWrapper is what refreshes the user.
        if (zarvik::SameText(statics.s_LocalUser->m_ID, zarvik_string_new(kSocialDefaultUserID)))
            GameCenterPlatform_PopulateLocalUser(nullptr, nullptr);
    }
    return statics.s_LocalUser;
}

void GameCenterPlatform_LoadFriends(ZarvikObject*, ZarvikDelegate* callback, const ZarvikMethod*)
{
    GcStatics().s_PendingFriends = callback;
    GameCenterPlatform_Internal_LoadFriends();
}

void GameCenterPlatform_LoadUsers(ZarvikObject*, ZarvikArray* userIDs, ZarvikDelegate* callback, const ZarvikMethod*)
{
    // Without authentication the callback runs at once, inside this call, with an empty array.
    // Nothing is stored and no native request starts. The other loads that return arrays and check
    // authentication do the same.
    if (!EnsureAuthenticated())
        return InvokeArray(callback, EmptyArrayOf(SocialUserProfile::zarvik_class));
    GcStatics().s_PendingUsers = callback;
    GameCenterPlatform_Internal_LoadUsers(userIDs);
}

void GameCenterPlatform_LoadAchievementDescriptions(ZarvikObject*, ZarvikDelegate* callback, const ZarvikMethod*)
{
    if (!EnsureAuthenticated())
        return InvokeArray(callback, EmptyArrayOf(SocialAchievementDescription::zarvik_class));
    GcStatics().s_PendingDescriptions = callback;
    GameCenterPlatform_Internal_LoadAchievementDescriptions();
}

void GameCenterPlatform_LoadAchievements(ZarvikObject*, ZarvikDelegate* callback, const ZarvikMethod*)
{
    if (!EnsureAuthenticated())
        return InvokeArray(callback, EmptyArrayOf(SocialAchievement::zarvik_class));
    GcStatics().s_PendingAchievements = callback;
    GameCenterPlatform_Internal_LoadAchievements();
}

void GameCenterPlatform_ReportProgress(ZarvikObject*, ZarvikString* id, double progress, ZarvikDelegate* callback,
                                       const ZarvikMethod*)
{
    // Failure is reported straight through the callback as false, before the pending field is
    // touched, so a callback still waiting there is kept.
    if (!EnsureAuthenticated())
        return InvokeBool(callback, false);
    GcStatics().s_PendingProgress = callback;
    GameCenterPlatform_Internal_ReportProgress(id, progress);
}

void GameCenterPlatform_ReportScore(ZarvikObject*, int64_t score, ZarvikString* board, ZarvikDelegate* callback,
                                    const ZarvikMethod*)
{
    if (!EnsureAuthenticated())
        return InvokeBool(callback, false);
    GcStatics().s_PendingScore = callback;
    GameCenterPlatform_Internal_ReportScore(score, board);
}

void GameCenterPlatform_LoadScores(ZarvikObject*, ZarvikString* category, ZarvikDelegate* callback, const ZarvikMethod*)
{
    if (!EnsureAuthenticated())
        return InvokeArray(callback, EmptyArrayOf(SocialScore::zarvik_class));
    GcStatics().s_PendingScoreLoad = callback;
    GameCenterPlatform_Internal_LoadScores(category);
}

// Records an entry for the board, then starts the native load on that entry. The entry joins
// s_Leaderboards before the load starts, so GameCenterPlatform_IsLeaderboardLoading can find the
// board from then on.
void GameCenterPlatform_LoadLeaderboardScores(ZarvikObject*, ZarvikObject* board, ZarvikDelegate* callback,
                                              const ZarvikMethod*)
{
    if (!EnsureAuthenticated())
        return InvokeBool(callback, false);
    GameCenterPlatformStatics& statics = GcStatics();
    statics.s_PendingLeaderboard = callback;
    auto* leaderboard =
        reinterpret_cast<SocialLeaderboard*>(ZarvikCastClassOrThrow(board, SocialLeaderboard::zarvik_class));
    auto* entry = reinterpret_cast<GcLeaderboard*>(zarvik_object_new(GcLeaderboard::zarvik_class));
    GcLeaderboard_ctor(entry, leaderboard, nullptr);
    // The list grows by one, in load order.
    ZarvikArray* old = zarvik::NullCheck(statics.s_Leaderboards);
    const uintptr_t count = old->max_length;
    // A managed array has a fixed length, so growing means copying. With 2 entries, a 3-slot array
    // is made, slots 0 and 1 are copied, and the new entry goes to index 2.
    ZarvikArray* grown = zarvik_array_new(GcLeaderboard::zarvik_class, count + 1);
    for (uintptr_t i = 0; i < count; ++i)
        zarvik::ArrayStore(grown, int64_t(i), zarvik::ArrayAt<ZarvikObject*>(old, int64_t(i)));
    zarvik::ArrayStore(grown, int64_t(count), entry);
    // The static is switched only after the slots are filled, so readers of the list do not meet
    // an empty slot.
    statics.s_Leaderboards = grown;

    zarvik::NullCheck(leaderboard);
    ZarvikArray* filter = zarvik::NullCheck(SocialLeaderboard_GetUserFilter(leaderboard, nullptr));
    // A user filter takes precedence over the range: with 1 or more user IDs, just those and the
    // time scope are passed on. With an empty filter, the range, user scope and time scope are
    // passed.
    if (filter->max_length > 0)
        GcLeaderboard_Internal_LoadScoresWithUsers(entry, leaderboard->id, leaderboard->timeScope, filter);
    else
        GcLeaderboard_Internal_LoadScores(entry, leaderboard->id, leaderboard->range.from, leaderboard->range.count,
                                          leaderboard->userScope, leaderboard->timeScope);
}

// Finds the entry that holds this same board object and asks it for its state. A board that was
// not loaded through GameCenterPlatform_LoadLeaderboardScores gives false, as does a missing
// authentication.
bool GameCenterPlatform_IsLeaderboardLoading(ZarvikObject*, ZarvikObject* board, const ZarvikMethod*)
{
    if (!EnsureAuthenticated())
        return false;
    ZarvikArray* entries = zarvik::NullCheck(GcStatics().s_Leaderboards);
    for (uintptr_t i = 0; i < entries->max_length; ++i)
    {
        auto* entry = zarvik::ArrayAt<GcLeaderboard*>(entries, int64_t(i));
        if (SameBoard(zarvik::NullCheck(entry), board))
            return GcLeaderboard_Loading(entry, nullptr);
    }
    return false;
}

void GameCenterPlatform_ResetAllAchievements(ZarvikObject*, ZarvikDelegate* callback, const ZarvikMethod*)
{
    GcStatics().s_PendingReset = callback;
    GameCenterPlatform_Internal_ResetAllAchievements();
}

SocialLeaderboard* GameCenterPlatform_CreateLeaderboard(ZarvikObject*, const ZarvikMethod*)
{
    // Allocation and construction are separate steps here: the constructor is called explicitly on
    // the new object before it is handed out.
    auto* board = reinterpret_cast<SocialLeaderboard*>(zarvik_object_new(SocialLeaderboard::zarvik_class));
    SocialLeaderboard_ctor(board, nullptr);
    return board;
}

SocialAchievement* GameCenterPlatform_CreateAchievement(ZarvikObject*, const ZarvikMethod*)
{
    auto* achievement = reinterpret_cast<SocialAchievement*>(zarvik_object_new(SocialAchievement::zarvik_class));
    SocialAchievement_ctor(achievement, nullptr);
    return achievement;
}

void GameCenterPlatform_AuthenticateCallbackWrapper(ZarvikObject*, int32_t result, const ZarvikMethod*)
{
    // The user is refreshed before the callback runs, so a callback that reads the local user sees
    // the outcome of this authentication.
    GameCenterPlatform_PopulateLocalUser(nullptr, nullptr);
    GameCenterPlatformStatics& statics = GcStatics();
    if (ZarvikDelegate* callback = statics.s_PendingAuthenticate)
    {
        // Only a result of 1 counts as success; other values reach the callback as false.
        InvokeBool(callback, result == 1);
        statics.s_PendingAuthenticate = nullptr;
    }
}

// The size comes from the native side, and a same-sized array keeps its old records until
// GameCenterPlatform_SetFriends goes over them by index.
void GameCenterPlatform_ClearFriends(ZarvikObject*, int32_t size, const ZarvikMethod*)
{
    ResizeProfileArray(GcStatics().s_FriendProfiles, size);
}

void GameCenterPlatform_ClearUsers(ZarvikObject*, int32_t size, const ZarvikMethod*)
{
    ResizeProfileArray(GcStatics().s_UserProfiles, size);
}

void GameCenterPlatform_SetFriends(ZarvikObject*, GcUserProfileData data, int32_t index, const ZarvikMethod*)
{
    // The address of the static field is passed, not the array, and data is this call's own copy,
    // so its address is valid only until the call returns.
    GcUserProfileData_AddToArray(&data, &GcStatics().s_FriendProfiles, index, nullptr);
}

void GameCenterPlatform_SetUser(ZarvikObject*, GcUserProfileData data, int32_t index, const ZarvikMethod*)
{
    GcUserProfileData_AddToArray(&data, &GcStatics().s_UserProfiles, index, nullptr);
}

void GameCenterPlatform_SetFriendImage(ZarvikObject*, ZarvikObject* texture, int32_t index, const ZarvikMethod*)
{
    // The profile for this index has to be set before its image, because the image is written into
    // the profile object.
    GameCenterPlatform_SafeSetUserImage(nullptr, &GcStatics().s_FriendProfiles, texture, index, nullptr);
}

void GameCenterPlatform_SetUserImage(ZarvikObject*, ZarvikObject* texture, int32_t index, const ZarvikMethod*)
{
    GameCenterPlatform_SafeSetUserImage(nullptr, &GcStatics().s_UserProfiles, texture, index, nullptr);
}

void GameCenterPlatform_TriggerFriendsCallbackWrapper(ZarvikObject*, int32_t result, const ZarvikMethod*)
{
    GameCenterPlatformStatics& statics = GcStatics();
    if (statics.s_FriendProfiles != nullptr)
        zarvik::NullCheck(statics.s_LocalUser)->m_Friends = statics.s_FriendProfiles;
    // The user receives the same array object, not a copy, so later changes to the friend slots
    // show through the user too. It is assigned before the callback runs, which lets the callback
    // read the friends from the local user.
    if (statics.s_PendingFriends != nullptr)
        InvokeBool(statics.s_PendingFriends, result == 1);
}

// There is no success flag here; the callback gets whatever profile array is current, which may be
// empty.
void GameCenterPlatform_TriggerUsersCallbackWrapper(ZarvikObject*, const ZarvikMethod*)
{
    GameCenterPlatformStatics& statics = GcStatics();
    if (statics.s_PendingUsers != nullptr)
        InvokeArray(statics.s_PendingUsers, statics.s_UserProfiles);
}

void GameCenterPlatform_ClearAchievementDescriptions(ZarvikObject*, int32_t size, const ZarvikMethod*)
{
    GameCenterPlatformStatics& statics = GcStatics();
    // Follows the same rule as ResizeProfileArray: a matching size keeps the cache and its
    // descriptions, and another size replaces it with empty slots.
    if (statics.s_DescriptionCache != nullptr && static_cast<int32_t>(statics.s_DescriptionCache->max_length) == size)
        return;
    statics.s_DescriptionCache =
        zarvik_array_new_specific(zarvik_array_class_get(SocialAchievementDescription::zarvik_class, 1), size);
}

void GameCenterPlatform_SetAchievementDescription(ZarvikObject*, GcAchievementDescriptionData data, int32_t index,
                                                  const ZarvikMethod*)
{
    GameCenterPlatformStatics& statics = GcStatics();
    // The native record is turned into a managed description first, and the cache stores that
    // object, so an image can be attached to it later by index.
    zarvik::ArrayStore(statics.s_DescriptionCache, index,
                       GcAchievementDescriptionData_ToAchievementDescription(&data, nullptr));
}

void GameCenterPlatform_SetAchievementDescriptionImage(ZarvikObject*, ZarvikObject* texture, int32_t index,
                                                       const ZarvikMethod*)
{
    ZarvikArray* cache = zarvik::NullCheck(GcStatics().s_DescriptionCache);
    // An image for an index outside the cache is logged and ignored, while an empty slot within
    // range raises.
    if (index < 0 || index >= static_cast<int32_t>(cache->max_length))
        return GcLog(kGameCenterDescriptionImageMessage);
    zarvik::NullCheck(zarvik::ArrayAt<SocialAchievementDescription*>(cache, index))->m_Image = texture;
}

void GameCenterPlatform_TriggerAchievementDescriptionCallback(ZarvikObject*, int32_t, const ZarvikMethod*)
{
    GameCenterPlatformStatics& statics = GcStatics();
    if (statics.s_PendingDescriptions == nullptr || statics.s_DescriptionCache == nullptr)
        return;
    // An empty cache is only logged. The callback still runs and gets the empty array, so the
    // caller learns that the load has ended.
    if (statics.s_DescriptionCache->max_length == 0)
        GcLog(kGameCenterNoDescriptionsMessage);
    InvokeArray(statics.s_PendingDescriptions, statics.s_DescriptionCache);
}

void GameCenterPlatform_AchievementCallbackWrapper(ZarvikObject*, ZarvikArray* result, const ZarvikMethod*)
{
    GameCenterPlatformStatics& statics = GcStatics();
    // With no callback waiting, the result is not looked at, so even a null array passes without
    // an exception.
    if (statics.s_PendingAchievements == nullptr)
        return;
    const uintptr_t count = zarvik::NullCheck(result)->max_length;
    if (count == 0)
        GcLog(kGameCenterNoAchievementsMessage);
    ZarvikArray* achievements = zarvik_array_new(SocialAchievement::zarvik_class, count);
    // Each native record is converted through a pointer to its place in the result array, and the
    // managed objects keep the native order.
    for (uintptr_t i = 0; i < count; ++i)
        zarvik::ArrayStore(
            achievements, int64_t(i),
            GcAchievementData_ToAchievement(&zarvik::ArrayAt<GcAchievementData>(result, int64_t(i)), nullptr));
    InvokeArray(statics.s_PendingAchievements, achievements);
}

void GameCenterPlatform_ScoreLoaderCallbackWrapper(ZarvikObject*, ZarvikArray* result, const ZarvikMethod*)
{
    GameCenterPlatformStatics& statics = GcStatics();
    if (statics.s_PendingScoreLoad == nullptr)
        return;
    // The count sets the size of the new array, so an empty result gives the callback an empty
    // array rather than null.
    const uintptr_t count = zarvik::NullCheck(result)->max_length;
    ZarvikArray* scores = zarvik_array_new(SocialScore::zarvik_class, count);
    for (uintptr_t i = 0; i < count; ++i)
        zarvik::ArrayStore(scores, int64_t(i),
                           GcScoreData_ToScore(&zarvik::ArrayAt<GcScoreData>(result, int64_t(i)), nullptr));
    InvokeArray(statics.s_PendingScoreLoad, scores);
}

void GameCenterPlatform_ProgressCallbackWrapper(ZarvikObject*, bool success, const ZarvikMethod*)
{
    if (ZarvikDelegate* callback = GcStatics().s_PendingProgress)
        InvokeBool(callback, success);
}

void GameCenterPlatform_ScoreCallbackWrapper(ZarvikObject*, bool success, const ZarvikMethod*)
{
    if (ZarvikDelegate* callback = GcStatics().s_PendingScore)
        InvokeBool(callback, success);
}

// Reports only success or failure. The scores themselves reach the board through its GcLeaderboard
// entry, by GcLeaderboard_SetScores and GcLeaderboard_SetLocalScore.
void GameCenterPlatform_LeaderboardCallbackWrapper(ZarvikObject*, bool success, const ZarvikMethod*)
{
    if (ZarvikDelegate* callback = GcStatics().s_PendingLeaderboard)
        InvokeBool(callback, success);
}

void GameCenterPlatform_TriggerResetAchievementCallback(ZarvikObject*, bool success, const ZarvikMethod*)
{
    if (ZarvikDelegate* callback = GcStatics().s_PendingReset)
        InvokeBool(callback, success);
}

// The entry refers to the caller's own board, so the setters below change the object the script
// holds.
void GcLeaderboard_ctor(GcLeaderboard* self, SocialLeaderboard* board, const ZarvikMethod*)
{
    zarvik::NullCheck(self)->m_Leaderboard = board;
}

bool GcLeaderboard_Contains(GcLeaderboard* self, SocialLeaderboard* board, const ZarvikMethod*)
{
    // Compares references: two separate boards with equal ids do not match.
    return zarvik::NullCheck(self)->m_Leaderboard == board;
}

void GcLeaderboard_SetScores(GcLeaderboard* self, ZarvikArray* data, const ZarvikMethod*)
{
    // An entry without a board ignores the scores, and data is not null-checked in that case.
    if (zarvik::NullCheck(self)->m_Leaderboard == nullptr)
        return;
    const uintptr_t count = zarvik::NullCheck(data)->max_length;
    ZarvikArray* scores = zarvik_array_new(SocialScore::zarvik_class, count);
    for (uintptr_t i = 0; i < count; ++i)
        zarvik::ArrayStore(scores, int64_t(i),
                           GcScoreData_ToScore(&zarvik::ArrayAt<GcScoreData>(data, int64_t(i)), nullptr));
    // The board's score array is replaced as a whole after the conversion has finished, so an
    // exception midway leaves the old scores in place.
    self->m_Leaderboard->m_Scores = scores;
}

void GcLeaderboard_SetLocalScore(GcLeaderboard* self, GcScoreData data, const ZarvikMethod*)
{
    // The setters from here on drop the value quietly when the entry has no board, but a null
    // entry raises.
    if (zarvik::NullCheck(self)->m_Leaderboard != nullptr)
        self->m_Leaderboard->m_LocalUserScore = GcScoreData_ToScore(&data, nullptr);
}

void GcLeaderboard_SetMaxRange(GcLeaderboard* self, uint32_t maxRange, const ZarvikMethod*)
{
    if (zarvik::NullCheck(self)->m_Leaderboard != nullptr)
        self->m_Leaderboard->m_MaxRange = maxRange;
}

void GcLeaderboard_SetTitle(GcLeaderboard* self, ZarvikString* title, const ZarvikMethod*)
{
    if (zarvik::NullCheck(self)->m_Leaderboard != nullptr)
        self->m_Leaderboard->m_Title = title;
}

void GcLeaderboard_Finalize(GcLeaderboard* self, const ZarvikMethod*)
{
    std::optional<zarvik::ManagedException> raised;
    try
    {
        GcLeaderboard_Dispose(self, nullptr);
    }
    catch (const zarvik::ManagedException& exception)
    {
        raised.emplace(exception);
    }
    // The exception is copied inside the handler and thrown again after it has ended, so a failing
    // GcLeaderboard_Dispose still reaches the caller.
    if (raised)
        throw *raised;
}

void RegisterGameCenterPlatform(ZarvikImage* image)
{
    // The GcLeaderboard class has to exist before GameCenterPlatform_cctor runs, since that
    // constructor makes an array of it.
    DeclareGcLeaderboardClass(image);
    RegisterGcLeaderboardMethods();
    g_GameCenterPlatform = DeclareGameCenterPlatformClass(image);
}
}
