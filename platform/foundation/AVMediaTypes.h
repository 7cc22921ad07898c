// The media type names shared by the capture devices and the assets'
// tracks, so that one definition serves both.
#pragma once

using AVMediaTypeString = const char*;
inline constexpr AVMediaTypeString AVMediaTypeVideo = "vide";
inline constexpr AVMediaTypeString AVMediaTypeAudio = "soun";
