// The gamma-space RGBM encoder and the one-texel encoder by colour space.
#include "platform/gi/KitRGBM.h"

#include <cmath>

#include "platform/gi/GIKit.h"

namespace Enlighten {

namespace {
// Works on the gamma-encoded channels: the largest one picks alpha, then the channels are divided
// by what that alpha decodes to. Linear (1, 1, 1) gives multiplier 0.2, a = 0.029, alpha 8, scale
// 1.037 and colour bytes of 246.
void EncodeGammaTexel(const float linear[3], uint8_t out[4]) {
    const float power = 1.0f / 2.2f;
    float value[3];
    float largest = 0.0f;
    for (int c = 0; c < 3; ++c) {
        value[c] = std::pow(linear[c] > 0.0f ? linear[c] : 0.0f, power);
        largest = value[c] > largest ? value[c] : largest;
    }
    // decode: range * a^power * rgb; the multiplier a^power >= largest / range.
    float multiplier = largest / kRGBMRange;
    multiplier = multiplier > 1.0f ? 1.0f : multiplier;
    const float a = multiplier > 0.0f ? std::pow(multiplier, 1.0f / power) : 0.0f;
    int alpha = int(std::ceil(a * 255.0f));
    // An alpha of at least 1 keeps scale above zero, so black divides 0 by a positive number.
    alpha = alpha < 1 ? 1 : (alpha > 255 ? 255 : alpha);
    const float scale = kRGBMRange * std::pow(float(alpha) / 255.0f, power);
    for (int c = 0; c < 3; ++c) {
        const float encoded = value[c] / scale;
        out[c] = uint8_t(std::lround((encoded > 1.0f ? 1.0f : encoded) * 255.0f));
    }
    out[3] = uint8_t(alpha);
}
}  // namespace

void GammaRGBMEncoder::operator()(const RGBMTexels4& texels, uint8_t out[16]) const {
    for (int k = 0; k < 4; ++k) {
        const float linear[3] = {texels.red[k], texels.green[k], texels.blue[k]};
        EncodeGammaTexel(linear, out + 4 * k);
    }
}

void EncodeRGBM(const float linear[3], int colourSpace, uint8_t out[4]) {
    if (colourSpace != 1) {
        EncodeGammaTexel(linear, out);
        return;
    }
    // Only lane 0 is given; the other three lanes are zero-filled and their bytes are dropped
    // after encoding.
    const RGBMTexels4 texels = {{linear[0]}, {linear[1]}, {linear[2]}};
    uint8_t four[16];
    LinearRGBMEncoder()(texels, four);
    std::memcpy(out, four, 4);
}

}  // namespace Enlighten
