#include <optional>

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/StringText.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/Logging.h"
#include "scripts/engine/SocialPlatforms.h"

namespace KovexEngine
{
namespace
{
#define GC_KEY(name, args) "KovexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" name "(" args ")"
KOVEX_ICALL(kGcAuthenticate, GC_KEY("Internal_Authenticate", ""), void (*)());
KOVEX_ICALL(kGcAuthenticated, GC_KEY("Internal_Authenticated", ""), bool (*)());
KOVEX_ICALL(kGcUserName, GC_KEY("Internal_UserName", ""), ZarvikString* (*)());
KOVEX_ICALL(kGcUserID, GC_KEY("Internal_UserID", ""), ZarvikString* (*)());
KOVEX_ICALL(kGcUnderage, GC_KEY("Internal_Underage", ""), bool (*)());
KOVEX_ICALL(kGcUserImage, GC_KEY("Internal_UserImage", ""), ZarvikObject* (*)());
KOVEX_ICALL(kGcLoadFriends, GC_KEY("Internal_LoadFriends", ""), void (*)());
KOVEX_ICALL(kGcLoadDescriptions, GC_KEY("Internal_LoadAchievementDescriptions", ""), void (*)());
KOVEX_ICALL(kGcLoadAchievements, GC_KEY("Internal_LoadAchievements", ""), void (*)());
KOVEX_ICALL(kGcReportProgress, GC_KEY("Internal_ReportProgress", "System.String,System.Double"),
            void (*)(ZarvikString*, double));
KOVEX_ICALL(kGcReportScore, GC_KEY("Internal_ReportScore", "System.Int64,System.String"),
            void (*)(int64_t, ZarvikString*));
KOVEX_ICALL(kGcLoadScores, GC_KEY("Internal_LoadScores", "System.String"), void (*)(ZarvikString*));
KOVEX_ICALL(kGcShowAchievementsUI, GC_KEY("Internal_ShowAchievementsUI", ""), void (*)());
KOVEX_ICALL(kGcShowLeaderboardUI, GC_KEY("Internal_ShowLeaderboardUI", ""), void (*)());
KOVEX_ICALL(kGcLoadUsers, GC_KEY("Internal_LoadUsers", "System.String[]"), void (*)(ZarvikArray*));
KOVEX_ICALL(kGcResetAllAchievements, GC_KEY("Internal_ResetAllAchievements", ""), void (*)());
KOVEX_ICALL(kGcShowDefaultAchievementBanner, GC_KEY("Internal_ShowDefaultAchievementBanner", "System.Boolean"),
            void (*)(bool));
KOVEX_ICALL(kGcShowSpecificLeaderboardUI, GC_KEY("Internal_ShowSpecificLeaderboardUI", "System.String,System.Int32"),
            void (*)(ZarvikString*, int32_t));
#undef GC_KEY
#define GCL_KEY(name, args) "KovexEngine.SocialPlatforms.GameCenter.GcLeaderboard::" name "(" args ")"
KOVEX_ICALL(kGclLoadScores,
            GCL_KEY("Internal_LoadScores", "System.String,System.Int32,System.Int32,System.Int32,System.Int32"),
            void (*)(GcLeaderboard*, ZarvikString*, int32_t, int32_t, int32_t, int32_t));
KOVEX_ICALL(kGclLoadScoresWithUsers,
            GCL_KEY("Internal_LoadScoresWithUsers", "System.String,System.Int32,System.String[]"),
            void (*)(GcLeaderboard*, ZarvikString*, int32_t, ZarvikArray*));
KOVEX_ICALL(kGclLoading, GCL_KEY("Loading", ""), bool (*)(GcLeaderboard*));
KOVEX_ICALL(kGclDispose, GCL_KEY("Dispose", ""), void (*)(GcLeaderboard*));
#undef GCL_KEY

ZarvikClass* g_GameCenterPlatform = nullptr;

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

bool EnsureAuthenticated()
{
    SocialLocalUser* user = GameCenterPlatform_get_localUser(nullptr, nullptr);
    if (user->m_Authenticated)
        return true;
    GcLog(kGameCenterUnauthenticatedMessage);
    return false;
}

void PopulateLocalUser()
{
    SocialLocalUser* user = zarvik::NullCheck(GcStatics().s_LocalUser);
    user->m_Authenticated = kGcAuthenticated.Get()();
    user->m_UserName = kGcUserName.Get()();
    user->m_ID = kGcUserID.Get()();
    user->m_Underage = kGcUnderage.Get()();
    user->m_Image = kGcUserImage.Get()();
}

void ResizeProfileArray(ZarvikArray*& array, int32_t size)
{
    if (array != nullptr && static_cast<int32_t>(array->max_length) == size)
        return;
    array = zarvik_array_new_specific(zarvik_array_class_get(SocialUserProfile::zarvik_class, 1), size);
    for (int32_t i = 0; i < size; ++i)
    {
        auto* profile = reinterpret_cast<SocialUserProfile*>(zarvik_object_new(SocialUserProfile::zarvik_class));
        SocialUserProfile_ctor(profile, nullptr);
        zarvik::ArrayStore(array, i, profile);
    }
}

void SafeSetUserImage(ZarvikArray* array, ZarvikObject* texture, int32_t index)
{
    zarvik::NullCheck(array);
    if (index < 0 || index >= static_cast<int32_t>(array->max_length))
    {
        GcLog(kGameCenterProfileImageMessage);
        GcLog(kGameCenterProfileImageSizeMessage);
        return;
    }
    zarvik::NullCheck(zarvik::ArrayAt<SocialUserProfile*>(array, index))->m_Image = texture;
}

ZarvikArray* EmptyArrayOf(ZarvikClass* klass)
{
    return zarvik_array_new(klass, 0);
}

bool SameBoard(GcLeaderboard* entry, ZarvikObject* board)
{
    auto* cast = reinterpret_cast<SocialLeaderboard*>(ZarvikCastClassOrThrow(board, SocialLeaderboard::zarvik_class));
    return GcLeaderboard_Contains(entry, cast, nullptr);
}

void GameCenterPlatform_cctor(ZarvikObject*, const ZarvikMethod*)
{
    // Written directly: asking for the statics here would wait for this
    // very constructor.
    auto* statics = static_cast<GameCenterPlatformStatics*>(g_GameCenterPlatform->static_fields);
    statics->s_DescriptionCache = EmptyArrayOf(SocialAchievementDescription::zarvik_class);
    statics->s_FriendProfiles = EmptyArrayOf(SocialUserProfile::zarvik_class);
    statics->s_UserProfiles = EmptyArrayOf(SocialUserProfile::zarvik_class);
    statics->s_Leaderboards = EmptyArrayOf(GcLeaderboard::zarvik_class);
}

void GameCenterPlatform_ctor(ZarvikObject*, const ZarvikMethod*) {}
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
    GcStatics().s_PendingAuthenticate = callback;
    kGcAuthenticate.Get()();
}

SocialLocalUser* GameCenterPlatform_get_localUser(ZarvikObject*, const ZarvikMethod*)
{
    GameCenterPlatformStatics& statics = GcStatics();
    if (statics.s_LocalUser == nullptr)
    {
        statics.s_LocalUser = reinterpret_cast<SocialLocalUser*>(zarvik_object_new(SocialLocalUser::zarvik_class));
        SocialLocalUser_ctor(statics.s_LocalUser, nullptr);
    }
    if (kGcAuthenticated.Get()())
    {
        if (zarvik::SameText(statics.s_LocalUser->m_ID, zarvik_string_new(kSocialDefaultUserID)))
            PopulateLocalUser();
    }
    return statics.s_LocalUser;
}

void GameCenterPlatform_LoadFriends(ZarvikObject*, ZarvikDelegate* callback, const ZarvikMethod*)
{
    GcStatics().s_PendingFriends = callback;
    kGcLoadFriends.Get()();
}

void GameCenterPlatform_LoadUsers(ZarvikObject*, ZarvikArray* userIDs, ZarvikDelegate* callback, const ZarvikMethod*)
{
    if (!EnsureAuthenticated())
        return InvokeArray(callback, EmptyArrayOf(SocialUserProfile::zarvik_class));
    GcStatics().s_PendingUsers = callback;
    kGcLoadUsers.Get()(userIDs);
}

void GameCenterPlatform_LoadAchievementDescriptions(ZarvikObject*, ZarvikDelegate* callback, const ZarvikMethod*)
{
    if (!EnsureAuthenticated())
        return InvokeArray(callback, EmptyArrayOf(SocialAchievementDescription::zarvik_class));
    GcStatics().s_PendingDescriptions = callback;
    kGcLoadDescriptions.Get()();
}

void GameCenterPlatform_LoadAchievements(ZarvikObject*, ZarvikDelegate* callback, const ZarvikMethod*)
{
    if (!EnsureAuthenticated())
        return InvokeArray(callback, EmptyArrayOf(SocialAchievement::zarvik_class));
    GcStatics().s_PendingAchievements = callback;
    kGcLoadAchievements.Get()();
}

void GameCenterPlatform_ReportProgress(ZarvikObject*, ZarvikString* id, double progress, ZarvikDelegate* callback,
                                       const ZarvikMethod*)
{
    if (!EnsureAuthenticated())
        return InvokeBool(callback, false);
    GcStatics().s_PendingProgress = callback;
    kGcReportProgress.Get()(id, progress);
}

void GameCenterPlatform_ReportScore(ZarvikObject*, int64_t score, ZarvikString* board, ZarvikDelegate* callback,
                                    const ZarvikMethod*)
{
    if (!EnsureAuthenticated())
        return InvokeBool(callback, false);
    GcStatics().s_PendingScore = callback;
    kGcReportScore.Get()(score, board);
}

void GameCenterPlatform_LoadScores(ZarvikObject*, ZarvikString* category, ZarvikDelegate* callback, const ZarvikMethod*)
{
    if (!EnsureAuthenticated())
        return InvokeArray(callback, EmptyArrayOf(SocialScore::zarvik_class));
    GcStatics().s_PendingScoreLoad = callback;
    kGcLoadScores.Get()(category);
}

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
    ZarvikArray* grown = zarvik_array_new(GcLeaderboard::zarvik_class, count + 1);
    for (uintptr_t i = 0; i < count; ++i)
        zarvik::ArrayStore(grown, int64_t(i), zarvik::ArrayAt<ZarvikObject*>(old, int64_t(i)));
    zarvik::ArrayStore(grown, int64_t(count), entry);
    statics.s_Leaderboards = grown;

