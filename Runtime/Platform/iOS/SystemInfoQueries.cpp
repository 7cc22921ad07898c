/*
 * Gives the shell's device queries their engine names and adds three helpers: the system's version
 * text, ASCII lower-casing and an MD5 digest. Null answers from the queries become empty text
 * where an EngineString is built, while the plain getters pass them on.
 */
#include "Runtime/Platform/iOS/SystemInfoQueries.h"

#include <cstring>

#include "Runtime/Platform/iOS/DeviceQueries.h"
#include "platform/foundation/Crypto.h"

namespace systeminfo
{
const char* GetDeviceModel()
{
    return KovexDeviceModelName();
}
const char* GetDeviceUniqueIdentifier()
{
    return KovexDeviceUniqueIdentifier();
}
const char* GetDeviceSystemName()
{
    return KovexDeviceSystemName();
}
const char* GetDeviceSystemVersion()
{
    return KovexDeviceSystemVersion();
}

EngineString GetDocumentsPath()
{
    const char* path = KovexDocumentsPath();
    return EngineString(path != nullptr ? path : "");
}
}

EngineString KovexGetOSVersionString()
{
    const char* name = systeminfo::GetDeviceSystemName();
    const char* version = systeminfo::GetDeviceSystemVersion();
    EngineString text(name != nullptr ? name : "");
    // The space is added even when a part is missing, so a null version leaves "name ".
    text += " ";
    text += version != nullptr ? version : "";
    return text;
}

void ToLowerInPlace(EngineString& text)
{
    char* bytes = text.data();
    // Bytes of multi-byte UTF-8 characters are 80 or above, so they never fall in A..Z.
    for (size_t i = 0; i < text.size(); ++i)
        if (bytes[i] >= 'A' && bytes[i] <= 'Z')
            bytes[i] = static_cast<char>(bytes[i] + 32);
}

int KovexMD5(const unsigned char* data, unsigned int length, unsigned char digest[16])
{
    // Null data is hashed as empty input, whatever length says.
    const std::vector<uint8_t> sum = Crypto::md5(std::span<const uint8_t>(data, data != nullptr ? length : 0));
    std::memset(digest, 0, 16);
    std::memcpy(digest, sum.data(), sum.size() < 16 ? sum.size() : 16);
    return 1;
}
