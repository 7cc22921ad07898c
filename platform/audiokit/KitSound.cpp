// Sounds: decoded into float PCM in memory (Ogg Vorbis by libvorbisfile, the
// other formats by libsndfile), read through the
// system's file hooks (or the C library when none are installed), either
// at once or on the loading thread for non-blocking opens; a stream whose
// file is still arriving plays what has come and is decoded again as more
// does.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include <sndfile.h>
#include <soxr.h>

#include "platform/audiokit/KitInternal.h"
#include "platform/audiokit/KitVorbis.h"

using akit::Impl;
using akit::SoundImpl;
using akit::SystemImpl;

namespace {
// The lock is recursive, so a thread that already holds it can take it again without deadlocking
// itself.
typedef std::lock_guard<std::recursive_mutex> SoundLock;

// Decoded PCM may be at most this many times the bytes it came from (a
// compressed stream expands by well under this), plus a fixed allowance
// for tiny files.
constexpr uint64_t kExpansionLimit = 256;
constexpr uint64_t kExpansionAllowance = 4u << 20;
// User-created sounds hold at most this many bytes of PCM.
constexpr uint64_t kUserSoundLimit = 256u << 20;

// Presents one of three backings as a single seekable byte range: a memory block, a C library file
// or a set of file hooks. Positions count from base, so the decoders see the chosen part of a
// larger file as a whole file. The decoders receive its address as their state pointer, so it must
// stay in place while they are open.
struct SourceReader {
    SystemImpl* system = nullptr;
    FMOD_FILE_OPENCALLBACK open = nullptr;
    FMOD_FILE_CLOSECALLBACK close = nullptr;
    FMOD_FILE_READCALLBACK read = nullptr;
    FMOD_FILE_SEEKCALLBACK seek = nullptr;
    void* handle = nullptr;
    void* userData = nullptr;
    std::FILE* file = nullptr;
    const uint8_t* memory = nullptr;
    uint64_t base = 0;
    uint64_t length = 0;
    uint64_t position = 0;
    bool failed = false;
    // A file still arriving: a read came up short before the file's end.
    bool starved = false;
    // The furthest position that reads have got to, counted from base; seeking alone does not
    // raise it.
    uint64_t reached = 0;
};

sf_count_t ReaderLength(void* state) { return static_cast<sf_count_t>(static_cast<SourceReader*>(state)->length); }

// Moves just the stored position; the backing file is positioned when ReaderRead runs. The end
// itself is a valid target, while a place before the start or past the end returns -1 and leaves
// the position alone.
sf_count_t ReaderSeek(sf_count_t offset, int whence, void* state) {
    SourceReader& r = *static_cast<SourceReader*>(state);
    int64_t target = offset;
    if (whence == SEEK_CUR) target += static_cast<int64_t>(r.position);
    else if (whence == SEEK_END) target += static_cast<int64_t>(r.length);
    if (target < 0 || static_cast<uint64_t>(target) > r.length) return -1;
    r.position = static_cast<uint64_t>(target);
    return target;
}

sf_count_t ReaderRead(void* buffer, sf_count_t count, void* state) {
    SourceReader& r = *static_cast<SourceReader*>(state);
    if (count <= 0 || r.position >= r.length) return 0;
    // Requests are cut at the end of the range: at position 990 of 1000, a request for 4096 bytes
    // becomes 10.
    const uint64_t wanted = std::min<uint64_t>(static_cast<uint64_t>(count), r.length - r.position);
    uint64_t got = 0;
    if (r.memory != nullptr) {
        std::memcpy(buffer, r.memory + r.base + r.position, static_cast<size_t>(wanted));
        got = wanted;
    } else if (r.file != nullptr) {
        // ReaderSeek never touches the file, so every read has to place it first.
        if (std::fseek(r.file, static_cast<long>(r.base + r.position), SEEK_SET) == 0)
            got = std::fread(buffer, 1, static_cast<size_t>(wanted), r.file);
    } else {
        const uint64_t at = r.base + r.position;
        unsigned int read = 0;
        // The hooks take 32-bit offsets, so a place beyond 4 GiB is not asked for and counts as a
        // short read.
        if (at <= 0xFFFFFFFFu && r.seek != nullptr && r.read != nullptr &&
            r.seek(r.handle, static_cast<unsigned int>(at), r.userData) == FMOD_OK) {
            const FMOD_RESULT result = r.read(r.handle, buffer, static_cast<unsigned int>(wanted), &read, r.userData);
            // End of file and not-ready are ordinary answers of a file still arriving and only
            // leave the read short. Any other error is remembered, because the decoders see
            // nothing but a byte count.
            if (result != FMOD_OK && result != FMOD_ERR_FILE_EOF && result != FMOD_ERR_NOTREADY) r.failed = true;
        }
        // The hook's count is capped at what was asked for, so that the position cannot run past
        // the range.
        got = std::min<uint64_t>(read, wanted);
        if (got < wanted) r.starved = true;
    }
    r.position += got;
    r.reached = std::max(r.reached, r.position);
    return static_cast<sf_count_t>(got);
}

// libsndfile's callback table has a slot for writing; the file is opened for reading, so this
// reports zero bytes written.
sf_count_t ReaderWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t ReaderTell(void* state) { return static_cast<sf_count_t>(static_cast<SourceReader*>(state)->position); }

// Picks the backing in the order memory, hooks, C library, then narrows it to the requested range.
// A failure can come after the file was opened, so the caller has to call CloseSource whatever the
// result.
FMOD_RESULT OpenSource(SourceReader& r, const char* name, const uint8_t* memory, size_t memorySize,
                       const FMOD_CREATESOUNDEXINFO* exinfo) {
    const uint64_t offset = exinfo != nullptr ? exinfo->fileoffset : 0;
    const uint64_t length = exinfo != nullptr ? exinfo->length : 0;
    uint64_t size = 0;
    if (memory != nullptr) {
        r.memory = memory;
        size = memorySize;
    } else if (r.open != nullptr) {
        unsigned int fileSize = 0;
        // The caller's file user data goes to the caller's own open callback, not to the
        // system-wide hooks. The open callback gets the address of userData and may replace it for
        // the later calls.
        if (exinfo != nullptr && exinfo->useropen != nullptr) r.userData = exinfo->fileuserdata;
        const FMOD_RESULT opened = r.open(name, 0, &fileSize, &r.handle, &r.userData);
        if (opened != FMOD_OK) return opened;
        size = fileSize;
    } else {
        r.file = std::fopen(name, "rb");
        if (r.file == nullptr) return FMOD_ERR_FILE_NOTFOUND;
        std::fseek(r.file, 0, SEEK_END);
        const long end = std::ftell(r.file);
        size = end > 0 ? static_cast<uint64_t>(end) : 0;
    }
    // Without this check, size - offset below would wrap around to a huge length.
    if (offset > size) return FMOD_ERR_FILE_BAD;
    r.base = offset;
    // A length of 0 means everything after the offset. With 1000 bytes and an offset of 200, a
    // length of 5000 is cut to 800.
    r.length = length != 0 ? std::min(length, size - offset) : size - offset;
    return FMOD_OK;
}

// Clears the handles, so a second call does nothing. A memory block is left alone, since it
// belongs to the caller.
void CloseSource(SourceReader& r) {
    if (r.file != nullptr) std::fclose(r.file);
    else if (r.handle != nullptr && r.close != nullptr) r.close(r.handle, r.userData);
    r.file = nullptr;
    r.handle = nullptr;
}

// Output frames at the end of a conversion that the converter's filter
// computed partly from the silence it assumes past the input; far more than
// its reach at any rate ratio a sound can have.
constexpr uint64_t kConversionTailFrames = 2048;

// Converts the held samples to the output's rate once (off the mixer's
// lock: decoding runs before the sound is reachable). The samples of a file
// still arriving end with a tail that the rest of the file will change:
// that tail is left out until the file has more.
FMOD_RESULT ConvertToRate(SoundImpl& sound, int outputRate, bool partial) {
    // The samples then stay at the file's own rate, which DecodeFile has already stored in
    // pcmRate.
    if (outputRate <= 0 || sound.rate == outputRate || sound.frames == 0) return FMOD_OK;
    const size_t channels = static_cast<size_t>(sound.channels);
    // One frame is added because the division rounds down: 44100 frames going from 22050 to 48000
    // Hz give room for 96001.
    const uint64_t converted = sound.frames * static_cast<uint64_t>(outputRate) / static_cast<uint64_t>(sound.rate) + 1;
    akit::SampleBuffer out(FMOD_MEMORY_SAMPLEDATA);
    if (!out.Resize(static_cast<size_t>(converted * channels))) return FMOD_ERR_MEMORY;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    size_t done = 0;
    const soxr_error_t error = soxr_oneshot(sound.rate, outputRate, static_cast<unsigned>(channels), sound.pcm.data(),
                                            static_cast<size_t>(sound.frames), nullptr, out.data(),
                                            static_cast<size_t>(converted), &done, &io, &quality, &runtime);
    if (error != nullptr) return FMOD_ERR_MEMORY;
    // Of 96000 converted frames, 93952 are kept. A result of 2048 frames or fewer keeps none, and
    // the sound then holds no frames until more of the file has come.
    if (partial) done = done > kConversionTailFrames ? done - kConversionTailFrames : 0;
    sound.pcm.Resize(done * channels);
    std::memcpy(sound.pcm.data(), out.data(), done * channels * sizeof(float));
    // Only the held count and rate change here; sourceFrames and rate go on describing the file
    // itself.
    sound.frames = done;
    sound.pcmRate = outputRate;
    return FMOD_OK;
}

// Where a sound's own data starts: after the ID3v2 tags put in front of
// it, each a 10-byte header ("ID3", version, flags, its size in four 7-bit
// bytes), the tag itself and, with flag 0x10, a 10-byte footer ("3DI" ...).
// A footer is skipped only where it is there: libsndfile's own skip of the
// tags ignores the flag, so a tag flagged with a footer it lacks must end
// where libsndfile ends it, or an Ogg stream behind it would reach
// libsndfile's Vorbis decoder after all. A tag that runs past the data ends
// the walk there.
sf_count_t Id3TagsEnd(SourceReader& reader) {
    // Bounds the walk, so that data made of nothing but tags cannot keep it going.
    constexpr int kMostTags = 8;
    auto startsWith = [&reader](sf_count_t at, const char* pattern) {
        uint8_t bytes[3];
        return ReaderSeek(at, SEEK_SET, &reader) == at &&
               ReaderRead(bytes, sizeof(bytes), &reader) == static_cast<sf_count_t>(sizeof(bytes)) &&
               std::memcmp(bytes, pattern, sizeof(bytes)) == 0;
    };
    sf_count_t end = 0;
    for (int tag = 0; tag < kMostTags; ++tag) {
        uint8_t header[10];
        if (ReaderSeek(end, SEEK_SET, &reader) != end ||
            ReaderRead(header, sizeof(header), &reader) != static_cast<sf_count_t>(sizeof(header)) ||
            std::memcmp(header, "ID3", 3) != 0)
            break;
        // Each size byte carries seven bits, highest first: the bytes 0, 0, 2, 1 mean 2 * 128 + 1
        // = 257, so the tag ends 267 bytes after its start.
        const sf_count_t size = sf_count_t(header[6] & 0x7f) << 21 | sf_count_t(header[7] & 0x7f) << 14 |
                                sf_count_t(header[8] & 0x7f) << 7 | sf_count_t(header[9] & 0x7f);
        end += 10 + size;
        if ((header[5] & 0x10) != 0 && startsWith(end, "3DI")) end += 10;
    }
    return end;
}

// A sound file's decoder: libvorbisfile for Ogg Vorbis, libsndfile for the
// rest. Both give interleaved float samples scaled to [-1, 1].
class FileDecoder {
public:
    FileDecoder() = default;
    // The destructor closes the libsndfile handle, so a copy would close it a second time.
    FileDecoder(const FileDecoder&) = delete;
    FileDecoder& operator=(const FileDecoder&) = delete;
    ~FileDecoder() {
        if (m_File != nullptr) sf_close(m_File);
    }

