// Software decoding of block-compressed texture formats into 8-bit RGBA
// (R, G, B, A bytes, rows top to bottom as in the source), for devices that
// cannot sample a format and for reading compressed pixels on the CPU.
#pragma once

#include <cstdint>

#include "Runtime/Textures/Formats/TextureFormat.h"

// A compressed format the current device's capability record lacks.
bool IsCompressedFormatUnsupported(int format);
// The console warning an upload prints before decoding such a format.
void PrintDecompressionWarning(int format);
// The text of that warning.
const char* GetDecompressionWarningText(int format, char* buffer, int bufferSize);

// Decodes one image (one mip level of one face) of width x height pixels
// from sourceSize bytes into a destination of destWidth x destHeight RGBA
// pixels (pitch destWidth x 4); destination pixels outside the decoded area
// are left as they were, and nothing is written outside the destination.
// False for formats without a decoder (ATC, Crunch), and, with an error reported and
// nothing written, for source data shorter than the image's size
// (CalculateImageSize).
bool DecompressNativeTextureFormat(int format, int width, int height, const uint8_t* source, int64_t sourceSize,
                                   int destWidth, int destHeight, uint8_t* destination);

// Whether DecompressNativeTextureFormat decodes the format.
bool HasSoftwareDecoder(int format);

// The single-format decoders behind it; each expects a source holding the
// whole blocks the image covers.
void DecodeETCImage(int format, int width, int height, const uint8_t* source, int destWidth, int destHeight,
                    uint8_t* destination);
// EAC R11 and RG11, unsigned and signed: R (and G) narrowed to 8 bits, B 0,
// A 255; signed values below 0 give 0.
void DecodeEACImage(int format, int width, int height, const uint8_t* source, int destWidth, int destHeight,
                    uint8_t* destination);
void DecodePVRTCImage(bool twoBitsPerPixel, int width, int height, const uint8_t* source, int64_t sourceSize,
                      int destWidth, int destHeight, uint8_t* destination);
bool DecodeASTCImage(int blockSize, int width, int height, const uint8_t* source, int64_t sourceSize, int destWidth,
                     int destHeight, uint8_t* destination);
void DecodeDXTImage(int format, int width, int height, const uint8_t* source, int destWidth, int destHeight,
                    uint8_t* destination);
