/*
 * Filters, echoes, choruses, distorts or reverberates interleaved float audio in place, and
 * describes those effects to the rest of the audio kit by FMOD type. A caller looks up the
 * parameter table for a type, creates the effect, then hands Process one block after another with
 * a float array whose positions match that table. Apart from distortion, the effects carry history
 * from block to block, so an instance belongs to one continuous stream and Reset clears it for a
 * fresh start. The delay-based effects size their memory inside Process, when the format or the
 * needed length changes, and leave the block untouched if that fails. Creation and destruction
 * must go through the pair at the end, which share one memory type.
 */
#include "platform/audiokit/KitEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audiokit/KitInternal.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

// The result is a linear amplitude factor, not a decibel figure: 100 millibels make a decibel and
// 20 decibels a factor of ten, so 0 gives 1.0 and -2000 gives 0.1. The lowest level in the reverb
// table, -10000, gives 0.00001 and so is very quiet but not zero.
float DecibelsFromMillibels(float millibels) { return std::pow(10.0f, millibels / 2000.0f); }

// One second-order section per channel (transposed direct form II, double
// state so that low cut-offs at high rates stay stable and quiet).
class BiquadEffect : public akit::KitEffect {
public:
    explicit BiquadEffect(bool highPass) : m_HighPass(highPass) {}

    void Reset() override {
        // The coefficients and their cached settings survive, so the next block need not run the
        // trigonometry again.
        for (State& s : m_State) s = State();
    }

    void Process(float* block, unsigned int frames, int channels, int rate, const float* parameters) override {
        // Runs for every block, so a parameter change takes effect at the next block boundary. The
        // filter state is kept across the change, which lets a cut-off sweep carry on without
        // restarting from silence.
        Configure(parameters[0], parameters[1], rate);
        channels = std::min(channels, akit::kMaxEffectChannels);
        for (unsigned int i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c) {
                State& s = m_State[static_cast<size_t>(c)];
                float& sample = block[static_cast<size_t>(i) * channels + c];
                const double x = sample;
                const double y = m_B0 * x + s.z1;
                // z1 must take the old z2 before the next line overwrites it; swapping the two
                // would lose one frame of delay.
                s.z1 = m_B1 * x - m_A1 * y + s.z2;
                s.z2 = m_B2 * x - m_A2 * y;
                sample = static_cast<float>(y);
            }
    }

private:
    struct State {
        double z1 = 0.0, z2 = 0.0;
    };

    // Bilinear transform of the analogue prototype with the cut-off
    // pre-warped, so the response at the cut-off is exact at any rate.
    void Configure(float cutoff, float q, int rate) {
        // Exact float comparison is enough here, since it merely detects that the caller passed
        // the same settings again.
        if (cutoff == m_Cutoff && q == m_Q && rate == m_Rate) return;
        m_Cutoff = cutoff;
        m_Q = q;
        m_Rate = rate;
        // Keeps the cut-off below half the sample rate, where the transform breaks down. At 44100
        // Hz the limit is 21609 Hz, so the table's maximum of 22000 is lowered to that.
        const double nyquistGuard = 0.49 * rate;
        const double f = std::clamp(static_cast<double>(cutoff), 1.0, nyquistGuard);
        const double w0 = 2.0 * kPi * f / rate;
        // The floor on q prevents a division by zero. The gain at the cut-off equals q, so 0.7071
        // gives the usual -3 dB point and larger values give a peak.
        const double alpha = std::sin(w0) / (2.0 * std::max(static_cast<double>(q), 0.01));
        const double cosw = std::cos(w0);
        const double a0 = 1.0 + alpha;
        // This choice gives unity gain in the pass band: at 0 Hz for the low-pass, at half the
        // sample rate for the high-pass. The two share their denominator and differ in this term
        // and the sign of the middle coefficient.
        const double side = m_HighPass ? (1.0 + cosw) / 2.0 : (1.0 - cosw) / 2.0;
        m_B0 = side / a0;
        m_B1 = (m_HighPass ? -2.0 * side : 2.0 * side) / a0;
        m_B2 = side / a0;
        m_A1 = -2.0 * cosw / a0;
        m_A2 = (1.0 - alpha) / a0;
    }