    // Chooses the decoder by the first bytes of the sound's data. The reader's address is handed
    // to the library as its state, so the reader must outlive this object. After a false return
    // the decoder is not to be read from.
    bool Open(SourceReader& reader) {
        // Ogg behind ID3v2 tags goes to libvorbisfile too, from its first
        // page: libsndfile, which skips the tags itself, leaks its Vorbis
        // state when such a stream is damaged.
        const sf_count_t start = Id3TagsEnd(reader);
        uint8_t head[4];
        sf_count_t got = 0;
        // If the seek fails, got stays 0 and the test for Ogg is given no bytes to look at.
        if (ReaderSeek(start, SEEK_SET, &reader) == start) got = ReaderRead(head, sizeof(head), &reader);
        if (akit::StartsOgg(head, got > 0 ? static_cast<size_t>(got) : 0)) {
            // The four bytes just examined belong to the first page, so the decoder has to start
            // before them again.
            if (ReaderSeek(start, SEEK_SET, &reader) != start) return false;
            m_UsesVorbis = true;
            akit::ByteSource source;
            source.state = &reader;
            source.read = &ReaderRead;
            if (!m_Vorbis.Open(source)) return false;
            m_Channels = m_Vorbis.Channels();
            m_Rate = m_Vorbis.Rate();
            return true;
        }
        // libsndfile gets the file from its first byte, tags included, because it skips them
        // itself.
        if (ReaderSeek(0, SEEK_SET, &reader) != 0) return false;
        SF_VIRTUAL_IO io{&ReaderLength, &ReaderSeek, &ReaderRead, &ReaderWrite, &ReaderTell};
        SF_INFO info{};
        m_File = sf_open_virtual(&io, SFM_READ, &info, &reader);
        if (m_File == nullptr) return false;
        m_Channels = info.channels;
        m_Rate = info.samplerate;
        return true;
    }

