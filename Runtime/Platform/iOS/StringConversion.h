// The platform's strings and the engine's UTF-8 strings, both ways. On this
// platform a platform string is UTF-8 text in a std::string; a missing one
// is a null pointer.
#pragma once

#include <string>

#include "Runtime/Core/Strings/EngineString.h"

// Its bytes up to the first NUL; empty for a missing string.
EngineString NSStringToEngineString(const std::string* text);
std::string EngineStringToNSString(const EngineString& text);
// Empty, never missing, for a null pointer or bytes that are not UTF-8.
std::string CStringToNSString(const char* text);
