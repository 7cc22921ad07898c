// The device model table: machine identifiers ("iPhone7,2") to the display
// names the web service is sent as "mac". The names are part of the
// protocol and are kept exactly ("iPad 3(WiFi)" has no space before the
// parenthesis, "iPad 4 (WiFi)" has one).
#pragma once

#include <optional>
#include <string>
#include <string_view>

std::optional<std::string> deviceModelName(std::string_view machine);
