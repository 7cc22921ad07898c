/*
 * Looks up the display name for a machine identifier in a fixed table compiled into the program.
 * The lookup keeps no state, and an identifier without a row yields an empty optional, leaving the
 * fallback to the caller.
 */
#include "app/service/DeviceModels.h"

#include <utility>

namespace {

// Several identifiers may share one name ("iPhone5,1" and "iPhone5,2" are both "iPhone 5"), so a
// name cannot be turned back into an identifier. Row order does not matter while identifiers are
// unique; with a duplicate, the first row would win.
constexpr std::pair<std::string_view, std::string_view> kModels[] = {
    {"iPhone1,1", "iPhone 1G"},
    {"iPhone1,2", "iPhone 3G"},
    {"iPhone2,1", "iPhone 3GS"},
    {"iPhone3,1", "iPhone 4"},
    {"iPhone3,2", "Verizon iPhone 4"},
    {"iPhone4,1", "iPhone 4S"},
    {"iPhone5,1", "iPhone 5"},
    {"iPhone5,2", "iPhone 5"},
    {"iPhone5,3", "iPhone 5C"},
    {"iPhone5,4", "iPhone 5C"},
    {"iPhone6,1", "iPhone 5S"},
    {"iPhone6,2", "iPhone 5S"},
    {"iPhone7,1", "iPhone 6 Plus"},
    {"iPhone7,2", "iPhone 6"},
    {"iPhone8,1", "iPhone 6s"},
    {"iPhone8,2", "iPhone 6s Plus"},
    {"iPod1,1", "iPod Touch 1G"},
    {"iPod2,1", "iPod Touch 2G"},
    {"iPod3,1", "iPod Touch 3G"},
    {"iPod4,1", "iPod Touch 4G"},
    {"iPod5,1", "iPod Touch 5G"},
    {"iPad1,1", "iPad"},
    {"iPad2,1", "iPad 2 (WiFi)"},
    {"iPad2,2", "iPad 2 (GSM)"},
    {"iPad2,3", "iPad 2 (CDMA)"},
    {"iPad2,4", "iPad 2 (32nm)"},
    {"iPad2,5", "iPad mini (WiFi)"},
    {"iPad2,6", "iPad mini (GSM)"},
    {"iPad2,7", "iPad mini (CDMA)"},
    {"iPad3,1", "iPad 3(WiFi)"},
    {"iPad3,2", "iPad 3(CDMA)"},
    {"iPad3,3", "iPad 3(4G)"},
    {"iPad3,4", "iPad 4 (WiFi)"},
    {"iPad3,5", "iPad 4 (4G)"},
    {"iPad3,6", "iPad 4 (CDMA)"},
    {"iPad4,1", "iPad Air"},
    {"iPad4,2", "iPad Air"},
    {"iPad4,3", "iPad Air"},
    {"iPad5,3", "iPad Air 2"},
    {"iPad5,4", "iPad Air 2"},
    {"iPad4,4", "iPad mini 2"},
    {"iPad4,5", "iPad mini 2"},
    {"iPad4,6", "iPad mini 2"},
    {"iPad4,7", "iPad mini 3"},
    {"iPad4,8", "iPad mini 3"},
    {"iPad4,9", "iPad mini 3"},
    {"i386", "Simulator"},
    {"x86_64", "Simulator"},
};

}  // namespace

std::optional<std::string> deviceModelName(std::string_view machine) {
    // The match is exact and case-sensitive, with no prefix rule: "iPhone7,2" gives "iPhone 6" and
    // "iPhone7,1" gives "iPhone 6 Plus", while "iPhone7" alone gives nothing.
    for (const auto& [identifier, name] : kModels)
        if (identifier == machine) return std::string(name);
    return std::nullopt;
}
