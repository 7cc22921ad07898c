// The media layer's log: warnings about the media it reads, one line each,
// written to standard error with a "media: " prefix unless a sink takes
// them. FFmpeg's own messages come here too, those of warning level and
// worse only, so a damaged file says why once instead of flooding stderr
// with every decoder's chatter.
#pragma once

#include <functional>
#include <string>

namespace media_internal {

void mediaLogWarning(const std::string& text);

// Where the lines go (without their line break); an empty sink restores
// standard error. Tests capture them here.
using MediaLogSink = std::function<void(const std::string& line)>;
void setMediaLogSink(MediaLogSink sink);

// Installs FFmpeg's log callback once; every opening of media calls it.
void routeFFmpegLogToMediaLog();

}  // namespace media_internal