    bool m_HighPass;
    // Values outside the parameter range, together with a rate of 0, make the first Configure call
    // compute real coefficients.
    float m_Cutoff = -1.0f, m_Q = -1.0f;
    int m_Rate = 0;
    double m_B0 = 1, m_B1 = 0, m_B2 = 0, m_A1 = 0, m_A2 = 0;
    State m_State[akit::kMaxEffectChannels];
};

// A delay line per channel whose output is fed back with the decay ratio.
class EchoEffect : public akit::KitEffect {
public:
    void Reset() override {
        m_Line.Zero();
        m_Cursor = 0;
    }

    void Process(float* block, unsigned int frames, int channels, int rate, const float* parameters) override {
        // Whole frames, at least one, because the cursor is wrapped modulo this value. 500 ms at
        // 48000 Hz gives 24000 frames.
        const size_t delay = std::max<size_t>(1, static_cast<size_t>(parameters[0] * 0.001f * rate));
        // The line is exactly as long as the delay, so a new delay means a new length; the old
        // contents would no longer line up, and echoes still sounding are dropped.
        if (delay != m_Delay || channels != m_Channels) {
            if (!m_Line.Resize(delay * static_cast<size_t>(channels))) return;
            m_Line.Zero();
            m_Delay = delay;
            m_Channels = channels;
            m_Cursor = 0;
        }
        const float decay = parameters[1], dry = parameters[2], wet = parameters[3];
        float* line = m_Line.data();
        for (unsigned int i = 0; i < frames; ++i) {
            float* frame = block + static_cast<size_t>(i) * channels;
            float* tap = line + m_Cursor * static_cast<size_t>(channels);
            for (int c = 0; c < channels; ++c) {
                // The cell under the cursor was written m_Delay frames ago, so it has to be read
                // before the new input replaces it.
                const float delayed = tap[c];
                // Feedback takes the undimmed input, so the dry and wet mixes change the output
                // level without affecting how echoes build up or fade. With a decay of 1 they do
                // not fade.
                tap[c] = frame[c] + delayed * decay;
                frame[c] = frame[c] * dry + delayed * wet;
            }
            m_Cursor = (m_Cursor + 1) % m_Delay;
        }
    }

private:
    akit::SampleBuffer m_Line{FMOD_MEMORY_NORMAL};
    size_t m_Delay = 0;
    size_t m_Cursor = 0;
    int m_Channels = 0;
};

// Three taps into one delay line, each swept by a sine at the rate, a
// quarter cycle apart.
class ChorusEffect : public akit::KitEffect {
public:
    void Reset() override {
        m_Line.Zero();
        m_Cursor = 0;
        m_Phase = 0.0;
    }

