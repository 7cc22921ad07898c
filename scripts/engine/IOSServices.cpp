#include "scripts/engine/IOSServices.h"

#include <ctime>
#include <optional>

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
namespace
{
KOVEX_ICALL(kDestroyBanner, "KovexEngine.iOS.ADBannerView::Native_DestroyBanner(System.IntPtr)", void (*)(void*));
KOVEX_ICALL(kDestroyInterstitial, "KovexEngine.iOS.ADInterstitialAd::Native_DestroyInterstitial(System.IntPtr)",
            void (*)(void*));

#define LN_KEY(name, args) "KovexEngine.iOS.LocalNotification::" name "(" args ")"
KOVEX_ICALL(kLnInitWrapper, LN_KEY("InitWrapper", ""), void (*)(LocalNotification*));
KOVEX_ICALL(kLnDestroy, LN_KEY("Destroy", ""), void (*)(LocalNotification*));
KOVEX_ICALL(kLnGetFireDate, LN_KEY("GetFireDate", ""), double (*)(LocalNotification*));
KOVEX_ICALL(kLnSetFireDate, LN_KEY("SetFireDate", "System.Double"), void (*)(LocalNotification*, double));
KOVEX_ICALL(kLnGetTimeZone, LN_KEY("get_timeZone", ""), ZarvikString* (*)(LocalNotification*));
KOVEX_ICALL(kLnSetTimeZone, LN_KEY("set_timeZone", "System.String"), void (*)(LocalNotification*, ZarvikString*));
KOVEX_ICALL(kLnGetRepeatInterval, LN_KEY("get_repeatInterval", ""), int32_t (*)(LocalNotification*));
KOVEX_ICALL(kLnSetRepeatInterval, LN_KEY("set_repeatInterval", "KovexEngine.iOS.CalendarUnit"),
            void (*)(LocalNotification*, int32_t));
KOVEX_ICALL(kLnGetRepeatCalendar, LN_KEY("get_repeatCalendar", ""), int32_t (*)(LocalNotification*));
KOVEX_ICALL(kLnSetRepeatCalendar, LN_KEY("set_repeatCalendar", "KovexEngine.iOS.CalendarIdentifier"),
            void (*)(LocalNotification*, int32_t));
KOVEX_ICALL(kLnGetAlertBody, LN_KEY("get_alertBody", ""), ZarvikString* (*)(LocalNotification*));
KOVEX_ICALL(kLnSetAlertBody, LN_KEY("set_alertBody", "System.String"), void (*)(LocalNotification*, ZarvikString*));
KOVEX_ICALL(kLnGetAlertAction, LN_KEY("get_alertAction", ""), ZarvikString* (*)(LocalNotification*));
KOVEX_ICALL(kLnSetAlertAction, LN_KEY("set_alertAction", "System.String"), void (*)(LocalNotification*, ZarvikString*));
KOVEX_ICALL(kLnGetHasAction, LN_KEY("get_hasAction", ""), bool (*)(LocalNotification*));
KOVEX_ICALL(kLnSetHasAction, LN_KEY("set_hasAction", "System.Boolean"), void (*)(LocalNotification*, bool));
KOVEX_ICALL(kLnGetAlertLaunchImage, LN_KEY("get_alertLaunchImage", ""), ZarvikString* (*)(LocalNotification*));
KOVEX_ICALL(kLnSetAlertLaunchImage, LN_KEY("set_alertLaunchImage", "System.String"),
            void (*)(LocalNotification*, ZarvikString*));
KOVEX_ICALL(kLnGetBadge, LN_KEY("get_applicationIconBadgeNumber", ""), int32_t (*)(LocalNotification*));
KOVEX_ICALL(kLnSetBadge, LN_KEY("set_applicationIconBadgeNumber", "System.Int32"),
            void (*)(LocalNotification*, int32_t));
KOVEX_ICALL(kLnGetSoundName, LN_KEY("get_soundName", ""), ZarvikString* (*)(LocalNotification*));
KOVEX_ICALL(kLnSetSoundName, LN_KEY("set_soundName", "System.String"), void (*)(LocalNotification*, ZarvikString*));
KOVEX_ICALL(kLnDefaultSoundName, LN_KEY("get_defaultSoundName", ""), ZarvikString* (*)());
KOVEX_ICALL(kLnGetUserInfo, LN_KEY("get_userInfo", ""), zarvik::Hashtable* (*)(LocalNotification*));
KOVEX_ICALL(kLnSetUserInfo, LN_KEY("set_userInfo", "System.Collections.IDictionary"),
            void (*)(LocalNotification*, zarvik::Hashtable*));
#undef LN_KEY
#define RN_KEY(name) "KovexEngine.iOS.RemoteNotification::" name "()"
KOVEX_ICALL(kRnAlertBody, RN_KEY("get_alertBody"), ZarvikString* (*)(RemoteNotification*));
KOVEX_ICALL(kRnHasAction, RN_KEY("get_hasAction"), bool (*)(RemoteNotification*));
KOVEX_ICALL(kRnBadge, RN_KEY("get_applicationIconBadgeNumber"), int32_t (*)(RemoteNotification*));
KOVEX_ICALL(kRnSoundName, RN_KEY("get_soundName"), ZarvikString* (*)(RemoteNotification*));
KOVEX_ICALL(kRnDestroy, RN_KEY("Destroy"), void (*)(RemoteNotification*));
KOVEX_ICALL(kRnUserInfo, RN_KEY("get_userInfo"), zarvik::Hashtable* (*)(RemoteNotification*));
#undef RN_KEY

constexpr int64_t kIOSTicksPerSecond = 10'000'000;
ZarvikClass* g_AdEventDelegates[5] = {};

void FireEvent(ZarvikDelegate* handler)
{
    if (handler != nullptr)
        zarvik::DelegateInvoke<void>(handler);
}

// A finaliser's protected region: the release, then System.Object's
// finaliser (nothing), then the region's exception if any.
template <class Release>
void FinalizeWith(Release release)
{
    std::optional<zarvik::ManagedException> raised;
    try
    {
        release();
    }
    catch (const zarvik::ManagedException& exception)
    {
        raised.emplace(exception);
    }
    if (raised)
        throw *raised;
}

// DateTime.ToUniversalTime: a UTC date is kept; local and unspecified dates
// are read in the device's time zone.
int64_t UniversalTicks(zarvik::DateTime date)
{
    const int64_t ticks = zarvik::date_time_ticks(date);
    if (zarvik::date_time_kind(date) == zarvik::DateTimeKind::Utc)
        return ticks;
    zarvik::DateTime epoch{};
    zarvik::date_time_from_parts(1970, 1, 1, 0, 0, 0, zarvik::DateTimeKind::Utc, epoch);
    const int64_t wallSeconds = (ticks - zarvik::date_time_ticks(epoch)) / kIOSTicksPerSecond;
    std::time_t probe = static_cast<std::time_t>(wallSeconds);
    std::tm broken{};
    gmtime_r(&probe, &broken);
    broken.tm_isdst = -1;
    const std::time_t utc = std::mktime(&broken);
    return ticks + (static_cast<int64_t>(utc) - wallSeconds) * kIOSTicksPerSecond;
}
}

