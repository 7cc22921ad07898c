// The social platform from script code over the engine's Game Center layer,
// which answers as a device without a signed-in player: authentication
// reaches the script as "not authenticated" on a later frame, and requests
// needing a player answer at once through their callbacks. The answer
// methods are called by name as the layer calls them, with its records, and
// fill the caches and the social objects whose texts are checked here.
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Platform/iOS/GameCenter.h"
#include "Runtime/Platform/iOS/GameCenterShellHooks.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/Formats/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "platform/foundation/NSDate.h"
#include "platform/gamekit/GameKit.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Rendering.h"
#include "scripts/engine/SocialPlatforms.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"
#include "tests/support/Log/LogCapture.h"

namespace KovexEngine
{
namespace
{
// The callbacks below append here in the order they run, so comparing the whole vector checks
// which answers came, how many and in what order. It is a global because the delegates are made
// with a null target and have no object to keep state in.
std::vector<std::string> g_Answers;
// Grows only in OnArray, so an index here counts array answers alone, not entries of g_Answers:
// after "array of 0", "false", "array of 2" the last array is g_Arrays[1].
std::vector<ZarvikArray*> g_Arrays;

void OnBool(ZarvikObject*, bool value, const ZarvikMethod*)
{
    g_Answers.push_back(value ? "true" : "false");
}
void OnArray(ZarvikObject*, ZarvikArray* value, const ZarvikMethod*)
{
    // A null array is written as "array of 0", the same text as an empty one. A test that must
    // tell them apart, or check the element type, looks at the pointer kept in g_Arrays.
    g_Answers.push_back("array of " + std::to_string(value != nullptr ? value->max_length : 0));
    g_Arrays.push_back(value);
}

// One delegate class serves both kinds of callback. What a delegate calls is settled by the method
// given to NewDelegate, so BoolCallback and ArrayCallback differ only in that argument.
struct TestCallback : ZarvikDelegate
{
    static inline ZarvikClass* zarvik_class;
};

struct CallbackMethods
{
    // Set once during registration and read by every test afterwards; the methods are registered
    // on a class with only static members, which is why the delegates need no target.
    const ZarvikMethod* onBool;
    const ZarvikMethod* onArray;
};

// Registers the test's image, its delegate class and the two receivers on the first call and
// returns the same pair afterwards. The function-local static keeps the registration to one per
// process, however many tests run SetUp.
const CallbackMethods& GameCenterMethods()
{
    static const CallbackMethods methods = []
    {
        ZarvikImage* image = zarvik::register_image("GameCenterCallbacks.dll");
        zarvik::ClassDef<TestCallback>(image, "", "GcTestCallback", zarvik::corlib().multicast_delegate)
            .flags(kZarvikClassSealed)
            .done();
        CallbackMethods made{};
        zarvik::ClassDef<ZarvikObject> receivers(image, "", "GcTestReceivers");
        receivers.static_method<&OnBool>("OnBool");
        // last_method() gives the method added most recently, so it has to be read before the next
        // static_method call; reading both at the end would give OnArray twice.
        made.onBool = receivers.last_method();
        receivers.static_method<&OnArray>("OnArray");
        made.onArray = receivers.last_method();
        receivers.done();
        return made;
    }();
    return methods;
}

ZarvikDelegate* BoolCallback()
{
    // C++ leaves the order of these arguments open: the class pointer may be read before
    // GameCenterMethods() has registered it. SetUp therefore calls GameCenterMethods() once,
    // before a test makes its first delegate.
    return zarvik::NewDelegate(TestCallback::zarvik_class, nullptr, GameCenterMethods().onBool);
}
ZarvikDelegate* ArrayCallback()
{
    return zarvik::NewDelegate(TestCallback::zarvik_class, nullptr, GameCenterMethods().onArray);
}

std::string TextOf(ZarvikString* text)
{
    return FromText(text);
}

// An answer as the layer sends it: the named static method with its
// arguments.
void Answer(const char* name, std::initializer_list<std::function<void(ScriptingInvocation&)>> arguments = {})
{
    // The method is found by its name as text, so renaming a GameCenterPlatform method compiles
    // here but breaks the lookup at run time. The entries of the list are applied in turn, which
    // makes their order the order of the method's parameters.
    ScriptingInvocation invocation("KovexEngine", "KovexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", name);
    for (const auto& add : arguments)
        add(invocation);
    invocation.Invoke();
}
// Also carries flags: the answers that report success or failure take 1 or 0 as an integer, as in
// Answer("TriggerFriendsCallbackWrapper", {Int(1)}).
auto Int(int32_t value)
{
    return [value](ScriptingInvocation& invocation) { invocation.arguments.AddInt(value); };
}
template <class T>
auto Struct(T* value)
{
    // The closure holds the pointer, not a copy of the record, so the record must live until
    // Answer returns. The tests keep their records in locals for this reason.
    return [value](ScriptingInvocation& invocation) { invocation.arguments.AddStruct(value); };
}
auto Array(ZarvikArray* value)
{
    return [value](ScriptingInvocation& invocation) { invocation.arguments.AddArray(value); };
}
auto ObjectArgument(ZarvikObject* value)
{
    return [value](ScriptingInvocation& invocation) { invocation.arguments.AddObject(value); };
}

// Runs the platform with no service behind it. The managed statics, the layer's state, the kit's
// kept reports and the recorded answers all outlive a single test, so SetUp starts each of them
// afresh, and a test that needs a player calls SignIn, which sets the managed flag only.
class GameCenterApiTest : public EngineScriptsTest
{
protected:
    void SetUp() override
    {
        EngineScriptsTest::SetUp();
        // New profiles make their blank picture, a texture, which needs a
        // device; one without graphics serves, kept for the program's life
        // since the textures outlive the test.
        if (GetUncheckedGfxDevice() == nullptr)
            SetGfxDevice(new NullGfxDevice());
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // its requests when the internal calls are not entered.
        ASSERT_TRUE(GameCenterInternalCallsEntered());
        // Must come before any BoolCallback or ArrayCallback, which read the delegate class that
        // this call registers.
        GameCenterMethods();
        g_Answers.clear();
        g_Arrays.clear();
        GameCenterResetState();
        GKResetKeptReports();
        GameCenterPlatformStatics& statics = GameCenterPlatform_Statics();
        // Assigning a fresh value drops the pending callbacks and the cached objects of the test
        // before, so a callback stored there can't answer in this one.
        statics = GameCenterPlatformStatics{};
        // The lists start as empty typed arrays rather than null. Tests count from that: one
        // leaderboard load takes s_Leaderboards from length 0 to 1, and ClearFriends with 2 meets
        // a list of another size and makes a new one.
        statics.s_DescriptionCache = zarvik_array_new(SocialAchievementDescription::zarvik_class, 0);
        statics.s_FriendProfiles = zarvik_array_new(SocialUserProfile::zarvik_class, 0);
        statics.s_UserProfiles = zarvik_array_new(SocialUserProfile::zarvik_class, 0);
        statics.s_Leaderboards = zarvik_array_new(GcLeaderboard::zarvik_class, 0);
    }
    void TearDown() override
    {
        // The same resets as in SetUp, so that nothing is left for tests of other fixtures in the
        // same process. They run before the base class takes down what it set up.
        GameCenterResetState();
        GKResetKeptReports();
        EngineScriptsTest::TearDown();
    }

