/*
 * Tests for no connection first, then Wi-Fi; whatever else is reachable counts as mobile.
 */
#include "app/frame/NetworkKind.h"

#include "platform/net/SCNetworkReachability.h"

NetworkKind currentNetworkKind() {
    if (!NetworkReachability::isReachable()) return kNetworkKindNone;
    return NetworkReachability::isReachableViaWiFi() ? kNetworkKindWiFi : kNetworkKindMobile;
}
