// Ads and local notifications from script code over the shell's layers,
// which answer as a device without an ad network: the ads' events reach the
// scripts' delegates through the engine's calls by name, and a notification
// a script fills keeps its fields on the device's notification and fires at
// its date on the virtual clock.
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "Runtime/Platform/iOS/NotificationBindings.h"
#include "Runtime/Platform/iOS/Notifications.h"
#include "Runtime/Platform/iOS/ShellEngineInterface.h"
#include "platform/foundation/NSDate.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UILocalNotification.h"
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/IOSServices.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"
#include "tests/support/sandbox/ScopedEnvironmentVariable.h"

namespace KovexEngine
{
namespace
{
// Checks both sides of each call: a test creates a script object, writes through the script-facing
// functions and reads the device-side object returned by LocalNotificationOf, or goes the other
// way round. Ad events take a longer path: they are raised by the notify calls, held until
// DeliverPendingApplicationEvents runs, then reach static handlers that append to this list. The
// list, the ad statics, the scheduled notifications, the NSDate clock and the shared application
// are process-wide, so the fixture's SetUp and TearDown clear them between tests. A notification
// has to be constructed before its properties are used and is finalized at the end of its test.
std::vector<std::string> g_AdEvents;

// The handlers take no event arguments, so the word they append is the only trace of which
// delegate ran and in what order.
void OnClicked(ZarvikObject*, const ZarvikMethod*)
{
    g_AdEvents.push_back("clicked");
}
void OnViewed(ZarvikObject*, const ZarvikMethod*)
{
    g_AdEvents.push_back("viewed");
}

// Gives the method a delegate is bound to: 0 for the click handler, any other number for the view
// handler.
const ZarvikMethod* HandlerMethod(int which)
{
    // A function-local static runs its initializer once, so the image and its class are registered
    // a single time however often a handler is asked for.
    static const std::pair<const ZarvikMethod*, const ZarvikMethod*> methods = []
    {
        ZarvikImage* image = zarvik::register_image("AdHandlers.dll");
        zarvik::ClassDef<ZarvikObject> handlers(image, "", "AdHandlers");
        handlers.static_method<&OnClicked>("OnClicked");
        // last_method refers to the latest method added, so it has to be read before the next
        // static_method call.
        const ZarvikMethod* clicked = handlers.last_method();
        handlers.static_method<&OnViewed>("OnViewed");
        const ZarvikMethod* viewed = handlers.last_method();
        handlers.done();
        return std::make_pair(clicked, viewed);
    }();
    return which == 0 ? methods.first : methods.second;
}

// 1970-01-01 in the class library's ticks.
constexpr int64_t kUnixEpochTicks = 621355968000000000LL;
// A tick is 100 nanoseconds, so 1.5 seconds are 15,000,000 ticks.
constexpr int64_t kTicksPerSecond = 10000000LL;
// Seconds from 1 January 1970 to 1 January 2001 UTC: 11,323 days of 86,400 seconds.
constexpr double kReferenceSince1970 = 978307200.0;

// Turns Unix seconds into a UTC date. The product is computed as a double and passes 2^53 for the
// dates used here, so not every single tick can be represented; whole and half seconds near the
// reference date still come out exact, as the tick comparison in the fire date test needs.
zarvik::DateTime UtcDate(double secondsSince1970)
{
    return zarvik::date_time_make(kUnixEpochTicks + static_cast<int64_t>(secondsSince1970 * kTicksPerSecond),
                                  zarvik::DateTimeKind::Utc);
}

// An arbitrary fixed start for the wall clock. Adding the dispatch clock's time makes dates and
// timers move together when a test advances the clock, so no test has to wait in real time.
double g_WallBase = 1.9e9;
double VirtualWallClock()
{
    return g_WallBase + DispatchClock::now();
}

// Stands in as the application's delegate and keeps each local notification in the order it
// arrives, so a test can count deliveries and look into their contents.
class NotificationRecorder : public UIApplicationDelegate
{
public:
    void applicationDidReceiveLocalNotification(UIApplication&, const Value& notification) override
    {
        received.push_back(notification);
    }
    std::vector<Value> received;
};

class IOSServicesTest : public EngineScriptsTest
{
protected:
    // The base fixture is set up first. The assertion then stops a test early if the notification
    // calls are not in place, instead of letting it fail later in a less obvious spot.
    void SetUp() override
    {
        EngineScriptsTest::SetUp();
        ASSERT_TRUE(NotificationInternalCallsEntered());
        g_AdEvents.clear();
    }
    // Replacing the statics drops the delegates a test installed, and the null clock removes the
    // virtual one. All of this happens before the base fixture is torn down, in the reverse of the
    // set-up order.
    void TearDown() override
    {
        ADBannerView_Statics() = ADBannerViewStatics{};
        ADInterstitialAd_Statics() = ADInterstitialAdStatics{};
        UILocalNotification::cancelAllLocalNotifications();
        NSDate::setClock(nullptr);
        UIApplication::resetSharedApplication();
        EngineScriptsTest::TearDown();
    }
    // Creates the managed object and then calls the constructor function by hand, after which
    // LocalNotificationOf can find the device notification. The caller is expected to finish with
    // LocalNotification_Finalize.
    static LocalNotification* NewNotification()
    {
        auto* notification = reinterpret_cast<LocalNotification*>(zarvik_object_new(LocalNotification::zarvik_class));
        LocalNotification_ctor(notification, nullptr);
        return notification;
    }
};

// Only two of the ad events get a delegate. The others are raised first, to show that an event
// nobody listens to passes without effect and doesn't reach another event's handler.
TEST_F(IOSServicesTest, AdEventsReachTheirOwnDelegatesOnly)
{
    // The handlers are static methods, so the delegates are created with a null target.
    ADBannerView_Statics().onBannerWasClicked = zarvik::NewDelegate(AdEventDelegateClass(0), nullptr, HandlerMethod(0));
    ADInterstitialAd_Statics().onInterstitialWasViewed =
        zarvik::NewDelegate(AdEventDelegateClass(4), nullptr, HandlerMethod(1));
    // As the shell reports them: one frame delivers every event raised.
    KovexNotifyBannerLoaded();
    KovexNotifyBannerFailed();
    KovexNotifyInterstitialLoaded();
    DeliverPendingApplicationEvents();
    EXPECT_TRUE(g_AdEvents.empty()) << "events without a delegate do nothing";
    KovexNotifyBannerActionFinished();
    KovexNotifyInterstitialActionBegins();
    DeliverPendingApplicationEvents();
    // The second delivery has nothing left to hand out. The list is compared as a whole, so an
    // event delivered twice would show up as an extra entry.
    DeliverPendingApplicationEvents();
    EXPECT_EQ(g_AdEvents, (std::vector<std::string>{"clicked", "viewed"}));
}

TEST_F(IOSServicesTest, FireDatesAreSecondsSinceTheReferenceDate)
{
    LocalNotification* notification = NewNotification();
    // Holding this pointer lets the test look at the device's side directly while the script's
    // side is written.
    std::shared_ptr<UILocalNotification> native = LocalNotificationOf(notification);
    ASSERT_NE(native, nullptr);
    EXPECT_FALSE(native->fireDate);
    // The getter has no way to say "none": a script reads the same value for a missing date and
    // for the reference date itself. Only the device's optional field tells them apart, which is
    // why the next step stores exactly the reference date and expects the field to be filled.
    EXPECT_EQ(zarvik::date_time_ticks(LocalNotification_get_fireDate(notification, nullptr)),
              LocalNotification_ReferenceDateTicks())
        << "no date reads as the reference date";
    EXPECT_EQ(LocalNotification_ReferenceDateTicks(), kUnixEpochTicks + int64_t(kReferenceSince1970) * kTicksPerSecond);

    LocalNotification_set_fireDate(notification, UtcDate(kReferenceSince1970), nullptr);
    ASSERT_TRUE(native->fireDate);
    EXPECT_EQ(native->fireDate->timeIntervalSince1970(), kReferenceSince1970) << "0 seconds after the reference";
    // The half second catches a conversion that cuts to whole seconds: 1.5 × 10,000,000 must come
    // back as 15,000,000 ticks past the reference.
    LocalNotification_set_fireDate(notification, UtcDate(kReferenceSince1970 + 1.5), nullptr);
    EXPECT_EQ(zarvik::date_time_ticks(LocalNotification_get_fireDate(notification, nullptr)),
              LocalNotification_ReferenceDateTicks() + 15000000)
        << "to the tick";

    // A local date is read in the device's zone first (nine hours ahead here).
    const char* previous = std::getenv("TZ");
    // The text is copied because a later setenv may overwrite or free what getenv returned.
    const std::string saved = previous != nullptr ? previous : "";
    setenv("TZ", "Asia/Tokyo", 1);
    // The C library reads TZ again at this call, both here and after the variable is restored.
    tzset();
    // Tokyo is nine hours ahead of UTC, so 09:00 local on 1 January 2001 is 00:00 UTC, the
    // reference date. Had the local kind been ignored, the stored date would be 32,400 seconds too
    // late.
    LocalNotification_set_fireDate(
        notification,
        zarvik::date_time_make(LocalNotification_ReferenceDateTicks() + 9 * 3600 * kTicksPerSecond,
                               zarvik::DateTimeKind::Local),
        nullptr);
    // An unset variable and an empty one mean different things to the C library, so the original
    // state is restored exactly. The check comes after this, since the stored date is already an
    // absolute time and no longer depends on the zone.
    if (previous != nullptr)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_EQ(native->fireDate->timeIntervalSince1970(), kReferenceSince1970);
    LocalNotification_Finalize(notification, nullptr);
    EXPECT_EQ(notification->m_Ptr, nullptr);
}

// Some checks read the device's field and others go back through the getter, so both directions
// are covered. The fixed locale matters for the calendar checks, where an unset calendar is
// answered from the user's settings.
TEST_F(IOSServicesTest, PropertiesLandOnTheDeviceNotification)
{
    // A user whose calendar is the Gregorian one.
    ScopedEnvironmentVariable locale("LC_ALL", "C.UTF-8");
    LocalNotification* notification = NewNotification();
    // This shared reference keeps the device notification alive past the release further down,
    // where its text is read once more.
    std::shared_ptr<UILocalNotification> native = LocalNotificationOf(notification);
    EXPECT_TRUE(LocalNotification_get_hasAction(notification, nullptr)) << "the device's default";
    EXPECT_EQ(LocalNotification_get_alertBody(notification, nullptr), nullptr);
    LocalNotification_set_alertBody(notification, Text("Tonight's stream starts"), nullptr);
    LocalNotification_set_alertAction(notification, Text("Watch"), nullptr);
    // The default sound name is a static property, hence the null in place of an object.
    LocalNotification_set_soundName(notification, LocalNotification_get_defaultSoundName(nullptr, nullptr), nullptr);
    LocalNotification_set_applicationIconBadgeNumber(notification, 3, nullptr);
    LocalNotification_set_hasAction(notification, false, nullptr);
    LocalNotification_set_repeatInterval(notification, 16, nullptr);
    LocalNotification_set_timeZone(notification, Text("Asia/Seoul"), nullptr);
    EXPECT_EQ(native->alertBody, "Tonight's stream starts");
    EXPECT_EQ(FromText(LocalNotification_get_alertAction(notification, nullptr)), "Watch");
    EXPECT_EQ(native->soundName, UILocalNotificationDefaultSoundName);
    EXPECT_EQ(LocalNotification_get_applicationIconBadgeNumber(notification, nullptr), 3);
    EXPECT_FALSE(native->hasAction);
    EXPECT_EQ(LocalNotification_get_repeatInterval(notification, nullptr), 16);
    EXPECT_EQ(FromText(LocalNotification_get_timeZone(notification, nullptr)), "Asia/Seoul");
    LocalNotification_set_timeZone(notification, nullptr, nullptr);
    EXPECT_FALSE(native->timeZone) << "null clears";

    // Nothing has been set yet, so this 0 comes from the locale and not from a stored value.
    EXPECT_EQ(LocalNotification_get_repeatCalendar(notification, nullptr), 0) << "the current calendar";
    LocalNotification_set_repeatCalendar(notification, 6, nullptr);
    EXPECT_EQ(native->repeatCalendar, "NSJapaneseCalendar");
    // An index outside the known calendars is ignored without an error, so the 6 set before is
    // still read after each attempt.
    for (int32_t bad : {11, -1, 1000})
    {
        LocalNotification_set_repeatCalendar(notification, bad, nullptr);
        EXPECT_EQ(LocalNotification_get_repeatCalendar(notification, nullptr), 6) << bad;
    }
    // The calendars from 7 on came with system 4.0: an older one keeps the
    // calendar it had.
    UIDevice::currentDevice()->setSystemVersion("3.2");
    // The same index 9 is tried under both system versions, so the version alone decides: under
    // 3.2 the calendar stays at 6, under 4.0 it changes.
    LocalNotification_set_repeatCalendar(notification, 9, nullptr);
    EXPECT_EQ(LocalNotification_get_repeatCalendar(notification, nullptr), 6);
    UIDevice::currentDevice()->setSystemVersion("4.0");
    LocalNotification_set_repeatCalendar(notification, 9, nullptr);
    EXPECT_EQ(native->repeatCalendar, "NSIndianCalendar");
    // The current device is shared, so the pretended version must not carry over into other tests.
    UIDevice::currentDevice()->reset();

    // Released: every getter answers its empty value, every setter is ignored.
    LocalNotification_Finalize(notification, nullptr);
    // The second release is deliberate: finalizing an already released notification has to be
    // harmless.
    LocalNotification_Finalize(notification, nullptr);
    LocalNotification_set_alertBody(notification, Text("late"), nullptr);
    EXPECT_EQ(LocalNotification_get_alertBody(notification, nullptr), nullptr);
    EXPECT_FALSE(LocalNotification_get_hasAction(notification, nullptr));
    EXPECT_EQ(LocalNotification_get_applicationIconBadgeNumber(notification, nullptr), 0);
    // This 0 is again the user's current calendar, Gregorian under this locale, and not a plain
    // empty value.
    EXPECT_EQ(LocalNotification_get_repeatCalendar(notification, nullptr), 0);
    EXPECT_EQ(native->alertBody, "Tonight's stream starts") << "the notification itself is untouched";
}

// Without a repeat calendar of its own, a notification (and a released one)
// answers the user's current calendar; one that was set wins.
TEST_F(IOSServicesTest, TheCurrentCalendarStandsInForAMissingRepeatCalendar)
{
    // A locale and the calendar index that its user is expected to have.
    struct Case
    {
        const char* locale;
        int32_t index;
    };
    // The Thai and Persian locales lead to their calendar by themselves, while the Japanese case
    // names it in the locale's keyword. The index 3 set in the loop differs from all four expected
    // ones, so a stored value can't be confused with the fallback.
    for (const Case& c : {Case{"en_US.UTF-8", 0}, Case{"th_TH.UTF-8", 1}, Case{"ja_JP.UTF-8@calendar=japanese", 6},
                          Case{"fa_IR.UTF-8", 8}})
    {
        // Declared inside the loop so that each locale is undone before the next case begins.
        ScopedEnvironmentVariable locale("LC_ALL", c.locale);
        LocalNotification* notification = NewNotification();
        EXPECT_EQ(LocalNotification_get_repeatCalendar(notification, nullptr), c.index) << c.locale;
        LocalNotification_set_repeatCalendar(notification, 3, nullptr);
        EXPECT_EQ(LocalNotification_get_repeatCalendar(notification, nullptr), 3) << c.locale << ": the one set";
        LocalNotification_Finalize(notification, nullptr);
        // After the release the answer returns to the locale's index; the 3 set before no longer
        // counts.
        EXPECT_EQ(LocalNotification_get_repeatCalendar(notification, nullptr), c.index) << c.locale << ": released";
    }
}

TEST_F(IOSServicesTest, AScriptsNotificationFiresAtItsDateOnTheVirtualClock)
{
    // The clock has to be replaced before the first date is computed, or the fire date would be
    // based on real time while the timers follow the virtual one.
    NSDate::setClock(&VirtualWallClock);
    auto recorder = std::make_shared<NotificationRecorder>();
    UIApplication::sharedApplication()->setDelegate(recorder);
    LocalNotification* notification = NewNotification();
    LocalNotification_set_fireDate(notification, UtcDate(NSDate::date().timeIntervalSince1970() + 90), nullptr);
    LocalNotification_set_alertBody(notification, Text("Live in 90 seconds"), nullptr);
    UILocalNotification::scheduleLocalNotification(*LocalNotificationOf(notification));
    EXPECT_EQ(UILocalNotification::scheduledLocalNotifications().size(), 1u);
    // Stops half a second short of the 90, where nothing may have fired. The next step brings the
    // total to 90.5 and crosses the date.
    m_Clock->advance(89.5);
    EXPECT_TRUE(recorder->received.empty());
    m_Clock->advance(1);
    ASSERT_EQ(recorder->received.size(), 1u);
    EXPECT_EQ(recorder->received[0]["alertBody"].stringValue(), "Live in 90 seconds");
    EXPECT_TRUE(UILocalNotification::scheduledLocalNotifications().empty());
    // The notification has no repeat interval, so a long wait must not bring a second delivery.
    m_Clock->advance(600);
    EXPECT_EQ(recorder->received.size(), 1u) << "fired once";

    // A date already past fires at once; cancelled ones never do.
    LocalNotification_set_fireDate(notification, UtcDate(NSDate::date().timeIntervalSince1970() - 5), nullptr);
    UILocalNotification::scheduleLocalNotification(*LocalNotificationOf(notification));
    // The date moves 5 seconds ahead before the clock settles. The delivery expected next still
    // belongs to the notification as scheduled with the past date, so changing the script's object
    // afterwards must not hold it back.
    LocalNotification_set_fireDate(notification, UtcDate(NSDate::date().timeIntervalSince1970() + 5), nullptr);
    m_Clock->settle();
    // The recorder isn't cleared in between: one delivery from the first part and one from the
    // past date.
    EXPECT_EQ(recorder->received.size(), 2u);
    UILocalNotification::scheduleLocalNotification(*LocalNotificationOf(notification));
    UILocalNotification::cancelAllLocalNotifications();
    // Ten seconds go past the cancelled date, so the unchanged count proves the cancellation and
    // not merely that it was too early.
    m_Clock->advance(10);
    EXPECT_EQ(recorder->received.size(), 2u);
    LocalNotification_Finalize(notification, nullptr);
}
}
}

