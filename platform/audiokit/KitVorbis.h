// Ogg Vorbis decoding through libvorbisfile: libsndfile leaks several
// kilobytes on every damaged Vorbis stream it is asked to open, so the kit
// reads Vorbis itself and leaves the other formats to libsndfile.
#pragma once

#include <cstddef>
#include <cstdint>

typedef struct OggVorbis_File OggVorbis_File;

namespace akit {

// The bytes of a sound file, read through the kit's source callbacks.
struct ByteSource {
    void* state = nullptr;
    int64_t (*read)(void* buffer, int64_t count, void* state) = nullptr;
};

// True when the bytes start an Ogg page. Ogg data is read as Vorbis, the
// only codec in Ogg the kit plays: a stream of another codec, or one whose
// first packet is damaged, is refused here rather than handed to
// libsndfile, whose Ogg reader keeps memory of every such open.
bool StartsOgg(const uint8_t* head, size_t size);

class VorbisDecoder {
public:
    VorbisDecoder() = default;
    VorbisDecoder(const VorbisDecoder&) = delete;
    VorbisDecoder& operator=(const VorbisDecoder&) = delete;
    ~VorbisDecoder();

    // False when the stream cannot be read as Vorbis.
    bool Open(const ByteSource& source);
    int Channels() const { return m_Channels; }
    int Rate() const { return m_Rate; }
    // Interleaved frames, fewer than asked only at the end of the stream (a
    // chained stream ends where its layout changes) or on a read error.
    size_t ReadFrames(float* out, size_t frames);

private:
    OggVorbis_File* m_File = nullptr;
    ByteSource m_Source;
    int m_Channels = 0;
    int m_Rate = 0;
    bool m_Ended = false;
};

}  // namespace akit