    // The kit's handlers, then one signal per frame until none is left.
    void DeliverAll()
    {
        // The handlers have to run first, since they are what queues the signals. The count is
        // read again on each turn, so a signal queued while another is delivered is still
        // delivered here; the clock itself is settled only once, before the loop.
        m_Clock->settle();
        while (PendingGameCenterCallbackCount() > 0)
            DeliverPendingGameCenterCallback();
    }
    // As though the player had signed in: the requests go out.
    static void SignIn() { GameCenterPlatform_get_localUser(nullptr, nullptr)->m_Authenticated = true; }
    // Counts entries whose whole text equals the message; each comparison adds 0 or 1. Tests use
    // the count rather than mere presence, so a message logged twice fails them.
    size_t LogCount(const char* message) const
    {
        size_t count = 0;
        for (const ApiLogEntry& entry : Entries())
            count += entry.message == message;
        return count;
    }
};

TEST_F(GameCenterApiTest, AuthenticationAnswersNotAvailableOnceOnALaterFrame)
{
    // The placeholder photo is a texture, which takes a device.
    static RecordingGfxDevice* device = new RecordingGfxDevice();
    // Kept so that the device shared by the other tests can be put back at the end of this one.
    GfxDevice* const previous = GetUncheckedGfxDevice();
    // Has to be in place before the local user is first asked for, because making the user already
    // creates a picture on the current device.
    SetGfxDevice(device);
    SocialLocalUser* user = GameCenterPlatform_get_localUser(nullptr, nullptr);
    // The ID starts as the default text and is empty after the answer. Checking both shows that
    // the layer's answer was written over the default.
    EXPECT_EQ(TextOf(user->m_ID), kSocialDefaultUserID);
    EXPECT_EQ(zarvik::NullCheck(user->m_Friends)->max_length, 0u);
    // Twice before the answer: the second callback is the one called.
    ZarvikDelegate* first = BoolCallback();
    GameCenterPlatform_Authenticate(nullptr, first, nullptr);
    // The pending callback is one slot, not a list, so two requests lead to a single "false" in
    // g_Answers.
    GameCenterPlatform_Authenticate(nullptr, BoolCallback(), nullptr);
    EXPECT_TRUE(g_Answers.empty()) << "nothing at once";
    DeliverAll();
    EXPECT_EQ(g_Answers, (std::vector<std::string>{"false"}));
    // The slot is emptied once the answer is given. That is why the repeated answer further down,
    // although it carries 1, leaves g_Answers at one entry.
    EXPECT_EQ(GameCenterPlatform_Statics().s_PendingAuthenticate, nullptr);
    EXPECT_FALSE(user->m_Authenticated);
    EXPECT_EQ(TextOf(user->m_ID), "") << "populated from the layer";
    // Without a photo from the service the local user has a placeholder:
    // 76 x 76 ARGB32.
    auto* image = dynamic_cast<::Texture2D*>(InstanceIDToObject(ScriptingWrapperGetInstanceID(user->m_Image)));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetDataWidth(), 76);
    EXPECT_EQ(image->GetDataHeight(), 76);
    EXPECT_EQ(image->GetTextureFormat(), kTexFormatARGB32);
    // From here on the pointer is dead. The picture is looked up again through the user's wrapper
    // before the last destroy, instead of using this pointer a second time.
    DestroySingleObject(image);
    // A second answer finds no callback.
    Answer("AuthenticateCallbackWrapper", {Int(1)});
    EXPECT_EQ(g_Answers.size(), 1u);
    DestroySingleObject(InstanceIDToObject(ScriptingWrapperGetInstanceID(user->m_Image)));
    // Put back last, after the textures made on the recording device have been destroyed.
    SetGfxDevice(previous);
}

TEST_F(GameCenterApiTest, RequestsWithoutAPlayerAnswerAtOnceAndLog)
{
    ZarvikDelegate* stored = ArrayCallback();
    // Planted to show that a refused LoadScores neither calls nor replaces a callback already
    // waiting. Had it called this one too, there would be a fifth "array of 0".
    GameCenterPlatform_Statics().s_PendingScoreLoad = stored;
    GameCenterPlatform_LoadScores(nullptr, Text("board"), ArrayCallback(), nullptr);
    GameCenterPlatform_LoadAchievements(nullptr, ArrayCallback(), nullptr);
    GameCenterPlatform_LoadAchievementDescriptions(nullptr, ArrayCallback(), nullptr);
    GameCenterPlatform_LoadUsers(nullptr, nullptr, ArrayCallback(), nullptr);
    GameCenterPlatform_ReportScore(nullptr, 10, Text("board"), BoolCallback(), nullptr);
    GameCenterPlatform_ReportProgress(nullptr, Text("a"), 50.0, BoolCallback(), nullptr);
    GameCenterPlatform_LoadLeaderboardScores(nullptr, GameCenterPlatform_CreateLeaderboard(nullptr, nullptr),
                                             BoolCallback(), nullptr);
    // Takes no callback but logs like the others. Hence the numbers below: seven requests give
    // seven answers, while the message appears 7 + 1 = 8 times.
    EXPECT_FALSE(GameCenterPlatform_IsLeaderboardLoading(
        nullptr, GameCenterPlatform_CreateLeaderboard(nullptr, nullptr), nullptr));
    EXPECT_EQ(g_Answers, (std::vector<std::string>{"array of 0", "array of 0", "array of 0", "array of 0", "false",
                                                   "false", "false"}));
    // The empty arrays still carry the element type the script expects. Index 0 comes from
    // LoadScores and index 1 from LoadAchievements, in the order of the calls.
    EXPECT_EQ(g_Arrays[0]->header.klass->element_class, SocialScore::zarvik_class);
    EXPECT_EQ(g_Arrays[1]->header.klass->element_class, SocialAchievement::zarvik_class);
    EXPECT_EQ(GameCenterPlatform_Statics().s_PendingScoreLoad, stored) << "the stored callback stays";
    EXPECT_EQ(LogCount(kGameCenterUnauthenticatedMessage), 8u);
    // With nobody signed in the callback is invoked directly, so a null one raises. The exception
    // has no message of its own, which is why the expected text ends after the colon and space.
    EXPECT_EQ(ManagedExceptionRaisedBy([] { GameCenterPlatform_LoadScores(nullptr, Text("b"), nullptr, nullptr); }),
              "NullReferenceException: ");
    EXPECT_EQ(PendingGameCenterCallbackCount(), 0u) << "nothing reached the layer";
}

TEST_F(GameCenterApiTest, FriendRecordsFillTheLocalUser)
{
    // Taken before the records arrive: the same object must show the new friends afterwards, so
    // the layer has to fill the existing user and not put another in its place.
    SocialLocalUser* user = GameCenterPlatform_get_localUser(nullptr, nullptr);
    GameCenterPlatform_LoadFriends(nullptr, BoolCallback(), nullptr);
    // No player is signed in here: the layer answers the load at once.
    EXPECT_EQ(g_Answers, (std::vector<std::string>{"false"}));
    // The "false" above did not use up the callback that LoadFriends stored. Clearing the list
    // lets the "true" from the trigger below stand alone.
    g_Answers.clear();
    // Makes two slots, so 0 and 1 are the valid indexes for the records and images that follow.
    // The record sent for index 2 is well formed, and only its index gets it refused.
    Answer("ClearFriends", {Int(2)});
    // The third field is the friend flag. Mina has 1 and Jun has 2, which shows that the flag is
    // compared with 1 and not merely tested for being nonzero.
    GcUserProfileData friendOne{Text("Mina"), Text("G:1001"), 1, nullptr};
    GcUserProfileData friendTwo{Text("Jun"), Text("G:1002"), 2, nullptr};
    Answer("SetFriends", {Struct(&friendOne), Int(0)});
    Answer("SetFriends", {Struct(&friendTwo), Int(1)});
    GcUserProfileData extra{Text("Extra"), Text("G:9"), 1, nullptr};
    Answer("SetFriends", {Struct(&extra), Int(2)});
    EXPECT_EQ(LogCount(kGameCenterProfileIndexMessage), 1u);
    // A string stands for the picture, since SetFriendImage is checked only for storing the very
    // object it was given. It must not be used as a texture.
    ZarvikObject* photo = reinterpret_cast<ZarvikObject*>(Text("photo"));
    Answer("SetFriendImage", {ObjectArgument(photo), Int(1)});
    // Index -1 is outside the two slots. It stores nothing and leaves two different messages, each
    // counted once below.
    Answer("SetFriendImage", {ObjectArgument(photo), Int(-1)});
    EXPECT_EQ(LogCount(kGameCenterProfileImageMessage), 1u);
    EXPECT_EQ(LogCount(kGameCenterProfileImageSizeMessage), 1u);
    Answer("TriggerFriendsCallbackWrapper", {Int(1)});
    EXPECT_EQ(g_Answers, (std::vector<std::string>{"true"}));

    // The user holds the cache array itself and not a copy: after the next ClearFriends,
    // s_FriendProfiles is compared with this same pointer.
    ZarvikArray* friends = user->m_Friends;
    ASSERT_EQ(friends->max_length, 2u);
    auto* one = zarvik::ArrayAt<SocialUserProfile*>(friends, 0);
    auto* two = zarvik::ArrayAt<SocialUserProfile*>(friends, 1);
    EXPECT_EQ(TextOf(SocialUserProfile_ToString(one, nullptr)), "G:1001 - Mina - True - 3");
    EXPECT_EQ(TextOf(SocialUserProfile_ToString(two, nullptr)), "G:1002 - Jun - False - 3") << "only 1 is a friend";
    EXPECT_EQ(one->m_Image, nullptr);
    EXPECT_EQ(two->m_Image, photo);
    // Same size: the same array is refilled.
    Answer("ClearFriends", {Int(2)});
    EXPECT_EQ(GameCenterPlatform_Statics().s_FriendProfiles, friends);
}

// A new friend or user list is n empty slots, as the description cache is:
// the records that follow fill them, and a slot no record reached stays
// null (no placeholder profile, no picture made for it).
TEST_F(GameCenterApiTest, NewProfileListsAreEmptySlots)
{
    Answer("ClearFriends", {Int(2)});
    // The sizes differ on purpose, 2 friends against 3 users, so a call that cleared the wrong
    // list would show in the lengths checked below.
    Answer("ClearUsers", {Int(3)});
    GameCenterPlatformStatics& statics = GameCenterPlatform_Statics();
    for (ZarvikArray* list : {statics.s_FriendProfiles, statics.s_UserProfiles})
    {
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->header.klass->element_class, SocialUserProfile::zarvik_class);
        for (uintptr_t i = 0; i < list->max_length; ++i)
            EXPECT_EQ(zarvik::ArrayAt<SocialUserProfile*>(list, int64_t(i)), nullptr) << "slot " << i;
    }
    EXPECT_EQ(statics.s_FriendProfiles->max_length, 2u);
    EXPECT_EQ(statics.s_UserProfiles->max_length, 3u);
    // A picture for a slot no record reached finds no profile.
    EXPECT_EQ(ManagedExceptionRaisedBy([] { GameCenterPlatform_SetUserImage(nullptr, nullptr, 0, nullptr); }),
              "NullReferenceException: ");
}