ADBannerViewStatics& ADBannerView_Statics()
{
    return *zarvik::Statics<ADBannerViewStatics>(ADBannerView::zarvik_class);
}

ADInterstitialAdStatics& ADInterstitialAd_Statics()
{
    return *zarvik::Statics<ADInterstitialAdStatics>(ADInterstitialAd::zarvik_class);
}

ZarvikClass* AdEventDelegateClass(int index)
{
    return index >= 0 && index < 5 ? g_AdEventDelegates[index] : nullptr;
}

void AdEventDelegate_ctor(AdEventDelegate* self, ZarvikObject* target, void* method, const ZarvikMethod*)
{
    zarvik::DelegateCtor(self, target, static_cast<const ZarvikMethod*>(method));
}

void AdEventDelegate_Invoke(AdEventDelegate* self, const ZarvikMethod*)
{
    zarvik::DelegateInvoke<void>(self);
}

void ADBannerView_FireBannerWasClicked(ZarvikObject*, const ZarvikMethod*)
{
    FireEvent(ADBannerView_Statics().onBannerWasClicked);
}
void ADBannerView_FireBannerWasLoaded(ZarvikObject*, const ZarvikMethod*)
{
    FireEvent(ADBannerView_Statics().onBannerWasLoaded);
}
void ADBannerView_FireBannerFailedToLoad(ZarvikObject*, const ZarvikMethod*)
{
    FireEvent(ADBannerView_Statics().onBannerFailedToLoad);
}
void ADBannerView_Finalize(ADBannerView* self, const ZarvikMethod*)
{
    FinalizeWith(
        [self]
        {
            zarvik::ClassInit(ADBannerView::zarvik_class);
            kDestroyBanner.Get()(zarvik::NullCheck(self)->m_Ptr);
        });
}

