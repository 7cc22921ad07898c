// Software decoding of a mip chain whose compressed format the device
// cannot sample, into tightly packed RGBA32 levels the device can, and the
// channel reordering of uncompressed formats GL cannot take as they are.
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

// The format the device receives an uncompressed format in: ARGB32 goes up
// as RGBA32, ARGB4444 as RGBA4444 and BGR24 as RGB24 (GL has no upload
// format with those channel orders); ARGB float and BGRA32 as RGBA32 where
// the device lacks them, and Alpha8 as RGBA32 on desktop GL without
// swizzles; any other format stays.
int UploadFormatGLES(int format);

// Converts size bytes of tightly packed pixels (any number of levels and
// faces) from format to UploadFormatGLES(format); a trailing partial pixel
// is dropped.
void ConvertUploadPixelsGLES(int format, const uint8_t* data, size_t size, std::vector<uint8_t>& out);
