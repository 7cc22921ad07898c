// Channels: the voice a sound plays in, with its delays on the DSP clock,
// panning, 3D attenuation, looping and (when its rate differs from the
// output's) band-limited resampling at a rate that may change any block.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audiokit/KitInternal.h"
#include "platform/audiokit/KitResampler.h"

using akit::ChannelImpl;
using akit::Impl;
using akit::SoundImpl;
using akit::SystemImpl;

namespace {
// Recursive, so a callback run under the system's lock (the rolloff callback, a unit's
// setposition) can call back into channel methods on the same thread without deadlocking.
typedef std::lock_guard<std::recursive_mutex> ChannelLock;

// Joins the two halves of a delay into one 64-bit DSP clock time: high 1 and low 5 give
// 4294967301. The halves mean nothing apart, so they must be read and written under the same hold
// of the lock.
uint64_t Delay(const ChannelImpl& channel, int type) {
    return (static_cast<uint64_t>(channel.delayHi[type]) << 32) | channel.delayLo[type];
}

// Zero stands for "not set": RenderChannel tests the end and pause times against 0 before using
// them, and a start time of 0 lies behind any block. A pause must be cleared once it has happened,
// or the voice would pause again as soon as it is resumed.
void ClearDelay(ChannelImpl& channel, int type) {
    channel.delayHi[type] = 0;
    channel.delayLo[type] = 0;
}

// The end of the part of the sound that plays: past the loop end when
// looping, the sound's end otherwise.
uint64_t PlayEnd(const ChannelImpl& channel) {
    // loopEnd is the last frame played, hence the + 1: a loop from 100 to 499 ends at 500, the
    // first frame not played. Loop points that lie outside the sound or are out of order fall back
    // to the whole sound, so the end never exceeds the decoded frames.
    const SoundImpl& sound = *channel.sound;
    if (channel.loop && sound.loopEnd < sound.frames && sound.loopEnd >= sound.loopStart)
        return static_cast<uint64_t>(sound.loopEnd) + 1;
    return sound.frames;
}

// Returns 0 for a zero vector, so callers test the result before they divide by it.
float Length(const FMOD_VECTOR& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Inverse rolloff between the channel's distances, scaled by the system's
// rolloff scale.
float DefaultRolloff(const SystemImpl& s, const ChannelImpl& channel, float distance) {
    // The floor keeps the division below defined when the minimum distance is 0. Inside the
    // minimum distance the result is 1, and past the maximum it stops falling. With distances 1 to
    // 100 and a scale of 1, a channel at distance 4 gets 1 / (1 + 3) = 0.25.
    const float minimum = std::max(channel.minDistance, 1e-6f);
    const float clamped = std::min(std::max(distance, minimum), std::max(channel.maxDistance, minimum));
    return minimum / (minimum + s.rolloffScale * (clamped - minimum));
}

// The linear factors for the first two output channels, with volume, mute, pan and 3D attenuation
// already multiplied in.
struct Gains {
    float left;
    float right;
};

// Works out the gains once per block and voice, so a change of volume, pan or position is heard as
// a step at the next block. A 2D channel uses its volume and pan alone; a 3D one mixes in the
// direction and distance from the listener. Group volume and group mute are not looked at here.
Gains ChannelGains(SystemImpl& s, ChannelImpl& channel) {
    float volume = channel.mute ? 0.0f : channel.volume;
    float pan = std::clamp(channel.pan, -1.0f, 1.0f);
    if ((channel.mode & FMOD_3D) != 0) {
        const FMOD_VECTOR relative{channel.position3D.x - s.listenerPosition.x,
                                   channel.position3D.y - s.listenerPosition.y,
                                   channel.position3D.z - s.listenerPosition.z};
        const float distance = Length(relative);
        // The callback replaces the default curve altogether, so distances and rolloff scale only
        // count if it reads them itself. It runs while a block is being mixed, once per rendered
        // 3D voice, so it should be quick. The clamp keeps it from amplifying the voice.
        const float attenuation = std::clamp(
            s.rolloff != nullptr ? s.rolloff(&channel, distance) : DefaultRolloff(s, channel, distance), 0.0f, 1.0f);
        const FMOD_VECTOR& up = s.listenerUp;
        const FMOD_VECTOR& forward = s.listenerForward;
        // The cross product of up and forward. With up (0, 1, 0) and forward (0, 0, 1) it is (1,
        // 0, 0), so positive x is heard on the right. Swapping the operands would swap left and
        // right for every 3D channel.
        FMOD_VECTOR right{up.y * forward.z - up.z * forward.y, up.z * forward.x - up.x * forward.z,
                          up.x * forward.y - up.y * forward.x};
        const float rightLength = Length(right);
        // The cosine of the angle between the channel and the listener's right: 1 fully right, -1
        // fully left, 0 ahead, behind or above. It stays 0 when the channel sits on the listener
        // or when up and forward are parallel, since neither case has a direction and the division
        // would fail.
        float pan3D = 0.0f;
        if (distance > 1e-6f && rightLength > 1e-6f)
            pan3D = (relative.x * right.x + relative.y * right.y + relative.z * right.z) / (distance * rightLength);
        // A wide source is heard from a wider arc: its direction counts less.
        pan3D *= 1.0f - std::clamp(channel.spread, 0.0f, 360.0f) / 360.0f;
        // The level fades both pan and attenuation between 2D and 3D. At 0.5, with the channel's
        // own pan at 0, a 3D pan of 1 and an attenuation of 0.5, the pan becomes 0.5 and the
        // volume is multiplied by 0.75.
        const float level = std::clamp(channel.panLevel3D, 0.0f, 1.0f);
        pan = (1.0f - level) * pan + level * pan3D;
        volume *= (1.0f - level) + level * attenuation;
    }
    Gains gains;
    // A balance law: the far side is turned down and the near side stays at full volume. Pan 0
    // gives both sides the whole volume, and pan 0.5 gives left 0.5 and right 1 of it. Neither
    // side ever exceeds the volume.
    gains.left = volume * (pan <= 0.0f ? 1.0f : 1.0f - pan);
    gains.right = volume * (pan >= 0.0f ? 1.0f : 1.0f + pan);
    return gains;
}

// The pitch factor of the Doppler effect: c is the speed of sound in the
// system's distance units, velocities are taken along the line from the
// listener to the channel, scaled by the system's Doppler scale and the
// channel's Doppler level:
//   factor = (c + s * v_listener) / (c + s * v_channel)
// Approaching (v_channel < 0 along that line) raises the pitch. The
// velocities are capped just under c so the factor stays finite.
double DopplerFactor(const SystemImpl& s, const ChannelImpl& channel) {
    if ((channel.mode & FMOD_3D) == 0) return 1.0;
    // The 3D pan level takes part in the scale, so a channel faded wholly to 2D has no Doppler
    // shift even while it moves.
    const double scale =
        static_cast<double>(s.dopplerScale) * channel.dopplerLevel * std::clamp(channel.panLevel3D, 0.0f, 1.0f);
    if (scale <= 0.0) return 1.0;
    const double dx = channel.position3D.x - s.listenerPosition.x;
    const double dy = channel.position3D.y - s.listenerPosition.y;
    const double dz = channel.position3D.z - s.listenerPosition.z;
    const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // With the two at the same place there is no line to measure velocities along, and the
    // division by distance below would fail.
    if (distance <= 1e-6) return 1.0;
    const double c = akit::kSpeedOfSound * std::max(static_cast<double>(s.distanceFactor), 1e-6);
    // With both velocities capped at 0.99 c the factor runs from 0.01 / 1.99 (about 0.005) to 1.99
    // / 0.01 = 199, so it is always positive and the voice never runs backwards. A channel
    // receding at a quarter of c from a still listener gets 1 / 1.25 = 0.8.
    const double cap = 0.99 * c;
    const double vChannel = std::clamp(
        scale * (channel.velocity3D.x * dx + channel.velocity3D.y * dy + channel.velocity3D.z * dz) / distance, -cap,
        cap);
    const double vListener = std::clamp(
        scale * (s.listenerVelocity.x * dx + s.listenerVelocity.y * dy + s.listenerVelocity.z * dz) / distance, -cap,
        cap);
    return (c + vListener) / (c + vChannel);
}

// Adds to what out already holds, which is how voices sum; the caller must have cleared the buffer
// before the first of them. Source and output must not overlap, because the __restrict pointers
// promise the compiler that they don't.
void MixFrames(const float* source, int sourceChannels, size_t frames, float* out, int outChannels, Gains gains) {
    // The common layouts get loops of their own, which the compiler
    // vectorises; the rest takes the first two channels.
    const float* __restrict in = source;
    float* __restrict o = out;
    const float gl = gains.left, gr = gains.right;
    if (outChannels == 2 && sourceChannels == 1) {
        for (size_t i = 0; i < frames; ++i) {
            o[2 * i] += in[i] * gl;
            o[2 * i + 1] += in[i] * gr;
        }
        return;
    }
    if (outChannels == 2 && sourceChannels == 2) {
        for (size_t i = 0; i < frames; ++i) {
            o[2 * i] += in[2 * i] * gl;
            o[2 * i + 1] += in[2 * i + 1] * gr;
        }
        return;
    }
    for (size_t i = 0; i < frames; ++i) {
        const float* frame = in + i * static_cast<size_t>(sourceChannels);
        const float l = frame[0];
        // A mono source feeds both sides from its one channel. Source channels past the second are
        // dropped.
        const float r = sourceChannels > 1 ? frame[1] : frame[0];
        float* at = o + i * static_cast<size_t>(outChannels);
        // Folding down to mono takes half the sum of both sides, so a mono source panned to the
        // centre keeps its level: 0.5 * (x + x) = x. Outputs with more than two channels get sound
        // in the first two only.
        if (outChannels == 1) at[0] += 0.5f * (l * gl + r * gr);
        else {
            at[0] += l * gl;
            at[1] += r * gr;
        }
    }
}

// Plays frames straight from the sound (the rates match); false once the
// sound ran out.
bool RenderDirect(ChannelImpl& channel, float* out, size_t frames, int outChannels, Gains gains, bool audible) {
    // Works in runs rather than frame by frame: each pass mixes up to the end of the request or
    // the end of the playing part, whichever is nearer. With the loop 100 to 499, position 490 and
    // 30 frames wanted, it mixes 10 frames, wraps to 100 and mixes 20 more. What was mixed before
    // a false return stays in the output.
    const SoundImpl& sound = *channel.sound;
    size_t done = 0;
    while (done < frames) {
        const uint64_t end = PlayEnd(channel);
        if (channel.position >= end) {
            // An empty sound must stop here even when looping: its end is 0, so wrapping would
            // never make progress and the loop would spin forever. For any other sound the loop
            // start lies before the end, so the next pass plays at least one frame.
            if (!channel.loop || sound.frames == 0) return false;
            channel.position = sound.loopStart < sound.frames ? sound.loopStart : 0;
            continue;
        }
        const size_t count = static_cast<size_t>(std::min<uint64_t>(frames - done, end - channel.position));
        if (audible)
            MixFrames(sound.pcm.data() + channel.position * static_cast<size_t>(sound.channels), sound.channels, count,
                      out + done * static_cast<size_t>(outChannels), outChannels, gains);
        // The position moves whether or not anything was mixed. That keeps a virtual voice in
        // time, so it comes in at the right place when it becomes real.
        channel.position += count;
        done += count;
    }
    return true;
}

// A loop start outside the sound counts as 0, the same rule RenderDirect applies when it wraps;
// the two must agree or the loop would shift when the rate changes.
uint64_t LoopStart(const SoundImpl& sound) { return sound.loopStart < sound.frames ? sound.loopStart : 0; }

// Reads the sound band-limited at step source frames per output frame,
// keeping the position and its fraction from block to block, so a rate
// that changes between blocks neither skips nor repeats a frame. False
// once the sound ran out, or, for a stream still arriving, once the kernel
// would reach past what has been decoded (the voice waits there).
bool RenderInterpolated(ChannelImpl& channel, double step, float* out, size_t frames, int outChannels, Gains gains,
                        bool audible) {
    // The end, loop start and kernel reach are read once for the whole block, which relies on the
    // caller holding the system's lock so that loop points and decoded data stay put meanwhile.
    const SoundImpl& sound = *channel.sound;
    const uint64_t end = PlayEnd(channel);
    const uint64_t loopStart = LoopStart(sound);
    // loopStart < end also keeps the wrap below from taking a remainder by zero.
    const bool loops = channel.loop && sound.frames > 0 && loopStart < end;
    const akit::ResampleSource source{sound.pcm.data(), sound.channels, static_cast<size_t>(end), loops,
                                      static_cast<size_t>(loopStart)};
    const uint64_t reach = static_cast<uint64_t>(akit::ResampleReach(step));
    float frame[2];
    for (size_t i = 0; i < frames; ++i) {
        if (channel.position >= end) {
            if (!loops) return false;
            // Keeps the overshoot, since a step above 1 can jump past the end: with end 500 and
            // loop start 100, position 503 continues at 103. Resetting to the loop start instead
            // would drop up to a step's worth of time on every pass.
            channel.position = loopStart + (channel.position - end) % (end - loopStart);
        }
        // With a reach of 16 and 1000 frames decoded, the voice stops at position 984. Position
        // and fraction are left as they are, so the next block carries on from that very frame.
        if (sound.growing && !loops && channel.position + reach >= sound.frames) return false;
        if (audible) {
            akit::ResampleFrame(source, static_cast<size_t>(channel.position), channel.fraction, step, frame);
            MixFrames(frame, 2, 1, out + i * static_cast<size_t>(outChannels), outChannels, gains);
        }
        // Moves the whole frames into the position and keeps the fraction in [0, 1): a fraction of
        // 0.75 and a step of 1.5 make 2.25, so the position goes on by 2 and the fraction becomes
        // 0.25. This also runs for voices that are not heard.
        channel.fraction += step;
        const double whole = std::floor(channel.fraction);
        channel.fraction -= whole;
        channel.position += static_cast<uint64_t>(whole);
    }
    return true;
}
}

// The fraction is all the state resampling keeps between blocks. At 0 the voice stands on a whole
// frame, which RenderChannel requires before it takes the direct path.
void akit::ReleaseResampler(ChannelImpl& channel) { channel.fraction = 0.0; }

// Puts the slot back to its initial state without moving it: the object is destroyed and built
// again at the same address, because the system's channel list and the callers' handles point at
// it. A handle held from before can therefore still reach the lock and read inUse.
void akit::ResetChannel(ChannelImpl& channel) {
    SystemImpl* system = channel.system;
    DetachChannel(channel);
    ReleaseResampler(channel);
    // The unit's pointer back to the channel is cut before the unit is deleted, so the deletion
    // cannot reach a channel that is half taken down.
    if (channel.unit != nullptr) {
        channel.unit->channel = nullptr;
        DeleteUnit(*system, channel.unit);
    }
    // Group and unit must be let go before this point, since rebuilding forgets both pointers. The
    // system pointer is wiped too and has to be restored, because each channel call finds its lock
    // through it.
    channel.~ChannelImpl();
    new (&channel) ChannelImpl();
    channel.system = system;
}

// The counterpart of RenderChannel for a channel started by playDSP: it adds the unit's finished
// block, which has the output's channel count, with the channel's gains. Delays, pitch and
// frequency play no part here; pause, volume and pan do.
void akit::RenderPlayedUnit(SystemImpl& s, ChannelImpl& channel, const float* played, float* out, unsigned int frames,
                            int outChannels) {
    if (!channel.inUse || channel.ended || !channel.real) return;
    bool paused = channel.paused;
    // A pause set on any group up to the root silences the voice, without touching the channel's
    // own flag.
    for (const ChannelGroupImpl* group = channel.group; group != nullptr; group = group->parent)
        paused = paused || group->paused;
    if (paused) return;
    const Gains gains = ChannelGains(s, channel);
    for (unsigned int i = 0; i < frames; ++i) {
        const float* in = played + static_cast<size_t>(i) * outChannels;
        float* o = out + static_cast<size_t>(i) * outChannels;
        if (outChannels == 1) o[0] += in[0] * 0.5f * (gains.left + gains.right);
        else {
            o[0] += in[0] * gains.left;
            o[1] += in[1] * gains.right;
            // Channels past the first two have no side of their own, so they take the mean of both
            // gains: hard right (0 and 1) leaves them at half.
            for (int c = 2; c < outChannels; ++c) o[c] += in[c] * 0.5f * (gains.left + gains.right);
        }
    }
}

// Adds one block of a voice to out. It first narrows the block to the frames between the start,
// end and pause times, then picks a render path by rate, and finally records whether the voice
// ended or paused. Voices that are not real go through it as well, with mixing turned off, so
// their positions and delays keep running.
void akit::RenderChannel(SystemImpl& s, ChannelImpl& channel, float* out, unsigned int frames, int outChannels,
                         uint64_t blockStart) {
    if (!channel.inUse || channel.ended || channel.sound == nullptr) return;
    bool paused = channel.paused;
    float pitch = 1.0f;
    // Pitches multiply up the tree: a group at 2 inside a group at 0.5 plays at the original rate.
    for (const ChannelGroupImpl* group = channel.group; group != nullptr; group = group->parent) {
        paused = paused || group->paused;
        pitch *= group->pitch;
    }
    const uint64_t blockEnd = blockStart + frames;
    uint64_t first = 0;
    uint64_t last = frames;
    // With a block of 512 frames starting at 1024, a start time of 1100 leaves the first 76 frames
    // untouched. A start time beyond the block returns before the end and pause times are looked
    // at, so those cannot act on a voice that has not begun.
    const uint64_t start = Delay(channel, FMOD_DELAYTYPE_DSPCLOCK_START);
    if (start > blockStart) {
        if (start >= blockEnd) return;
        first = start - blockStart;
    }
    bool endsInBlock = false;
    // In the same block an end time of 1300 sets last to 276. This check stands before the return
    // for paused voices, so a paused voice still ends once its end time has passed.
    const uint64_t end = Delay(channel, FMOD_DELAYTYPE_DSPCLOCK_END);
    if (end != 0 && end < blockEnd) {
        if (end <= blockStart + first) {
            channel.ended = true;
            return;
        }
        last = end - blockStart;
        endsInBlock = true;
    }
    bool pausesInBlock = false;
    const uint64_t pauseAt = Delay(channel, FMOD_DELAYTYPE_DSPCLOCK_PAUSE);
    // Compared with last, which an end time may already have shortened: of the two, the earlier
    // one wins. A pause time that is already past stops the voice before it plays a frame.
    if (!paused && pauseAt != 0 && pauseAt < blockStart + last) {
        if (pauseAt <= blockStart + first) {
            channel.paused = true;
            ClearDelay(channel, FMOD_DELAYTYPE_DSPCLOCK_PAUSE);
            return;
        }
        last = pauseAt - blockStart;
        pausesInBlock = true;
        // The pause comes before the end, so the voice must not be marked as ended. Its end time
        // stays set and takes effect in a later block.
        endsInBlock = false;
    }
    if (paused) return;

    const Gains gains = ChannelGains(s, channel);
    // Always at least one frame: the checks above returned for an end or a pause at or before the
    // first frame, so the unsigned subtraction cannot wrap.
    const size_t count = static_cast<size_t>(last - first);
    float* target = out + first * static_cast<uint64_t>(outChannels);
    const SoundImpl& sound = *channel.sound;
    const double doppler = DopplerFactor(s, channel);
    // frequency is given in terms of the sound's own rate, while the data is held at pcmRate,
    // hence the ratio. A 22050 Hz sound held at 48000 and played at 22050 needs 48000 frames per
    // second, a step of 1 on a 48000 output; setFrequency(11025) makes it 0.5.
    const double inputRate =
        static_cast<double>(channel.frequency) * pitch * sound.pcmRate / static_cast<double>(sound.rate) * doppler;
    // A rate beyond the fastest step (a huge pitch, a Doppler shift near
    // the speed of sound) plays at that step: a voice's cost stays bounded.
    const double step = std::min(inputRate / s.rate, akit::kMaxResampleStep);
    bool more;
    // Written as a negation so that a step that is not a number also lands here instead of
    // reaching the kernel. Once the rate has varied, a step of exactly 1 still takes the
    // interpolated path while a fraction is left, as a direct copy would jump by that fraction.
    if (!(step > 0.0)) more = true;  // a stopped clock holds the voice where it is
    else if (step == 1.0 && channel.fraction == 0.0)
        more = RenderDirect(channel, target, count, outChannels, gains, channel.real);
    else more = RenderInterpolated(channel, step, target, count, outChannels, gains, channel.real);
    // Running out of data is not the end while the sound is still being decoded; only an end time
    // that falls in this block ends such a voice. The flag set here just marks the voice, and the
    // slot is not freed while the block is being mixed.
    if (!more && !endsInBlock && sound.growing) {
        // waits at the decoded end for more
    } else if (!more || endsInBlock) channel.ended = true;
    if (pausesInBlock) {
        channel.paused = true;
        ClearDelay(channel, FMOD_DELAYTYPE_DSPCLOCK_PAUSE);
    }
}

// Takes the first idle slot and never steals a playing one: with all slots in use the call fails,
// whatever the priorities. The voice starts in the master group, with the sound's mode and rate as
// its defaults.
FMOD_RESULT FMOD::System::playSound(FMOD_CHANNELINDEX channelid, Sound* sound, bool paused, Channel** channel) {
    SystemImpl& s = *Impl(this);
    ChannelLock guard(s.lock);
    if (!s.initialized) return FMOD_ERR_UNINITIALIZED;
    if (sound == nullptr || channelid != FMOD_CHANNEL_FREE) return FMOD_ERR_INVALID_PARAM;
    SoundImpl& played = *Impl(sound);
    // The state is atomic because a sound opened with FMOD_NONBLOCKING changes it from the loading
    // thread. A failed open hands on its own result; one still loading answers FMOD_ERR_NOTREADY,
    // and the caller may try again.
    if (played.openState.load() != FMOD_OPENSTATE_READY)
        return played.openState.load() == FMOD_OPENSTATE_ERROR ? played.openResult : FMOD_ERR_NOTREADY;
    ChannelImpl* free = nullptr;
    for (ChannelImpl* candidate : s.channels)
        if (!candidate->inUse) {
            free = candidate;
            break;
        }
    if (free == nullptr) return FMOD_ERR_CHANNEL_ALLOC;
    // The unit is made before inUse is set, so running out of memory leaves the slot idle for the
    // next call.
    free->unit = akit::NewUnit(s, akit::UnitKind::Channel, "Channel");
    if (free->unit == nullptr) return FMOD_ERR_MEMORY;
    free->unit->channel = free;
    free->inUse = true;
    free->sound = &played;
    free->paused = paused;
    free->mode = played.mode;
    free->loop = (played.mode & FMOD_LOOP_NORMAL) != 0;
    // The sound's own rate rather than the rate the data is held at; RenderChannel makes up the
    // difference.
    free->frequency = static_cast<float>(played.rate);
    // Grows with each voice started, in playDSP as well, so it tells which of two voices is the
    // older.
    free->startOrder = s.nextStartOrder++;
    akit::AttachChannel(*free, *s.master);
    if (channel != nullptr) *channel = free;
    return FMOD_OK;
}

// Plays the output of a unit as a voice. Only units made from a description qualify; built-in
// kinds are refused. The channel's sound stays null, so RenderChannel skips it, RenderPlayedUnit
// does the mixing, and setPosition and getPosition answer FMOD_ERR_UNSUPPORTED.
FMOD_RESULT FMOD::System::playDSP(FMOD_CHANNELINDEX channelid, DSP* dsp, bool paused, Channel** channel) {
    SystemImpl& s = *Impl(this);
    ChannelLock guard(s.lock);
    if (!s.initialized) return FMOD_ERR_UNINITIALIZED;
    akit::DSPImpl* played = dsp != nullptr ? Impl(dsp) : nullptr;
    if (played == nullptr || channelid != FMOD_CHANNEL_FREE || played->kind != akit::UnitKind::Custom)
        return FMOD_ERR_INVALID_PARAM;
    ChannelImpl* free = nullptr;
    for (ChannelImpl* candidate : s.channels)
        if (!candidate->inUse) {
            free = candidate;
            break;
        }
    if (free == nullptr) return FMOD_ERR_CHANNEL_ALLOC;
    free->unit = akit::NewUnit(s, akit::UnitKind::Channel, "Channel");
    if (free->unit == nullptr) return FMOD_ERR_MEMORY;
    free->unit->channel = free;
    free->inUse = true;
    free->playedDSP = played;
    free->paused = paused;
    free->mode = FMOD_LOOP_NORMAL | FMOD_2D;
    free->loop = true;
    free->frequency = static_cast<float>(s.rate);
    free->startOrder = s.nextStartOrder++;
    akit::AttachChannel(*free, *s.master);
    if (channel != nullptr) *channel = free;
    return FMOD_OK;
}

// Every call on a channel that ended (or was never played) reports an
// invalid handle; the end callback is the only notice a caller needs.
#define KIT_CHANNEL_ENTRY()                                                                                            \
    ChannelImpl& c = *Impl(this);                                                                                      \
    ChannelLock guard(c.system->lock);                                                                                 \
    if (!c.inUse) return FMOD_ERR_INVALID_HANDLE

// Only marks the voice: rendering skips it from the next block on, but the slot stays in use until
// it is reset. Until then calls on the handle still succeed and isPlaying gives false.
FMOD_RESULT FMOD::Channel::stop() {
    KIT_CHANNEL_ENTRY();
    c.ended = true;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::isPlaying(bool* isplaying) {
    if (isplaying == nullptr) return FMOD_ERR_INVALID_PARAM;
    KIT_CHANNEL_ENTRY();
    *isplaying = !c.ended;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::setPaused(bool paused) {
    KIT_CHANNEL_ENTRY();
    c.paused = paused;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::getPaused(bool* paused) {
    if (paused == nullptr) return FMOD_ERR_INVALID_PARAM;
    KIT_CHANNEL_ENTRY();
    *paused = c.paused;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::setVolume(float volume) {
    KIT_CHANNEL_ENTRY();
    // std::clamp passes NaN through, and one such gain would spoil the whole mix, so NaN is
    // refused before the clamp. The other float setters guard for the same reason.
    if (std::isnan(volume)) return FMOD_ERR_INVALID_PARAM;
    c.volume = std::clamp(volume, 0.0f, 1.0f);
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::getVolume(float* volume) {
    if (volume == nullptr) return FMOD_ERR_INVALID_PARAM;
    KIT_CHANNEL_ENTRY();
    *volume = c.volume;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::setFrequency(float frequency) {
    KIT_CHANNEL_ENTRY();
    if (!std::isfinite(frequency)) return FMOD_ERR_INVALID_PARAM;
    // A negative rate (playing backwards) is held at a standstill.
    c.frequency = std::max(frequency, 0.0f);
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::getFrequency(float* frequency) {
    if (frequency == nullptr) return FMOD_ERR_INVALID_PARAM;
    KIT_CHANNEL_ENTRY();
    *frequency = c.frequency;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::setPan(float pan) {
    KIT_CHANNEL_ENTRY();
    if (std::isnan(pan)) return FMOD_ERR_INVALID_PARAM;
    c.pan = std::clamp(pan, -1.0f, 1.0f);
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::setMute(bool mute) {
    KIT_CHANNEL_ENTRY();
    c.mute = mute;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::getMute(bool* mute) {
    if (mute == nullptr) return FMOD_ERR_INVALID_PARAM;
    KIT_CHANNEL_ENTRY();
    *mute = c.mute;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::setPriority(int priority) {
    KIT_CHANNEL_ENTRY();
    if (priority < 0 || priority > 256) return FMOD_ERR_INVALID_PARAM;
    c.priority = priority;
    return FMOD_OK;
}

// Changes only what the flags name: a mode without loop flags leaves looping alone, and one
// without 2D or 3D leaves the panning alone. With both of a pair given, FMOD_LOOP_NORMAL and
// FMOD_3D win. Looping lives in c.loop, not in the mode bits, and getMode puts the two together
// again.
FMOD_RESULT FMOD::Channel::setMode(FMOD_MODE mode) {
    KIT_CHANNEL_ENTRY();
    if ((mode & FMOD_LOOP_NORMAL) != 0) c.loop = true;
    else if ((mode & FMOD_LOOP_OFF) != 0) c.loop = false;
    if ((mode & FMOD_3D) != 0) c.mode = (c.mode & ~FMOD_2D) | FMOD_3D;
    else if ((mode & FMOD_2D) != 0) c.mode = (c.mode & ~FMOD_3D) | FMOD_2D;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::setPosition(unsigned int position, FMOD_TIMEUNIT postype) {
    KIT_CHANNEL_ENTRY();
    if (c.sound == nullptr) return FMOD_ERR_UNSUPPORTED;
    uint64_t frame;
    // PCM positions count the sound's own samples and are converted to held frames; milliseconds
    // go straight to held frames, so 1500 ms at 48000 is frame 72000.
    if (postype == FMOD_TIMEUNIT_PCM) frame = c.sound->ToHeld(position);
    else if (postype == FMOD_TIMEUNIT_MS)
        frame = static_cast<uint64_t>(position) * static_cast<uint64_t>(c.sound->pcmRate) / 1000u;
    else return FMOD_ERR_INVALID_PARAM;
    // A sound with no frames yet accepts any position, as there is no length to check it against.
    if (frame >= c.sound->frames && c.sound->frames > 0) return FMOD_ERR_INVALID_PARAM;
    c.position = frame;
    c.fraction = 0.0;
    // The units the channel plays through learn where it now is, in its
    // sound's samples. The channel has moved whatever they answer: a
    // refusal is theirs, not the move's.
    const unsigned int samples =
        postype == FMOD_TIMEUNIT_PCM ? position : static_cast<unsigned int>(c.sound->FromHeld(frame));
    // Walks from the group's head unit down the first input of each unit and stops at the group's
    // mixer. Only units of this group are told, not those of its parents. The callbacks run with
    // the system's lock held.
    if (c.group != nullptr)
        for (akit::DSPImpl* unit = c.group->head; unit != nullptr && unit != c.group->mixer;
             unit = unit->inputs.empty() ? nullptr : unit->inputs.front()->input)
            if (unit->kind == akit::UnitKind::Custom && unit->description.setposition != nullptr)
                unit->description.setposition(&unit->state, samples);
    return FMOD_OK;
}

// Rounds down to whole units. A looping voice that stopped exactly at the loop end reports that
// end, since the wrap is made only when the next frame is rendered.
FMOD_RESULT FMOD::Channel::getPosition(unsigned int* position, FMOD_TIMEUNIT postype) {
    if (position == nullptr) return FMOD_ERR_INVALID_PARAM;
    KIT_CHANNEL_ENTRY();
    if (c.sound == nullptr) return FMOD_ERR_UNSUPPORTED;
    if (postype == FMOD_TIMEUNIT_PCM) *position = static_cast<unsigned int>(c.sound->FromHeld(c.position));
    else if (postype == FMOD_TIMEUNIT_MS)
        *position = c.sound->pcmRate > 0 ? static_cast<unsigned int>(c.position * 1000u / c.sound->pcmRate) : 0;
    else return FMOD_ERR_INVALID_PARAM;
    return FMOD_OK;
}

// The type is checked first because it indexes the delay arrays. Times count on the system's DSP
// clock in output frames, and zero in both halves cancels an end or a pause.
FMOD_RESULT FMOD::Channel::setDelay(FMOD_DELAYTYPE delaytype, unsigned int delayhi, unsigned int delaylo) {
    KIT_CHANNEL_ENTRY();
    if (delaytype < FMOD_DELAYTYPE_END_MS || delaytype >= FMOD_DELAYTYPE_MAX) return FMOD_ERR_INVALID_PARAM;
    c.delayHi[delaytype] = delayhi;
    c.delayLo[delaytype] = delaylo;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::getDelay(FMOD_DELAYTYPE delaytype, unsigned int* delayhi, unsigned int* delaylo) {
    KIT_CHANNEL_ENTRY();
    if (delaytype < FMOD_DELAYTYPE_END_MS || delaytype >= FMOD_DELAYTYPE_MAX) return FMOD_ERR_INVALID_PARAM;
    if (delayhi != nullptr) *delayhi = c.delayHi[delaytype];
    if (delaylo != nullptr) *delaylo = c.delayLo[delaytype];
    return FMOD_OK;
}

// Either pointer may be null, which leaves that value as it was.
FMOD_RESULT FMOD::Channel::set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel) {
    KIT_CHANNEL_ENTRY();
    if (pos != nullptr) c.position3D = *pos;
    if (vel != nullptr) c.velocity3D = *vel;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::get3DAttributes(FMOD_VECTOR* pos, FMOD_VECTOR* vel) {
    KIT_CHANNEL_ENTRY();
    if (pos != nullptr) *pos = c.position3D;
    if (vel != nullptr) *vel = c.velocity3D;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::set3DMinMaxDistance(float mindistance, float maxdistance) {
    KIT_CHANNEL_ENTRY();
    if (std::isnan(mindistance) || std::isnan(maxdistance)) return FMOD_ERR_INVALID_PARAM;
    // Out-of-order or negative distances are taken in order, from 0.
    c.minDistance = std::max(mindistance, 0.0f);
    // Measured against the minimum just stored: (10, 5) becomes 10 and 10, which the rolloff reads
    // as no fall-off at all.
    c.maxDistance = std::max(maxdistance, c.minDistance);
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::get3DMinMaxDistance(float* mindistance, float* maxdistance) {
    KIT_CHANNEL_ENTRY();
    if (mindistance != nullptr) *mindistance = c.minDistance;
    if (maxdistance != nullptr) *maxdistance = c.maxDistance;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::set3DPanLevel(float level) {
    KIT_CHANNEL_ENTRY();
    if (std::isnan(level)) return FMOD_ERR_INVALID_PARAM;
    c.panLevel3D = std::clamp(level, 0.0f, 1.0f);
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::set3DSpread(float angle) {
    KIT_CHANNEL_ENTRY();
    if (std::isnan(angle)) return FMOD_ERR_INVALID_PARAM;
    c.spread = std::clamp(angle, 0.0f, 360.0f);
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::set3DDopplerLevel(float level) {
    KIT_CHANNEL_ENTRY();
    if (std::isnan(level)) return FMOD_ERR_INVALID_PARAM;
    c.dopplerLevel = std::clamp(level, 0.0f, 5.0f);
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::set3DConeSettings(float insideconeangle, float outsideconeangle, float outsidevolume) {
    KIT_CHANNEL_ENTRY();
    // The negated comparisons refuse NaN as well, since any comparison with NaN is false. Nothing
    // is stored unless all three values pass.
    if (!(insideconeangle >= 0.0f) || !(outsideconeangle >= insideconeangle) || !(outsidevolume >= 0.0f) ||
        outsidevolume > 1.0f)
        return FMOD_ERR_INVALID_PARAM;
    c.coneInside = insideconeangle;
    c.coneOutside = outsideconeangle;
    c.coneOutsideVolume = outsidevolume;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::set3DConeOrientation(FMOD_VECTOR* orientation) {
    KIT_CHANNEL_ENTRY();
    if (orientation == nullptr) return FMOD_ERR_INVALID_PARAM;
    c.coneOrientation = *orientation;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* prop) {
    KIT_CHANNEL_ENTRY();
    if (prop == nullptr) return FMOD_ERR_INVALID_PARAM;
    // Copies the record, but ConnectionPoint in it remains a plain pointer: the channel does not
    // own that unit.
    c.reverb = *prop;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* prop) {
    KIT_CHANNEL_ENTRY();
    if (prop == nullptr) return FMOD_ERR_INVALID_PARAM;
    *prop = c.reverb;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::setChannelGroup(ChannelGroup* channelgroup) {
    KIT_CHANNEL_ENTRY();
    // Null means the master group, so a channel in use always belongs to a group.
    akit::AttachChannel(c, channelgroup != nullptr ? *Impl(channelgroup) : *c.system->master);
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::getChannelGroup(ChannelGroup** channelgroup) {
    if (channelgroup == nullptr) return FMOD_ERR_INVALID_PARAM;
    KIT_CHANNEL_ENTRY();
    *channelgroup = c.group;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::setCallback(FMOD_CHANNEL_CALLBACK callback) {
    KIT_CHANNEL_ENTRY();
    c.callback = callback;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::setUserData(void* userdata) {
    KIT_CHANNEL_ENTRY();
    c.userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::getUserData(void** userdata) {
    if (userdata == nullptr) return FMOD_ERR_INVALID_PARAM;
    KIT_CHANNEL_ENTRY();
    *userdata = c.userData;
    return FMOD_OK;
}

// Succeeds with null for a channel started by playDSP, so callers must check the pointer as well
// as the result.
FMOD_RESULT FMOD::Channel::getCurrentSound(Sound** sound) {
    if (sound == nullptr) return FMOD_ERR_INVALID_PARAM;
    KIT_CHANNEL_ENTRY();
    *sound = c.sound;
    return FMOD_OK;
}
// Writes out getters that only lock and read. The null check comes before the entry macro, so a
// null pointer is reported as such even on a channel that is no longer in use.
#define KIT_CHANNEL_GETTER(Getter, Type, expression)                                                                   \
    FMOD_RESULT FMOD::Channel::Getter(Type* value) {                                                                   \
        if (value == nullptr) return FMOD_ERR_INVALID_PARAM;                                                           \
        KIT_CHANNEL_ENTRY();                                                                                           \
        *value = (expression);                                                                                         \
        return FMOD_OK;                                                                                                \
    }
KIT_CHANNEL_GETTER(get3DSpread, float, c.spread)
KIT_CHANNEL_GETTER(get3DPanLevel, float, c.panLevel3D)
KIT_CHANNEL_GETTER(getPan, float, c.pan)
KIT_CHANNEL_GETTER(getPriority, int, c.priority)
KIT_CHANNEL_GETTER(getMode, FMOD_MODE,
                   (c.mode & ~(FMOD_LOOP_OFF | FMOD_LOOP_NORMAL)) | (c.loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF))
#undef KIT_CHANNEL_GETTER
#undef KIT_CHANNEL_ENTRY
