// The short account of what the program does, for the person who runs it:
// one line per screen shown, per request (its action and outcome) and per
// error, never a reply's body. The debug log keeps the full dumps; this is
// the line a terminal shows. Silent until the program gives it a sink, so
// tests and tools that do not ask for it print nothing.
//
//   activityLog("screen 推荐页面");
#pragma once

#include <functional>
#include <string>

void activityLog(const std::string& line);

using ActivityLogSink = std::function<void(const std::string& line)>;
// An empty sink silences the log again.
void setActivityLogSink(ActivityLogSink sink);
