#include "platform/media/PreferredTransform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The 2 x 2 part rounded to whole numbers, when it is a signed permutation.
bool quarterTurnMatrix(const CGAffineTransformValue& t, int m[4]) {
    const double values[4] = {t.a, t.b, t.c, t.d};
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(values[i] - std::round(values[i])) > 1e-3 || std::fabs(values[i]) > 1.001) return false;
        m[i] = static_cast<int>(std::lround(values[i]));
    }
    const bool straight = m[1] == 0 && m[2] == 0 && m[0] != 0 && m[3] != 0;
    const bool crossed = m[0] == 0 && m[3] == 0 && m[1] != 0 && m[2] != 0;
    return straight || crossed;
}

}  // namespace

bool transformReorients(const CGAffineTransformValue& transform) {
    int m[4];
    return quarterTurnMatrix(transform, m) && !(m[0] == 1 && m[3] == 1);
}

CVPixelBufferRef CVPixelBufferOrientedForDisplay(const CVPixelBufferRef& frame,
                                                 const CGAffineTransformValue& transform) {
    int m[4];
    if (!frame || frame->pixelFormat() != kCVPixelFormatType_32BGRA || !transformReorients(transform) ||
        !quarterTurnMatrix(transform, m))
        return frame;
    const int a = m[0], b = m[1], c = m[2], d = m[3];
    const long w = static_cast<long>(frame->width()), h = static_cast<long>(frame->height());
    const bool crossed = a == 0;
    const long outWidth = crossed ? h : w, outHeight = crossed ? w : h;
    CVPixelBufferRef out;
    if (CVPixelBufferCreate(nullptr, outWidth, outHeight, kCVPixelFormatType_32BGRA, nullptr, &out) != kCVReturnSuccess)
        return frame;
    // Pixel (x, y) goes to (a x + c y, b x + d y), shifted so the smallest
    // corner lands on 0; the inverse of a signed permutation is its transpose.
    const long minX = std::min(0L, a * (w - 1)) + std::min(0L, c * (h - 1));
    const long minY = std::min(0L, b * (w - 1)) + std::min(0L, d * (h - 1));
    for (long y = 0; y < outHeight; ++y) {
        std::uint8_t* row = out->data() + y * out->bytesPerRow();
        for (long x = 0; x < outWidth; ++x) {
            const long sx = a * (x + minX) + b * (y + minY);
            const long sy = c * (x + minX) + d * (y + minY);
            std::memcpy(row + x * 4, frame->data() + sy * frame->bytesPerRow() + sx * 4, 4);
        }
    }
    return out;
}
