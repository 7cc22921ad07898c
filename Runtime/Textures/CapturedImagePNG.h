// The screen capture's PNG writer on the engine's image and PNG code: the
// read-back RGBA pixels blitted to RGB24, written bottom row last.
#pragma once

#include <string>

struct CapturedImage;

bool WriteCapturedImageAsPNG(const CapturedImage& image, const std::string& path);
