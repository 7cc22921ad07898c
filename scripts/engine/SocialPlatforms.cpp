/*
 * Turns the answer records of the engine's Game Center layer into managed social objects and gives
 * those objects their constructors, accessors and text forms. A conversion allocates the managed
 * class and then fills it, through the full constructor for profiles, achievements and scores, and
 * field by field for achievement descriptions. Unix seconds become dates on the way in, and the
 * ToString methods turn dates into text on the way out. Allocation goes through the static
 * zarvik_class handles, so RegisterSocialRecords has to declare the classes before an object is
 * made.
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/StringText.h"
#include "scripts/engine/Logging.h"
#include "scripts/engine/Rendering.h"
#include "scripts/engine/SocialPlatforms.h"

namespace KovexEngine
{
namespace
{
// One tick is 100 nanoseconds; the date conversions in both directions share this factor.
constexpr int64_t kSocialTicksPerSecond = 10'000'000;

// The class library's text of a boxed value.
template <class T>
std::string BoxedText(ZarvikClass* klass, T value)
{
    // The boxed text is a C string this function must release, so it is copied first and then
    // freed with std::free.
    char* text = zarvik_object_text(zarvik_value_box(klass, &value));
    std::string copy(text);
    std::free(text);
    return copy;
}

// Capitalised as the class library writes a Boolean, so that text built here matches what a script
// gets from bool.ToString().
std::string BoolText(bool value)
{
    return value ? "True" : "False";
}

// The length is passed in bytes of UTF-8, not in characters, so the text is not cut at an embedded
// zero.
ZarvikString* Joined(const std::string& text)
{
    return zarvik_string_new_len(text.data(), static_cast<uint32_t>(text.size()));
}

// klass is the class of the elements, not of the array. The constructors use it with length 0, so
// that scripts find an empty array rather than null.
ZarvikArray* NewArrayOf(ZarvikClass* klass, uintptr_t length)
{
    return zarvik_array_new(klass, length);
}
}

// Works in integers alone: whole days go through the calendar arithmetic and the rest of the day
// gives the time. Day 0 has z = 306, doy = 306 and mp = 10, which gives day 1, month 1 and, after
// the January correction, year 1: 01/01/0001.
std::string SocialDateText(zarvik::DateTime date)
{
    // Civil date of the day count from 0001-01-01 (proleptic Gregorian).
    const int64_t ticks = zarvik::date_time_ticks(date);
    // Integer division drops the fraction of a second: 15,000,000 ticks count as 1 second.
    int64_t seconds = ticks / kSocialTicksPerSecond;
    const int64_t days = seconds / 86400;
    // What remains is the second within the day. 90061 seconds are 1 day and 3661 seconds, printed
    // as 01:01:01.
    seconds %= 86400;
    // Days from 0000-03-01, the start of the civil-from-days cycle.
    const int64_t z = days + 306;
    // The Gregorian calendar repeats after 400 years, or 146097 days. z is not negative for a
    // valid date, so plain division finds the cycle and doe runs from 0 to 146096.
    const int64_t era = z / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365, so that yoe stays within 0 to 399. On the
    // last day of a cycle, doe = 146096 gives (146096 - 100 + 4 - 1) / 365 = 399; without the last
    // term it would reach 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t year = yoe + era * 400;
    // Day 0 is 1 March, which puts a leap day at the very end of the counted year, where it shifts
    // no other month.
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month 0 is March and 11 is February. The factor 153 is the length of five months in a row
    // from March: doy = 31 gives mp = 1 and day = 1, which is 1 April.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close a counted year that began the March before, so their civil year
    // is one higher.
    if (month <= 2)
        ++year;
    char text[64];
    std::snprintf(text, sizeof(text), "%02d/%02d/%04d %02d:%02d:%02d", int(month), int(day), int(year),
                  int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
    return text;
}

// Adds the seconds to the ticks of 1970-01-01, so 86400 gives 2 January 1970 and a negative count
// a date before 1970. The sum is taken in 64 bits, since even a few minutes in ticks exceed 32
// bits. The result carries no time zone: its kind is Unspecified.
zarvik::DateTime SocialDateFromUnixSeconds(int32_t seconds)
{
    zarvik::DateTime epoch{};
    zarvik::date_time_from_parts(1970, 1, 1, 0, 0, 0, zarvik::DateTimeKind::Unspecified, epoch);
    return zarvik::date_time_make(zarvik::date_time_ticks(epoch) + int64_t(seconds) * kSocialTicksPerSecond,
                                  zarvik::DateTimeKind::Unspecified);
}

// Only the value 1 marks a friend here, while the flags of the achievement records count as set
// for anything but 0. The record has no state of its own, so each profile gets
// kSocialProfileState.
SocialUserProfile* GcUserProfileData_ToUserProfile(GcUserProfileData* self, const ZarvikMethod*)
{
    auto* profile = reinterpret_cast<SocialUserProfile*>(zarvik_object_new(SocialUserProfile::zarvik_class));
    SocialUserProfile_ctor_values(profile, self->userName, self->userID, self->isFriend == 1, kSocialProfileState,
                                  self->image, nullptr);
    return profile;
}

// Stores the converted profile in an array the caller has already sized. A null array raises, but
// a bad index is only logged and leaves the array as it was, so one wrong answer does not stop the
// rest.
void GcUserProfileData_AddToArray(GcUserProfileData* self, ZarvikArray** array, int32_t index, const ZarvikMethod*)
{
    ZarvikArray* target = zarvik::NullCheck(*array);
    // The length is cast to a signed value so that a negative index compares as negative. For an
    // array of 3, the indexes 0 to 2 pass and 3 is refused.
    if (index < 0 || index >= static_cast<int32_t>(target->max_length))
    {
        Debug_Log(nullptr, reinterpret_cast<ZarvikObject*>(zarvik_string_new(kGameCenterProfileIndexMessage)), nullptr);
        return;
    }
    zarvik::ArrayStore(target, index, GcUserProfileData_ToUserProfile(self, nullptr));
}

// Writes the fields directly instead of calling SocialAchievementDescription_ctor, so a field
// added to the class has to be set in both places.
SocialAchievementDescription* GcAchievementDescriptionData_ToAchievementDescription(GcAchievementDescriptionData* self,
                                                                                    const ZarvikMethod*)
{
    auto* description =
        reinterpret_cast<SocialAchievementDescription*>(zarvik_object_new(SocialAchievementDescription::zarvik_class));
    description->id = self->identifier;
    description->m_Title = self->title;
    description->m_Image = self->image;
    description->m_AchievedDescription = self->achievedDescription;
    description->m_UnachievedDescription = self->unachievedDescription;
    // The record carries its flags as 32-bit integers; any value but 0 becomes true.
    description->m_Hidden = self->hidden != 0;
    description->m_Points = self->points;
    return description;
}

// The date arrives as Unix seconds and is converted before the constructor sees it, so the managed
// object holds only a DateTime.
SocialAchievement* GcAchievementData_ToAchievement(GcAchievementData* self, const ZarvikMethod*)
{
    auto* achievement = reinterpret_cast<SocialAchievement*>(zarvik_object_new(SocialAchievement::zarvik_class));
    SocialAchievement_ctor_full(achievement, self->identifier, self->percentCompleted, self->completed != 0,
                                self->hidden != 0, SocialDateFromUnixSeconds(self->lastReportedDate), nullptr);
    return achievement;
}

SocialScore* GcScoreData_ToScore(GcScoreData* self, const ZarvikMethod*)
{
    auto* score = reinterpret_cast<SocialScore*>(zarvik_object_new(SocialScore::zarvik_class));
    // Joins the two halves of the 64-bit score. Each half passes through uint32_t first, because
    // sign extension of a negative low half would overwrite the high one: high 0 and low -1 give
    // 4294967295, not -1. High 1 and low 0 give 4294967296.
    const int64_t value = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(self->valueHigh)) << 32) |
                                               static_cast<uint32_t>(self->valueLow));
    SocialScore_ctor_full(score, self->category, value, self->playerID, SocialDateFromUnixSeconds(self->date),
                          self->formattedValue, self->rank, nullptr);
    return score;
}

// Fills in placeholder name and ID and hands over to SocialUserProfile_ctor_values.
// SocialLocalUser_ctor runs this too, so a local user starts with the same placeholders.
void SocialUserProfile_ctor(SocialUserProfile* self, const ZarvikMethod*)
{
    // A profile without a photo yet shows a blank 32 x 32 picture.
    auto* image = reinterpret_cast<Texture2D*>(zarvik_object_new(Texture2D::zarvik_class));
    Texture2D_ctor(image, kSocialDefaultImageSize, kSocialDefaultImageSize, nullptr);
    SocialUserProfile_ctor_values(self, zarvik_string_new(kSocialDefaultUserName),
                                  zarvik_string_new(kSocialDefaultUserID), false, kSocialProfileState, image, nullptr);
}

// The one place where a profile's fields are first written, for default profiles and for Game
// Center answers alike. The null check on the first write covers the writes after it.
void SocialUserProfile_ctor_values(SocialUserProfile* self, ZarvikString* userName, ZarvikString* id, bool isFriend,
                                   int32_t state, ZarvikObject* image, const ZarvikMethod*)
{
    zarvik::NullCheck(self)->m_UserName = userName;
    self->m_ID = id;
    self->m_IsFriend = isFriend;
    self->m_State = state;
    self->m_Image = image;
}

ZarvikString* SocialUserProfile_ToString(SocialUserProfile* self, const ZarvikMethod*)
{
    // Checked on its own line, so that a null object raises before any part of the text is read.
    zarvik::NullCheck(self);
    return Joined(zarvik::Utf8Of(self->m_ID) + kSocialSeparator + zarvik::Utf8Of(self->m_UserName) + kSocialSeparator +
                  BoolText(self->m_IsFriend) + kSocialSeparator + std::to_string(self->m_State));
}

// The base constructor must come first: it checks self for null, and the writes below rely on
// that.
void SocialLocalUser_ctor(SocialLocalUser* self, const ZarvikMethod*)
{
    SocialUserProfile_ctor(self, nullptr);
    self->m_Friends = NewArrayOf(SocialUserProfile::zarvik_class, 0);
    self->m_Authenticated = false;
    self->m_Underage = false;
}

// Both shorter constructors end here, so defaults are decided by the callers and the fields are
// set in one place.
void SocialAchievement_ctor_full(SocialAchievement* self, ZarvikString* id, double percentCompleted, bool completed,
                                 bool hidden, zarvik::DateTime lastReportedDate, const ZarvikMethod*)
{
    zarvik::NullCheck(self)->id = id;
    self->percentCompleted = percentCompleted;
    self->m_Completed = completed;
    self->m_Hidden = hidden;
    self->m_LastReportedDate = lastReportedDate;
}

// For progress a script reports itself: the achievement starts as neither completed nor hidden,
// with a zero date as its last report.
void SocialAchievement_ctor_progress(SocialAchievement* self, ZarvikString* id, double percentCompleted,
                                     const ZarvikMethod*)
{
    SocialAchievement_ctor_full(self, id, percentCompleted, false, false, zarvik::DateTime{0}, nullptr);
}

void SocialAchievement_ctor(SocialAchievement* self, const ZarvikMethod*)
{
    SocialAchievement_ctor_progress(self, zarvik_string_new(kSocialDefaultAchievementID), 0.0, nullptr);
}

ZarvikString* SocialAchievement_ToString(SocialAchievement* self, const ZarvikMethod*)
{
    zarvik::NullCheck(self);
    return Joined(zarvik::Utf8Of(self->id) + kSocialSeparator +
                  BoxedText(zarvik::corlib().double_class, self->percentCompleted) + kSocialSeparator +
                  BoolText(self->m_Completed) + kSocialSeparator + BoolText(self->m_Hidden) + kSocialSeparator +
                  SocialDateText(self->m_LastReportedDate));
}

ZarvikString* SocialAchievementDescription_ToString(SocialAchievementDescription* self, const ZarvikMethod*)
{
    zarvik::NullCheck(self);
    return Joined(zarvik::Utf8Of(self->id) + kSocialSeparator + zarvik::Utf8Of(self->m_Title) + kSocialSeparator +
                  zarvik::Utf8Of(self->m_AchievedDescription) + kSocialSeparator +
                  zarvik::Utf8Of(self->m_UnachievedDescription) + kSocialSeparator + std::to_string(self->m_Points) +
                  kSocialSeparator + BoolText(self->m_Hidden));
}

// For a score a script creates: the date is the moment of the call, the user is the placeholder
// ID, and rank -1 stands until a real rank is known. Scores from Game Center use
// SocialScore_ctor_full instead, which sets none of these defaults.
void SocialScore_ctor(SocialScore* self, ZarvikString* leaderboardID, int64_t value, const ZarvikMethod*)
{
    zarvik::NullCheck(self)->leaderboardID = leaderboardID;
    self->value = value;
    self->m_UserID = zarvik_string_new(kSocialDefaultUserID);
    self->m_Date = zarvik::date_time_now();
    self->m_FormattedValue = zarvik_string_new("");
    self->m_Rank = -1;
}

// The value is printed as the plain integer; the formatted text that came with the score is not
// used.
ZarvikString* SocialScore_ToString(SocialScore* self, const ZarvikMethod*)
{
    zarvik::NullCheck(self);
    return Joined("Rank: '" + std::to_string(self->m_Rank) + "' Value: '" + std::to_string(self->value) +
                  "' Category: '" + zarvik::Utf8Of(self->leaderboardID) + "' PlayerID: '" +
                  zarvik::Utf8Of(self->m_UserID) + "' Date: '" + SocialDateText(self->m_Date));
}

void SocialLeaderboard_ctor(SocialLeaderboard* self, const ZarvikMethod*)
{
    zarvik::NullCheck(self)->id = zarvik_string_new(kSocialDefaultLeaderboard);
    // The first number is the starting rank and the second a count, so by default the range covers
    // ranks 1 to 10.
    self->range = SocialRange{1, 10};
    self->userScope = 0;
    self->timeScope = 2;
    self->m_Loading = false;
    // A new leaderboard has a local score from the start, with value 0 and rank -1, so the getter
    // does not return null before a load.
    self->m_LocalUserScore = reinterpret_cast<SocialScore*>(zarvik_object_new(SocialScore::zarvik_class));
    SocialScore_ctor(self->m_LocalUserScore, zarvik_string_new(kSocialDefaultLeaderboard), 0, nullptr);
    self->m_MaxRange = 0;
    // SocialLeaderboard_ToString raises on a null array, so both this one and m_UserIDs must start
    // as real arrays.
    self->m_Scores = NewArrayOf(SocialScore::zarvik_class, 0);
    self->m_Title = zarvik_string_new(kSocialDefaultLeaderboard);
    self->m_UserIDs = NewArrayOf(zarvik::corlib().string, 0);
}

// Returns the leaderboard's own array, not a copy: a write to its elements changes the filter the
// leaderboard holds.
ZarvikArray* SocialLeaderboard_GetUserFilter(SocialLeaderboard* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_UserIDs;
}

ZarvikString* SocialLeaderboard_ToString(SocialLeaderboard* self, const ZarvikMethod*)
{
    zarvik::NullCheck(self);
    // Only the lengths of the two arrays go into the text. They are read first, so an array
    // assigned as null raises before any text is built.
    const uint32_t scores = zarvik::NullCheck(self->m_Scores)->max_length;
    const uint32_t users = zarvik::NullCheck(self->m_UserIDs)->max_length;
    return Joined("ID: '" + zarvik::Utf8Of(self->id) + "' Title: '" + zarvik::Utf8Of(self->m_Title) + "' Loading: '" +
                  BoolText(self->m_Loading) + "' Range: [" + std::to_string(self->range.from) + "," +
                  std::to_string(self->range.count) + "] MaxRange: '" + std::to_string(self->m_MaxRange) +
                  "' Scores: '" + std::to_string(scores) + "' UserScope: '" + std::to_string(self->userScope) +
                  "' TimeScope: '" + std::to_string(self->timeScope) + "' UserFilter: '" + std::to_string(users));
}

// Getters, setters and assigners: plain reads and writes of the fields.
#define SOCIAL_GET(Class, name, Type, field)                                                                           \
    Type Class##_get_##name(Class* self, const ZarvikMethod*)                                                          \
    {                                                                                                                  \
        return zarvik::NullCheck(self)->field;                                                                         \
    }
// The method name is passed whole, so the same macro makes property setters such as set_id and the
// Assign methods. References are stored as given, null included; only self is checked.
#define SOCIAL_SET(Class, method, Type, field)                                                                         \
    void Class##_##method(Class* self, Type value, const ZarvikMethod*)                                                \
    {                                                                                                                  \
        zarvik::NullCheck(self)->field = value;                                                                        \
    }
// A field with a GET line alone, such as m_Completed, is set by constructors and cannot be changed
// through an accessor here. The range is returned by value, so changing the result does nothing
// until it is passed to set_range.
SOCIAL_GET(SocialUserProfile, userName, ZarvikString*, m_UserName)
SOCIAL_GET(SocialUserProfile, id, ZarvikString*, m_ID)
SOCIAL_GET(SocialUserProfile, isFriend, bool, m_IsFriend)
SOCIAL_GET(SocialUserProfile, state, int32_t, m_State)
SOCIAL_GET(SocialUserProfile, image, ZarvikObject*, m_Image)
SOCIAL_SET(SocialUserProfile, AssignUserName, ZarvikString*, m_UserName)
SOCIAL_SET(SocialUserProfile, AssignUserID, ZarvikString*, m_ID)
SOCIAL_SET(SocialUserProfile, AssignImage, ZarvikObject*, m_Image)
SOCIAL_GET(SocialLocalUser, friends, ZarvikArray*, m_Friends)
SOCIAL_GET(SocialLocalUser, authenticated, bool, m_Authenticated)
SOCIAL_GET(SocialLocalUser, underage, bool, m_Underage)
SOCIAL_SET(SocialLocalUser, AssignFriends, ZarvikArray*, m_Friends)
SOCIAL_SET(SocialLocalUser, AssignAuthenticated, bool, m_Authenticated)
SOCIAL_SET(SocialLocalUser, AssignUnderage, bool, m_Underage)
SOCIAL_GET(SocialAchievement, id, ZarvikString*, id)
SOCIAL_SET(SocialAchievement, set_id, ZarvikString*, id)
SOCIAL_GET(SocialAchievement, percentCompleted, double, percentCompleted)
SOCIAL_SET(SocialAchievement, set_percentCompleted, double, percentCompleted)
SOCIAL_GET(SocialAchievement, completed, bool, m_Completed)
SOCIAL_GET(SocialAchievement, hidden, bool, m_Hidden)
SOCIAL_GET(SocialAchievement, lastReportedDate, zarvik::DateTime, m_LastReportedDate)
SOCIAL_GET(SocialAchievementDescription, id, ZarvikString*, id)
SOCIAL_SET(SocialAchievementDescription, set_id, ZarvikString*, id)
SOCIAL_GET(SocialAchievementDescription, title, ZarvikString*, m_Title)
SOCIAL_GET(SocialAchievementDescription, image, ZarvikObject*, m_Image)
SOCIAL_GET(SocialAchievementDescription, achievedDescription, ZarvikString*, m_AchievedDescription)
SOCIAL_GET(SocialAchievementDescription, unachievedDescription, ZarvikString*, m_UnachievedDescription)
SOCIAL_GET(SocialAchievementDescription, hidden, bool, m_Hidden)
SOCIAL_GET(SocialAchievementDescription, points, int32_t, m_Points)
SOCIAL_SET(SocialAchievementDescription, AssignImage, ZarvikObject*, m_Image)
SOCIAL_GET(SocialScore, leaderboardID, ZarvikString*, leaderboardID)
SOCIAL_SET(SocialScore, set_leaderboardID, ZarvikString*, leaderboardID)
SOCIAL_GET(SocialScore, value, int64_t, value)
SOCIAL_SET(SocialScore, set_value, int64_t, value)
SOCIAL_GET(SocialScore, date, zarvik::DateTime, m_Date)
SOCIAL_GET(SocialScore, formattedValue, ZarvikString*, m_FormattedValue)
SOCIAL_GET(SocialScore, userID, ZarvikString*, m_UserID)
SOCIAL_GET(SocialScore, rank, int32_t, m_Rank)
SOCIAL_GET(SocialLeaderboard, id, ZarvikString*, id)
SOCIAL_SET(SocialLeaderboard, set_id, ZarvikString*, id)
SOCIAL_GET(SocialLeaderboard, userScope, int32_t, userScope)
SOCIAL_SET(SocialLeaderboard, set_userScope, int32_t, userScope)
SOCIAL_GET(SocialLeaderboard, range, SocialRange, range)
SOCIAL_SET(SocialLeaderboard, set_range, SocialRange, range)
SOCIAL_GET(SocialLeaderboard, timeScope, int32_t, timeScope)
SOCIAL_SET(SocialLeaderboard, set_timeScope, int32_t, timeScope)
SOCIAL_GET(SocialLeaderboard, loading, bool, m_Loading)
SOCIAL_GET(SocialLeaderboard, localUserScore, SocialScore*, m_LocalUserScore)
SOCIAL_GET(SocialLeaderboard, maxRange, uint32_t, m_MaxRange)
SOCIAL_GET(SocialLeaderboard, scores, ZarvikArray*, m_Scores)
SOCIAL_GET(SocialLeaderboard, title, ZarvikString*, m_Title)
SOCIAL_SET(SocialLeaderboard, AssignLocalUserScore, SocialScore*, m_LocalUserScore)
SOCIAL_SET(SocialLeaderboard, AssignMaxRange, uint32_t, m_MaxRange)
SOCIAL_SET(SocialLeaderboard, AssignScores, ZarvikArray*, m_Scores)
SOCIAL_SET(SocialLeaderboard, AssignTitle, ZarvikString*, m_Title)
#undef SOCIAL_SET
#undef SOCIAL_GET

void SocialRange_ctor(SocialRange* self, int32_t from, int32_t count, const ZarvikMethod*)
{
    *zarvik::NullCheck(self) = SocialRange{from, count};
}

// Takes every field from the caller and invents nothing, so the date, user and rank of a Game
// Center answer survive as delivered.
void SocialScore_ctor_full(SocialScore* self, ZarvikString* leaderboardID, int64_t value, ZarvikString* userID,
                           zarvik::DateTime date, ZarvikString* formattedValue, int32_t rank, const ZarvikMethod*)
{
    zarvik::NullCheck(self)->leaderboardID = leaderboardID;
    self->value = value;
    self->m_UserID = userID;
    self->m_Date = date;
    self->m_FormattedValue = formattedValue;
    self->m_Rank = rank;
}

// Keeps the image reference as given; it can be replaced later through AssignImage, which is the
// only Assign method of this class.
void SocialAchievementDescription_ctor(SocialAchievementDescription* self, ZarvikString* id, ZarvikString* title,
                                       ZarvikObject* image, ZarvikString* achievedDescription,
                                       ZarvikString* unachievedDescription, bool hidden, int32_t points,
                                       const ZarvikMethod*)
{
    zarvik::NullCheck(self)->id = id;
    self->m_Title = title;
    self->m_Image = image;
    self->m_AchievedDescription = achievedDescription;
    self->m_UnachievedDescription = unachievedDescription;
    self->m_Hidden = hidden;
    self->m_Points = points;
}

#include "scripts/engine/GcAchievementData.bindings.inc"
#include "scripts/engine/GcAchievementDescriptionData.bindings.inc"
#include "scripts/engine/GcScoreData.bindings.inc"
#include "scripts/engine/GcUserProfileData.bindings.inc"
#include "scripts/engine/ISocialLeaderboard.bindings.inc"
#include "scripts/engine/ISocialLocalUser.bindings.inc"
#include "scripts/engine/SocialAchievement.bindings.inc"
#include "scripts/engine/SocialAchievementDescription.bindings.inc"
#include "scripts/engine/SocialLeaderboard.bindings.inc"
#include "scripts/engine/SocialLocalUser.bindings.inc"
#include "scripts/engine/SocialRange.bindings.inc"
#include "scripts/engine/SocialScore.bindings.inc"
#include "scripts/engine/SocialUserProfile.bindings.inc"

// The order follows the dependencies: a class is declared before its methods are registered,
// SocialUserProfile before SocialLocalUser, which derives from it, the interfaces before the local
// user and the leaderboard, and SocialRange before the leaderboard that holds one. The answer
// records come last, after the classes they are converted to.
void RegisterSocialRecords(ZarvikImage* image)
{
    RegisterSocialRange(image);
    DeclareSocialUserProfileClass(image);
    RegisterSocialUserProfileMethods();
    DeclareISocialLocalUserClass(image);
    DeclareSocialLocalUserClass(image);
    RegisterSocialLocalUserMethods();
    DeclareSocialAchievementClass(image);
    RegisterSocialAchievementMethods();
    DeclareSocialAchievementDescriptionClass(image);
    RegisterSocialAchievementDescriptionMethods();
    DeclareSocialScoreClass(image);
    RegisterSocialScoreMethods();
    DeclareISocialLeaderboardClass(image);
    DeclareSocialLeaderboardClass(image);
    RegisterSocialLeaderboardMethods();
    RegisterGcUserProfileData(image);
    RegisterGcAchievementDescriptionData(image);
    RegisterGcAchievementData(image);
    RegisterGcScoreData(image);
}
}