TEST_F(GameCenterApiTest, DescriptionCacheKeepsItsArrayAndRefusesBadIndexes)
{
    // Without this the load would answer at once and store no callback, and the trigger below
    // would have nothing to call.
    SignIn();
    GameCenterPlatform_LoadAchievementDescriptions(nullptr, ArrayCallback(), nullptr);
    Answer("ClearAchievementDescriptions", {Int(3)});
    // Held to compare pointers: a second clear with the same length, 3, must keep the array, and
    // the callback must later receive this array.
    ZarvikArray* cache = GameCenterPlatform_Statics().s_DescriptionCache;
    Answer("ClearAchievementDescriptions", {Int(3)});
    EXPECT_EQ(GameCenterPlatform_Statics().s_DescriptionCache, cache);
    GcAchievementDescriptionData data{
        Text("fan.first"), Text("First Stage"), nullptr, Text("Seen it"), Text("Go to a show"), 1, 25};
    Answer("SetAchievementDescription", {Struct(&data), Int(0)});
    // Descriptions and images treat a bad index differently. A description at 5 in a cache of 3
    // raises, while an image at 5 is only logged, as the next check shows.
    EXPECT_EQ(ManagedExceptionRaisedBy(
                  []
                  {
                      GcAchievementDescriptionData none{};
                      GameCenterPlatform_SetAchievementDescription(nullptr, none, 5, nullptr);
                  }),
              "IndexOutOfRangeException: ");
    Answer("SetAchievementDescriptionImage", {ObjectArgument(nullptr), Int(5)});
    EXPECT_EQ(LogCount(kGameCenterDescriptionImageMessage), 1u);
    Answer("TriggerAchievementDescriptionCallback", {Int(0)});
    // Stops here if the callback did not run, since the element is read right after.
    ASSERT_EQ(g_Arrays.size(), 1u);
    EXPECT_EQ(g_Arrays[0], cache) << "the cache itself";
    auto* description = zarvik::ArrayAt<SocialAchievementDescription*>(cache, 0);
    EXPECT_EQ(TextOf(SocialAchievementDescription_ToString(description, nullptr)),
              "fan.first - First Stage - Seen it - Go to a show - 25 - True");

    // A failed load: an empty cache, a message, and the callback again.
    Answer("ClearAchievementDescriptions", {Int(0)});
    // The stored callback is not dropped after its first answer, so this trigger calls it again,
    // now with the array of length 0.
    Answer("TriggerAchievementDescriptionCallback", {Int(0)});
    EXPECT_EQ(LogCount(kGameCenterNoDescriptionsMessage), 1u);
    EXPECT_EQ(g_Answers, (std::vector<std::string>{"array of 3", "array of 0"}));
}