    int Channels() const { return m_Channels; }
    int Rate() const { return m_Rate; }

    // Counts are in frames, so out needs room for frames times Channels() floats. A result below
    // the request marks the end for DecodeFile, and a negative count from libsndfile becomes 0.
    size_t ReadFrames(float* out, size_t frames) {
        if (m_UsesVorbis) return m_Vorbis.ReadFrames(out, frames);
        const sf_count_t got = sf_readf_float(m_File, out, static_cast<sf_count_t>(frames));
        return got > 0 ? static_cast<size_t>(got) : 0;
    }

private:
    bool m_UsesVorbis = false;
    akit::VorbisDecoder m_Vorbis;
    SNDFILE* m_File = nullptr;
    int m_Channels = 0;
    int m_Rate = 0;
};

// Decodes the whole source into sound.pcm and then converts it to the output's rate. The format
// fields are filled in only after all of it has decoded, but the buffer may already hold samples
// when an error is returned, so a failed sound must not be played.
FMOD_RESULT DecodeFile(SystemImpl& s, SoundImpl& sound, SourceReader& reader) {
    FMOD_RESULT result = FMOD_OK;
    uint64_t frames = 0;
    int fileChannels = 0;
    int fileRate = 0;
    {
        FileDecoder decoder;
        // A decoder that cannot open the data reports a bad format, unless a file hook failed
        // underneath it.
        if (!decoder.Open(reader)) return reader.failed ? FMOD_ERR_FILE_BAD : FMOD_ERR_FORMAT;
        int maxChannels;
        {
            // The lock covers just the reading of this setting; holding it through the decoding
            // would stall everyone else who needs the system.
            SoundLock guard(s.lock);
            maxChannels = std::max(1, s.maxInputChannels);
        }
        fileChannels = decoder.Channels();
        fileRate = decoder.Rate();
        if (fileChannels < 1 || fileChannels > maxChannels || fileRate < 1 || fileRate > 384000) return FMOD_ERR_FORMAT;
        // A file of 1000 bytes may grow to (256000 + 4194304) / 4 = 1112576 samples. The bound
        // keeps a small file from claiming memory without end.
        const uint64_t limitSamples = (reader.length * kExpansionLimit + kExpansionAllowance) / sizeof(float);
        const size_t channels = static_cast<size_t>(fileChannels);
        constexpr size_t kChunkFrames = 4096;
        for (;;) {
            // Room for a full chunk is made before each read, so the decoder can never write past
            // the buffer. The limit is tested on that same figure, not on what was actually
            // decoded.
            const uint64_t needed = (frames + kChunkFrames) * channels;
            if (needed > limitSamples) {
                result = FMOD_ERR_FORMAT;
                break;
            }
            if (!sound.pcm.Resize(static_cast<size_t>(needed))) {
                result = FMOD_ERR_MEMORY;
                break;
            }
            const size_t got = decoder.ReadFrames(sound.pcm.data() + frames * channels, kChunkFrames);
            frames += got;
            // A short chunk is taken as the end of the data, whether the file is finished or the
            // reader ran dry.
            if (got < kChunkFrames) break;
        }
    }
    // A failed read looks like a normal end to the decoder, so it has to be checked again once the
    // loop is over.
    if (result == FMOD_OK && reader.failed) result = FMOD_ERR_FILE_BAD;
    if (result != FMOD_OK) return result;
    // Cuts off the unused part of the last chunk: 5000 frames were read into room for 8192.
    // Shrinking needs no allocation and cannot fail.
    sound.pcm.Resize(static_cast<size_t>(frames * static_cast<uint64_t>(fileChannels)));
    sound.channels = fileChannels;
    sound.rate = fileRate;
    sound.pcmRate = fileRate;
    sound.sourceFrames = frames;
    sound.frames = frames;
    int outputRate;
    {
        SoundLock guard(s.lock);
        outputRate = s.rate;
    }
    // A reader that came up short means the last samples are not final, so the conversion drops
    // its tail.
    return ConvertToRate(sound, outputRate, reader.starved);
}

// Builds a sound from the caller's callback instead of a file. The length is in bytes of
// interleaved float samples: 352800 bytes with two channels make 44100 frames. Bytes that do not
// fill a whole frame are dropped.
FMOD_RESULT CreateUserSound(SoundImpl& sound, const FMOD_CREATESOUNDEXINFO* exinfo) {
    if (exinfo == nullptr || exinfo->numchannels < 1 || exinfo->numchannels > 8 || exinfo->defaultfrequency < 1 ||
        exinfo->defaultfrequency > 384000 || exinfo->length > kUserSoundLimit)
        return FMOD_ERR_INVALID_PARAM;
    const size_t channels = static_cast<size_t>(exinfo->numchannels);
    const uint64_t frames = exinfo->length / (sizeof(float) * channels);
    if (!sound.pcm.Resize(static_cast<size_t>(frames * channels))) return FMOD_ERR_MEMORY;
    // Whatever the callback leaves unwritten, or all of it when there is no callback, plays as
    // silence.
    sound.pcm.Zero();
    sound.channels = exinfo->numchannels;
    sound.rate = exinfo->defaultfrequency;
    // These samples are not converted, so the held rate equals the sound's own and both frame
    // counts agree.
    sound.pcmRate = exinfo->defaultfrequency;
    sound.sourceFrames = frames;
    sound.frames = frames;
    // The samples are asked for once, up front, in blocks.
    if (exinfo->pcmreadcallback != nullptr)
        for (uint64_t at = 0; at < frames; at += 4096) {
            // 10000 frames are asked for as 4096, 4096 and 1808. The callback runs on the thread
            // that creates the sound, before the sound is in the system's list.
            const uint64_t count = std::min<uint64_t>(4096, frames - at);
            exinfo->pcmreadcallback(&sound, sound.pcm.data() + at * channels,
                                    static_cast<unsigned int>(count * channels * sizeof(float)));
        }
    return FMOD_OK;
}

// Publishes the outcome of an open. The state is stored last because getOpenState reads it without
// the lock: whoever sees READY must find the result and the loop points already set.
void FinishOpen(SoundImpl& sound, FMOD_RESULT result) {
    sound.openResult = result;
    if (result == FMOD_OK) {
        sound.loopStart = 0;
        // The loop end is the last frame played, not the one after it: 48000 frames give 47999. An
        // empty sound gets 0 instead of wrapping below zero.
        sound.loopEnd = sound.frames > 0 ? static_cast<uint32_t>(std::min<uint64_t>(sound.frames - 1, 0xFFFFFFFFu)) : 0;
    }
    sound.openState = result == FMOD_OK ? FMOD_OPENSTATE_READY : FMOD_OPENSTATE_ERROR;
}

// The loading thread takes one request at a time and decodes it without holding any lock. From the
// moment a request leaves the queue, this thread owns it and deletes it.
void LoaderMain(SystemImpl* s) {
    for (;;) {
        akit::LoadRequest* request;
        {
            std::unique_lock<std::mutex> guard(s->loaderLock);
            s->loaderWake.wait(guard, [s] { return s->loaderStop || !s->loadQueue.empty(); });
            // Stopping goes before pending work; requests still queued are settled by StopLoader.
            if (s->loaderStop) return;
            request = s->loadQueue.front();
            s->loadQueue.pop_front();
        }
        SoundImpl& sound = *request->sound;
        const FMOD_RESULT result =
            akit::DecodeSound(*s, sound, request->name.c_str(), request->fromMemory ? request->memory.data() : nullptr,
                              request->memory.size(), &request->exinfo);
        {
            SoundLock guard(s->lock);
            FinishOpen(sound, result);
            // The flag must be cleared before FreeSound, which would otherwise just note the
            // release again and leave the sound alive. After that call the sound is gone and must
            // not be touched.
            sound.loading = false;
            if (sound.releaseRequested) akit::FreeSound(*s, &sound);
        }
        delete request;
    }
}

// Checks the arguments, then either queues the sound for the loading thread or decodes it before
// returning. In the queued case FMOD_OK means only that loading has begun, and the result of the
// decoding shows later in the open state. On failure the caller's pointer, if given, is null.
FMOD_RESULT CreateSoundImpl(SystemImpl& s, const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                            FMOD::Sound** out) {
    if (out == nullptr) return FMOD_ERR_INVALID_PARAM;
    *out = nullptr;
    const bool user = (mode & FMOD_OPENUSER) != 0;
    const bool memory = (mode & FMOD_OPENMEMORY) != 0;
    // Data in memory carries no length of its own, so it needs one in exinfo.
    if ((!user && nameOrData == nullptr) || (memory && (exinfo == nullptr || exinfo->length == 0)))
        return FMOD_ERR_INVALID_PARAM;
    if ((mode & FMOD_OPENRAW) != 0) return FMOD_ERR_UNSUPPORTED;
    // A size of 0 is accepted as not filled in; any other value must match this structure exactly.
    if (exinfo != nullptr && exinfo->cbsize != 0 && exinfo->cbsize != static_cast<int>(sizeof(*exinfo)))
        return FMOD_ERR_INVALID_PARAM;
    {
        SoundLock guard(s.lock);
        if (!s.initialized) return FMOD_ERR_UNINITIALIZED;
    }
    SoundImpl* sound = akit::Create<SoundImpl>(FMOD_MEMORY_NORMAL);
    if (sound == nullptr) return FMOD_ERR_MEMORY;
    sound->system = &s;
    sound->mode = mode;
    FMOD_CREATESOUNDEXINFO info{};
    if (exinfo != nullptr) info = *exinfo;
    sound->userData = info.userdata;

    if ((mode & FMOD_NONBLOCKING) != 0 && !user) {
        // User-created sounds do not come here even when the non-blocking flag is set; they are
        // built during the call.
        akit::LoadRequest* request = new akit::LoadRequest{sound, {}, {}, memory, info};
        if (memory) {
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(nameOrData);
            // The decoding happens after this call has returned, so the bytes are copied and the
            // caller may free its block.
            request->memory.assign(bytes, bytes + info.length);
            request->exinfo.fileoffset = 0;
        } else request->name = nameOrData;
        {
            SoundLock guard(s.lock);
            // The flag is set and the sound listed before the request is queued. A release that
            // arrives during loading is then put off instead of destroying the sound under the
            // loading thread.
            sound->loading = true;
            s.sounds.push_back(sound);
        }
        {
            std::lock_guard<std::mutex> guard(s.loaderLock);
            s.loadQueue.push_back(request);
        }
        s.loaderWake.notify_one();
        *out = sound;
        return FMOD_OK;
    }

    FMOD_RESULT result;
    if (user) result = CreateUserSound(*sound, exinfo);
    else
        result = akit::DecodeSound(s, *sound, memory ? nullptr : nameOrData,
                                   memory ? reinterpret_cast<const uint8_t*>(nameOrData) : nullptr,
                                   memory ? info.length : 0, exinfo);
    if (result != FMOD_OK) {
        // The sound is not in the system's list yet and no channel can play it, so destroying it
        // directly is enough.
        akit::Destroy(sound, FMOD_MEMORY_NORMAL);
        return result;
    }
    // No lock is needed for this, because nobody else knows the sound until it is added to the
    // list below.
    FinishOpen(*sound, FMOD_OK);
    SoundLock guard(s.lock);
    s.sounds.push_back(sound);
    *out = sound;
    return FMOD_OK;
}
}

