// The network kind of Utils, read from reachability and the cellular radio
// as the screens expect it: 0 none, 1 Wi-Fi, 2 a mobile network.

#include "app/service/Utils.h"
#include "platform/foundation/NSString.h"
#include "platform/net/CTTelephonyNetworkInfo.h"
#include "platform/net/SCNetworkReachability.h"
#include "platform/uikit/UIDevice.h"

int Utils::isConnectionAvailable() {
    SCNetworkReachabilityFlags flags = 0;
    // Unreadable flags and an unreachable network give the same answer, so a caller can't tell
    // them apart.
    if (!NetworkReachability::getFlags(&flags)) return kNetworkKindNone;
    if (!(flags & kSCNetworkReachabilityFlagsReachable)) return kNetworkKindNone;

    // The kind is settled in steps, and a later step overrides an earlier one; the order of the
    // tests therefore matters.
    std::string kind = (flags & kSCNetworkReachabilityFlagsConnectionRequired) ? "" : "WIFI";
    // A connection that the system brings up by itself, on demand or on traffic, counts as present
    // as long as the user needn't step in.
    if ((flags & (kSCNetworkReachabilityFlagsConnectionOnDemand | kSCNetworkReachabilityFlagsConnectionOnTraffic)) &&
        !(flags & kSCNetworkReachabilityFlagsInterventionRequired))
        kind = "WIFI";
    if (flags & kSCNetworkReachabilityFlagsIsWWAN) {
        if (NSString::intValue(UIDevice::currentDevice()->systemVersion()) >= 7) {
            // From system version 7 on, the radio technology names the generation; whatever is
            // neither LTE, Edge nor GPRS, but is named, counts as "3G".
            const std::string radio = CTTelephonyNetworkInfo().currentRadioAccessTechnology();
            if (radio == CTRadioAccessTechnologyLTE) kind = "4G";
            else if (radio == CTRadioAccessTechnologyEdge || radio == CTRadioAccessTechnologyGPRS) kind = "2G";
            else if (!radio.empty()) kind = "3G";
        } else if ((flags & kSCNetworkReachabilityFlagsTransientConnection) &&
                   (flags & kSCNetworkReachabilityFlagsReachable)) {
            kind = (flags & kSCNetworkReachabilityFlagsConnectionRequired) ? "2G" : "3G";
        }
    }
    if (kind.empty()) kind = "WWAN";
    // The generations matter only up to here: all mobile texts give one result, and "WIFI" is the
    // one text left for the other.
    return (kind == "2G" || kind == "3G" || kind == "4G" || kind == "WWAN") ? kNetworkKindMobile : kNetworkKindWiFi;
}