    void Process(float* block, unsigned int frames, int channels, int rate, const float* parameters) override {
        const float dry = parameters[0];
        const float wet[3] = {parameters[1], parameters[2], parameters[3]};
        const double delay = parameters[4] * 0.001 * rate;
        const double depth = parameters[6];
        // Room for the longest swing of a tap plus a margin for interpolation and truncation. With
        // 40 ms, depth 0.03 and 48000 Hz the delay is 1920 frames, the longest swing about 1977.6,
        // and the length 1977 + 4 = 1981.
        const size_t length = static_cast<size_t>(delay * (1.0 + depth)) + 4;
        // The line grows but does not shrink: taps are measured back from the cursor, so a longer
        // line than needed works and a shorter delay keeps its history. Growing or changing the
        // channel count starts again from silence.
        if (length > m_Length || channels != m_Channels) {
            if (!m_Line.Resize(length * static_cast<size_t>(channels))) return;
            m_Line.Zero();
            m_Length = length;
            m_Channels = channels;
            m_Cursor = 0;
        }
        // Phase is counted in cycles, not radians, so this is the fraction of a sweep covered per
        // frame.
        const double step = parameters[5] / static_cast<double>(rate);
        float* line = m_Line.data();
        for (unsigned int i = 0; i < frames; ++i) {
            float* frame = block + static_cast<size_t>(i) * channels;
            // The input is stored before the taps are read, so a tap with zero delay finds the
            // current frame. Unlike the echo, nothing is fed back: the line holds plain input.
            for (int c = 0; c < channels; ++c) line[m_Cursor * channels + c] = frame[c];
            for (int c = 0; c < channels; ++c) {
                float sum = frame[c] * dry;
                for (int t = 0; t < 3; ++t) {
                    const double lfo = std::sin(2.0 * kPi * (m_Phase + 0.25 * t));
                    // At phase 0 the sines are 0, 1 and 0, so with the 1920-frame delay and depth
                    // 0.03 the taps sit about 1920, 1977.6 and 1920 frames back.
                    const double back = std::clamp(delay * (1.0 + depth * lfo), 0.0, static_cast<double>(m_Length - 2));
                    // Adding the length keeps the position positive before it is cast to an
                    // unsigned type. With cursor 10, 1977.6 frames back and length 1981 it is
                    // 13.4, so the output blends 60% of cell 13 with 40% of cell 14.
                    const double position = static_cast<double>(m_Cursor) - back + static_cast<double>(m_Length);
                    const size_t whole = static_cast<size_t>(position);
                    const float fraction = static_cast<float>(position - static_cast<double>(whole));
                    const float a = line[(whole % m_Length) * channels + c];
                    const float b = line[((whole + 1) % m_Length) * channels + c];
                    sum += wet[t] * (a + (b - a) * fraction);
                }
                frame[c] = sum;
            }
            m_Cursor = (m_Cursor + 1) % m_Length;
            // Advances once per frame, outside the channel loop, so the channels sweep together.
            m_Phase += step;
            if (m_Phase >= 1.0) m_Phase -= 1.0;
        }
    }

private:
    akit::SampleBuffer m_Line{FMOD_MEMORY_NORMAL};
    size_t m_Length = 0;
    size_t m_Cursor = 0;
    int m_Channels = 0;
    double m_Phase = 0.0;
};

// y = (1 + k) x / (1 + k |x|), k = 2 level / (1 - level): odd harmonics
// grow with the level while full scale stays full scale.
class DistortionEffect : public akit::KitEffect {
public:
    // Each sample is shaped on its own, so there is no history to clear.
    void Reset() override {}
    void Process(float* block, unsigned int frames, int channels, int, const float* parameters) override {
        // A level of 1 would divide by zero in the next line; the cap holds k near 1998. At level
        // 0.5, k is 2 and a sample of 0.5 becomes 1.5 / 2 = 0.75, while 1.0 stays 1.0.
        const float level = std::min(parameters[0], 0.999f);
        const float k = 2.0f * level / (1.0f - level);
        const size_t count = static_cast<size_t>(frames) * channels;
        for (size_t i = 0; i < count; ++i) block[i] = (1.0f + k) * block[i] / (1.0f + k * std::fabs(block[i]));
    }
};

// Eight damped feedback combs in parallel, then four all-passes in series,
// per output channel; odd channels use slightly longer lines so the room
// is wide. Each comb's feedback gives the set decay time (-60 dB) exactly.
class ReverbEffect : public akit::KitEffect {
public:
    void Reset() override {
        m_Memory.Zero();
        // Lengths and offsets are left alone, since they still describe the memory laid out by
        // Build.
        for (Line& line : m_Lines) {
            line.cursor = 0;
            line.store = 0.0f;
        }
    }

