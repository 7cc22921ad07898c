// The GI image container (the "ecm" kind): width (32-bit), height (32-bit),
// then width x height texels of 4 bytes each, little-endian. In memory the
// texels are 16-byte aligned under the GI label.
#pragma once

#include <cstdint>
#include <vector>

class GIDataStream;

struct GIImage
{
    uint32_t* texels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

// Texels for width x height (none when either is 0 or less).
GIImage* CreateGIImage(int32_t width, int32_t height);
// False for a short file, negative dimensions on both sides, or more texels
// than the stream holds (nothing is allocated for them). An image of no
// texels succeeds and keeps the texels it had.
bool ReadGIImage(GIImage& image, GIDataStream& stream);
void DestroyGIImage(GIImage* image);

// The system's value map as the guide of the albedo clean-up at width x
// height: one value per texel, dilation never crossing between values. A map
// of that size is used as it is; one of half of it (the albedo size) guides
// each 2 x 2 block with its value. Any other map, or none, gives no guide
// (an empty result): a map that does not cover the image is never read
// outside its texels.
std::vector<int32_t> GIDilationGuide(const GIImage* map, int width, int height);
