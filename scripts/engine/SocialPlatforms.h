// The social platform of scripts: the data classes of
// KovexEngine.SocialPlatforms (profiles, the local user, achievements and
// their descriptions, scores, leaderboards), the records in which the
// engine's Game Center layer delivers its answers (built by the layer in
// managed memory, so their field order is the layout both sides use), and
// KovexEngine.SocialPlatforms.GameCenter.GameCenterPlatform with
// GcLeaderboard: requests go out through internal calls, answers come back
// as calls by name into the static methods below, which fill the caches and
// invoke the callback the request stored.
#pragma once

#include <cstdint>
#include <string>

#include "platform/zarvik/DateTime.h"
#include "platform/zarvik/ManagedCode.h"

namespace KovexEngine
{
struct GcUserProfileData
{
    ZarvikString* userName;
    ZarvikString* userID;
    int32_t isFriend;
    ZarvikObject* image;
    static inline ZarvikClass* zarvik_class;
};

struct GcAchievementDescriptionData
{
    ZarvikString* identifier;
    ZarvikString* title;
    ZarvikObject* image;
    ZarvikString* achievedDescription;
    ZarvikString* unachievedDescription;
    int32_t hidden;
    int32_t points;
    static inline ZarvikClass* zarvik_class;
};

struct GcAchievementData
{
    ZarvikString* identifier;
    double percentCompleted;
    int32_t completed;
    int32_t hidden;
    int32_t lastReportedDate;
    static inline ZarvikClass* zarvik_class;
};

struct GcScoreData
{
    ZarvikString* category;
    int32_t valueLow;
    int32_t valueHigh;
    int32_t date;
    ZarvikString* formattedValue;
    ZarvikString* playerID;
    int32_t rank;
    static inline ZarvikClass* zarvik_class;
};

struct SocialRange
{
    int32_t from;
    int32_t count;
    static inline ZarvikClass* zarvik_class;
};

// The interfaces the social API asks the local user and a leaderboard
// through.
struct ISocialLocalUser : ZarvikObject
{
    static inline ZarvikClass* zarvik_class;
};

struct ISocialLeaderboard : ZarvikObject
{
    static inline ZarvikClass* zarvik_class;
};

struct SocialUserProfile : ZarvikObject
{
    ZarvikString* m_UserName;
    ZarvikString* m_ID;
    bool m_IsFriend;
    int32_t m_State;
    ZarvikObject* m_Image;
    static inline ZarvikClass* zarvik_class;
};

struct SocialLocalUser : SocialUserProfile
{
    ZarvikArray* m_Friends;
    bool m_Authenticated;
    bool m_Underage;
    static inline ZarvikClass* zarvik_class;
};

struct SocialAchievement : ZarvikObject
{
    bool m_Completed;
    bool m_Hidden;
    zarvik::DateTime m_LastReportedDate;
    ZarvikString* id;
    double percentCompleted;
    static inline ZarvikClass* zarvik_class;
};

struct SocialAchievementDescription : ZarvikObject
{
    ZarvikString* m_Title;
    ZarvikObject* m_Image;
    ZarvikString* m_AchievedDescription;
    ZarvikString* m_UnachievedDescription;
    bool m_Hidden;
    int32_t m_Points;
    ZarvikString* id;
    static inline ZarvikClass* zarvik_class;
};

struct SocialScore : ZarvikObject
{
    zarvik::DateTime m_Date;
    ZarvikString* m_FormattedValue;
    ZarvikString* m_UserID;
    int32_t m_Rank;
    ZarvikString* leaderboardID;
    int64_t value;
    static inline ZarvikClass* zarvik_class;
};

struct SocialLeaderboard : ZarvikObject
{
    bool m_Loading;
    SocialScore* m_LocalUserScore;
    uint32_t m_MaxRange;
    ZarvikArray* m_Scores;
    ZarvikString* m_Title;
    ZarvikArray* m_UserIDs;
    ZarvikString* id;
    int32_t userScope;
    SocialRange range;
    int32_t timeScope;
    static inline ZarvikClass* zarvik_class;
};

// The texts this API makes up itself.
inline constexpr const char* kSocialDefaultUserName = "Uninitialized";
inline constexpr const char* kSocialDefaultUserID = "0";
inline constexpr const char* kSocialDefaultAchievementID = "unknown";
inline constexpr const char* kSocialDefaultLeaderboard = "unknown";
inline constexpr const char* kSocialSeparator = " - ";
inline constexpr int32_t kSocialProfileState = 3;
// The side of the blank picture a new profile starts with.
inline constexpr int32_t kSocialDefaultImageSize = 32;

// The class library's text of a date as the invariant culture writes it
// ("MM/dd/yyyy HH:mm:ss").
std::string SocialDateText(zarvik::DateTime date);
zarvik::DateTime SocialDateFromUnixSeconds(int32_t seconds);

struct GcLeaderboard : ZarvikObject
{
    void* m_NativeLeaderboard;
    SocialLeaderboard* m_Leaderboard;
    static inline ZarvikClass* zarvik_class;
};

struct GameCenterPlatformStatics
{
    ZarvikDelegate* s_PendingAuthenticate;
    ZarvikDelegate* s_PendingFriends;
    ZarvikDelegate* s_PendingDescriptions;
    ZarvikDelegate* s_PendingAchievements;
    ZarvikDelegate* s_PendingProgress;
    ZarvikDelegate* s_PendingScore;
    ZarvikDelegate* s_PendingScoreLoad;
    ZarvikDelegate* s_PendingLeaderboard;
    ZarvikDelegate* s_PendingUsers;
    ZarvikArray* s_DescriptionCache;
    ZarvikArray* s_FriendProfiles;
    ZarvikArray* s_UserProfiles;
    ZarvikDelegate* s_PendingReset;
    SocialLocalUser* s_LocalUser;
    // GcLeaderboard[], grown by one for each load, in load order.
    ZarvikArray* s_Leaderboards;
};
GameCenterPlatformStatics& GameCenterPlatform_Statics();
ZarvikClass* GameCenterPlatformClass();

inline constexpr const char* kGameCenterUnauthenticatedMessage = "Game Center: the local user is not authenticated";
inline constexpr const char* kGameCenterNoAchievementsMessage = "Game Center: no achievements returned";
inline constexpr const char* kGameCenterNoDescriptionsMessage = "Game Center: no achievement descriptions returned";
inline constexpr const char* kGameCenterDescriptionImageMessage =
    "Game Center: achievement description image index is out of range";
inline constexpr const char* kGameCenterProfileImageMessage = "Game Center: profile image index is out of range";
inline constexpr const char* kGameCenterProfileImageSizeMessage = "Game Center: the profile array has another size";
inline constexpr const char* kGameCenterProfileIndexMessage = "Game Center: user profile index is out of range";

void RegisterSocialRecords(ZarvikImage* image);
void RegisterGameCenterPlatform(ZarvikImage* image);
}

// The members of the social API's classes and the game center's answer
// records (their .bindings tables).
#include "scripts/engine/GcAchievementData.bindings.h"
#include "scripts/engine/GcAchievementDescriptionData.bindings.h"
#include "scripts/engine/GcScoreData.bindings.h"
#include "scripts/engine/GcUserProfileData.bindings.h"
#include "scripts/engine/ISocialLeaderboard.bindings.h"
#include "scripts/engine/ISocialLocalUser.bindings.h"
#include "scripts/engine/SocialAchievement.bindings.h"
#include "scripts/engine/SocialAchievementDescription.bindings.h"
#include "scripts/engine/SocialLeaderboard.bindings.h"
#include "scripts/engine/SocialLocalUser.bindings.h"
#include "scripts/engine/SocialRange.bindings.h"
#include "scripts/engine/SocialScore.bindings.h"
#include "scripts/engine/SocialUserProfile.bindings.h"

// The members of the game center's platform and leaderboard loads (their
// .bindings tables): the requests, and the answers the engine calls by name.
#include "scripts/engine/GameCenterPlatform.bindings.h"
#include "scripts/engine/GcLeaderboard.bindings.h"