    void Process(float* block, unsigned int frames, int channels, int rate, const float* parameters) override {
        channels = std::min(channels, akit::kMaxEffectChannels);
        if ((rate != m_Rate || channels != m_Channels) && !Build(rate, channels)) return;
        const float dry = DecibelsFromMillibels(parameters[0]);
        const float wet = DecibelsFromMillibels(parameters[1]);
        const float decay = std::max(parameters[2], 0.01f);
        const float damping = std::clamp(parameters[3], 0.0f, 1.0f) * 0.4f;
        for (int c = 0; c < channels; ++c)
            for (int k = 0; k < kCombs; ++k) {
                Line& comb = m_Lines[c * kLinesPerChannel + k];
                // Recomputed for every block, so a new decay time needs no rebuild. A trip round
                // the comb takes length frames, and decay * rate / length trips must multiply to
                // 0.001. For 1116 frames at 44100 Hz and one second this gives about 0.84.
                comb.feedback = std::pow(10.0f, -3.0f * static_cast<float>(comb.length) / (decay * rate));
            }
        float* memory = m_Memory.data();
        for (unsigned int i = 0; i < frames; ++i) {
            float* frame = block + static_cast<size_t>(i) * channels;
            // The combs are fed the average of the channels, so a sound on one side is heard in
            // the reverb of every channel processed. It must be gathered before the loop below
            // overwrites the frame.
            float input = 0.0f;
            for (int c = 0; c < channels; ++c) input += frame[c];
            input *= kInputGain / static_cast<float>(channels);
            for (int c = 0; c < channels; ++c) {
                Line* lines = &m_Lines[c * kLinesPerChannel];
                float out = 0.0f;
                for (int k = 0; k < kCombs; ++k) {
                    Line& comb = lines[k];
                    float* cell = memory + comb.offset + comb.cursor;
                    const float delayed = *cell;
                    // A one-pole low-pass inside the loop: steady or slow signals pass at full
                    // strength, while high frequencies lose more on every trip and die away
                    // sooner. Zero damping makes it a plain copy.
                    comb.store = delayed * (1.0f - damping) + comb.store * damping;
                    *cell = input + comb.store * comb.feedback;
                    comb.cursor = comb.cursor + 1 == comb.length ? 0 : comb.cursor + 1;
                    out += delayed;
                }
                for (int k = kCombs; k < kLinesPerChannel; ++k) {
                    Line& pass = lines[k];
                    float* cell = memory + pass.offset + pass.cursor;
                    const float delayed = *cell;
                    *cell = out + delayed * 0.5f;
                    // The cell has to be written before this line, because it needs the input of
                    // this stage and not its output.
                    out = delayed - out;
                    pass.cursor = pass.cursor + 1 == pass.length ? 0 : pass.cursor + 1;
                }
                frame[c] = frame[c] * dry + out * wet;
            }
        }
    }

private:
    static constexpr int kCombs = 8;
    static constexpr int kLinesPerChannel = 12;
    static constexpr float kInputGain = 0.015f * 8.0f;

    struct Line {
        size_t offset = 0;
        size_t length = 1;
        size_t cursor = 0;
        float store = 0.0f;
        float feedback = 0.0f;
    };

    // Lays the delay lines of all channels end to end in one buffer, with offset and length
    // marking each one's share. Old reverb tails are discarded.
    bool Build(int rate, int channels) {
        static const int kTunings[kLinesPerChannel] = {1116, 1188, 1277, 1356, 1422, 1491,
                                                       1557, 1617, 556,  441,  341,  225};
        size_t total = 0;
        for (int c = 0; c < channels; ++c)
            for (int k = 0; k < kLinesPerChannel; ++k) {
                Line& line = m_Lines[c * kLinesPerChannel + k];
                const int spread = (c % 2 == 1) ? 23 : 0;
                line = Line();
                line.offset = total;
                // The tunings are frame counts at 44100 Hz, scaled to keep the same times at other
                // rates: 1116 becomes 1214 at 48000 Hz. The minimum of one frame keeps the cursor
                // valid at very low rates.
                line.length = std::max<size_t>(1, static_cast<size_t>((kTunings[k] + spread) * (rate / 44100.0)));
                total += line.length;
            }
        if (!m_Memory.Resize(total)) {
            // The lines already describe a layout that has no memory behind it. Clearing the
            // format makes the next Process call try Build again instead of using them.
            m_Rate = m_Channels = 0;
            return false;
        }
        m_Memory.Zero();
        m_Rate = rate;
        m_Channels = channels;
        return true;
    }

    Line m_Lines[akit::kMaxEffectChannels * kLinesPerChannel];
    akit::SampleBuffer m_Memory{FMOD_MEMORY_NORMAL};
    int m_Rate = 0;
    int m_Channels = 0;
};
}  // namespace

