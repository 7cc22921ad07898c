// The application's debug log: one line per call, "%s [Line %d] %@" with the
// calling function, its source line and the value's description, written to
// standard error.
//
// Secrets never reach the log: the values of "password", "oldpassword",
// "newpassword" and "usersign" are masked wherever they appear, in a logged
// dictionary at any depth, and in a logged text that carries them as a form
// ("usersign=abc&..."), as JSON ("\"usersign\" : \"abc\"") or as a
// description ("usersign = abc;").
//
//   DLog(reply);
//   DLog("ERR:copy file failed:" + error);
#pragma once

#include "platform/foundation/Value.h"

#include <functional>
#include <string>
#include <string_view>

// The function named is the one whose code holds the call: inside a block
// (a lambda, such as a request's reply), the function that made the block,
// not "operator()".
#define DLog(value) debugLogWrite(debugLogFunctionName(__PRETTY_FUNCTION__).c_str(), __LINE__, (value))

// The text that stands in for a masked value.
inline constexpr std::string_view kDebugLogMask = "******";

void debugLogWrite(const char* function, int line, const Value& value);

// The bare name of the function a compiler's full signature names
// ("void A::load(int)" gives "load"); for a lambda's
// ("A::load(int)::<lambda(const Value&)>"), the enclosing function's.
std::string debugLogFunctionName(std::string_view prettyFunction);

// The value with every secret masked, ready to be described.
Value debugLogMasked(const Value& value);
// A text with every secret that it carries as form, JSON or description
// masked.
std::string debugLogMaskedText(std::string_view text);

// Where the finished lines go (without their line break). Tests capture
// them here; an empty sink restores standard error. Answers the sink it
// replaces, for a capture to put back.
using DebugLogSink = std::function<void(const std::string& line)>;
DebugLogSink setDebugLogSink(DebugLogSink sink);