// Opens the source, decodes it and closes it again; the samples stay in the sound. It runs on the
// caller's thread for blocking opens and on the loading thread for the others, without the
// system's lock being held across the file callbacks.
FMOD_RESULT akit::DecodeSound(SystemImpl& system, SoundImpl& sound, const char* name, const uint8_t* memory,
                              size_t memorySize, const FMOD_CREATESOUNDEXINFO* exinfo) {
    SourceReader reader;
    reader.system = &system;
    FMOD_CREATESOUNDEXINFO placed{};
    if (exinfo != nullptr) placed = *exinfo;
    // The caller's callbacks count only as a full set of four. Mixing them with the system's hooks
    // would pass a handle from one set to the functions of the other.
    const bool own = placed.useropen != nullptr && placed.userclose != nullptr && placed.userread != nullptr &&
                     placed.userseek != nullptr;
    reader.open = own ? placed.useropen : system.fileOpen;
    reader.close = own ? placed.userclose : system.fileClose;
    reader.read = own ? placed.userread : system.fileRead;
    reader.seek = own ? placed.userseek : system.fileSeek;
    // OpenSource takes this pointer as the sign that the caller's own callbacks are in use, so an
    // incomplete set has to be hidden from it.
    if (!own) placed.useropen = nullptr;
    if (memory != nullptr) placed.length = 0;  // the whole block given
    FMOD_RESULT result = OpenSource(reader, name, memory, memorySize, &placed);
    if (result == FMOD_OK) result = DecodeFile(system, sound, reader);
    CloseSource(reader);
    // A stream over the caller's own file callbacks may start before its
    // file has fully arrived; without even a readable header it is not
    // ready yet.
    if ((sound.mode & FMOD_CREATESTREAM) != 0 && own && memory == nullptr && reader.starved) {
        // With the file cut short, a failure to decode may be due to nothing but the missing
        // bytes, so the caller is told to try later.
        if (result != FMOD_OK) return FMOD_ERR_NOTREADY;
        sound.growing = true;
        // Records how far this decoding got, together with what is needed to open the file again.
        // GrowStream measures new data against this figure.
        sound.arrivedBytes = reader.reached;
        sound.streamName = name != nullptr ? name : "";
        sound.streamInfo = placed;
    }
    return result;
}

