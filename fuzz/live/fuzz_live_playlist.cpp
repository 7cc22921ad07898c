// Playlists as the refresh reads them: every segment line becomes a URL in
// the playlist's directory, with whatever check tags and discontinuities
// stand before it. Work and output must stay in proportion to the text.
#include "live/SegmentCache.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string playlist = "http://cdn.example/live/stream.m3u8";
    const auto segments = parseM3U8Segments(playlist, reinterpret_cast<const char*>(data), size);
    const std::string base = "http://cdn.example/live/";
    size_t bytes = 0;
    for (const auto& segment : segments)
    {
        if (segment.url.compare(0, base.size(), base) != 0 || segment.url.find(".ts") == std::string::npos)
            abort();
        if (!segment.expectedMd5.empty() && segment.expectedMd5.size() != 32)
            abort();
        bytes += segment.url.size() - base.size();
    }
    if (bytes > size)
        abort();
    return 0;
}
