// The fixed-point row scalers of the blitter: nearest-sample scalers per
// pixel size and bilinear scalers per format family, with 16.16 source
// positions.
#pragma once

#include <cstdint>

#include "Runtime/Textures/Image.h"

struct ImageScaleArgs
{
    uint8_t* destination;
    const uint8_t* source0;
    const uint8_t* source1; // the next source row (bilinear)
    int count;              // destination pixels
    int sourceWidth;        // the taps never go past it
    int32_t xStart, xStep;  // 16.16 source positions
    int32_t verticalFraction;
};

typedef void (*ImageScaleFunction)(const ImageScaleArgs& args);

struct ImageScaleSteps
{
    int32_t start, step;
};

// Start and step along one axis from s source to d destination pixels.
ImageScaleSteps ComputeImageScaleSteps(int s, int d, ImageBlitMode mode);

// Null when the format has no scaler of that kind.
ImageScaleFunction GetImageScaleFunction(TextureFormat format, bool bilinear);