namespace {
// True when the file has at least this many bytes: the caller's seek
// refuses a place beyond what has arrived.
bool HasArrived(SourceReader& r, uint64_t bytes) {
    // The seek callback is known to be set here, since only streams with all four callbacks of
    // their own are marked as growing.
    const uint64_t at = r.base + bytes;
    return at <= 0xFFFFFFFFu && r.seek(r.handle, static_cast<unsigned int>(at), r.userData) == FMOD_OK;
}

// A copy of what one growing stream needs, taken under the lock. The sound may be released while
// the copy is in use, so the pointer is not followed until it has been found in the system's list
// again.
struct GrowingStream {
    SoundImpl* sound;
    std::string name;
    FMOD_CREATESOUNDEXINFO info;
    uint64_t arrivedBytes;
};

// Decodes the file again from its start into a separate sound and puts the longer result in place
// of the old one. The playing sound keeps its samples until that exchange, which is made under the
// lock.
void GrowStream(SystemImpl& s, GrowingStream& stream) {
    SourceReader reader;
    reader.system = &s;
    reader.open = stream.info.useropen;
    reader.close = stream.info.userclose;
    reader.read = stream.info.userread;
    reader.seek = stream.info.userseek;
    if (OpenSource(reader, stream.name.c_str(), nullptr, 0, &stream.info) != FMOD_OK) {
        CloseSource(reader);
        return;
    }
    // Decoded again only once half as much again has arrived, or all of
    // it: the decoding done over the whole download stays within three
    // times the file.
    const uint64_t wanted = std::min(reader.length, stream.arrivedBytes + stream.arrivedBytes / 2 + 1);
    if (!HasArrived(reader, wanted)) {
        CloseSource(reader);
        return;
    }
    SoundImpl fresh;
    fresh.system = &s;
    const FMOD_RESULT result = DecodeFile(s, fresh, reader);
    CloseSource(reader);
    SoundLock guard(s.lock);
    // Released while it was being decoded: nothing to grow.
    if (std::find(s.sounds.begin(), s.sounds.end(), stream.sound) == s.sounds.end()) return;
    SoundImpl& sound = *stream.sound;
    // Channels already play with the old channel count and rate, so a result that differs from
    // them cannot be swapped in. Such a result, like a failed decoding, ends the growth for good.
    if (result != FMOD_OK || fresh.channels != sound.channels || fresh.rate != sound.rate) {
        sound.growing = false;  // what played so far stays
        return;
    }
    if (fresh.frames > sound.frames) {
        // A loop end on the last held frame follows the new end: 47999 of 48000 frames becomes
        // 95999 of 96000. One the caller placed earlier stays where it is.
        const bool loopToEnd = sound.frames == 0 || sound.loopEnd + 1 >= sound.frames;
        // The old samples move to the temporary sound. It was declared before the guard, so it is
        // destroyed after the lock has been released.
        sound.pcm.Swap(fresh.pcm);
        sound.frames = fresh.frames;
        sound.sourceFrames = fresh.sourceFrames;
        sound.pcmRate = fresh.pcmRate;
        if (loopToEnd) sound.loopEnd = static_cast<uint32_t>(std::min<uint64_t>(sound.frames - 1, 0xFFFFFFFFu));
    }
    sound.arrivedBytes = std::max(sound.arrivedBytes, reader.reached);
    // Growth goes on as long as the reader comes up short; the first decoding that gets all its
    // bytes is the last one.
    sound.growing = reader.starved;
}
}  // namespace

