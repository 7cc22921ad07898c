/*
 * Carries ad events from the engine to managed handlers, releases native objects from finalisers,
 * and converts notification fire dates between class library ticks and engine seconds. The Fire
 * methods read a delegate from their class's statics and invoke it if one is set. The finalisers
 * share one wrapper that lets a managed exception out after the release has ended. Fire dates are
 * measured from a tick count that the LocalNotification class constructor stores, so both date
 * accessors depend on it. RegisterIOSServices sets up the classes and fills the delegate table.
 */
#include "scripts/engine/IOSServices.h"

#include <ctime>
#include <optional>

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
namespace
{
constexpr int64_t kIOSTicksPerSecond = 10'000'000;
// Filled by RegisterIOSServices and read through AdEventDelegateClass; the entries are null until
// then.
ZarvikClass* g_AdEventDelegates[5] = {};

void FireEvent(ZarvikDelegate* handler)
{
    // A null field means no handler is attached, so the event is dropped without an error.
    if (handler != nullptr)
        zarvik::DelegateInvoke<void>(handler);
}

// A finaliser's protected region: the release, then System.Object's
// finaliser (nothing), then the region's exception if any.
template <class Release>
void FinalizeWith(Release release)
{
    // The exception is copied out of the handler and thrown again after it, so the throw happens
    // outside the catch block. Other C++ exception types are not caught here and leave at once.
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
    // The zone offset is found by reading the same wall clock twice, once as UTC and once as local
    // time. With a device two hours ahead of UTC, 12:00 local gives wallSeconds for 12:00 UTC,
    // mktime answers 10:00 UTC, and the difference of -7200 seconds takes 72,000,000,000 ticks off
    // the date.
    zarvik::DateTime epoch{};
    zarvik::date_time_from_parts(1970, 1, 1, 0, 0, 0, zarvik::DateTimeKind::Utc, epoch);
    const int64_t wallSeconds = (ticks - zarvik::date_time_ticks(epoch)) / kIOSTicksPerSecond;
    std::time_t probe = static_cast<std::time_t>(wallSeconds);
    std::tm broken{};
    // gmtime_r only splits the seconds into calendar fields; localtime_r would apply the zone here
    // and mktime would then undo it, leaving an offset of zero.
    gmtime_r(&probe, &broken);
    // gmtime_r sets this to 0, which would make mktime read summer dates as standard time. A
    // negative value lets it work out daylight saving for that date.
    broken.tm_isdst = -1;
    const std::time_t utc = std::mktime(&broken);
    // The offset is added to the original ticks, not to wallSeconds, so the fraction of a second
    // lost in the division is kept.
    return ticks + (static_cast<int64_t>(utc) - wallSeconds) * kIOSTicksPerSecond;
}
}

#include "scripts/engine/ADBannerView.bindings.inc"
#include "scripts/engine/ADInterstitialAd.bindings.inc"
#include "scripts/engine/BannerFailedToLoadDelegate.bindings.inc"
#include "scripts/engine/BannerWasClickedDelegate.bindings.inc"
#include "scripts/engine/BannerWasLoadedDelegate.bindings.inc"
#include "scripts/engine/InterstitialWasLoadedDelegate.bindings.inc"
#include "scripts/engine/InterstitialWasViewedDelegate.bindings.inc"
#include "scripts/engine/LocalNotification.bindings.inc"
#include "scripts/engine/RemoteNotification.bindings.inc"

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
    // Gives null for an index outside the table, and for a valid one before registration.
    return index >= 0 && index < 5 ? g_AdEventDelegates[index] : nullptr;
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
            // Class initialisation and the null check run inside the protected region, so a
            // managed exception from either takes the same path as one from the release itself.
            zarvik::ClassInit(ADBannerView::zarvik_class);
            ADBannerView_Native_DestroyBanner(zarvik::NullCheck(self)->m_Ptr);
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
            ADInterstitialAd_Native_DestroyInterstitial(zarvik::NullCheck(self)->m_Ptr);
        });
}

