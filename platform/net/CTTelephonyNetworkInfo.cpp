/*
 * Reports the radio technology only while the status is readable, reachable and over cellular, and
 * an empty string otherwise.
 */
#include "platform/net/CTTelephonyNetworkInfo.h"

#include "platform/net/SCNetworkReachability.h"

std::string CTTelephonyNetworkInfo::currentRadioAccessTechnology() const {
    const NetworkStatus status = NetworkReachability::statusSource()->currentStatus();
    return status.readable && status.reachable && status.viaWWAN ? status.radioAccessTechnology : std::string();
}
