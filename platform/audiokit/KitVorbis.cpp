/*
 * Decodes an Ogg Vorbis stream into interleaved float samples, pulling the bytes through the
 * caller's read callback. Opening records the channel count and rate, and later reads accept only
 * data of that same layout. Once the end flag is set, by the end of the data, an error or a change
 * of layout, further reads return 0 frames.
 */
#include "platform/audiokit/KitVorbis.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <vorbis/vorbisfile.h>

namespace {
size_t VorbisRead(void* buffer, size_t size, size_t count, void* state) {
    const akit::ByteSource& source = *static_cast<akit::ByteSource*>(state);
    if (size == 0 || count == 0) return 0;
    const int64_t got = source.read(buffer, static_cast<int64_t>(size * count), source.state);
    // The library expects an item count as fread gives, so bytes are divided by the item size; an
    // error and the end of the data both become 0.
    return got > 0 ? static_cast<size_t>(got) / size : 0;
}
}  // namespace

bool akit::StartsOgg(const uint8_t* head, size_t size) { return size >= 4 && std::memcmp(head, "OggS", 4) == 0; }

akit::VorbisDecoder::~VorbisDecoder() {
    if (m_File != nullptr) ov_clear(m_File);
    delete m_File;
}

bool akit::VorbisDecoder::Open(const ByteSource& source) {
    if (m_File != nullptr) return false;
    // The library keeps the address of this member and hands it to VorbisRead on later reads, so
    // it must be a copy that lives as long as the open stream, not the caller's argument.
    m_Source = source;
    m_File = new (std::nothrow) OggVorbis_File;
    if (m_File == nullptr) return false;
    // Read as a stream, front to back: the samples are the same as with
    // seeking, and a file still arriving is never asked for its end.
    const ov_callbacks callbacks{&VorbisRead, nullptr, nullptr, nullptr};
    // A failed open has already released what it took.
    if (ov_open_callbacks(&m_Source, m_File, nullptr, 0, callbacks) != 0) {
        delete m_File;
        // Null keeps the destructor from clearing a stream that never opened.
        m_File = nullptr;
        return false;
    }
    const vorbis_info* info = ov_info(m_File, -1);
    if (info == nullptr) return false;
    m_Channels = info->channels;
    m_Rate = static_cast<int>(info->rate);
    return true;
}

size_t akit::VorbisDecoder::ReadFrames(float* out, size_t frames) {
    size_t done = 0;
    while (done < frames && !m_Ended && m_File != nullptr) {
        float** planes = nullptr;
        int link = 0;
        // The cap makes the size_t count fit the library's int; the loop asks again for the rest.
        const int wanted = static_cast<int>(std::min<size_t>(frames - done, 1u << 20));
        const long got = ov_read_float(m_File, &planes, wanted, &link);
        if (got == OV_HOLE) continue;  // a gap in damaged data: decoding goes on after it
        if (got <= 0) {
            m_Ended = true;
            break;
        }
        const vorbis_info* info = ov_info(m_File, link);
        if (info == nullptr || info->channels != m_Channels || info->rate != m_Rate) {
            m_Ended = true;
            break;
        }
        const size_t channels = static_cast<size_t>(m_Channels);
        // The library returns one array per channel. With 2 channels and 100 frames done, frame 3
        // of channel 1 goes to out[207].
        for (long frame = 0; frame < got; ++frame)
            for (size_t channel = 0; channel < channels; ++channel)
                out[(done + static_cast<size_t>(frame)) * channels + channel] = planes[channel][frame];
        done += static_cast<size_t>(got);
    }
    return done;
}