TEST_F(GameCenterApiTest, AchievementAndScoreRecordsConvert)
{
    SignIn();
    GameCenterPlatform_LoadAchievements(nullptr, ArrayCallback(), nullptr);
    // Stored by hand rather than through LoadScores, so that only the conversion of the records is
    // under test and no request for scores goes to the layer.
    GameCenterPlatform_Statics().s_PendingScoreLoad = ArrayCallback();
    // An array of structs holds the records themselves, so its elements are read and written by
    // value. The converted arrays hold references, hence the pointer type in ArrayAt further down.
    ZarvikArray* achievements = zarvik_array_new(GcAchievementData::zarvik_class, 2);
    zarvik::ArrayAt<GcAchievementData>(achievements, 0) = {Text("fan.first"), 100.0, 1, 0, 0};
    // After the identifier come the percentage, the completed flag, the hidden flag and the
    // seconds since 1970. The hidden flag 3 comes out as True, so any nonzero value counts here,
    // and 86400 seconds is one day, giving 01/02/1970 with the month first.
    zarvik::ArrayAt<GcAchievementData>(achievements, 1) = {Text("fan.second"), 12.5, 0, 3, 86400};
    Answer("AchievementCallbackWrapper", {Array(achievements)});
    ASSERT_EQ(g_Arrays.size(), 1u);
    auto* first = zarvik::ArrayAt<SocialAchievement*>(g_Arrays[0], 0);
    auto* second = zarvik::ArrayAt<SocialAchievement*>(g_Arrays[0], 1);
    EXPECT_EQ(TextOf(SocialAchievement_ToString(first, nullptr)),
              "fan.first - 100 - True - False - 01/01/1970 00:00:00");
    EXPECT_EQ(TextOf(SocialAchievement_ToString(second, nullptr)),
              "fan.second - 12.5 - False - True - 01/02/1970 00:00:00");

    // The 64-bit value from its halves, the low half unsigned.
    struct Halves
    {
        int32_t low, high;
        int64_t value;
    };
    // The value is high x 2^32 plus the low half read as unsigned. {5, 1} gives 4294967296 + 5 =
    // 4294967301. The first case, with only the top bit of the low half set, would come out as
    // -2147483648 if that half were sign-extended.
    const Halves halves[] = {{int32_t(0x80000000u), 0, 2147483648LL},
                             {-1, -1, -1},
                             {5, 1, 4294967301LL},
                             {0, int32_t(0x80000000u), INT64_MIN}};
    ZarvikArray* scores = zarvik_array_new(GcScoreData::zarvik_class, std::size(halves));
    // Each score gets rank i + 1 and the date 60, so the element at index 1 reads Rank '2' and one
    // minute past midnight in the text checked below.
    for (size_t i = 0; i < std::size(halves); ++i)
        zarvik::ArrayAt<GcScoreData>(scores, int64_t(i)) = {Text("weekly"), halves[i].low,  halves[i].high, 60,
                                                            Text("1 pt"),   Text("G:1001"), int32_t(i + 1)};
    Answer("ScoreLoaderCallbackWrapper", {Array(scores)});
    ASSERT_EQ(g_Arrays.size(), 2u);
    for (size_t i = 0; i < std::size(halves); ++i)
        EXPECT_EQ(zarvik::ArrayAt<SocialScore*>(g_Arrays[1], int64_t(i))->value, halves[i].value) << i;
    EXPECT_EQ(TextOf(SocialScore_ToString(zarvik::ArrayAt<SocialScore*>(g_Arrays[1], 1), nullptr)),
              "Rank: '2' Value: '-1' Category: 'weekly' PlayerID: 'G:1001' Date: '01/01/1970 00:01:00");

    // An empty achievement answer logs; an empty score answer does not.
    Answer("AchievementCallbackWrapper", {Array(zarvik_array_new(GcAchievementData::zarvik_class, 0))});
    Answer("ScoreLoaderCallbackWrapper", {Array(zarvik_array_new(GcScoreData::zarvik_class, 0))});
    EXPECT_EQ(LogCount(kGameCenterNoAchievementsMessage), 1u);
    // Two answers came from the filled arrays and two from the empty ones: neither stored callback
    // is removed by being called.
    EXPECT_EQ(g_Answers.size(), 4u) << "a stored callback answers again";
}

TEST_F(GameCenterApiTest, ALeaderboardLoadAsksForItsRangeAndFailsWithoutAPlayer)
{
    SignIn();
    SocialLeaderboard* board = GameCenterPlatform_CreateLeaderboard(nullptr, nullptr);
    EXPECT_EQ(TextOf(SocialLeaderboard_ToString(board, nullptr)),
              "ID: 'unknown' Title: 'unknown' Loading: 'False' Range: [1,10] MaxRange: '0' Scores: '0' UserScope: "
              "'0' TimeScope: '2' UserFilter: '0");
    // The local user's score exists before any load, with rank -1 for "none yet", so a script can
    // read it without a null check.
    EXPECT_EQ(board->m_LocalUserScore->m_Rank, -1);
    board->id = Text("weekly");
    // Created before the load, because it can count only what is logged while it exists.
    LogCapture consoleLog(LogCapture::kPlainLinesAsMessages);
    GameCenterPlatform_LoadLeaderboardScores(nullptr, reinterpret_cast<ZarvikObject*>(board), BoolCallback(), nullptr);
    ZarvikArray* entries = GameCenterPlatform_Statics().s_Leaderboards;
    ASSERT_EQ(entries->max_length, 1u);
    auto* entry = zarvik::ArrayAt<GcLeaderboard*>(entries, 0);
    ASSERT_NE(entry->m_NativeLeaderboard, nullptr);
    // A reference into the native record that the entry points to. It must not be read after
    // GcLeaderboard_Dispose, which clears the entry's pointer.
    const auto& request = *static_cast<GameCenterLeaderboard*>(entry->m_NativeLeaderboard);
    EXPECT_EQ(request.category, "weekly");
    EXPECT_EQ(request.from, 1);
    // The board's range [1,10] is a start and a count, not two ends. With a start of 1 the two
    // readings look alike; the service test with {2, 2} tells them apart.
    EXPECT_EQ(request.count, 10);
    EXPECT_EQ(request.playerScope, 0);
    EXPECT_EQ(request.timeScope, 2);
    EXPECT_TRUE(GameCenterPlatform_IsLeaderboardLoading(nullptr, reinterpret_cast<ZarvikObject*>(board), nullptr))
        << "until the service answers";
    DeliverAll();
    EXPECT_FALSE(GameCenterPlatform_IsLeaderboardLoading(nullptr, reinterpret_cast<ZarvikObject*>(board), nullptr));
    EXPECT_EQ(g_Answers, (std::vector<std::string>{"false"}));
    EXPECT_EQ(consoleLog.Count("Failed to load scores "), 1u);

    // The layer's answers on the leaderboard object fill the board.
    ZarvikArray* scores = zarvik_array_new(GcScoreData::zarvik_class, 1);
    zarvik::ArrayAt<GcScoreData>(scores, 0) = {Text("weekly"), 700, 0, 0, Text("700"), Text("G:1001"), 1};
    // These three are called on the entry, yet the text is read from the board: the entry passes
    // what it receives on to the leaderboard it was made for.
    GcLeaderboard_SetScores(entry, scores, nullptr);
    GcLeaderboard_SetMaxRange(entry, 40, nullptr);
    GcLeaderboard_SetTitle(entry, Text("Weekly fans"), nullptr);
    EXPECT_EQ(TextOf(SocialLeaderboard_ToString(board, nullptr)),
              "ID: 'weekly' Title: 'Weekly fans' Loading: 'False' Range: [1,10] MaxRange: '40' Scores: '1' "
              "UserScope: '0' TimeScope: '2' UserFilter: '0");
    GcLeaderboard_Dispose(entry, nullptr);
    EXPECT_EQ(entry->m_NativeLeaderboard, nullptr);
    // A second Dispose finds the pointer already null and does nothing, so disposing twice is
    // allowed.
    GcLeaderboard_Dispose(entry, nullptr);
    EXPECT_EQ(ManagedExceptionRaisedBy(
                  []
                  {
                      GameCenterPlatform_LoadLeaderboardScores(nullptr, reinterpret_cast<ZarvikObject*>(Text("x")),
                                                               BoolCallback(), nullptr);
                  }),
              "InvalidCastException: Unable to cast object of type 'System.String' to type "
              "'KovexEngine.SocialPlatforms.SocialLeaderboard'.");
}

