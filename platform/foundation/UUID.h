// Random UUIDs (version 4, RFC 4122) in the text form the device gave:
// uppercase hexadecimal, "XXXXXXXX-XXXX-4XXX-YXXX-XXXXXXXXXXXX".
#pragma once

#include <string>

namespace UUID {

// 122 random bits from the system's cryptographic random source; the empty
// text on a machine without one (never a predictable UUID).
std::string randomUUIDString();

}  // namespace UUID
