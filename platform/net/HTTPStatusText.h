// The text the device gave for an HTTP status code: the standard reason
// phrase in lower case ("not found" for 404); for a code it does not know,
// that of its class ("client error" for 499), or "server error".
#pragma once

#include <string>

std::string NSHTTPURLResponseLocalizedStringForStatusCode(long statusCode);
