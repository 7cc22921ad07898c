// The kit's generators: each fills a width x height image of RGBA floats
// (row 0 at the top) from its resolved parameters and its source images,
// which have the same size. All of them tile: a texture repeats without a
// seam.
#pragma once

#include <vector>

#include "platform/substance/PackageFormat.h"

namespace substancekit {
struct NodeImage {
    int width = 0;
    int height = 0;
    std::vector<float> texels;  // 4 a texel

    float* At(int x, int y) { return &texels[(size_t(y) * width + x) * 4]; }
    const float* At(int x, int y) const { return &texels[(size_t(y) * width + x) * 4]; }
    size_t Bytes() const { return texels.size() * sizeof(float); }
};

// `parameters` holds ArityOf(kind).parameters values and `sources` as many
// images as the node has sources.
void EvaluateNode(NodeKind kind, const float* parameters, const NodeImage* const* sources, int sourceCount, int width,
                  int height, NodeImage& out);
}
