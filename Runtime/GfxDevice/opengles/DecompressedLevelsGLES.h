// Software decoding of a mip chain whose compressed format the device
// cannot sample, into tightly packed RGBA32 levels the device can.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Whether uploads of the format go through DecompressLevelsGLES: the device
// lacks it and a software decoder exists.
bool NeedsSoftwareDecodeGLES(int format);

// Decodes levels of width x height (halved per level, at least 1) from size
// bytes; each level is decoded at least at the format's minimum size and
// its width x height corner kept. False, with out untouched, when the data
// is shorter than the chain or the decoder refuses it.
bool DecompressLevelsGLES(int format, int width, int height, int levels, const uint8_t* data, size_t size,
                          std::vector<uint8_t>& out);