    zarvik::NullCheck(leaderboard);
    ZarvikArray* filter = zarvik::NullCheck(SocialLeaderboard_GetUserFilter(leaderboard, nullptr));
    if (filter->max_length > 0)
        kGclLoadScoresWithUsers.Get()(entry, leaderboard->id, leaderboard->timeScope, filter);
    else
        kGclLoadScores.Get()(entry, leaderboard->id, leaderboard->range.from, leaderboard->range.count,
                             leaderboard->userScope, leaderboard->timeScope);
}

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
    kGcResetAllAchievements.Get()();
}

void GameCenterPlatform_ShowAchievementsUI(ZarvikObject*, const ZarvikMethod*)
{
    kGcShowAchievementsUI.Get()();
}

void GameCenterPlatform_ShowLeaderboardUI(ZarvikObject*, const ZarvikMethod*)
{
    kGcShowLeaderboardUI.Get()();
}

void GameCenterPlatform_ShowSpecificLeaderboardUI(ZarvikObject*, ZarvikString* id, int32_t timeScope,
                                                  const ZarvikMethod*)
{
    kGcShowSpecificLeaderboardUI.Get()(id, timeScope);
}

void GameCenterPlatform_ShowDefaultAchievementBanner(ZarvikObject*, bool value, const ZarvikMethod*)
{
    kGcShowDefaultAchievementBanner.Get()(value);
}

