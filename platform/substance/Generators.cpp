// The generators of the node kinds. Noise is value noise: pseudo-random
// values on a lattice that wraps at the image's edge, smoothly
// interpolated, summed over octaves of doubling frequency and halving
// amplitude and normalised to 0-1. The normal map takes central differences
// of the height's red channel with wrap-around.
#include "platform/substance/Generators.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace substancekit {
namespace {
// Hashes a lattice point to a repeatable value from 0 up to but not including 1. The low 24 bits
// are kept because a float holds any 24-bit integer exactly, so the division does not round up to
// 1.
float LatticeValue(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return float(h & 0xFFFFFF) / float(0x1000000);
}

float Smooth(float t) { return t * t * (3 - 2 * t); }

// Expects u and v in 0-1 and at least one cell, since the coordinates are taken modulo cells. With
// 4 cells and u = 0.9, x is 3.6: the value lies between columns 3 and 0, which is how the pattern
// tiles.
float ValueNoise(float u, float v, uint32_t cells, uint32_t seed) {
    const float x = u * float(cells), y = v * float(cells);
    const float fx = std::floor(x), fy = std::floor(y);
    const uint32_t x0 = uint32_t(fx) % cells, y0 = uint32_t(fy) % cells;
    const uint32_t x1 = (x0 + 1) % cells, y1 = (y0 + 1) % cells;
    // Smooth has zero slope at 0 and 1, so neighbouring cells meet without a visible crease.
    const float tx = Smooth(x - fx), ty = Smooth(y - fy);
    const float top = LatticeValue(x0, y0, seed) * (1 - tx) + LatticeValue(x1, y0, seed) * tx;
    const float bottom = LatticeValue(x0, y1, seed) * (1 - tx) + LatticeValue(x1, y1, seed) * tx;
    return top * (1 - ty) + bottom * ty;
}

void Noise(const float* p, NodeImage& out) {
    const uint32_t scale = uint32_t(std::clamp(p[0], 1.0f, 64.0f));
    const int octaves = int(std::clamp(p[1], 1.0f, 8.0f));
    // The clamp keeps the value within int32_t, and the cast through the signed type gives
    // negative seeds a defined wrap to unsigned.
    const uint32_t seed = uint32_t(int32_t(std::clamp(p[2], -2.0e9f, 2.0e9f)));
    float total = 0;
    // The sum of the octave weights: three octaves give 1 + 0.5 + 0.25 = 1.75, and dividing by it
    // brings the result back to 0-1.
    for (int o = 0; o < octaves; ++o) total += std::ldexp(1.0f, -o);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const float u = (x + 0.5f) / out.width, v = (y + 0.5f) / out.height;
            float sum = 0;
            // Each octave takes its own seed so that lattice points shared between frequencies do
            // not repeat the same value. The largest lattice is 64 << 7 = 8192 cells.
            for (int o = 0; o < octaves; ++o) sum += std::ldexp(ValueNoise(u, v, scale << o, seed + uint32_t(o)), -o);
            float* texel = out.At(x, y);
            texel[0] = texel[1] = texel[2] = sum / total;
            texel[3] = 1;
        }
}

// p[0] is the angle in degrees, p[1] to p[3] the colour at the start and p[4] to p[6] the colour
// at the end. At 90 degrees the gradient runs towards higher rows.
void Gradient(const float* p, NodeImage& out) {
    const float radians = p[0] * 3.14159265f / 180.0f;
    const float dx = std::cos(radians), dy = std::sin(radians);
    // Scaled so that the gradient runs from 0 to 1 across the square.
    const float reach = std::fabs(dx) + std::fabs(dy);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const float u = (x + 0.5f) / out.width - 0.5f, v = (y + 0.5f) / out.height - 0.5f;
            const float t = std::clamp((u * dx + v * dy) / reach + 0.5f, 0.0f, 1.0f);
            float* texel = out.At(x, y);
            for (int c = 0; c < 3; ++c) texel[c] = p[1 + c] * (1 - t) + p[4 + c] * t;
            texel[3] = 1;
        }
}

// Needs two sources, and a third acts as a mask through its red channel. All must have the
// output's size, because one index walks every image. Alpha is mixed like the colours.
void Blend(const float* p, const NodeImage* const* sources, int sourceCount, NodeImage& out) {
    const float opacity = std::clamp(p[0], 0.0f, 1.0f);
    const NodeImage* mask = sourceCount > 2 ? sources[2] : nullptr;
    for (size_t i = 0; i < out.texels.size(); i += 4) {
        const float f = opacity * (mask != nullptr ? std::clamp(mask->texels[i], 0.0f, 1.0f) : 1.0f);
        for (int c = 0; c < 4; ++c)
            out.texels[i + c] = sources[0]->texels[i + c] * (1 - f) + sources[1]->texels[i + c] * f;
    }
}

void Levels(const float* p, const NodeImage& in, NodeImage& out) {
    const float inLow = p[0], inHigh = p[1], outLow = p[3], outHigh = p[4];
    const float inverseGamma = 1.0f / std::max(p[2], 0.01f);
    const float span = inHigh - inLow;
    for (size_t i = 0; i < out.texels.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            // A zero span becomes a hard threshold instead of a division by zero. A reversed range
            // inverts: with inLow 1 and inHigh 0, an input of 0.25 gives 0.75.
            float t = span != 0 ? (in.texels[i + c] - inLow) / span : (in.texels[i + c] >= inLow ? 1.0f : 0.0f);
            t = std::pow(std::clamp(t, 0.0f, 1.0f), inverseGamma);
            out.texels[i + c] = outLow + t * (outHigh - outLow);
        }
        out.texels[i + 3] = in.texels[i + 3];
    }
}

void Normal(const float* p, const NodeImage& height, NodeImage& out) {
    const float strength = p[0];
    const int w = out.width, h = out.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Adding w - 1 rather than subtracting 1 keeps the remainder from going negative at
            // column 0.
            const float left = height.At((x + w - 1) % w, y)[0], right = height.At((x + 1) % w, y)[0];
            const float up = height.At(x, (y + h - 1) % h)[0], down = height.At(x, (y + 1) % h)[0];
            // Differences per texel, so that a slope reads the same at any size.
            const float nx = -(right - left) * 0.5f * strength * float(w) / 64.0f;
            const float ny = (down - up) * 0.5f * strength * float(h) / 64.0f;
            // The added 1 is the normal's z before scaling, so the length is never zero. Flat
            // height encodes as (0.5, 0.5, 1).
            const float length = std::sqrt(nx * nx + ny * ny + 1);
            float* texel = out.At(x, y);
            texel[0] = nx / length * 0.5f + 0.5f;
            texel[1] = ny / length * 0.5f + 0.5f;
            texel[2] = 1 / length * 0.5f + 0.5f;
            texel[3] = 1;
        }
}
}

// The output must not be one of the sources, as it is cleared before they are read. Its size is
// set first because the generators loop over it.
void EvaluateNode(NodeKind kind, const float* parameters, const NodeImage* const* sources, int sourceCount, int width,
                  int height, NodeImage& out) {
    out.width = width;
    out.height = height;
    out.texels.assign(size_t(width) * height * 4, 0.0f);
    switch (kind) {
    case kNodeNoise: Noise(parameters, out); break;
    case kNodeGradient: Gradient(parameters, out); break;
    case kNodeBlend: Blend(parameters, sources, sourceCount, out); break;
    case kNodeLevels: Levels(parameters, *sources[0], out); break;
    case kNodeNormal: Normal(parameters, *sources[0], out); break;
    // An unhandled kind leaves the image at zero in all channels, alpha included.
    default: break;
    }
}
}
