// PNG pictures of data sets: decoded with a size check made on the file's
// header before any pixel is decoded, and encoded for writing.
#pragma once

#include "platform/ar/ArTypes.h"

#include <string>

namespace ar {

// False, with a sentence, for bytes that are not a PNG picture whose sides
// are at most maxSide.
bool decodePicture(const std::string& bytes, int maxSide, Image& picture, std::string& error);
bool encodePicturePNG(const Image& picture, std::string& bytes, std::string& error);

}