SocialLeaderboard* GameCenterPlatform_CreateLeaderboard(ZarvikObject*, const ZarvikMethod*)
{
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
    PopulateLocalUser();
    GameCenterPlatformStatics& statics = GcStatics();
    if (ZarvikDelegate* callback = statics.s_PendingAuthenticate)
    {
        InvokeBool(callback, result == 1);
        statics.s_PendingAuthenticate = nullptr;
    }
}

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
    GcUserProfileData_AddToArray(&data, &GcStatics().s_FriendProfiles, index, nullptr);
}

void GameCenterPlatform_SetUser(ZarvikObject*, GcUserProfileData data, int32_t index, const ZarvikMethod*)
{
    GcUserProfileData_AddToArray(&data, &GcStatics().s_UserProfiles, index, nullptr);
}

void GameCenterPlatform_SetFriendImage(ZarvikObject*, ZarvikObject* texture, int32_t index, const ZarvikMethod*)
{
    SafeSetUserImage(GcStatics().s_FriendProfiles, texture, index);
}

void GameCenterPlatform_SetUserImage(ZarvikObject*, ZarvikObject* texture, int32_t index, const ZarvikMethod*)
{
    SafeSetUserImage(GcStatics().s_UserProfiles, texture, index);
}

void GameCenterPlatform_TriggerFriendsCallbackWrapper(ZarvikObject*, int32_t result, const ZarvikMethod*)
{
    GameCenterPlatformStatics& statics = GcStatics();
    if (statics.s_FriendProfiles != nullptr)
        zarvik::NullCheck(statics.s_LocalUser)->m_Friends = statics.s_FriendProfiles;
    if (statics.s_PendingFriends != nullptr)
        InvokeBool(statics.s_PendingFriends, result == 1);
}

