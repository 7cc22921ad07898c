// Path texts with the engine's fixed rules: '/' is the only separator, on
// every platform. Pure text functions: nothing here touches the disk.
#pragma once

#include "Runtime/Core/Strings/EngineString.h"

#include <cstddef>

// a and b joined by exactly the '/' they need: one of two meeting slashes is
// dropped, one is inserted when neither has it. An empty side gives the other.
EngineString AppendPathName(const EngineString& a, const EngineString& b);

// path "." extension, or the path alone when the extension is empty.
EngineString AppendPathNameExtension(const EngineString& path, const EngineString& extension);

// The text after the last '.' of the last component; empty when it has none.
EngineString GetPathNameExtension(const EngineString& path);

// The path without the extension of its last component.
EngineString DeletePathNameExtension(const EngineString& path);

// The parent folder: trailing '/' ignored, then everything from the last '/'
// on removed, with the '/' run before it; "/" at the root, empty without '/'.
EngineString DeleteLastPathNameComponent(const EngineString& path);

// The text after the last '/', or the whole path.
EngineString GetLastPathNameComponent(const EngineString& path);

// The text after the first '/', empty when there is none.
EngineString GetPathWithoutFirstComponent(const EngineString& path);

// Drops one leading '/', but keeps a lone "/" and a "//host" prefix.
EngineString StripLeadingSlash(const EngineString& path);

// Every '\' becomes '/'.
void ConvertSeparatorsToForward(EngineString& text);
void ConvertSeparatorsToForward(char* text);

// With atStart, the rest of the path after the prefix when it begins with it;
// otherwise the rest after the prefix's first occurrence anywhere. The whole
// path when the prefix is not found. Leading '/' of the rest are skipped.
// Returns a position inside the given text.
const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool atStart);