TEST_F(GameCenterApiTest, PlayerIdentifiersFromScriptsAreChecked)
{
    EXPECT_TRUE(IsAcceptableGameCenterID("G:1001"));
    // Refused are an empty name, a space, a line break and the delete character 0x7f. The two
    // checks after the loop fix the length limit: 128 characters pass and 129 do not.
    for (const char* bad : {"", "G 1", "G:\n1", "G:\x7f"})
        EXPECT_FALSE(IsAcceptableGameCenterID(bad)) << bad;
    EXPECT_FALSE(IsAcceptableGameCenterID(std::string(129, 'a')));
    EXPECT_TRUE(IsAcceptableGameCenterID(std::string(128, 'a')));
    // A malformed ID is refused unsent: the users' answer comes with nobody.
    SignIn();
    // The only name in the list contains a space. The script still gets its callback, with an
    // empty array, so a caller waiting for the answer is not left hanging.
    ZarvikArray* ids = zarvik_array_new(zarvik::corlib().string, 1);
    zarvik::ArrayStore(ids, 0, reinterpret_cast<ZarvikObject*>(Text("bad id")));
    GameCenterPlatform_LoadUsers(nullptr, ids, ArrayCallback(), nullptr);
    DeliverAll();
    EXPECT_EQ(g_Answers, (std::vector<std::string>{"array of 0"}));
}
}
}

namespace KovexEngine
{
namespace
{
TEST_F(GameCenterApiTest, SocialObjectsKeepTheirDefaultsAndAnswerThroughTheirInterfaces)
{
    // Allocated first and constructed by the explicit call below, the way script code's "new"
    // splits into two steps.
    auto* achievement = reinterpret_cast<SocialAchievement*>(zarvik_object_new(SocialAchievement::zarvik_class));
    SocialAchievement_ctor_progress(achievement, Text("fan.half"), 50.0, nullptr);
    // Ticks count from 01/01/0001, so zero is the earliest date. Dates in the layer's records are
    // seconds from 1970 instead, and an achievement made by a script must not pick up that base.
    EXPECT_EQ(zarvik::date_time_ticks(achievement->m_LastReportedDate), 0) << "the minimum date, not 1970";
    EXPECT_EQ(TextOf(SocialAchievement_ToString(achievement, nullptr)),
              "fan.half - 50 - False - False - 01/01/0001 00:00:00");
    SocialAchievement* made = GameCenterPlatform_CreateAchievement(nullptr, nullptr);
    EXPECT_EQ(TextOf(made->id), kSocialDefaultAchievementID);

    // A new profile, the local user's too, starts with a blank 32 x 32 picture.
    SocialLocalUser* user = GameCenterPlatform_get_localUser(nullptr, nullptr);
    auto* picture = reinterpret_cast<Texture*>(user->m_Image);
    ASSERT_NE(picture, nullptr);
    EXPECT_NE(ZarvikIsInst(picture, Texture2D::zarvik_class), nullptr);
    // 32 is the size of a new profile's own picture; 76 is that of the placeholder the layer sends
    // when a player has no photo. The width tells which of the two a profile holds.
    EXPECT_EQ(Texture_get_width(picture, nullptr), 32);
    EXPECT_EQ(Texture_get_height(picture, nullptr), 32);

    SocialLeaderboard* board = GameCenterPlatform_CreateLeaderboard(nullptr, nullptr);
    EXPECT_EQ(SocialLeaderboard_GetUserFilter(board, nullptr)->max_length, 0u);
    ZarvikClass* boardInterface = zarvik_class_from_name(zarvik_class_get_image(SocialLeaderboard::zarvik_class),
                                                         "KovexEngine.SocialPlatforms", "ISocialLeaderboard");
    ASSERT_NE(boardInterface, nullptr);
    EXPECT_NE(ZarvikIsInst(board, boardInterface), nullptr);
    // Methods are fetched by their position in the interface, 0 for the ID and 2 for the range.
    // Reordering the interface would make the casts below call a different method through the
    // wrong signature.
    const ZarvikMethod* getId = zarvik_interface_method(boardInterface, 0, board);
    ASSERT_NE(getId, nullptr);
    using GetText = ZarvikString* (*)(ZarvikObject*, const ZarvikMethod*);
    // The method is passed as its own last argument, since each of these functions takes the
    // ZarvikMethod pointer as a trailing parameter.
    EXPECT_EQ(TextOf(reinterpret_cast<GetText>(getId->code)(board, getId)), kSocialDefaultLeaderboard);
    const ZarvikMethod* getRange = zarvik_interface_method(boardInterface, 2, board);
    using GetRange = SocialRange (*)(ZarvikObject*, const ZarvikMethod*);
    // The range comes back by value, so the function type used for the cast has to name the exact
    // struct; the compiler can't check it across the cast.
    const SocialRange range = reinterpret_cast<GetRange>(getRange->code)(board, getRange);
    EXPECT_EQ(range.from, 1);
    EXPECT_EQ(range.count, 10);

    // AddToArray: a bad index logs and stores nothing; a null array raises.
    ZarvikArray* profiles = zarvik_array_new(SocialUserProfile::zarvik_class, 3);
    GcUserProfileData data{Text("Mina"), Text("G:1001"), 1, nullptr};
    // Three slots make 2 the last valid index, so 3 is the first one past the end. The array goes
    // in by address, and the pointer itself may be null, which is the case checked after this.
    GcUserProfileData_AddToArray(&data, &profiles, 3, nullptr);
    EXPECT_EQ(LogCount(kGameCenterProfileIndexMessage), 1u);
    for (int64_t i = 0; i < 3; ++i)
        EXPECT_EQ(zarvik::ArrayAt<SocialUserProfile*>(profiles, i), nullptr);
    GcUserProfileData_AddToArray(&data, &profiles, 2, nullptr);
    EXPECT_EQ(TextOf(SocialUserProfile_get_userName(zarvik::ArrayAt<SocialUserProfile*>(profiles, 2), nullptr)),
              "Mina");
    ZarvikArray* none = nullptr;
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { GcUserProfileData_AddToArray(&data, &none, 0, nullptr); }),
              "NullReferenceException: ");
    // The text includes the number of scores, so ToString reads the array's length and raises when
    // there is no array.
    board->m_Scores = nullptr;
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { SocialLeaderboard_ToString(board, nullptr); }),
              "NullReferenceException: ");
}
}
}