// Copies the growing streams first and then handles them one by one, because the list of sounds
// can change whenever the lock is free. Sounds still with the loading thread are passed over.
void akit::GrowStreams(SystemImpl& s) {
    std::vector<GrowingStream> growing;
    {
        SoundLock guard(s.lock);
        for (SoundImpl* sound : s.sounds)
            if (sound->growing && !sound->loading)
                growing.push_back(GrowingStream{sound, sound->streamName, sound->streamInfo, sound->arrivedBytes});
    }
    // Decoded off the lock, so the mixer keeps playing meanwhile.
    for (GrowingStream& stream : growing) GrowStream(s, stream);
}

void akit::StartLoader(SystemImpl& s) {
    // The flag is cleared before the thread starts; left over from an earlier stop, it would make
    // the new thread return at once.
    s.loaderStop = false;
    s.loaderThread = std::thread(&LoaderMain, &s);
}

void akit::StopLoader(SystemImpl& s) {
    {
        std::lock_guard<std::mutex> guard(s.loaderLock);
        // Setting the flag under the lock keeps the thread from missing it between testing its
        // condition and going to sleep.
        s.loaderStop = true;
    }
    s.loaderWake.notify_all();
    // The lock has to be free while joining, since the thread takes it to see the flag. A decoding
    // already under way is finished first, so this can take a while.
    if (s.loaderThread.joinable()) s.loaderThread.join();
    std::lock_guard<std::mutex> guard(s.loaderLock);
    // Both locks are held here, the loader's first. Code that needs the two together must keep
    // this order or risk a deadlock.
    SoundLock systemGuard(s.lock);
    for (LoadRequest* request : s.loadQueue) {
        // Requests that were never started end as failed opens, so a caller polling the state does
        // not wait forever.
        FinishOpen(*request->sound, FMOD_ERR_FILE_BAD);
        request->sound->loading = false;
        delete request;
    }
    s.loadQueue.clear();
}