namespace KovexEngine
{
namespace
{
// Makes a managed string typed as an object, as the tables and lists take it; it serves for keys
// and for text values.
ZarvikObject* Key(const char* text)
{
    return reinterpret_cast<ZarvikObject*>(zarvik_string_new(text));
}
// The class must describe T exactly, since boxing receives only an address and can't check the
// type behind it.
template <class T>
ZarvikObject* Boxed(ZarvikClass* klass, T value)
{
    return zarvik_value_box(klass, &value);
}
// Reads the raw bytes of the box as T without a check, so a caller must know the boxed kind or
// compare klass first.
template <class T>
T Unboxed(ZarvikObject* box)
{
    return *static_cast<T*>(zarvik_object_unbox(box));
}

// Sends one value of each supported shape through the device notification: text, numbers, a bool,
// a date, a list, raw bytes and a nested table. The stored form is checked before the table is
// read back, so a failure shows which direction broke.
TEST_F(IOSServicesTest, AUserInfoRoundTripsThroughTheDeviceNotification)
{
    const zarvik::Corlib& corlib = zarvik::corlib();
    LocalNotification* notification = NewNotification();
    EXPECT_EQ(LocalNotification_get_userInfo(notification, nullptr), nullptr) << "none set";
    zarvik::Hashtable* info = zarvik::new_hashtable();
    zarvik::Hashtable_Add(info, Key("star"), Key("Mina"));
    zarvik::Hashtable_Add(info, Key("episode"), Boxed<int32_t>(corlib.int32, 12));
    // Larger than 32 bits can hold, so a conversion that narrows integers would change it.
    zarvik::Hashtable_Add(info, Key("views"), Boxed<int64_t>(corlib.int64, 5'000'000'000LL));
    zarvik::Hashtable_Add(info, Key("rating"), Boxed<double>(corlib.double_class, 4.5));
    zarvik::Hashtable_Add(info, Key("live"), Boxed<bool>(corlib.boolean, true));
    // 1 January 2001 plus a day and a half: 129,600 seconds after the
    // reference date.
    zarvik::Hashtable_Add(
        info, Key("at"),
        Boxed(corlib.date_time,
              zarvik::date_time_make(631'139'040'000'000'000LL + 129'600LL * 10'000'000LL, zarvik::DateTimeKind::Utc)));
    // The null is added to see what happens to it: the stored list is expected to have one
    // element, so positions in a list with nulls aren't kept.
    zarvik::ArrayList* tags = zarvik::new_array_list();
    zarvik::ArrayList_Add(tags, Key("vr"));
    zarvik::ArrayList_Add(tags, nullptr);
    zarvik::Hashtable_Add(info, Key("tags"), tags);
    // A list made up only of boxed bytes is stored as a single block of raw bytes, not as a list
    // of two numbers, and comes back as a list of bytes.
    zarvik::ArrayList* bytes = zarvik::new_array_list();
    for (uint8_t b : {uint8_t(0xCA), uint8_t(0xFE)})
        zarvik::ArrayList_Add(bytes, Boxed(corlib.byte, b));
    zarvik::Hashtable_Add(info, Key("token"), bytes);
    zarvik::Hashtable* nested = zarvik::new_hashtable();
    zarvik::Hashtable_Add(nested, Key("id"), Boxed<int32_t>(corlib.int32, 7));
    zarvik::Hashtable_Add(info, Key("channel"), nested);
    LocalNotification_set_userInfo(notification, info, nullptr);

    // The device's notification holds the platform's values.
    const Value& stored = LocalNotificationOf(notification)->userInfo;
    ASSERT_TRUE(stored.isDictionary());
    EXPECT_EQ(stored["star"].text(), "Mina");
    EXPECT_EQ(stored["views"].longLongValue(), 5'000'000'000LL);
    EXPECT_DOUBLE_EQ(stored["at"].dateValue().timeIntervalSince1970, kReferenceSince1970 + 129'600);
    EXPECT_EQ(stored["tags"].count(), 1u) << "the null element converts to nothing";
    EXPECT_EQ(stored["token"].bytes(), (Value::Bytes{0xCA, 0xFE}));
    EXPECT_EQ(stored["channel"]["id"].intValue(), 7);

    zarvik::Hashtable* back = LocalNotification_get_userInfo(notification, nullptr);
    ASSERT_NE(back, nullptr);
    // All nine keys return, including the list that lost its null.
    EXPECT_EQ(zarvik::Hashtable_get_Count(back), 9);
    EXPECT_EQ(FromText(reinterpret_cast<ZarvikString*>(zarvik::Hashtable_get_Item(back, Key("star")))), "Mina");
    EXPECT_EQ(Unboxed<int32_t>(zarvik::Hashtable_get_Item(back, Key("episode"))), 12);
    EXPECT_EQ(Unboxed<int64_t>(zarvik::Hashtable_get_Item(back, Key("views"))), 5'000'000'000LL);
    EXPECT_EQ(Unboxed<double>(zarvik::Hashtable_get_Item(back, Key("rating"))), 4.5);
    EXPECT_TRUE(Unboxed<bool>(zarvik::Hashtable_get_Item(back, Key("live"))));
    const auto at = Unboxed<zarvik::DateTime>(zarvik::Hashtable_get_Item(back, Key("at")));
    EXPECT_EQ(zarvik::date_time_ticks(at), 631'139'040'000'000'000LL + 129'600LL * 10'000'000LL);
    auto* token = reinterpret_cast<zarvik::ArrayList*>(zarvik::Hashtable_get_Item(back, Key("token")));
    ASSERT_EQ(zarvik::ArrayList_get_Count(token), 2);
    EXPECT_EQ(Unboxed<uint8_t>(zarvik::ArrayList_get_Item(token, 1)), 0xFE);
    auto* channel = reinterpret_cast<zarvik::Hashtable*>(zarvik::Hashtable_get_Item(back, Key("channel")));
    EXPECT_EQ(Unboxed<int32_t>(zarvik::Hashtable_get_Item(channel, Key("id"))), 7);

    // Enumerated in the order the keys were added.
    std::vector<std::string> keys;
    // The enumerator starts before the first entry, so it has to be moved before a key can be
    // read. The order survives both conversions, to the device's dictionary and back.
    for (zarvik::HashtableEnumerator* e = zarvik::Hashtable_GetEnumerator(back);
         zarvik::HashtableEnumerator_MoveNext(e);)
        keys.push_back(FromText(reinterpret_cast<ZarvikString*>(zarvik::HashtableEnumerator_get_Key(e))));
    EXPECT_EQ(keys, (std::vector<std::string>{"star", "episode", "views", "rating", "live", "at", "tags", "token",
                                              "channel"}));
    LocalNotification_Finalize(notification, nullptr);
}

// Every number comes back as the kind the script stored: a bool, a double,
// a float, a 32-bit and a 64-bit integer (a small one too), at the top and
// nested in a list.
TEST_F(IOSServicesTest, UserInfoNumbersComeBackAsTheKindTheyWereStoredAs)
{
    const zarvik::Corlib& corlib = zarvik::corlib();
    // The boxed object serves as both the input and the expected value, and kind is the class it
    // must come back with.
    struct Case
    {
        const char* key;
        ZarvikObject* box;
        ZarvikClass* kind;
    };
    // The small long is the tricky one: 7 fits in 32 bits, so a conversion that chose the kind by
    // size would return an int. The float guards likewise against coming back as a double, which
    // would hold the same value under another class.
    const Case cases[] = {
        {"bool", Boxed<bool>(corlib.boolean, true), corlib.boolean},
        {"double", Boxed<double>(corlib.double_class, 0.1), corlib.double_class},
        {"float", Boxed<float>(corlib.single, 0.1f), corlib.single},
        {"int", Boxed<int32_t>(corlib.int32, -7), corlib.int32},
        {"small long", Boxed<int64_t>(corlib.int64, 7), corlib.int64},
        {"long", Boxed<int64_t>(corlib.int64, -5'000'000'000LL), corlib.int64},
    };
    LocalNotification* notification = NewNotification();
    zarvik::Hashtable* info = zarvik::new_hashtable();
    zarvik::ArrayList* list = zarvik::new_array_list();
    for (const Case& c : cases)
    {
        zarvik::Hashtable_Add(info, Key(c.key), c.box);
        // The same box goes into the table and the list, at the same index as in the cases, so one
        // loop can check both.
        zarvik::ArrayList_Add(list, c.box);
    }
    zarvik::Hashtable_Add(info, Key("list"), list);
    LocalNotification_set_userInfo(notification, info, nullptr);
    zarvik::Hashtable* back = LocalNotification_get_userInfo(notification, nullptr);
    ASSERT_NE(back, nullptr);
    auto* listBack = reinterpret_cast<zarvik::ArrayList*>(zarvik::Hashtable_get_Item(back, Key("list")));
    ASSERT_NE(listBack, nullptr);
    // A shorter list would put later values at the wrong index, so the test stops here if one is
    // lost.
    ASSERT_EQ(zarvik::ArrayList_get_Count(listBack), int32_t(std::size(cases)));
    // The boxed number as a wide real, by its kind.
    const auto number = [&corlib](ZarvikObject* box) -> long double
    {
        if (box->klass == corlib.boolean)
            return Unboxed<bool>(box);
        if (box->klass == corlib.double_class)
            return Unboxed<double>(box);
        if (box->klass == corlib.single)
            return Unboxed<float>(box);
        if (box->klass == corlib.int32)
            return Unboxed<int32_t>(box);
        return Unboxed<int64_t>(box);
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        for (ZarvikObject* read :
             {zarvik::Hashtable_get_Item(back, Key(c.key)), zarvik::ArrayList_get_Item(listBack, int32_t(i))})
        {
            ASSERT_NE(read, nullptr) << c.key;
            // The kind is compared apart from the value, because comparing as wide reals alone
            // would accept an int 7 for a long 7.
            EXPECT_EQ(read->klass, c.kind) << c.key << " came back as " << zarvik_class_get_name(read->klass);
            EXPECT_EQ(number(read), number(c.box)) << c.key << ": the same value";
        }
    }
    LocalNotification_Finalize(notification, nullptr);
}

// Each refused table breaks a different rule: a key that isn't text, a byte list with something
// else in it, and a table that contains itself. A valid one is stored first so the test can see
// whether a refusal damages it.
TEST_F(IOSServicesTest, UserInfoThatCannotBeStoredIsRefusedWithAClearError)
{
    const zarvik::Corlib& corlib = zarvik::corlib();
    LocalNotification* notification = NewNotification();
    zarvik::Hashtable* good = zarvik::new_hashtable();
    zarvik::Hashtable_Add(good, Key("kept"), Key("yes"));
    LocalNotification_set_userInfo(notification, good, nullptr);

    zarvik::Hashtable* numberKey = zarvik::new_hashtable();
    zarvik::Hashtable_Add(numberKey, Boxed<int32_t>(corlib.int32, 1), Key("one"));
    zarvik::Hashtable* mixedBytes = zarvik::new_hashtable();
    zarvik::ArrayList* list = zarvik::new_array_list();
    zarvik::ArrayList_Add(list, Boxed<uint8_t>(corlib.byte, 1));
    zarvik::ArrayList_Add(list, Key("two"));
    zarvik::Hashtable_Add(mixedBytes, Key("data"), list);
    // A table that holds itself has no end.
    zarvik::Hashtable* itself = zarvik::new_hashtable();
    // Following this entry leads back to the same table, so a conversion without a stop would
    // never finish.
    zarvik::Hashtable_Add(itself, Key("me"), itself);
    for (zarvik::Hashtable* bad : {numberKey, mixedBytes, itself})
        EXPECT_EQ(ManagedExceptionRaisedBy([&] { LocalNotification_set_userInfo(notification, bad, nullptr); }),
                  "KovexException: Invalid key/value type.");
    // A refused table must leave no partial result: the old value is still complete after three
    // failed attempts.
    EXPECT_EQ(LocalNotificationOf(notification)->userInfo["kept"].text(), "yes") << "what was stored stays";

    // Null isn't an error, unlike the tables above: it removes the stored user info.
    LocalNotification_set_userInfo(notification, nullptr, nullptr);
    EXPECT_TRUE(LocalNotificationOf(notification)->userInfo.isNull());
    LocalNotification_Finalize(notification, nullptr);
}

// The record is built from a payload and attached by hand, as no constructor runs for these
// objects here. The "aps" entry is left out of the user info, so three keys in the payload give
// two in the table.
TEST_F(IOSServicesTest, ARemoteNotificationsOtherKeysReadAsItsUserInfo)
{
    auto* remote = reinterpret_cast<RemoteNotification*>(zarvik_object_new(RemoteNotification::zarvik_class));
    AttachRemoteNotificationRecord(
        remote, MakeRemoteNotificationRecord(
                    Value::dict({{"aps", Value::dict({{"alert", "New video"}})}, {"video", 42}, {"from", "Mina"}})));
    zarvik::Hashtable* info = RemoteNotification_get_userInfo(remote, nullptr);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(zarvik::Hashtable_get_Count(info), 2);
    EXPECT_EQ(Unboxed<int32_t>(zarvik::Hashtable_get_Item(info, Key("video"))), 42);
    EXPECT_EQ(FromText(reinterpret_cast<ZarvikString*>(zarvik::Hashtable_get_Item(info, Key("from")))), "Mina");

    auto* plain = reinterpret_cast<RemoteNotification*>(zarvik_object_new(RemoteNotification::zarvik_class));
    // With "aps" as the only key nothing is left over, and a script gets a table it can use
    // without a null check. A local notification with nothing set answers null instead.
    AttachRemoteNotificationRecord(plain, MakeRemoteNotificationRecord(Value::dict({{"aps", Value::dict()}})));
    zarvik::Hashtable* none = RemoteNotification_get_userInfo(plain, nullptr);
    ASSERT_NE(none, nullptr) << "an empty table, not null";
    EXPECT_EQ(zarvik::Hashtable_get_Count(none), 0);
    RemoteNotification_Finalize(remote, nullptr);
    RemoteNotification_Finalize(plain, nullptr);
}
}
}