void GameCenterPlatform_TriggerUsersCallbackWrapper(ZarvikObject*, const ZarvikMethod*)
{
    GameCenterPlatformStatics& statics = GcStatics();
    if (statics.s_PendingUsers != nullptr)
        InvokeArray(statics.s_PendingUsers, statics.s_UserProfiles);
}

void GameCenterPlatform_ClearAchievementDescriptions(ZarvikObject*, int32_t size, const ZarvikMethod*)
{
    GameCenterPlatformStatics& statics = GcStatics();
    if (statics.s_DescriptionCache != nullptr && static_cast<int32_t>(statics.s_DescriptionCache->max_length) == size)
        return;
    statics.s_DescriptionCache =
        zarvik_array_new_specific(zarvik_array_class_get(SocialAchievementDescription::zarvik_class, 1), size);
}

void GameCenterPlatform_SetAchievementDescription(ZarvikObject*, GcAchievementDescriptionData data, int32_t index,
                                                  const ZarvikMethod*)
{
    GameCenterPlatformStatics& statics = GcStatics();
    zarvik::ArrayStore(statics.s_DescriptionCache, index,
                       GcAchievementDescriptionData_ToAchievementDescription(&data, nullptr));
}

void GameCenterPlatform_SetAchievementDescriptionImage(ZarvikObject*, ZarvikObject* texture, int32_t index,
                                                       const ZarvikMethod*)
{
    ZarvikArray* cache = zarvik::NullCheck(GcStatics().s_DescriptionCache);
    if (index < 0 || index >= static_cast<int32_t>(cache->max_length))
        return GcLog(kGameCenterDescriptionImageMessage);
    zarvik::NullCheck(zarvik::ArrayAt<SocialAchievementDescription*>(cache, index))->m_Image = texture;
}

void GameCenterPlatform_TriggerAchievementDescriptionCallback(ZarvikObject*, int32_t, const ZarvikMethod*)
{
    GameCenterPlatformStatics& statics = GcStatics();
    if (statics.s_PendingDescriptions == nullptr || statics.s_DescriptionCache == nullptr)
        return;
    if (statics.s_DescriptionCache->max_length == 0)
        GcLog(kGameCenterNoDescriptionsMessage);
    InvokeArray(statics.s_PendingDescriptions, statics.s_DescriptionCache);
}