namespace KovexEngine
{
namespace
{
// The layer builds its records in managed memory: the device's kept reports
// arrive as achievements, and a category load, which needs the service,
// answers with no scores.
TEST_F(GameCenterApiTest, TheLayersRecordsArriveAsAchievementsAndScores)
{
    SignIn();
    auto kept = GKAchievement::initWithIdentifier("fan.first");
    // 100 is what makes the achievement arrive as completed; the hidden flag stays false, as
    // checked below.
    kept->percentComplete = 100;
    kept->reportAchievementWithCompletionHandler([](std::shared_ptr<NSError>) {});
    // Lets the kit finish the report before the load asks for what was kept. The fixture forgets
    // kept reports around each test, so this one can't turn up elsewhere.
    m_Clock->settle();
    GameCenterPlatform_LoadAchievements(nullptr, ArrayCallback(), nullptr);
    DeliverAll();
    ASSERT_EQ(g_Arrays.size(), 1u);
    ASSERT_EQ(g_Arrays[0]->max_length, 1u);
    auto* achievement = zarvik::ArrayAt<SocialAchievement*>(g_Arrays[0], 0);
    EXPECT_EQ(TextOf(achievement->id), "fan.first");
    EXPECT_EQ(achievement->percentCompleted, 100.0);
    EXPECT_TRUE(achievement->m_Completed);
    EXPECT_FALSE(achievement->m_Hidden);

    LogCapture consoleLog(LogCapture::kPlainLinesAsMessages);
    GameCenterPlatform_LoadScores(nullptr, Text("weekly"), ArrayCallback(), nullptr);
    DeliverAll();
    EXPECT_EQ(consoleLog.Count("Failed to load scores "), 1u);
    ASSERT_EQ(g_Arrays.size(), 2u);
    // A failed load still answers, with an empty array of the right element type rather than null,
    // so a script can loop over it without a check.
    EXPECT_EQ(g_Arrays[1]->max_length, 0u);
    EXPECT_EQ(g_Arrays[1]->header.klass->element_class, SocialScore::zarvik_class);
    // No photo without the service: the user keeps the blank picture.
    auto* picture = reinterpret_cast<Texture*>(GameCenterPlatform_get_localUser(nullptr, nullptr)->m_Image);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(Texture_get_width(picture, nullptr), 32);
}
}
}

namespace KovexEngine
{
namespace
{
TEST_F(GameCenterApiTest, ALeaderboardLoadForNamedPlayersKeepsOnlyWellFormedNames)
{
    using LoadWithUsers = void (*)(GcLeaderboard*, ZarvikString*, int32_t, ZarvikArray*);
    // The internal call is looked up by its full signature as text, which must match the
    // registered one exactly. The cast is unchecked, so LoadWithUsers has to list the same
    // parameters, with the object itself first.
    auto load = reinterpret_cast<LoadWithUsers>(zarvik_resolve_icall(
        "KovexEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScoresWithUsers(System.String,System.Int32,"
        "System.String[])"));
    ASSERT_NE(load, nullptr);
    auto* entry = reinterpret_cast<GcLeaderboard*>(zarvik_object_new(GcLeaderboard::zarvik_class));
    GcLeaderboard_ctor(entry, GameCenterPlatform_CreateLeaderboard(nullptr, nullptr), nullptr);
    auto ids = [](std::initializer_list<const char*> names)
    {
        ZarvikArray* array = zarvik_array_new(zarvik::corlib().string, names.size());
        int64_t i = 0;
        for (const char* name : names)
            zarvik::ArrayStore(array, i++, reinterpret_cast<ZarvikObject*>(Text(name)));
        return array;
    };
    using LoadRange = void (*)(GcLeaderboard*, ZarvikString*, int32_t, int32_t, int32_t, int32_t);
    auto loadRange = reinterpret_cast<LoadRange>(
        zarvik_resolve_icall("KovexEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScores(System.String,"
                             "System.Int32,System.Int32,System.Int32,System.Int32)"));
    ASSERT_NE(loadRange, nullptr);
    LogCapture consoleLog(LogCapture::kPlainLinesAsMessages);
    // None of 5, 3, 1 and 0 equals the 1, 10, 0 and 2 expected after the next load, so any setting
    // carried over from this request would show.
    loadRange(entry, Text("weekly"), 5, 3, 1, 0);
    load(entry, Text("weekly"), 2, ids({"G:1001", "G:1002"}));
    // The entry keeps one native record across loads. The reference is read again after the next
    // load, which must therefore refill this record and not replace it.
    const auto& request = *static_cast<GameCenterLeaderboard*>(entry->m_NativeLeaderboard);
    EXPECT_EQ(request.userIDs.size(), 2u);
    EXPECT_EQ(request.from, 1) << "the earlier load's range is not kept";
    EXPECT_EQ(request.count, 10);
    EXPECT_EQ(request.playerScope, 0);
    EXPECT_EQ(request.timeScope, 2);
    // The line break in the second name gets the whole list dropped, the well-formed first name
    // included.
    load(entry, Text("weekly"), 2, ids({"G:1001", "G:1002\n; other"}));
    EXPECT_TRUE(request.userIDs.empty()) << "one malformed name refuses the list";
    DeliverAll();
    EXPECT_EQ(PendingGameCenterCallbackCount(), 0u);
    // The players are not found without the service: a board of everyone
    // is asked instead, and fails like the range's.
    EXPECT_EQ(consoleLog.Count("Failed to init leaderboard with player ids "), 1u);
    // One failure is the range load's, the other that of the board of everyone asked after the
    // failed lookup: 1 + 1 = 2.
    EXPECT_EQ(consoleLog.Count("Failed to load scores "), 2u);
    GcLeaderboard_Dispose(entry, nullptr);

    // Disposed while its players are looked up: the answer finds no board.
    load(entry, Text("weekly"), 2, ids({"G:1001"}));
    // Disposed before DeliverAll, while the lookup is still under way. The lookup's own failure is
    // logged, raising that count from 1 to 2, but no second request follows it, so the load
    // failures stay at 2.
    GcLeaderboard_Dispose(entry, nullptr);
    DeliverAll();
    EXPECT_EQ(consoleLog.Count("Failed to init leaderboard with player ids "), 2u);
    EXPECT_EQ(consoleLog.Count("Failed to load scores "), 2u) << "no board was asked";
}
}
}