// Must be called with the system's lock held, as it edits the channels and the list of sounds. A
// sound that is still loading is only marked, and LoaderMain destroys it once the decoding is
// over.
void akit::FreeSound(SystemImpl& s, SoundImpl* sound) {
    if (sound->loading) {
        sound->releaseRequested = true;
        return;
    }
    for (ChannelImpl* channel : s.channels)
        if (channel->inUse && channel->sound == sound) {
            // Channels let go of the sound before it is destroyed, so that none keeps a pointer to
            // freed memory. They stay in use but count as ended.
            ReleaseResampler(*channel);
            channel->sound = nullptr;
            channel->ended = true;
        }
    s.sounds.erase(std::remove(s.sounds.begin(), s.sounds.end(), sound), s.sounds.end());
    Destroy(sound, FMOD_MEMORY_NORMAL);
}

FMOD_RESULT FMOD::System::createSound(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                                      Sound** sound) {
    return CreateSoundImpl(*Impl(this), name_or_data, mode, exinfo, sound);
}

FMOD_RESULT FMOD::System::createStream(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                                       Sound** sound) {
    // A stream is decoded into memory like any other sound. The flag matters in DecodeSound, where
    // it allows a file that is still arriving to start early and grow.
    return CreateSoundImpl(*Impl(this), name_or_data, mode | FMOD_CREATESTREAM, exinfo, sound);
}

// Declares sound and guard in the method that uses it, so the lock is held until that method
// returns. It can appear once in a scope.
#define KIT_SOUND_ENTRY()                                                                                              \
    SoundImpl& sound = *Impl(this);                                                                                    \
    SoundLock guard(sound.system->lock)
// Adds a check for methods that depend on decoded data; until the sound is ready, and after a
// failed open, they return FMOD_ERR_NOTREADY.
#define KIT_SOUND_READY()                                                                                              \
    KIT_SOUND_ENTRY();                                                                                                 \
    if (sound.openState.load() != FMOD_OPENSTATE_READY) return FMOD_ERR_NOTREADY

