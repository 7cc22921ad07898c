// The AR kit's log: one line for each thing that went wrong (a data set
// that does not load, a camera that does not open), written to standard
// error with an "ar: " prefix unless a sink takes them. Tests capture the
// lines here.
#pragma once

#include <functional>
#include <string>

namespace ar {

void logWarning(const std::string& text);

// An empty sink restores standard error.
using LogSink = std::function<void(const std::string& line)>;
void setLogSink(LogSink sink);

}
