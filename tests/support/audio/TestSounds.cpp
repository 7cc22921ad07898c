/*
 * Generates interleaved test signals and packs them into a float WAV image in memory, which
 * WriteWav then puts on disk. Frames count samples per channel, so a buffer holds frames times
 * channels values.
 */
#include "tests/support/audio/TestSounds.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Appends the lowest bytes of value, least significant first: 0x0102 in 2 bytes becomes 02 01.
void PutLE(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
}

std::vector<float> testsounds::Sine(double frequency, int rate, int channels, size_t frames, float amplitude)
{
    std::vector<float> samples(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i)
    {
        // The phase comes from the frame index rather than a running sum, so rounding errors do
        // not build up over a long tone.
        const float value =
            amplitude * static_cast<float>(std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate));
        for (int c = 0; c < channels; ++c)
            samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = value;
    }
    return samples;
}

std::vector<float> testsounds::Ramp(int channels, size_t frames)
{
    std::vector<float> samples(frames * static_cast<size_t>(channels));
    // Three frames give 0.25, 0.5 and 0.75: the values stay strictly between 0 and 1, so no frame
    // looks like silence or full scale.
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                static_cast<float>(i + 1) / static_cast<float>(frames + 1);
    return samples;
}

std::vector<uint8_t> testsounds::WavBytes(const std::vector<float>& samples, int rate, int channels)
{
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * sizeof(float));
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    const char* riff = "RIFF";
    out.insert(out.end(), riff, riff + 4);
    // The RIFF size leaves out its own 8-byte header: 44 header bytes less 8 is 36, plus the data.
    PutLE(out, 36 + dataBytes, 4);
    const char* wave = "WAVEfmt ";
    out.insert(out.end(), wave, wave + 8);
    PutLE(out, 16, 4);
    // Format tag 3 means IEEE float samples; the 32 bits per sample below must agree with it.
    PutLE(out, 3, 2);
    PutLE(out, static_cast<uint32_t>(channels), 2);
    PutLE(out, static_cast<uint32_t>(rate), 4);
    // Bytes per second, then bytes per frame: 48000 Hz stereo gives 384000 and 8.
    PutLE(out, static_cast<uint32_t>(rate * channels * 4), 4);
    PutLE(out, static_cast<uint32_t>(channels * 4), 2);
    PutLE(out, 32, 2);
    const char* data = "data";
    out.insert(out.end(), data, data + 4);
    PutLE(out, dataBytes, 4);
    const size_t at = out.size();
    out.resize(at + dataBytes);
    // Copies the floats in the host's byte order, which is the order WAV expects on a
    // little-endian machine.
    std::memcpy(out.data() + at, samples.data(), dataBytes);
    return out;
}

bool testsounds::WriteWav(const std::string& path, const std::vector<float>& samples, int rate, int channels)
{
    const std::vector<uint8_t> bytes = WavBytes(samples, rate, channels);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write, and
    // a failed final flush also gives false.
    return std::fclose(file) == 0 && written;
}
