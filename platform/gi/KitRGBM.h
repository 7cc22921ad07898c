// The RGBM encoding of the kit's outputs (range 5; decode 5 a^g rgb with g 1
// in linear space and 1/2.2 in gamma space), one encoder per colour space so
// that the solver picks the space once an update. Each encodes four texels
// at a time; the linear one, the space the outputs use unless a system asks
// otherwise, inlines into the solver's loop and takes the four in the lanes
// of its vectors, without a branch or a call. Negative and not-a-number
// channels encode as 0.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace Enlighten {

constexpr float kRGBMRange = 5.0f;

// Four texels' linear colours, a list of four per channel.
struct RGBMTexels4 {
    float red[4], green[4], blue[4];
};

struct LinearRGBMEncoder {
    typedef float Lanes __attribute__((vector_size(16)));
    typedef int32_t Whole __attribute__((vector_size(16)));

    // The four texels' RGBM bytes, texel k at out + 4 k.
    void operator()(const RGBMTexels4& texels, uint8_t out[16]) const {
        const Lanes one = {1, 1, 1, 1};
        const Whole least = {1, 1, 1, 1};
        const Lanes red = Positive(Load(texels.red)), green = Positive(Load(texels.green)),
                    blue = Positive(Load(texels.blue));
        Lanes largest = red > green ? red : green;
        largest = blue > largest ? blue : largest;
        // The multiplier a >= largest / range; alpha the ceiling of a x 255,
        // one above the truncation unless that reaches it.
        Lanes multiplier = largest / kRGBMRange;
        multiplier = multiplier > one ? one : multiplier;
        const Lanes a = multiplier * 255.0f;
        const Whole truncated = __builtin_convertvector(a, Whole);
        Whole alpha = truncated - Whole(__builtin_convertvector(truncated, Lanes) < a);
        alpha = alpha < least ? least : alpha;
        const Lanes scale = kRGBMRange * (__builtin_convertvector(alpha, Lanes) / 255.0f);
        const Whole words = Byte(red / scale) | Byte(green / scale) << 8 | Byte(blue / scale) << 16 | alpha << 24;
        static_assert(std::endian::native == std::endian::little, "the words' bytes in memory are r, g, b, a");
        std::memcpy(out, &words, 16);
    }

private:
    static Lanes Load(const float values[4]) {
        Lanes lanes;
        std::memcpy(&lanes, values, sizeof(lanes));
        return lanes;
    }
    static Lanes Positive(Lanes v) {
        const Lanes zero = {0, 0, 0, 0};
        return v > zero ? v : zero;
    }
    // Rounds encoded (clamped to 1) x 255 half away from zero: the
    // truncation is the floor there and the fraction exact (a true lane is -1).
    static Whole Byte(Lanes encoded) {
        const Lanes one = {1, 1, 1, 1};
        const Lanes scaled = (encoded > one ? one : encoded) * 255.0f;
        const Whole whole = __builtin_convertvector(scaled, Whole);
        return whole - Whole(scaled - __builtin_convertvector(whole, Lanes) >= 0.5f);
    }
};

// Texel by texel: its powers cost more than a call.
struct GammaRGBMEncoder {
    void operator()(const RGBMTexels4& texels, uint8_t out[16]) const;
};

}  // namespace Enlighten