int64_t LocalNotification_ReferenceDateTicks()
{
    // Goes through the statics accessor, unlike the class constructor below, so the constructor
    // has stored the value before it is read.
    return zarvik::Statics<LocalNotificationStatics>(LocalNotification::zarvik_class)->s_ReferenceDateTicks;
}

void LocalNotification_cctor(ZarvikObject*, const ZarvikMethod*)
{
    // Written directly: asking for the statics here would wait for this
    // very constructor.
    zarvik::DateTime reference{};
    zarvik::date_time_from_parts(2001, 1, 1, 0, 0, 0, zarvik::DateTimeKind::Utc, reference);
    static_cast<LocalNotificationStatics*>(LocalNotification::zarvik_class->static_fields)->s_ReferenceDateTicks =
        zarvik::date_time_ticks(reference);
}

void LocalNotification_ctor(LocalNotification* self, const ZarvikMethod*)
{
    LocalNotification_InitWrapper(zarvik::NullCheck(self));
}

void LocalNotification_Finalize(LocalNotification* self, const ZarvikMethod*)
{
    FinalizeWith([self] { LocalNotification_Destroy(zarvik::NullCheck(self)); });
}

zarvik::DateTime LocalNotification_get_fireDate(LocalNotification* self, const ZarvikMethod*)
{
    const double seconds = LocalNotification_GetFireDate(self);
    // The cast drops anything finer than one tick: 1.5 seconds adds 15,000,000 ticks. No zone
    // conversion is made, so the ticks count in UTC although the date is marked Unspecified.
    const int64_t ticks = LocalNotification_ReferenceDateTicks() +
                          static_cast<int64_t>(seconds * static_cast<double>(kIOSTicksPerSecond));
    return zarvik::date_time_make(ticks, zarvik::DateTimeKind::Unspecified);
}

void LocalNotification_set_fireDate(LocalNotification* self, zarvik::DateTime date, const ZarvikMethod*)
{
    // The subtraction is done on integers and only the difference becomes a double, which keeps
    // more precision than converting two large tick counts first. A UTC date of 1 January 2001
    // 00:01:30 differs by 900,000,000 ticks and gives 90.0; earlier dates than the reference give
    // negative seconds.
    const double seconds = static_cast<double>(UniversalTicks(date) - LocalNotification_ReferenceDateTicks()) /
                           static_cast<double>(kIOSTicksPerSecond);
    LocalNotification_SetFireDate(self, seconds);
}

void RemoteNotification_Finalize(RemoteNotification* self, const ZarvikMethod*)
{
    FinalizeWith([self] { RemoteNotification_Destroy(zarvik::NullCheck(self)); });
}

void RegisterIOSServices(ZarvikImage* image)
{
    // The user info's tables and lists.
    zarvik::object_collection_classes();
    // The slot numbers are the indices callers pass to AdEventDelegateClass, so reordering these
    // lines changes which class they get.
    g_AdEventDelegates[0] = DeclareBannerWasClickedDelegateClass(image);
    g_AdEventDelegates[1] = DeclareBannerWasLoadedDelegateClass(image);
    g_AdEventDelegates[2] = DeclareBannerFailedToLoadDelegateClass(image);
    g_AdEventDelegates[3] = DeclareInterstitialWasLoadedDelegateClass(image);
    g_AdEventDelegates[4] = DeclareInterstitialWasViewedDelegateClass(image);
    DeclareADBannerViewClass(image);
    RegisterADBannerViewMethods();
    DeclareADInterstitialAdClass(image);
    RegisterADInterstitialAdMethods();
    zarvik::register_enum(image, "KovexEngine.iOS", "CalendarUnit", zarvik::corlib().int32);
    zarvik::register_enum(image, "KovexEngine.iOS", "CalendarIdentifier", zarvik::corlib().int32);
    DeclareLocalNotificationClass(image);
    RegisterLocalNotificationMethods();
    DeclareRemoteNotificationClass(image);
    RegisterRemoteNotificationMethods();
}
}