namespace KovexEngine
{
namespace
{
// The kit's simulated service: a signed-in player with friends, a board and
// descriptions, served from memory, and the shell's root controller on which
// the layer shows the kit's screens.
std::shared_ptr<UIViewController> g_Root;
// The hook is a plain function pointer and can't carry a fixture with it, so the controller is
// reached through the global.
std::shared_ptr<UIViewController> RootViewController()
{
    return g_Root;
}

// Each use has its own size, 20 x 10, 12 x 12 or 16 x 8, so the width of a texture that arrives
// shows which picture it was made from.
std::shared_ptr<UIImage> Swatch(CGFloat width, CGFloat height)
{
    return UIImage::imageWithColor(UIColor::colorWithRedGreenBlueAlpha(1, 0, 0, 1), {width, height});
}

::Texture2D* TextureOf(ZarvikObject* wrapper)
{
    // Goes from the script's wrapper to the engine's own texture through the instance ID. The
    // result is null for a null wrapper, for an ID with no object behind it and for an object that
    // is not a texture.
    return wrapper != nullptr ? dynamic_cast<::Texture2D*>(InstanceIDToObject(ScriptingWrapperGetInstanceID(wrapper)))
                              : nullptr;
}

// Adds a service with data to the fixture. SetUp only fills m_Settings; the kit receives them when
// a test calls SignInThroughTheKit or GKSetServiceSettings. Until then the test runs without a
// player and may still change the settings.
class GameCenterServiceTest : public GameCenterApiTest
{
protected:
    void SetUp() override
    {
        GameCenterApiTest::SetUp();
        m_Settings.hasLocalPlayer = true;
        m_Settings.localPlayer = {"Local Fan", "G:1000", Swatch(20, 10)};
        // Jun has no photo on purpose: the friends test expects the 76-pixel placeholder for that
        // profile and Mina's own 12-pixel picture beside it.
        m_Settings.friends = {{"Mina", "G:1001", Swatch(12, 12)}, {"Jun", "G:1002", nullptr}};
        m_Settings.others = {{"Sora", "G:2001", nullptr}};
        const double now = NSDate::date().timeIntervalSince1970();
        // The scores 1200, 900, 700 and 300 give the ranks 1 to 4, with the local player, G:1000,
        // third. The dates are relative to now, from a minute to thirty days back, and the boards
        // loaded with time scope 2 count all four.
        m_Settings.leaderboards = {{"weekly",
                                    "Weekly fans",
                                    {{"G:1001", 1200, now - 60},
                                     {"G:2001", 900, now - 3 * 86400},
                                     {"G:1000", 700, now - 120},
                                     {"G:1002", 300, now - 30 * 86400}}}};
        m_Settings.achievementDescriptions = {
            {"fan.first", "First Stage", "Seen it", "Go to a show", false, 25, Swatch(16, 8)},
            {"fan.secret", "Backstage", "Met the crew", "A secret", true, 50, nullptr}};
        m_Window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
        g_Root = std::make_shared<UIViewController>();
        // UIKit presents a screen only on a controller whose view is in a window, so the
        // controller is made the root of a visible window before the layer is told about it.
        m_Window->setRootViewController(g_Root);
        m_Window->makeKeyAndVisible();
        GameCenterShellHooks hooks;
        hooks.rootViewController = &RootViewController;
        SetGameCenterShellHooks(hooks);
    }
    void TearDown() override
    {
        // The layer lets go of the hook before g_Root is released, so it can't ask for a
        // controller that is already gone. The empty settings after it sign the player out for the
        // tests that follow.
        SetGameCenterShellHooks({});
        GKSetServiceSettings({});
        g_Root.reset();
        m_Window.reset();
        GameCenterApiTest::TearDown();
    }
    // Signs in the way a script does, through the kit's answer, and not by setting the flag as
    // SignIn does. It returns void because the ASSERT macros need that.
    void SignInThroughTheKit()
    {
        GKSetServiceSettings(m_Settings);
        GameCenterPlatform_get_localUser(nullptr, nullptr);
        GameCenterPlatform_Authenticate(nullptr, BoolCallback(), nullptr);
        DeliverAll();
        ASSERT_EQ(g_Answers, (std::vector<std::string>{"true"}));
        // Removes the sign-in's own "true", so a test compares only the answers to its own
        // requests.
        g_Answers.clear();
    }
    GKServiceSettings m_Settings;
    std::shared_ptr<UIWindow> m_Window;
};

TEST_F(GameCenterServiceTest, TheSignInScreenShowsOnTheRootControllerAndSigningInBringsThePhoto)
{
    // Set before the settings are handed to the kit, so that the sign-in meets a player who still
    // has to use the screen.
    m_Settings.asksToSignIn = true;
    GKSetServiceSettings(m_Settings);
    SocialLocalUser* user = GameCenterPlatform_get_localUser(nullptr, nullptr);
    GameCenterPlatform_Authenticate(nullptr, BoolCallback(), nullptr);
    DeliverAll();
    EXPECT_TRUE(g_Answers.empty()) << "no answer while the player signs in";
    auto screen = std::dynamic_pointer_cast<GKSignInViewController>(g_Root->presentedViewController());
    ASSERT_NE(screen, nullptr) << "the kit's screen on the engine's root controller";
    EXPECT_FALSE(GameCenterAuthenticated());
    // Does what the player would do on the screen. The request made earlier is still waiting, and
    // its callback gets the answer on the next delivery.
    screen->signIn();
    DeliverAll();
    EXPECT_EQ(g_Answers, (std::vector<std::string>{"true"}));
    // The screen leaves over a stretch of clock time, so the clock is moved on before checking
    // that nothing is presented.
    m_Clock->advance(1);
    EXPECT_EQ(g_Root->presentedViewController(), nullptr) << "the screen went away";
    EXPECT_TRUE(user->m_Authenticated);
    EXPECT_EQ(TextOf(user->m_ID), "G:1000");
    EXPECT_EQ(TextOf(user->m_UserName), "Local Fan");
    ::Texture2D* photo = TextureOf(user->m_Image);
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->GetDataWidth(), 20) << "the player's photo, not the 76 x 76 placeholder";
    EXPECT_EQ(photo->GetDataHeight(), 10);
    // Signed in now: a second request answers at once.
    GameCenterPlatform_Authenticate(nullptr, BoolCallback(), nullptr);
    // There is no DeliverAll before this check: with the player signed in the callback runs inside
    // the call.
    EXPECT_EQ(g_Answers, (std::vector<std::string>{"true", "true"}));
}

TEST_F(GameCenterServiceTest, DescriptionsArriveWithTheirImages)
{
    SignInThroughTheKit();
    GameCenterPlatform_LoadAchievementDescriptions(nullptr, ArrayCallback(), nullptr);
    DeliverAll();
    // Two descriptions, each with its own image request, still make one callback. It has to wait
    // for both outcomes, and a failed image counts as an outcome, or the second description would
    // hold the answer back forever.
    ASSERT_EQ(g_Arrays.size(), 1u);
    ZarvikArray* descriptions = g_Arrays[0];
    ASSERT_EQ(descriptions->max_length, 2u);
    auto* first = zarvik::ArrayAt<SocialAchievementDescription*>(descriptions, 0);
    auto* second = zarvik::ArrayAt<SocialAchievementDescription*>(descriptions, 1);
    EXPECT_EQ(TextOf(SocialAchievementDescription_ToString(first, nullptr)),
              "fan.first - First Stage - Seen it - Go to a show - 25 - False");
    EXPECT_EQ(TextOf(SocialAchievementDescription_ToString(second, nullptr)),
              "fan.secret - Backstage - Met the crew - A secret - 50 - True");
    ::Texture2D* image = TextureOf(first->m_Image);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetDataWidth(), 16);
    EXPECT_EQ(image->GetDataHeight(), 8);
    EXPECT_EQ(second->m_Image, nullptr) << "an image that failed to load is not set";
    EXPECT_EQ(g_Answers, (std::vector<std::string>{"array of 2"})) << "once, after both images";
}

