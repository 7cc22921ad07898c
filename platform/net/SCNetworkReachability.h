// Reachability of the default route (what the device answered for the IPv4
// zero address): its flags, in the device's bit values, and a notification
// when they change.
//
// The flags come from the process's status source (NetworkStatusSource.h):
// Wi-Fi is reachable, a cellular link is reachable via WWAN, no network is
// no flags; an unreadable source makes getFlags fail. A change is posted as
// kNetworkReachabilityChangedNotification on the main thread, with the new
// flags under "flags" of the user info: at once when an injected source
// changes, and, while the notifier runs, when a look every few seconds at
// the machine finds them changed.
#pragma once

#include "platform/net/NetworkStatusSource.h"

#include <cstdint>
#include <memory>

using SCNetworkReachabilityFlags = std::uint32_t;

enum : SCNetworkReachabilityFlags {
    kSCNetworkReachabilityFlagsTransientConnection = 1u << 0,
    kSCNetworkReachabilityFlagsReachable = 1u << 1,
    kSCNetworkReachabilityFlagsConnectionRequired = 1u << 2,
    kSCNetworkReachabilityFlagsConnectionOnTraffic = 1u << 3,
    kSCNetworkReachabilityFlagsInterventionRequired = 1u << 4,
    kSCNetworkReachabilityFlagsConnectionOnDemand = 1u << 5,
    kSCNetworkReachabilityFlagsIsLocalAddress = 1u << 16,
    kSCNetworkReachabilityFlagsIsDirect = 1u << 17,
    kSCNetworkReachabilityFlagsIsWWAN = 1u << 18,
};

inline constexpr const char* kNetworkReachabilityChangedNotification = "NetworkReachabilityChangedNotification";

class NetworkReachability {
public:
    // How often the notifier looks at the machine.
    static constexpr double kNotifierInterval = 2.0;

    // nullptr puts back the machine's interfaces. Installing counts as a change.
    static void setStatusSource(std::shared_ptr<NetworkStatusSource> source);
    static std::shared_ptr<NetworkStatusSource> statusSource();

    static SCNetworkReachabilityFlags flagsForStatus(const NetworkStatus& status);
    // False when the flags cannot be read.
    static bool getFlags(SCNetworkReachabilityFlags* flags);
    static bool isReachable();
    static bool isReachableViaWiFi();
    static bool isReachableViaWWAN();

    // Main thread.
    static void startNotifier();
    static void stopNotifier();

    // Reads the flags and posts the notification when they differ from the
    // last ones seen. Sources call it; any thread.
    static void statusMayHaveChanged();
};
