// The engine's one-time hardware profile: the device, its graphics and the
// build, as an URL-encoded form. It is never sent anywhere: when the
// bundle's Info.plist sets "Kovex_LogHardwareReport", graphics start-up
// builds it once per installation (the preference "StatsDone") and prints
// it to the engine console. Off by default. Not sent because no statistics
// service of this system's own takes it, and the report carries the
// device's unique identifier, which does not leave the device unasked.
#pragma once

#include <string>
#include <string_view>

// Builds and logs the report when the setting asks and the gate allows;
// true when it did.
bool HardwareStatsReport();
// Drops the report kept since graphics start-up.
void ReleaseHardwareStatsRequest();
// The report kept, empty when none.
const std::string& PendingHardwareStatsReport();

// The form body of the device as it is now (every field gathered afresh).
std::string BuildHardwareStatsBody();
// Escaping of the form's text values: space as '+', controls, bytes above
// 0x7E and the reserved characters as lower-case %xx.
std::string UrlEncodeStatsValue(std::string_view value);
// The full version string without " <driver>" where the driver string
// appears in it from the third character on.
std::string ShortenGfxVersionString(const std::string& version, const std::string& driver);
// The build and feature bits of "&flags=".
unsigned StatsBuildFlags(bool nativeDepthTexture, bool nativeShadowMap);
