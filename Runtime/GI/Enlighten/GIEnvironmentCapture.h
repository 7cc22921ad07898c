// The distant environment the GI kit lights from: the scene's ambient
// lighting as a cube of N x N x 6 linear colours (four floats per texel,
// faces +X, -X, +Y, -Y, +Z, -Z): the skybox rendered into the six faces and
// read back, the three trilight colours, or one flat colour.
#pragma once

#include <cstdint>

class ImageRef;

// False without output, or when the skybox cannot be rendered.
bool CaptureGIEnvironment(int resolution, float* output);

// One face image (N x N, bytes A, R, G, B per texel, rows as read back)
// into face f of the output, each channel scaled by scale and taken to
// linear space; alpha 1.
void ConvertEnvironmentFace(float* output, float scale, const uint8_t* argb, int resolution, int face);

// The same from a 4-float read-back (floats A, R, G, B): in linear colour
// space each value goes through the gamma curve first.
void ConvertEnvironmentFaceFloat(float* output, float scale, const float* argb, int resolution, int face,
                                 bool linearColourSpace);

// The sRGB curves of the GI inputs.
float GIGammaToLinear(float x);
float GILinearToGamma(float x);
