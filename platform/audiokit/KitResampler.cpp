/*
 * Computes single output frames by weighting the source samples around a fractional position with
 * a windowed sinc. The kernel is tabulated once, on first use, and every later weight is
 * interpolated from that shared table. Nothing else is kept between calls, so the caller owns the
 * position and may change the step for each frame.
 */
#include "platform/audiokit/KitResampler.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// The passband reaches 92 % of the lower of the two Nyquist frequencies;
// with a 64-zero-crossing Kaiser window (beta 7.86, about 80 dB of
// stopband) the transition band ends just below Nyquist.
constexpr double kCutoff = 0.92;
constexpr double kKaiserBeta = 7.857;
// Table entries per unit of distance, read with linear interpolation.
constexpr int kOversampling = 512;

// Sums the power series of the modified Bessel function, each term being the previous one times (x
// / 2k) squared, and stops once a term no longer changes the sum.
double BesselI0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 50; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < sum * 1e-17) break;
    }
    return sum;
}

std::vector<float> MakeSincTable() {
    // With a half width of 32 this is 16386 entries. The loop stops at entry 16384, so the last
    // two stay zero and the interpolation can read one entry past its index.
    const int count = akit::kSincHalfWidth * kOversampling + 2;
    std::vector<float> table(static_cast<size_t>(count), 0.0f);
    const double pi = 3.14159265358979323846;
    const double norm = BesselI0(kKaiserBeta);
    for (int i = 0; i < count; ++i) {
        const double u = static_cast<double>(i) / kOversampling;
        if (u >= akit::kSincHalfWidth) break;
        const double x = pi * kCutoff * u;
        // At zero distance sin(x) / x would divide zero by zero, so its limit is used.
        const double sinc = i == 0 ? 1.0 : std::sin(x) / x;
        const double ratio = u / akit::kSincHalfWidth;
        const double window = BesselI0(kKaiserBeta * std::sqrt(1.0 - ratio * ratio)) / norm;
        table[static_cast<size_t>(i)] = static_cast<float>(kCutoff * sinc * window);
    }
    return table;
}

const std::vector<float>& SincTable() {
    static const std::vector<float> table = MakeSincTable();
    return table;
}

inline float Lookup(const float* table, double distance) {
    const double at = std::fabs(distance) * kOversampling;
    const size_t index = static_cast<size_t>(at);
    // Distances of 32 or more lie outside the kernel; the check also keeps index + 1 inside the
    // table.
    if (index >= static_cast<size_t>(akit::kSincHalfWidth) * kOversampling) return 0.0f;
    const float t = static_cast<float>(at - static_cast<double>(index));
    return table[index] + (table[index + 1] - table[index]) * t;
}

// The source frame index j stands for, or -1 for silence.
inline long long MapFrame(const akit::ResampleSource& source, long long j) {
    if (j < 0) return -1;
    const long long end = static_cast<long long>(source.end);
    if (j < end) return j;
    const long long start = static_cast<long long>(source.loopStart);
    if (!source.loop || start >= end) return -1;
    // With loopStart 10 and end 100, frame 105 maps to 10 + 95 % 90 = 15.
    return start + (j - start) % (end - start);
}
}

// A step of 0.5 or 1 gives 32 frames, a step of 1.5 gives 48.
int akit::ResampleReach(double step) { return static_cast<int>(std::ceil(kSincHalfWidth * std::max(1.0, step))); }

float akit::SincKernel(double u) { return Lookup(SincTable().data(), u); }

void akit::ResampleFrame(const ResampleSource& source, size_t whole, double fraction, double step, float frame[2]) {
    const float* table = SincTable().data();
    const double scale = std::max(1.0, step);
    const double inverse = 1.0 / scale;
    const int reach = ResampleReach(step);
    const long long centre = static_cast<long long>(whole);
    // The window holds 2 * reach taps: a reach of 32 around frame 100 covers frames 69 to 132.
    const long long first = centre - reach + 1;
    const long long last = centre + reach;
    const size_t width = static_cast<size_t>(source.channels);
    float left = 0.0f, right = 0.0f;
    // Distance of tap j from the read position, in kernel units.
    double u = (static_cast<double>(first - centre) - fraction) * inverse;
    // When the whole window lies in [0, end), each tap is its own source frame and the mapping is
    // skipped.
    const bool inside = first >= 0 && last < static_cast<long long>(source.end);
    for (long long j = first; j <= last; ++j, u += inverse) {
        const long long at = inside ? j : MapFrame(source, j);
        if (at < 0) continue;
        const float weight = Lookup(table, u);
        const float* sample = source.pcm + static_cast<size_t>(at) * width;
        left += weight * sample[0];
        if (width > 1) right += weight * sample[1];
    }
    // A kernel stretched by the step sums about that many times more weight, so dividing by it
    // keeps the level.
    const float gain = static_cast<float>(inverse);
    frame[0] = left * gain;
    frame[1] = width > 1 ? right * gain : frame[0];
}
