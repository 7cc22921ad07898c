/*
 * Gives reachability its view of the network, either worked out afresh from the system's interface
 * list on each call or held as a settable value under a lock.
 */
#include "platform/net/NetworkStatusSource.h"

#include "platform/net/SCNetworkReachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

NetworkStatus InterfaceNetworkStatusSource::statusOfInterfaces(const std::vector<Interface>& interfaces) {
    for (const auto& interface : interfaces) {
        const bool usable = (interface.flags & IFF_UP) && (interface.flags & IFF_RUNNING) &&
                            !(interface.flags & IFF_LOOPBACK) && interface.hasAddress;
        // One usable interface settles it, so the order of the list does not matter.
        if (usable) return NetworkStatus::wiFi();
    }
    return NetworkStatus::none();
}

NetworkStatus InterfaceNetworkStatusSource::currentStatus() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return NetworkStatus::unreadable();
    std::vector<Interface> interfaces;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // An entry may carry no address, and an interface has one entry per address, so its
        // link-layer entry does not count but its IPv4 or IPv6 one does.
        const int family = entry->ifa_addr ? entry->ifa_addr->sa_family : AF_UNSPEC;
        interfaces.push_back(Interface{entry->ifa_name ? entry->ifa_name : "", entry->ifa_flags,
                                       family == AF_INET || family == AF_INET6});
    }
    ::freeifaddrs(list);
    return statusOfInterfaces(interfaces);
}

NetworkStatus FixedNetworkStatusSource::currentStatus() {
    std::lock_guard lock(mutex_);
    return status_;
}

void FixedNetworkStatusSource::setStatus(NetworkStatus status) {
    {
        std::lock_guard lock(mutex_);
        status_ = std::move(status);
    }
    // Called after the lock is released, because the look it takes may come back to
    // currentStatus(), which locks the same mutex.
    NetworkReachability::statusMayHaveChanged();
}
