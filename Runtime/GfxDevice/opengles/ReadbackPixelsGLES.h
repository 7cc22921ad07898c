// Reading the bound framebuffer into the engine's CPU images: which image
// formats the device reads into, and the conversion from the format and
// type glReadPixels wrote into the image's own layout.
#pragma once

#include <GLES3/gl32.h>

#include <cstdint>

class CallLayerGLES;
struct GfxReadbackImage;

// Bytes per pixel of an image format the device reads back into: 1
// (Alpha8), 3 (RGB24), 4 (RGBA32), 5 (ARGB32), 6 (ARGBFloat), 7 (RGB565),
// 17 (RGBAHalf) and 20 (RGBAFloat); 0 for any other format.
int ReadbackImageBytesPerPixelGLES(int textureFormat);

// Bytes per pixel glReadPixels writes for a format and type this code can
// convert; 0 for any other pair.
int ReadPixelBytesGLES(GLenum format, GLenum type);

// Converts count pixels read as (format, type) into the image format.
void ConvertReadPixelsGLES(const uint8_t* in, GLenum format, GLenum type, uint8_t* out, int textureFormat, int count);

// Takes the errors earlier calls left, so that the next glGetError tells of
// the calls after it; bounded, as a lost context may keep reporting.
void DiscardPendingErrorsGLES(CallLayerGLES& layer);

// Reads the rectangle of the bound read framebuffer into the image at
// (destX, destY): in the implementation's colour-read format and type when
// the context reports one, else in RGBA of bytes (half floats for float
// images). False, with the image untouched, when GL refuses the read (an
// incomplete framebuffer, no drawable, a format it cannot read).
bool ReadPixelsIntoImageGLES(CallLayerGLES& layer, const GfxReadbackImage& image, int x, int y, int width, int height,
                             int destX, int destY);
