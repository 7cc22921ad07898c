// KovexEngine.iOS: the banner and full-screen ads of the shell, whose events
// the engine raises by calling the classes' static Fire methods by name, and
// the local and remote notifications of the device. A local notification
// keeps the native notification holder in m_Ptr from its constructor until
// its finaliser; its fire date is a date of the class library, passed to the
// engine as seconds since the device's reference date (1 January 2001 UTC).
#pragma once

#include <cstdint>

#include "platform/zarvik/DateTime.h"
#include "platform/zarvik/ManagedCode.h"
#include "platform/zarvik/ObjectCollections.h"

namespace KovexEngine
{
struct ADBannerView : ZarvikObject
{
    void* m_Ptr;
    static inline ZarvikClass* zarvik_class;
};

struct ADBannerViewStatics
{
    ZarvikDelegate* onBannerWasClicked;
    ZarvikDelegate* onBannerWasLoaded;
    ZarvikDelegate* onBannerFailedToLoad;
};

struct ADInterstitialAd : ZarvikObject
{
    void* m_Ptr;
    static inline ZarvikClass* zarvik_class;
};

struct ADInterstitialAdStatics
{
    ZarvikDelegate* onInterstitialWasLoaded;
    ZarvikDelegate* onInterstitialWasViewed;
};

// The five event delegate types: no arguments, no result.
struct AdEventDelegate : ZarvikDelegate
{
};

struct LocalNotification : ZarvikObject
{
    void* m_Ptr;
    static inline ZarvikClass* zarvik_class;
};

struct LocalNotificationStatics
{
    int64_t s_ReferenceDateTicks;
};

struct RemoteNotification : ZarvikObject
{
    void* m_Ptr;
    static inline ZarvikClass* zarvik_class;
};

ADBannerViewStatics& ADBannerView_Statics();
ADInterstitialAdStatics& ADInterstitialAd_Statics();
ZarvikClass* AdEventDelegateClass(int index); // 0..4: clicked, loaded, failed, interstitial loaded, viewed

void AdEventDelegate_ctor(AdEventDelegate* self, ZarvikObject* target, void* method, const ZarvikMethod*);
void AdEventDelegate_Invoke(AdEventDelegate* self, const ZarvikMethod*);

void ADBannerView_FireBannerWasClicked(ZarvikObject*, const ZarvikMethod*);
void ADBannerView_FireBannerWasLoaded(ZarvikObject*, const ZarvikMethod*);
void ADBannerView_FireBannerFailedToLoad(ZarvikObject*, const ZarvikMethod*);
void ADBannerView_Finalize(ADBannerView* self, const ZarvikMethod*);
void ADInterstitialAd_FireInterstitialWasLoaded(ZarvikObject*, const ZarvikMethod*);
void ADInterstitialAd_FireInterstitialWasViewed(ZarvikObject*, const ZarvikMethod*);
void ADInterstitialAd_Finalize(ADInterstitialAd* self, const ZarvikMethod*);

void LocalNotification_ctor(LocalNotification* self, const ZarvikMethod*);
void LocalNotification_Finalize(LocalNotification* self, const ZarvikMethod*);
int64_t LocalNotification_ReferenceDateTicks();
zarvik::DateTime LocalNotification_get_fireDate(LocalNotification* self, const ZarvikMethod*);
void LocalNotification_set_fireDate(LocalNotification* self, zarvik::DateTime date, const ZarvikMethod*);
ZarvikString* LocalNotification_get_timeZone(LocalNotification* self, const ZarvikMethod*);
void LocalNotification_set_timeZone(LocalNotification* self, ZarvikString* value, const ZarvikMethod*);
int32_t LocalNotification_get_repeatInterval(LocalNotification* self, const ZarvikMethod*);
void LocalNotification_set_repeatInterval(LocalNotification* self, int32_t value, const ZarvikMethod*);
int32_t LocalNotification_get_repeatCalendar(LocalNotification* self, const ZarvikMethod*);
void LocalNotification_set_repeatCalendar(LocalNotification* self, int32_t value, const ZarvikMethod*);
ZarvikString* LocalNotification_get_alertBody(LocalNotification* self, const ZarvikMethod*);
void LocalNotification_set_alertBody(LocalNotification* self, ZarvikString* value, const ZarvikMethod*);
ZarvikString* LocalNotification_get_alertAction(LocalNotification* self, const ZarvikMethod*);
void LocalNotification_set_alertAction(LocalNotification* self, ZarvikString* value, const ZarvikMethod*);
bool LocalNotification_get_hasAction(LocalNotification* self, const ZarvikMethod*);
void LocalNotification_set_hasAction(LocalNotification* self, bool value, const ZarvikMethod*);
ZarvikString* LocalNotification_get_alertLaunchImage(LocalNotification* self, const ZarvikMethod*);
void LocalNotification_set_alertLaunchImage(LocalNotification* self, ZarvikString* value, const ZarvikMethod*);
int32_t LocalNotification_get_applicationIconBadgeNumber(LocalNotification* self, const ZarvikMethod*);
void LocalNotification_set_applicationIconBadgeNumber(LocalNotification* self, int32_t value, const ZarvikMethod*);
ZarvikString* LocalNotification_get_soundName(LocalNotification* self, const ZarvikMethod*);
void LocalNotification_set_soundName(LocalNotification* self, ZarvikString* value, const ZarvikMethod*);
// The user info as a table of strings, numbers, dates, lists and tables.
zarvik::Hashtable* LocalNotification_get_userInfo(LocalNotification* self, const ZarvikMethod*);
void LocalNotification_set_userInfo(LocalNotification* self, zarvik::Hashtable* value, const ZarvikMethod*);
ZarvikString* LocalNotification_get_defaultSoundName(ZarvikObject*, const ZarvikMethod*);

ZarvikString* RemoteNotification_get_alertBody(RemoteNotification* self, const ZarvikMethod*);
bool RemoteNotification_get_hasAction(RemoteNotification* self, const ZarvikMethod*);
int32_t RemoteNotification_get_applicationIconBadgeNumber(RemoteNotification* self, const ZarvikMethod*);
ZarvikString* RemoteNotification_get_soundName(RemoteNotification* self, const ZarvikMethod*);
zarvik::Hashtable* RemoteNotification_get_userInfo(RemoteNotification* self, const ZarvikMethod*);
void RemoteNotification_Finalize(RemoteNotification* self, const ZarvikMethod*);

void RegisterIOSServices(ZarvikImage* image);
}
