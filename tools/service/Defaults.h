// Placeholder deployment values of the stand-in service.
//
// They are the same as the defaults in data/bundle/Settings.plist, so that
// the application and the service agree without any configuration; a real
// deployment supplies its own values to both.
#pragma once

namespace velora::service
{

inline constexpr int kDefaultPort = 8790;
inline constexpr const char* kDefaultAppId = "veloraappid0000001";
inline constexpr const char* kDefaultSignKey = "placeholdersigningkey000000000";

} // namespace velora::service
