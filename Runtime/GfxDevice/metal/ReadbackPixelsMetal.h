// Pixels read back from a Metal texture, converted into the format an
// engine image asks for.
#pragma once

#include <cstdint>

// Bytes a pixel of a read-back destination format takes; 0 for a format
// read-back does not write (Alpha8, RGB24, RGBA32, ARGB32, BGRA32,
// RGBAHalf, RGBAFloat and ARGBFloat are written).
int ReadbackPixelBytesMetal(int textureFormat);

// Converts count pixels read in sourceFormat (BGRA32, RGBA32, RGBAHalf or
// RGBAFloat, the formats textures are read back in) into
// destinationFormat; false, writing nothing, for a pair it cannot convert.
bool ConvertReadbackPixelsMetal(const uint8_t* in, int sourceFormat, uint8_t* out, int destinationFormat, int count);