void ADInterstitialAd_FireInterstitialWasLoaded(ZarvikObject*, const ZarvikMethod*)
{
    FireEvent(ADInterstitialAd_Statics().onInterstitialWasLoaded);
}
void ADInterstitialAd_FireInterstitialWasViewed(ZarvikObject*, const ZarvikMethod*)
{
    FireEvent(ADInterstitialAd_Statics().onInterstitialWasViewed);
}
void ADInterstitialAd_Finalize(ADInterstitialAd* self, const ZarvikMethod*)
{
    FinalizeWith(
        [self]
        {
            zarvik::ClassInit(ADInterstitialAd::zarvik_class);
            kDestroyInterstitial.Get()(zarvik::NullCheck(self)->m_Ptr);
        });
}

int64_t LocalNotification_ReferenceDateTicks()
{
    return zarvik::Statics<LocalNotificationStatics>(LocalNotification::zarvik_class)->s_ReferenceDateTicks;
}

namespace
{
void LocalNotification_cctor(ZarvikObject*, const ZarvikMethod*)
{
    // Written directly: asking for the statics here would wait for this
    // very constructor.
    zarvik::DateTime reference{};
    zarvik::date_time_from_parts(2001, 1, 1, 0, 0, 0, zarvik::DateTimeKind::Utc, reference);
    static_cast<LocalNotificationStatics*>(LocalNotification::zarvik_class->static_fields)->s_ReferenceDateTicks =
        zarvik::date_time_ticks(reference);
}
}

void LocalNotification_ctor(LocalNotification* self, const ZarvikMethod*)
{
    kLnInitWrapper.Get()(zarvik::NullCheck(self));
}

void LocalNotification_Finalize(LocalNotification* self, const ZarvikMethod*)
{
    FinalizeWith([self] { kLnDestroy.Get()(zarvik::NullCheck(self)); });
}

zarvik::DateTime LocalNotification_get_fireDate(LocalNotification* self, const ZarvikMethod*)
{
    const double seconds = kLnGetFireDate.Get()(self);
    const int64_t ticks = LocalNotification_ReferenceDateTicks() +
                          static_cast<int64_t>(seconds * static_cast<double>(kIOSTicksPerSecond));
    return zarvik::date_time_make(ticks, zarvik::DateTimeKind::Unspecified);
}

void LocalNotification_set_fireDate(LocalNotification* self, zarvik::DateTime date, const ZarvikMethod*)
{
    const double seconds = static_cast<double>(UniversalTicks(date) - LocalNotification_ReferenceDateTicks()) /
                           static_cast<double>(kIOSTicksPerSecond);
    kLnSetFireDate.Get()(self, seconds);
}

