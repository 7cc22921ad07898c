// PNG decoding through libpng: every picture arrives as 8-bit RGBA, ARGB
// or BGRA (16-bit channels stripped, low bit depths unpacked, palettes and
// grey expanded, transparency chunks made alpha, a gamma chunk applied
// against a screen gamma of 2.0). libpng's errors jump back here and fail
// the decode; its warnings are dropped.
#include <png.h>

#include <algorithm>
#include <cstring>

#include "Runtime/Textures/ImageDecoder.h"

struct PngDecoderState
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    ImageDecoder* owner = nullptr;
    ImageDecoderReadFunction read = nullptr;
    void* readUserData = nullptr;
    png_bytep* rows = nullptr;
};

namespace
{
void PngIgnoreWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep destination, png_size_t count)
{
    PngDecoderState* state = static_cast<PngDecoderState*>(png_get_io_ptr(png));
    if (state->read(state->readUserData, destination, count) < count)
        png_error(png, "Read Error");
}

// Raw bytes of the decompressed stream: a filter byte and the packed
// samples of each row.
uint64_t PngStreamBytes(png_uint_32 width, png_uint_32 height, int channels, int bitDepth)
{
    return uint64_t(height) * (1 + (uint64_t(width) * uint64_t(channels) * uint64_t(bitDepth) + 7) / 8);
}
}

PngDecoder::PngDecoder() = default;
PngDecoder::~PngDecoder()
{
    Release();
}

bool PngDecoder::CanDecodeInto(TextureFormat f)
{
    return f == kTexFormatBGRA32 || f == kTexFormatARGB32 || f == kTexFormatRGBA32;
}

void PngDecoder::Release()
{
    if (m_State == nullptr)
        return;
    if (m_State->png)
        png_destroy_read_struct(&m_State->png, m_State->info ? &m_State->info : nullptr, nullptr);
    delete[] m_State->rows;
    delete m_State;
    m_State = nullptr;
}

void PngDecoder::ReadHeader()
{
    Release();
    m_State = new PngDecoderState;
    m_State->owner = this;
    m_State->read = m_Read;
    m_State->readUserData = m_ReadUserData;
    m_State->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, PngIgnoreWarning);
    if (m_State->png)
        m_State->info = png_create_info_struct(m_State->png);
    if (m_State->png == nullptr || m_State->info == nullptr || m_Read == nullptr)
    {
        Fail();
        Release();
        return;
    }
    if (setjmp(png_jmpbuf(m_State->png)))
    {
        Fail();
        Release();
        return;
    }
    png_set_user_limits(m_State->png, kMaxDecodedImageSide, kMaxDecodedImageSide);
    // Text chunks are never read, and kept they would cost up to a thousand
    // times their compressed size each: skipped unread.
    static const png_byte kTextChunks[] = {'t', 'E', 'X', 't', 0, 'z', 'T', 'X', 't', 0, 'i', 'T', 'X', 't', 0};
    png_set_keep_unknown_chunks(m_State->png, PNG_HANDLE_CHUNK_NEVER, kTextChunks, 3);
    png_set_read_fn(m_State->png, m_State, PngRead);
    png_read_info(m_State->png, m_State->info);
    const png_uint_32 width = png_get_image_width(m_State->png, m_State->info);
    const png_uint_32 height = png_get_image_height(m_State->png, m_State->info);
    const int channels = png_get_channels(m_State->png, m_State->info);
    const int bitDepth = png_get_bit_depth(m_State->png, m_State->info);
    // No more rows than the compressed stream could hold.
    const size_t source = SourceSizeHint();
    if (width == 0 || height == 0 || width > uint32_t(kMaxDecodedImageSide) ||
        height > uint32_t(kMaxDecodedImageSide) ||
        (source > 0 && PngStreamBytes(width, height, channels, bitDepth) > uint64_t(source) * 1032 + 1024))
    {
        Fail();
        Release();
        return;
    }
    m_Width = int(width);
    m_Height = int(height);
}

void PngDecoder::DecodeImage(uint8_t* destination, int rowBytes, bool flip, TextureFormat format)
{
    if (m_Error || m_State == nullptr)
        return;
    if (!CanDecodeInto(format) || destination == nullptr || rowBytes < m_Width * 4)
    {
        Fail();
        Release();
        return;
    }
    png_structp png = m_State->png;
    png_infop info = m_State->info;
    if (setjmp(png_jmpbuf(png)))
    {
        Fail();
        Release();
        return;
    }
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const bool noAlpha = (colorType & PNG_COLOR_MASK_ALPHA) == 0;
    if (format == kTexFormatBGRA32)
    {
        png_set_bgr(png);
        if (noAlpha)
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    else if (format == kTexFormatARGB32)
    {
        if (noAlpha)
            png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
        png_set_swap_alpha(png);
    }
    else if (noAlpha)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (bitDepth < 8)
        png_set_packing(png);
    if (m_CheckCRC == 0)
        png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    double gamma = 0.0;
    if (png_get_gAMA(png, info, &gamma))
        png_set_gamma(png, 2.0, gamma);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // A tRNS chunk on an image with alpha asks for no filler, but the
    // filler was asked for from the colour type: the rows must be 4 bytes.
    if (png_get_rowbytes(png, info) > size_t(rowBytes))
        png_error(png, "Unexpected row size");
    m_State->rows = new png_bytep[size_t(m_Height)];
    for (int i = 0; i < m_Height; ++i)
        m_State->rows[i] = destination + int64_t(flip ? m_Height - 1 - i : i) * rowBytes;
    png_read_image(png, m_State->rows);
    png_read_end(png, nullptr);
    Release();
}
