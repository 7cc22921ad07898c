// The engine's names for the device facts the shell's queries answer, and
// the one engine string utility the player's start-up applies to a path.
#pragma once

#include "Runtime/Core/Strings/EngineString.h"
#include "platform/system/SystemInfo.h"

namespace systeminfo
{
// The strings stay owned by the device queries.
const char* GetDeviceModel();
const char* GetDeviceUniqueIdentifier();
const char* GetDeviceSystemName();
const char* GetDeviceSystemVersion();
EngineString GetDocumentsPath();
}

// "name version" of the system (the hardware report's "os=").
EngineString KovexGetOSVersionString();

// Letters A-Z to a-z over the whole stored length; every other byte stays.
void ToLowerInPlace(EngineString& text);

// MD5 of the data into the 16-byte digest; answers 1.
int KovexMD5(const unsigned char* data, unsigned int length, unsigned char digest[16]);