ZarvikString* LocalNotification_get_timeZone(LocalNotification* self, const ZarvikMethod*)
{
    return kLnGetTimeZone.Get()(self);
}
void LocalNotification_set_timeZone(LocalNotification* self, ZarvikString* value, const ZarvikMethod*)
{
    kLnSetTimeZone.Get()(self, value);
}
int32_t LocalNotification_get_repeatInterval(LocalNotification* self, const ZarvikMethod*)
{
    return kLnGetRepeatInterval.Get()(self);
}
void LocalNotification_set_repeatInterval(LocalNotification* self, int32_t value, const ZarvikMethod*)
{
    kLnSetRepeatInterval.Get()(self, value);
}
int32_t LocalNotification_get_repeatCalendar(LocalNotification* self, const ZarvikMethod*)
{
    return kLnGetRepeatCalendar.Get()(self);
}
void LocalNotification_set_repeatCalendar(LocalNotification* self, int32_t value, const ZarvikMethod*)
{
    kLnSetRepeatCalendar.Get()(self, value);
}
ZarvikString* LocalNotification_get_alertBody(LocalNotification* self, const ZarvikMethod*)
{
    return kLnGetAlertBody.Get()(self);
}
void LocalNotification_set_alertBody(LocalNotification* self, ZarvikString* value, const ZarvikMethod*)
{
    kLnSetAlertBody.Get()(self, value);
}
ZarvikString* LocalNotification_get_alertAction(LocalNotification* self, const ZarvikMethod*)
{
    return kLnGetAlertAction.Get()(self);
}
void LocalNotification_set_alertAction(LocalNotification* self, ZarvikString* value, const ZarvikMethod*)
{
    kLnSetAlertAction.Get()(self, value);
}
bool LocalNotification_get_hasAction(LocalNotification* self, const ZarvikMethod*)
{
    return kLnGetHasAction.Get()(self);
}
void LocalNotification_set_hasAction(LocalNotification* self, bool value, const ZarvikMethod*)
{
    kLnSetHasAction.Get()(self, value);
}
ZarvikString* LocalNotification_get_alertLaunchImage(LocalNotification* self, const ZarvikMethod*)
{
    return kLnGetAlertLaunchImage.Get()(self);
}
void LocalNotification_set_alertLaunchImage(LocalNotification* self, ZarvikString* value, const ZarvikMethod*)
{
    kLnSetAlertLaunchImage.Get()(self, value);
}
int32_t LocalNotification_get_applicationIconBadgeNumber(LocalNotification* self, const ZarvikMethod*)
{
    return kLnGetBadge.Get()(self);
}
void LocalNotification_set_applicationIconBadgeNumber(LocalNotification* self, int32_t value, const ZarvikMethod*)
{
    kLnSetBadge.Get()(self, value);
}
ZarvikString* LocalNotification_get_soundName(LocalNotification* self, const ZarvikMethod*)
{
    return kLnGetSoundName.Get()(self);
}
void LocalNotification_set_soundName(LocalNotification* self, ZarvikString* value, const ZarvikMethod*)
{
    kLnSetSoundName.Get()(self, value);
}
zarvik::Hashtable* LocalNotification_get_userInfo(LocalNotification* self, const ZarvikMethod*)
{
    return kLnGetUserInfo.Get()(self);
}
void LocalNotification_set_userInfo(LocalNotification* self, zarvik::Hashtable* value, const ZarvikMethod*)
{
    kLnSetUserInfo.Get()(self, value);
}
ZarvikString* LocalNotification_get_defaultSoundName(ZarvikObject*, const ZarvikMethod*)
{
    return kLnDefaultSoundName.Get()();
}

ZarvikString* RemoteNotification_get_alertBody(RemoteNotification* self, const ZarvikMethod*)
{
    return kRnAlertBody.Get()(self);
}
bool RemoteNotification_get_hasAction(RemoteNotification* self, const ZarvikMethod*)
{
    return kRnHasAction.Get()(self);
}
int32_t RemoteNotification_get_applicationIconBadgeNumber(RemoteNotification* self, const ZarvikMethod*)
{
    return kRnBadge.Get()(self);
}
ZarvikString* RemoteNotification_get_soundName(RemoteNotification* self, const ZarvikMethod*)
{
    return kRnSoundName.Get()(self);
}
zarvik::Hashtable* RemoteNotification_get_userInfo(RemoteNotification* self, const ZarvikMethod*)
{
    return kRnUserInfo.Get()(self);
}
void RemoteNotification_Finalize(RemoteNotification* self, const ZarvikMethod*)
{
    FinalizeWith([self] { kRnDestroy.Get()(zarvik::NullCheck(self)); });
}