// The order of entries is a contract with Process, which reads parameters by bare index: moving an
// entry here means changing the effect too. The tables are built once on first use and live until
// the program ends, so the returned reference stays valid; types without parameters share one
// empty table.
const std::vector<akit::EffectParameter>& akit::EffectParameters(FMOD_DSP_TYPE type) {
    static const std::vector<EffectParameter> kNone;
    static const std::vector<EffectParameter> kPass = {{"Cutoff freq", 10.0f, 22000.0f, 5000.0f},
                                                       {"Resonance", 0.1f, 10.0f, 0.70710678f}};
    static const std::vector<EffectParameter> kEcho = {{"Delay", 10.0f, 5000.0f, 500.0f},
                                                       {"Decay", 0.0f, 1.0f, 0.5f},
                                                       {"Dry mix", 0.0f, 1.0f, 1.0f},
                                                       {"Wet mix", 0.0f, 1.0f, 1.0f}};
    static const std::vector<EffectParameter> kChorus = {
        {"Dry mix", 0.0f, 1.0f, 0.5f},   {"Wet mix 1", 0.0f, 1.0f, 0.5f}, {"Wet mix 2", 0.0f, 1.0f, 0.5f},
        {"Wet mix 3", 0.0f, 1.0f, 0.5f}, {"Delay", 0.1f, 100.0f, 40.0f},  {"Rate", 0.0f, 20.0f, 0.8f},
        {"Depth", 0.0f, 1.0f, 0.03f}};
    static const std::vector<EffectParameter> kDistortion = {{"Level", 0.0f, 1.0f, 0.5f}};
    static const std::vector<EffectParameter> kReverb = {{"Dry Level", -10000.0f, 0.0f, 0.0f},
                                                         {"Room", -10000.0f, 0.0f, -1000.0f},
                                                         {"Decay Time", 0.1f, 20.0f, 1.0f},
                                                         {"HF Damping", 0.0f, 1.0f, 0.5f}};
    switch (type) {
    case FMOD_DSP_TYPE_LOWPASS:
    case FMOD_DSP_TYPE_HIGHPASS: return kPass;
    case FMOD_DSP_TYPE_ECHO: return kEcho;
    case FMOD_DSP_TYPE_CHORUS: return kChorus;
    case FMOD_DSP_TYPE_DISTORTION: return kDistortion;
    case FMOD_DSP_TYPE_SFXREVERB: return kReverb;
    default: return kNone;
    }
}

// Returns null for a type that is not listed. The mixer has a name here although it has no
// parameters and CreateEffect makes nothing for it, so a name does not imply an effect object.
const char* akit::EffectName(FMOD_DSP_TYPE type) {
    switch (type) {
    case FMOD_DSP_TYPE_MIXER: return "Mixer";
    case FMOD_DSP_TYPE_LOWPASS: return "Lowpass";
    case FMOD_DSP_TYPE_HIGHPASS: return "Highpass";
    case FMOD_DSP_TYPE_ECHO: return "Echo";
    case FMOD_DSP_TYPE_CHORUS: return "Chorus";
    case FMOD_DSP_TYPE_DISTORTION: return "Distortion";
    case FMOD_DSP_TYPE_SFXREVERB: return "SFX Reverb";
    default: return nullptr;
    }
}

// A new effect type needs a case here as well as in the name and parameter switches. Unlisted
// types, the mixer included, yield null, and the result must be released through DestroyEffect.
akit::KitEffect* akit::CreateEffect(FMOD_DSP_TYPE type) {
    switch (type) {
    case FMOD_DSP_TYPE_LOWPASS: return Create<BiquadEffect>(FMOD_MEMORY_NORMAL, false);
    case FMOD_DSP_TYPE_HIGHPASS: return Create<BiquadEffect>(FMOD_MEMORY_NORMAL, true);
    case FMOD_DSP_TYPE_ECHO: return Create<EchoEffect>(FMOD_MEMORY_NORMAL);
    case FMOD_DSP_TYPE_CHORUS: return Create<ChorusEffect>(FMOD_MEMORY_NORMAL);
    case FMOD_DSP_TYPE_DISTORTION: return Create<DistortionEffect>(FMOD_MEMORY_NORMAL);
    case FMOD_DSP_TYPE_SFXREVERB: return Create<ReverbEffect>(FMOD_MEMORY_NORMAL);
    default: return nullptr;
    }
}

// The memory type must match the one used in CreateEffect.
void akit::DestroyEffect(KitEffect* effect) { Destroy(effect, FMOD_MEMORY_NORMAL); }
