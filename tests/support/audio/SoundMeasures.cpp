/*
 * Makes repeatable noise and measures signals through one shared path: a Hann-windowed segment
 * goes through an in-place FFT and comes out as power per bin. The spectrum adds up such segments,
 * the filter measure compares two spectra bin by bin, and the tone measure looks at a single
 * segment. Sizes must be powers of two, because the FFT halves its input down to pairs.
 */
#include "tests/support/audio/SoundMeasures.h"

#include <cmath>
#include <complex>
#include <random>

namespace
{
constexpr double kPi = 3.14159265358979323846;

void FFT(std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    // Puts the elements in bit-reversed order, with j counting in reverse from the top bit down.
    // For n = 8, i = 1, 2, 3 gives j = 4, 2, 6. Swapping only when i < j keeps a pair from being
    // swapped back.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1)
    {
        const double angle = -2.0 * kPi / static_cast<double>(length);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += length)
        {
            std::complex<double> w(1.0);
            for (size_t k = 0; k < length / 2; ++k)
            {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + length / 2] * w;
                a[i + k] = u + v;
                a[i + k + length / 2] = u - v;
                w *= step;
            }
        }
    }
}

std::vector<double> WindowedPower(const std::vector<double>& signal, size_t first, size_t size)
{
    std::vector<std::complex<double>> buffer(size);
    for (size_t i = 0; i < size; ++i)
    {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(size));
        // Samples past the end of the signal count as zero, so a segment may overrun it.
        buffer[i] = first + i < signal.size() ? signal[first + i] * hann : 0.0;
    }
    FFT(buffer);
    // For real input the upper half of the bins mirrors the lower, so size 8 needs just 5 bins.
    std::vector<double> power(size / 2 + 1);
    for (size_t k = 0; k < power.size(); ++k)
        power[k] = std::norm(buffer[k]);
    return power;
}
} // namespace

std::vector<float> testsounds::WhiteNoise(size_t frames, unsigned seed, float amplitude)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> distribution(-amplitude, amplitude);
    std::vector<float> samples(frames);
    for (float& sample : samples)
        sample = distribution(generator);
    return samples;
}

std::vector<double> testsounds::Channel(const std::vector<float>& samples, size_t stride, size_t offset)
{
    std::vector<double> channel;
    for (size_t i = offset; i < samples.size(); i += stride)
        channel.push_back(samples[i]);
    return channel;
}

std::vector<double> testsounds::PowerSpectrum(const std::vector<double>& signal, size_t size)
{
    std::vector<double> sum(size / 2 + 1, 0.0);
    // Only whole segments count: 10 samples with size 4 give starts 0, 2, 4 and 6, and a signal
    // shorter than size gives all zeros. The sum is not divided by the number of segments, so
    // spectra compare directly only for signals with equally many.
    for (size_t first = 0; first + size <= signal.size(); first += size / 2)
    {
        const std::vector<double> power = WindowedPower(signal, first, size);
        for (size_t k = 0; k < sum.size(); ++k)
            sum[k] += power[k];
    }
    return sum;
}

double testsounds::HalfPowerFrequency(const std::vector<double>& input, const std::vector<double>& output, size_t size,
                                      double rate, bool lowPass)
{
    const std::vector<double> in = PowerSpectrum(input, size);
    const std::vector<double> out = PowerSpectrum(output, size);
    const double binWidth = rate / static_cast<double>(size);
    // A bin without input power reads as 0, which counts as below half power.
    auto ratio = [&](size_t k) { return in[k] > 0.0 ? out[k] / in[k] : 0.0; };
    if (lowPass)
    {
        for (size_t k = 2; k < in.size(); ++k)
            if (ratio(k) < 0.5)
            {
                // Interpolates linearly between the two bins around the crossing: ratios 0.7 at
                // bin 4 and 0.3 at bin 5 give 4 + 0.2 / 0.4 = 4.5 bins.
                const double a = ratio(k - 1), b = ratio(k);
                return binWidth * (static_cast<double>(k - 1) + (a - 0.5) / (a - b));
            }
        return -1.0;
    }
    // Scans down from the last bin but one, so that bin k + 1 exists for the interpolation.
    for (size_t k = in.size() - 2; k > 1; --k)
        if (ratio(k) < 0.5)
        {
            const double a = ratio(k), b = ratio(k + 1);
            return binWidth * (static_cast<double>(k) + (0.5 - a) / (b - a));
        }
    return -1.0;
}

double testsounds::ToneFrequency(const std::vector<double>& signal, size_t first, size_t size, double rate)
{
    const std::vector<double> power = WindowedPower(signal, first, size);
    size_t peak = 1;
    // The end bins are left out because the parabola needs a neighbour on both sides.
    for (size_t k = 1; k + 1 < power.size(); ++k)
        if (power[k] > power[peak])
            peak = k;
    // The tiny addend keeps the logarithm finite for a bin with zero power.
    const double a = std::log(power[peak - 1] + 1e-300), b = std::log(power[peak] + 1e-300),
                 c = std::log(power[peak + 1] + 1e-300);
    // The vertex of the parabola, as an offset in bins from the peak: logs 1, 3, 2 give 0.5 * -1 /
    // -3, about 0.17 towards the stronger neighbour.
    const double shift = 0.5 * (a - c) / (a - 2.0 * b + c);
    return (static_cast<double>(peak) + shift) * rate / static_cast<double>(size);
}