void RegisterIOSServices(ZarvikImage* image)
{
    // The user info's tables and lists.
    zarvik::object_collection_classes();
    const char* const ios = "KovexEngine.iOS";
    const char* const delegateNames[5] = {"BannerWasClickedDelegate", "BannerWasLoadedDelegate",
                                          "BannerFailedToLoadDelegate", "InterstitialWasLoadedDelegate",
                                          "InterstitialWasViewedDelegate"};
    for (int i = 0; i < 5; ++i)
        g_AdEventDelegates[i] =
            zarvik::ClassDef<AdEventDelegate>(image, ios, delegateNames[i], zarvik::corlib().multicast_delegate)
                .flags(kZarvikClassSealed)
                .method<&AdEventDelegate_ctor>(".ctor")
                .method<&AdEventDelegate_Invoke>("Invoke")
                .done();
    zarvik::ClassDef<ADBannerView>(image, ios, "ADBannerView")
        .flags(kZarvikClassSealed)
        .field("m_Ptr", &ADBannerView::m_Ptr, kZarvikFieldPrivate)
        .static_field("onBannerWasClicked", &ADBannerViewStatics::onBannerWasClicked, kZarvikFieldPrivate)
        .static_field("onBannerWasLoaded", &ADBannerViewStatics::onBannerWasLoaded, kZarvikFieldPrivate)
        .static_field("onBannerFailedToLoad", &ADBannerViewStatics::onBannerFailedToLoad, kZarvikFieldPrivate)
        .static_method<&ADBannerView_FireBannerWasClicked>("FireBannerWasClicked")
        .static_method<&ADBannerView_FireBannerWasLoaded>("FireBannerWasLoaded")
        .static_method<&ADBannerView_FireBannerFailedToLoad>("FireBannerFailedToLoad")
        .virtual_method<&ADBannerView_Finalize>("Finalize")
        .done();
    zarvik::ClassDef<ADInterstitialAd>(image, ios, "ADInterstitialAd")
        .flags(kZarvikClassSealed)
        .field("m_Ptr", &ADInterstitialAd::m_Ptr, kZarvikFieldPrivate)
        .static_field("onInterstitialWasLoaded", &ADInterstitialAdStatics::onInterstitialWasLoaded, kZarvikFieldPrivate)
        .static_field("onInterstitialWasViewed", &ADInterstitialAdStatics::onInterstitialWasViewed, kZarvikFieldPrivate)
        .static_method<&ADInterstitialAd_FireInterstitialWasLoaded>("FireInterstitialWasLoaded")
        .static_method<&ADInterstitialAd_FireInterstitialWasViewed>("FireInterstitialWasViewed")
        .virtual_method<&ADInterstitialAd_Finalize>("Finalize")
        .done();
    zarvik::register_enum(image, ios, "CalendarUnit", zarvik::corlib().int32);
    zarvik::register_enum(image, ios, "CalendarIdentifier", zarvik::corlib().int32);
    zarvik::ClassDef<LocalNotification>(image, ios, "LocalNotification")
        .flags(kZarvikClassSealed)
        .field("m_Ptr", &LocalNotification::m_Ptr, kZarvikFieldPrivate)
        .static_field("s_ReferenceDateTicks", &LocalNotificationStatics::s_ReferenceDateTicks, kZarvikFieldPrivate)
        .static_method<&LocalNotification_cctor>(".cctor")
        .method<&LocalNotification_ctor>(".ctor")
        .virtual_method<&LocalNotification_Finalize>("Finalize")
        .method<&LocalNotification_get_fireDate>("get_fireDate")
        .method<&LocalNotification_set_fireDate>("set_fireDate")
        .method<&LocalNotification_get_timeZone>("get_timeZone")
        .method<&LocalNotification_set_timeZone>("set_timeZone")
        .method<&LocalNotification_get_repeatInterval>("get_repeatInterval")
        .method<&LocalNotification_set_repeatInterval>("set_repeatInterval")
        .method<&LocalNotification_get_repeatCalendar>("get_repeatCalendar")
        .method<&LocalNotification_set_repeatCalendar>("set_repeatCalendar")
        .method<&LocalNotification_get_alertBody>("get_alertBody")
        .method<&LocalNotification_set_alertBody>("set_alertBody")
        .method<&LocalNotification_get_alertAction>("get_alertAction")
        .method<&LocalNotification_set_alertAction>("set_alertAction")
        .method<&LocalNotification_get_hasAction>("get_hasAction")
        .method<&LocalNotification_set_hasAction>("set_hasAction")
        .method<&LocalNotification_get_alertLaunchImage>("get_alertLaunchImage")
        .method<&LocalNotification_set_alertLaunchImage>("set_alertLaunchImage")
        .method<&LocalNotification_get_applicationIconBadgeNumber>("get_applicationIconBadgeNumber")
        .method<&LocalNotification_set_applicationIconBadgeNumber>("set_applicationIconBadgeNumber")
        .method<&LocalNotification_get_soundName>("get_soundName")
        .method<&LocalNotification_set_soundName>("set_soundName")
        .method<&LocalNotification_get_userInfo>("get_userInfo")
        .method<&LocalNotification_set_userInfo>("set_userInfo")
        .static_method<&LocalNotification_get_defaultSoundName>("get_defaultSoundName")
        .done();
    zarvik::ClassDef<RemoteNotification>(image, ios, "RemoteNotification")
        .flags(kZarvikClassSealed)
        .field("m_Ptr", &RemoteNotification::m_Ptr, kZarvikFieldPrivate)
        .method<&RemoteNotification_get_alertBody>("get_alertBody")
        .method<&RemoteNotification_get_hasAction>("get_hasAction")
        .method<&RemoteNotification_get_applicationIconBadgeNumber>("get_applicationIconBadgeNumber")
        .method<&RemoteNotification_get_soundName>("get_soundName")
        .method<&RemoteNotification_get_userInfo>("get_userInfo")
        .virtual_method<&RemoteNotification_Finalize>("Finalize")
        .done();
}
}