void GameCenterPlatform_AchievementCallbackWrapper(ZarvikObject*, ZarvikArray* result, const ZarvikMethod*)
{
    GameCenterPlatformStatics& statics = GcStatics();
    if (statics.s_PendingAchievements == nullptr)
        return;
    const uintptr_t count = zarvik::NullCheck(result)->max_length;
    if (count == 0)
        GcLog(kGameCenterNoAchievementsMessage);
    ZarvikArray* achievements = zarvik_array_new(SocialAchievement::zarvik_class, count);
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

void GcLeaderboard_ctor(GcLeaderboard* self, SocialLeaderboard* board, const ZarvikMethod*)
{
    zarvik::NullCheck(self)->m_Leaderboard = board;
}

bool GcLeaderboard_Contains(GcLeaderboard* self, SocialLeaderboard* board, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_Leaderboard == board;
}

void GcLeaderboard_SetScores(GcLeaderboard* self, ZarvikArray* data, const ZarvikMethod*)
{
    if (zarvik::NullCheck(self)->m_Leaderboard == nullptr)
        return;
    const uintptr_t count = zarvik::NullCheck(data)->max_length;
    ZarvikArray* scores = zarvik_array_new(SocialScore::zarvik_class, count);
    for (uintptr_t i = 0; i < count; ++i)
        zarvik::ArrayStore(scores, int64_t(i),
                           GcScoreData_ToScore(&zarvik::ArrayAt<GcScoreData>(data, int64_t(i)), nullptr));
    self->m_Leaderboard->m_Scores = scores;
}

void GcLeaderboard_SetLocalScore(GcLeaderboard* self, GcScoreData data, const ZarvikMethod*)
{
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

bool GcLeaderboard_Loading(GcLeaderboard* self, const ZarvikMethod*)
{
    return kGclLoading.Get()(self);
}

void GcLeaderboard_Dispose(GcLeaderboard* self, const ZarvikMethod*)
{
    kGclDispose.Get()(self);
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
    if (raised)
        throw *raised;
}

void RegisterGameCenterPlatform(ZarvikImage* image)
{
    const char* const gameCenter = "KovexEngine.SocialPlatforms.GameCenter";
    zarvik::ClassDef<GcLeaderboard>(image, gameCenter, "GcLeaderboard")
        .field("m_NativeLeaderboard", &GcLeaderboard::m_NativeLeaderboard, kZarvikFieldPrivate)
        .field("m_Leaderboard", &GcLeaderboard::m_Leaderboard, kZarvikFieldPrivate)
        .method<&GcLeaderboard_ctor>(".ctor")
        .method<&GcLeaderboard_Contains>("Contains")
        .method<&GcLeaderboard_SetScores>("SetScores")
        .method<&GcLeaderboard_SetLocalScore>("SetLocalScore")
        .method<&GcLeaderboard_SetMaxRange>("SetMaxRange")
        .method<&GcLeaderboard_SetTitle>("SetTitle")
        .method<&GcLeaderboard_Loading>("Loading")
        .method<&GcLeaderboard_Dispose>("Dispose")
        .virtual_method<&GcLeaderboard_Finalize>("Finalize")
        .done();
    using S = GameCenterPlatformStatics;
    g_GameCenterPlatform =
        zarvik::ClassDef<ZarvikObject>(image, gameCenter, "GameCenterPlatform")
            .static_field("s_PendingAuthenticate", &S::s_PendingAuthenticate, kZarvikFieldPrivate)
            .static_field("s_PendingFriends", &S::s_PendingFriends, kZarvikFieldPrivate)
            .static_field("s_PendingDescriptions", &S::s_PendingDescriptions, kZarvikFieldPrivate)
            .static_field("s_PendingAchievements", &S::s_PendingAchievements, kZarvikFieldPrivate)
            .static_field("s_PendingProgress", &S::s_PendingProgress, kZarvikFieldPrivate)
            .static_field("s_PendingScore", &S::s_PendingScore, kZarvikFieldPrivate)
            .static_field("s_PendingScoreLoad", &S::s_PendingScoreLoad, kZarvikFieldPrivate)
            .static_field("s_PendingLeaderboard", &S::s_PendingLeaderboard, kZarvikFieldPrivate)
            .static_field("s_PendingUsers", &S::s_PendingUsers, kZarvikFieldPrivate)
            .static_field("s_DescriptionCache", &S::s_DescriptionCache, kZarvikFieldPrivate)
            .static_field("s_FriendProfiles", &S::s_FriendProfiles, kZarvikFieldPrivate)
            .static_field("s_UserProfiles", &S::s_UserProfiles, kZarvikFieldPrivate)
            .static_field("s_PendingReset", &S::s_PendingReset, kZarvikFieldPrivate)
            .static_field("s_LocalUser", &S::s_LocalUser, kZarvikFieldPrivate)
            .static_field("s_Leaderboards", &S::s_Leaderboards, kZarvikFieldPrivate)
            .static_method<&GameCenterPlatform_cctor>(".cctor")
            .method<&GameCenterPlatform_ctor>(".ctor")
            .static_method<&GameCenterPlatform_Authenticate>("Authenticate")
            .static_method<&GameCenterPlatform_get_localUser>("get_localUser")
            .static_method<&GameCenterPlatform_LoadFriends>("LoadFriends")
            .static_method<&GameCenterPlatform_LoadUsers>("LoadUsers")
            .static_method<&GameCenterPlatform_LoadAchievementDescriptions>("LoadAchievementDescriptions")
            .static_method<&GameCenterPlatform_LoadAchievements>("LoadAchievements")
            .static_method<&GameCenterPlatform_ReportProgress>("ReportProgress")
            .static_method<&GameCenterPlatform_ReportScore>("ReportScore")
            .static_method<&GameCenterPlatform_LoadScores>("LoadScores")
            .static_method<&GameCenterPlatform_LoadLeaderboardScores>("LoadLeaderboardScores")
            .static_method<&GameCenterPlatform_IsLeaderboardLoading>("IsLeaderboardLoading")
            .static_method<&GameCenterPlatform_ResetAllAchievements>("ResetAllAchievements")
            .static_method<&GameCenterPlatform_ShowAchievementsUI>("ShowAchievementsUI")
            .static_method<&GameCenterPlatform_ShowLeaderboardUI>("ShowLeaderboardUI")
            .static_method<&GameCenterPlatform_ShowSpecificLeaderboardUI>("ShowSpecificLeaderboardUI")
            .static_method<&GameCenterPlatform_ShowDefaultAchievementBanner>("ShowDefaultAchievementBanner")
            .static_method<&GameCenterPlatform_CreateLeaderboard>("CreateLeaderboard")
            .static_method<&GameCenterPlatform_CreateAchievement>("CreateAchievement")
            .static_method<&GameCenterPlatform_AuthenticateCallbackWrapper>("AuthenticateCallbackWrapper")
            .static_method<&GameCenterPlatform_ClearFriends>("ClearFriends")
            .static_method<&GameCenterPlatform_SetFriends>("SetFriends")
            .static_method<&GameCenterPlatform_SetFriendImage>("SetFriendImage")
            .static_method<&GameCenterPlatform_TriggerFriendsCallbackWrapper>("TriggerFriendsCallbackWrapper")
            .static_method<&GameCenterPlatform_ClearUsers>("ClearUsers")
            .static_method<&GameCenterPlatform_SetUser>("SetUser")
            .static_method<&GameCenterPlatform_SetUserImage>("SetUserImage")
            .static_method<&GameCenterPlatform_TriggerUsersCallbackWrapper>("TriggerUsersCallbackWrapper")
            .static_method<&GameCenterPlatform_ClearAchievementDescriptions>("ClearAchievementDescriptions")
            .static_method<&GameCenterPlatform_SetAchievementDescription>("SetAchievementDescription")
            .static_method<&GameCenterPlatform_SetAchievementDescriptionImage>("SetAchievementDescriptionImage")
            .static_method<&GameCenterPlatform_TriggerAchievementDescriptionCallback>(
                "TriggerAchievementDescriptionCallback")
            .static_method<&GameCenterPlatform_AchievementCallbackWrapper>("AchievementCallbackWrapper")
            .static_method<&GameCenterPlatform_ScoreLoaderCallbackWrapper>("ScoreLoaderCallbackWrapper")
            .static_method<&GameCenterPlatform_ProgressCallbackWrapper>("ProgressCallbackWrapper")
            .static_method<&GameCenterPlatform_ScoreCallbackWrapper>("ScoreCallbackWrapper")
            .static_method<&GameCenterPlatform_LeaderboardCallbackWrapper>("LeaderboardCallbackWrapper")
            .static_method<&GameCenterPlatform_TriggerResetAchievementCallback>("TriggerResetAchievementCallback")
            .done();
}
}
