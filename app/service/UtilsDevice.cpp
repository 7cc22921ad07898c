// The device model and the Wi-Fi address of Utils.

#include "app/service/DeviceModels.h"
#include "app/service/Utils.h"
#include "platform/foundation/DebugLog.h"
#include "platform/uikit/UIDevice.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

namespace {

// This text comes back as an ordinary result when no address is found, so a caller that needs a
// real address must compare with it; the returned text is not empty in that case.
constexpr const char* kNoAddress = "an error occurred when obtaining ip address";

}  // namespace

std::optional<std::string> Utils::deviceInfo() { return deviceNameForMachine(UIDevice::currentDevice()->machine()); }

std::optional<std::string> Utils::deviceNameForMachine(std::string_view machine) { return deviceModelName(machine); }

std::string Utils::deviceIPAdress() { return deviceIPAdressOfInterface("en0"); }

std::string Utils::deviceIPAdressOfInterface(std::string_view interfaceName) {
    std::string address = kNoAddress;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
            // An interface may carry no address at all, so the pointer is tested before its family
            // is read. The family test also makes the cast to sockaddr_in below valid, and it
            // leaves IPv6 entries out.
            if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
            if (!entry->ifa_name || interfaceName != entry->ifa_name) continue;
            char text[INET_ADDRSTRLEN] = {};
            const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            if (inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text)) address = text;  // the last wins
        }
        // The list belongs to this function once getifaddrs succeeds; address holds its own copy
        // of the text, so nothing points into the list afterwards.
        freeifaddrs(list);
    }
    DLog("手机的IP是：" + address);
    return address;
}