TEST_F(GameCenterServiceTest, ALoadedBoardFillsTheLeaderboard)
{
    SignInThroughTheKit();
    SocialLeaderboard* board = GameCenterPlatform_CreateLeaderboard(nullptr, nullptr);
    board->id = Text("weekly");
    // Start 2 and count 2 mean the ranks 2 and 3, so the scores 900 and 700 are expected. MaxRange
    // stays 4, the size of the whole board.
    board->range = {2, 2};
    GameCenterPlatform_LoadLeaderboardScores(nullptr, reinterpret_cast<ZarvikObject*>(board), BoolCallback(), nullptr);
    DeliverAll();
    EXPECT_EQ(g_Answers, (std::vector<std::string>{"true"}));
    EXPECT_EQ(TextOf(SocialLeaderboard_ToString(board, nullptr)),
              "ID: 'weekly' Title: 'Weekly fans' Loading: 'False' Range: [2,2] MaxRange: '4' Scores: '2' "
              "UserScope: '0' TimeScope: '2' UserFilter: '0");
    ASSERT_EQ(board->m_Scores->max_length, 2u);
    auto* second = zarvik::ArrayAt<SocialScore*>(board->m_Scores, 0);
    auto* third = zarvik::ArrayAt<SocialScore*>(board->m_Scores, 1);
    EXPECT_EQ(TextOf(second->m_UserID), "G:2001");
    EXPECT_EQ(second->m_Rank, 2);
    EXPECT_EQ(second->value, 900);
    EXPECT_EQ(TextOf(third->m_UserID), "G:1000");
    EXPECT_EQ(TextOf(third->m_FormattedValue), "700");
    // Rank 3 because 1200 and 900 are ahead of the local player's 700.
    EXPECT_EQ(board->m_LocalUserScore->m_Rank, 3);
    EXPECT_EQ(board->m_LocalUserScore->value, 700);
    // The board's native record goes with it (and its handle).
    ZarvikArray* entries = GameCenterPlatform_Statics().s_Leaderboards;
    ASSERT_EQ(entries->max_length, 1u);
    GcLeaderboard_Dispose(zarvik::ArrayAt<GcLeaderboard*>(entries, 0), nullptr);

    // The category load answers the best score only.
    GameCenterPlatform_LoadScores(nullptr, Text("weekly"), ArrayCallback(), nullptr);
    DeliverAll();
    ASSERT_EQ(g_Arrays.size(), 1u);
    ASSERT_EQ(g_Arrays[0]->max_length, 1u);
    auto* best = zarvik::ArrayAt<SocialScore*>(g_Arrays[0], 0);
    // The date depends on when the test runs, so the text is cut after 65 characters, inside the
    // word "Date". A longer value or name in the expected text needs another cut.
    EXPECT_EQ(TextOf(SocialScore_ToString(best, nullptr)).substr(0, 65),
              "Rank: '1' Value: '1200' Category: 'weekly' PlayerID: 'G:1001' Dat");
}

TEST_F(GameCenterServiceTest, FriendsAndUsersArriveWithPhotosAndFriendship)
{
    SignInThroughTheKit();
    GameCenterPlatform_LoadFriends(nullptr, BoolCallback(), nullptr);
    DeliverAll();
    EXPECT_EQ(g_Answers, (std::vector<std::string>{"true"}));
    ZarvikArray* friends = GameCenterPlatform_get_localUser(nullptr, nullptr)->m_Friends;
    ASSERT_EQ(friends->max_length, 2u);
    auto* mina = zarvik::ArrayAt<SocialUserProfile*>(friends, 0);
    auto* jun = zarvik::ArrayAt<SocialUserProfile*>(friends, 1);
    EXPECT_EQ(TextOf(SocialUserProfile_ToString(mina, nullptr)), "G:1001 - Mina - True - 3");
    ASSERT_NE(TextureOf(mina->m_Image), nullptr);
    // 12 is the width of the picture given to Mina in SetUp, so the photo has reached the right
    // profile.
    EXPECT_EQ(TextureOf(mina->m_Image)->GetDataWidth(), 12);
    ASSERT_NE(TextureOf(jun->m_Image), nullptr);
    EXPECT_EQ(TextureOf(jun->m_Image)->GetDataWidth(), 76) << "no photo: the placeholder";

    ZarvikArray* ids = zarvik_array_new(zarvik::corlib().string, 3);
    // The list mixes a player who is no friend, a friend and an ID the service does not know. The
    // answer keeps the order of the request, leaves no empty slot for the unknown ID, and marks
    // only Jun as a friend.
    zarvik::ArrayStore(ids, 0, reinterpret_cast<ZarvikObject*>(Text("G:2001")));
    zarvik::ArrayStore(ids, 1, reinterpret_cast<ZarvikObject*>(Text("G:1002")));
    zarvik::ArrayStore(ids, 2, reinterpret_cast<ZarvikObject*>(Text("G:9999")));
    GameCenterPlatform_LoadUsers(nullptr, ids, ArrayCallback(), nullptr);
    DeliverAll();
    ASSERT_EQ(g_Arrays.size(), 1u);
    ASSERT_EQ(g_Arrays[0]->max_length, 2u) << "the unknown player is not found";
    EXPECT_EQ(TextOf(SocialUserProfile_ToString(zarvik::ArrayAt<SocialUserProfile*>(g_Arrays[0], 0), nullptr)),
              "G:2001 - Sora - False - 3");
    EXPECT_EQ(TextOf(SocialUserProfile_ToString(zarvik::ArrayAt<SocialUserProfile*>(g_Arrays[0], 1), nullptr)),
              "G:1002 - Jun - True - 3");
}

TEST_F(GameCenterServiceTest, TheServicesScreenShowsOnTheRootControllerUntilDone)
{
    // Called before the sign-in, since the settings have not reached the kit yet; the same call
    // after it must show the screen.
    GameCenterPlatform_ShowAchievementsUI(nullptr, nullptr);
    EXPECT_EQ(g_Root->presentedViewController(), nullptr) << "no screen without a player";
    SignInThroughTheKit();
    GameCenterPlatform_ShowAchievementsUI(nullptr, nullptr);
    auto screen = std::dynamic_pointer_cast<GKGameCenterViewController>(g_Root->presentedViewController());
    ASSERT_NE(screen, nullptr);
    // Time passes on both sides of finish(): first for the screen to finish appearing, then for it
    // to go away, before the controller is checked to be free again.
    m_Clock->advance(1);
    screen->finish();
    m_Clock->advance(1);
    EXPECT_EQ(g_Root->presentedViewController(), nullptr);
}
}
}
