// Decoding PNG and JPEG files: one decoder object per decode, fed through a
// read callback (or from memory), giving width and height from the header
// and decoding the whole picture into destination rows in an 8-bit
// four-channel (PNG) or three- or four-channel (JPEG) texture format.
//
// The header's size is checked before anything is allocated: at most
// kMaxDecodedImageSide per side, and no more pixels than the file's bytes
// can describe (a deflate stream expands at most 1032 times, and a JPEG
// spends at least one bit on each 8x8 block of its first component). Work
// beyond the picture is refused too: a progressive JPEG of more than 100
// scans fails, and PNG text chunks are skipped unread.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>

#include "Runtime/Textures/Formats/TextureFormat.h"

constexpr int kMaxDecodedImageSide = 16384;

typedef size_t (*ImageDecoderReadFunction)(void* userData, void* destination, size_t byteCount);

class ImageDecoder
{
public:
    ImageDecoder() = default;
    virtual ~ImageDecoder() = default;
    ImageDecoder(const ImageDecoder&) = delete;
    ImageDecoder& operator=(const ImageDecoder&) = delete;

    void SetReadCallback(void* userData, ImageDecoderReadFunction read);
    void SetSourceMemory(const void* data, size_t size);
    virtual void ReadHeader() = 0;
    // flipVertically puts the file's first row into the last destination row.
    virtual void DecodeImage(uint8_t* destination, int rowBytes, bool flipVertically, TextureFormat format) = 0;

    bool HasError() const { return m_Error; }
    // The memory source's read: min(requested, left) bytes.
    size_t ReadMemory(void* destination, size_t count);
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }

protected:
    void Fail();
    size_t Read(void* destination, size_t count) { return m_Read ? m_Read(m_ReadUserData, destination, count) : 0; }
    // Bytes the source holds; the memory source knows, a callback may not (0).
    size_t SourceSizeHint() const { return m_SourceSize; }

    bool m_Error = false;
    int m_Width = 0;
    int m_Height = 0;
    ImageDecoderReadFunction m_Read = nullptr;
    void* m_ReadUserData = nullptr;
    const uint8_t* m_MemoryNext = nullptr;
    size_t m_MemoryLeft = 0;
    size_t m_SourceSize = 0;
};

struct PngDecoderState;
class PngDecoder : public ImageDecoder
{
public:
    PngDecoder();
    ~PngDecoder() override;
    void ReadHeader() override;
    void DecodeImage(uint8_t* destination, int rowBytes, bool flipVertically, TextureFormat format) override;
    // Formats: BGRA32, ARGB32, RGBA32.
    static bool CanDecodeInto(TextureFormat format);

    // 0 (the default) uses chunks with bad checksums; 1 refuses them.
    uint8_t m_CheckCRC = 0;

private:
    void Release();
    PngDecoderState* m_State = nullptr;
};

struct JpegDecoderState;
class JpegDecoder : public ImageDecoder
{
public:
    JpegDecoder();
    ~JpegDecoder() override;
    void ReadHeader() override;
    void DecodeImage(uint8_t* destination, int rowBytes, bool flipVertically, TextureFormat format) override;
    // Formats: RGB24, RGBA32, ARGB32, BGR24, BGRA32.
    static bool CanDecodeInto(TextureFormat format);

private:
    void Release();
    JpegDecoderState* m_State = nullptr;
};
