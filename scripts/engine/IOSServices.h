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

int64_t LocalNotification_ReferenceDateTicks();

void RegisterIOSServices(ZarvikImage* image);
}

// The members of the ads, their event delegates and the notifications
// (their .bindings tables). The user info is a table of strings, numbers,
// dates, lists and tables.
#include "scripts/engine/ADBannerView.bindings.h"
#include "scripts/engine/ADInterstitialAd.bindings.h"
#include "scripts/engine/BannerFailedToLoadDelegate.bindings.h"
#include "scripts/engine/BannerWasClickedDelegate.bindings.h"
#include "scripts/engine/BannerWasLoadedDelegate.bindings.h"
#include "scripts/engine/InterstitialWasLoadedDelegate.bindings.h"
#include "scripts/engine/InterstitialWasViewedDelegate.bindings.h"
#include "scripts/engine/LocalNotification.bindings.h"
#include "scripts/engine/RemoteNotification.bindings.h"