FMOD_RESULT FMOD::Sound::release() {
    KIT_SOUND_ENTRY();
    // The guard refers to the system's lock and not to the sound, so unlocking after the sound is
    // destroyed is still valid.
    akit::FreeSound(*sound.system, &sound);
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getOpenState(FMOD_OPENSTATE* openstate, unsigned int* percentbuffered, bool* starving,
                                      bool* diskbusy) {
    SoundImpl& sound = *Impl(this);
    // Reads the state once and without the lock, so polling does not wait for the mixer and all
    // the answers below describe the same moment.
    const int state = sound.openState.load();
    if (openstate != nullptr) *openstate = static_cast<FMOD_OPENSTATE>(state);
    if (percentbuffered != nullptr) *percentbuffered = state == FMOD_OPENSTATE_READY ? 100 : 0;
    if (starving != nullptr) *starving = false;
    if (diskbusy != nullptr) *diskbusy = state == FMOD_OPENSTATE_LOADING;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getNumSubSounds(int* numsubsounds) {
    if (numsubsounds == nullptr) return FMOD_ERR_INVALID_PARAM;
    KIT_SOUND_READY();
    *numsubsounds = 0;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getSubSound(int, Sound** subsound) {
    if (subsound == nullptr) return FMOD_ERR_INVALID_PARAM;
    KIT_SOUND_READY();
    // Sounds here have no sub-sounds, as getNumSubSounds reports, so every index is out of range.
    return FMOD_ERR_INVALID_PARAM;
}

namespace {
// Callers count in the sound's own frames; the held frames may differ.
bool ToFrames(const SoundImpl& sound, unsigned int value, FMOD_TIMEUNIT unit, uint64_t& frames) {
    // PCM values and byte counts refer to the file's own frames and go through ToHeld.
    // Milliseconds are turned straight into held frames: 500 ms at a held rate of 48000 is frame
    // 24000.
    if (unit == FMOD_TIMEUNIT_PCM) frames = sound.ToHeld(value);
    else if (unit == FMOD_TIMEUNIT_MS)
        frames = static_cast<uint64_t>(value) * static_cast<uint64_t>(sound.pcmRate) / 1000u;
    else if (unit == FMOD_TIMEUNIT_PCMBYTES && sound.channels > 0)
        frames = sound.ToHeld(value / (sizeof(float) * static_cast<unsigned>(sound.channels)));
    else return false;
    return true;
}

// The reverse of ToFrames. Divisions round down in both directions, so a value sent there and back
// may come out slightly smaller.
bool FromFrames(const SoundImpl& sound, uint64_t frames, FMOD_TIMEUNIT unit, unsigned int& value) {
    uint64_t result;
    if (unit == FMOD_TIMEUNIT_PCM) result = sound.FromHeld(frames);
    else if (unit == FMOD_TIMEUNIT_MS)
        result = sound.pcmRate > 0 ? frames * 1000u / static_cast<uint64_t>(sound.pcmRate) : 0;
    else if (unit == FMOD_TIMEUNIT_PCMBYTES)
        result = sound.FromHeld(frames) * sizeof(float) * static_cast<unsigned>(sound.channels);
    else return false;
    // Results that do not fit 32 bits are capped: 600000000 stereo frames would be 4800000000
    // bytes and are reported as 4294967295.
    value = static_cast<unsigned int>(std::min<uint64_t>(result, 0xFFFFFFFFu));
    return true;
}
}

FMOD_RESULT FMOD::Sound::setLoopPoints(unsigned int loopstart, FMOD_TIMEUNIT loopstarttype, unsigned int loopend,
                                       FMOD_TIMEUNIT loopendtype) {
    KIT_SOUND_READY();
    uint64_t start, end;
    // The end is a frame that is played, so it must lie below the frame count: of 48000 held
    // frames, 0 to 47999 is accepted and an end of 48000 is not. Both points are converted before
    // either is stored, so a refused call changes nothing.
    if (!ToFrames(sound, loopstart, loopstarttype, start) || !ToFrames(sound, loopend, loopendtype, end) ||
        start >= end || end >= sound.frames)
        return FMOD_ERR_INVALID_PARAM;
    sound.loopStart = static_cast<uint32_t>(start);
    sound.loopEnd = static_cast<uint32_t>(end);
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getLoopPoints(unsigned int* loopstart, FMOD_TIMEUNIT loopstarttype, unsigned int* loopend,
                                       FMOD_TIMEUNIT loopendtype) {
    KIT_SOUND_READY();
    unsigned int start = 0, end = 0;
    // Both values are converted before anything is written, so the caller's variables stay
    // untouched on an error. Either pointer may be null, but its unit must still be a valid one.
    if (!FromFrames(sound, sound.loopStart, loopstarttype, start) ||
        !FromFrames(sound, sound.loopEnd, loopendtype, end))
        return FMOD_ERR_INVALID_PARAM;
    if (loopstart != nullptr) *loopstart = start;
    if (loopend != nullptr) *loopend = end;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getLength(unsigned int* length, FMOD_TIMEUNIT lengthtype) {
    if (length == nullptr) return FMOD_ERR_INVALID_PARAM;
    KIT_SOUND_READY();
    // The file's own frame count is kept exactly, so it is returned as it is; converting back from
    // the held frames could be off by rounding.
    if (lengthtype == FMOD_TIMEUNIT_PCM) {
        *length = static_cast<unsigned int>(std::min<uint64_t>(sound.sourceFrames, 0xFFFFFFFFu));
        return FMOD_OK;
    }
    return FromFrames(sound, sound.frames, lengthtype, *length) ? FMOD_OK : FMOD_ERR_INVALID_PARAM;
}

FMOD_RESULT FMOD::Sound::getDefaults(float* frequency, int* channels) {
    KIT_SOUND_READY();
    // This is the rate of the file, not the rate the samples are held at after conversion.
    if (frequency != nullptr) *frequency = static_cast<float>(sound.rate);
    if (channels != nullptr) *channels = sound.channels;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getMode(FMOD_MODE* mode) {
    if (mode == nullptr) return FMOD_ERR_INVALID_PARAM;
    // There is no ready check, so the mode can be read while the sound is still loading.
    KIT_SOUND_ENTRY();
    *mode = sound.mode;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::setMode(FMOD_MODE mode) {
    KIT_SOUND_ENTRY();
    // Only the two loop flags can change, and they are kept exclusive. If both are given, looping
    // wins; if neither is, the mode stays as it was.
    if ((mode & FMOD_LOOP_NORMAL) != 0) sound.mode = (sound.mode & ~FMOD_LOOP_OFF) | FMOD_LOOP_NORMAL;
    else if ((mode & FMOD_LOOP_OFF) != 0) sound.mode = (sound.mode & ~FMOD_LOOP_NORMAL) | FMOD_LOOP_OFF;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::setUserData(void* userdata) {
    KIT_SOUND_ENTRY();
    sound.userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getUserData(void** userdata) {
    if (userdata == nullptr) return FMOD_ERR_INVALID_PARAM;
    KIT_SOUND_ENTRY();
    *userdata = sound.userData;
    return FMOD_OK;
}
#undef KIT_SOUND_ENTRY
#undef KIT_SOUND_READY
