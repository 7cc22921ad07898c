// The encoders over libpng and libjpeg, and loading file bytes into images.
#include "Runtime/Textures/ImageEncoding.h"

#include <cstdio>

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Files/Utilities/FileUtilities.h"
#include "Runtime/Textures/ImageDecoder.h"

namespace
{
// Encoding brings an image into a layout the codec accepts, writes its rows from last to first and
// appends the result to the caller's byte array. Decoding picks a decoder from the first byte,
// sizes the image from the header and flips the rows back, or falls back to a small built-in
// picture and returns false. Both libraries leave on errors by longjmp, so the functions holding
// setjmp are kept apart from those that own image copies and buffers.
#define R 255, 0, 0
// Each macro expands to the three bytes of one pixel, so eight of them make one row of the table.
#define W 255, 255, 255
}
// Rows from 0 (the bottom) up.
const uint8_t kPlaceholderImageRGB24[8 * 8 * 3] = {
    W, W, W, R, R, W, W, W, // 0
    W, W, W, R, R, W, W, W, // 1
    W, W, W, W, W, W, W, W, // 2
    W, W, W, R, R, W, W, W, // 3
    W, W, W, W, R, R, W, W, // 4
    W, R, R, W, W, R, R, W, // 5
    W, R, R, W, W, R, R, W, // 6
    W, W, R, R, R, R, W, W, // 7
};
#undef R
#undef W

namespace
{
// An image in the encoder's format: the image itself, or a converted copy.
const ImageRef& InFormat(const ImageRef& image, TextureFormat format, Image& copy)
{
    if (image.GetFormat() == format)
        return image;
    // The returned reference may point at copy, so the caller owns it and must keep it alive. If
    // its buffer cannot be allocated, the blit does nothing and the caller's IsValidImage test
    // catches it.
    copy.SetImageSize(image.GetWidth(), image.GetHeight(), format, true);
    copy.BlitImage(image, kBlitCopy);
    return copy;
}

void PngWrite(png_structp png, png_bytep data, png_size_t length)
{
    dynamic_array<uint8_t>* out = static_cast<dynamic_array<uint8_t>*>(png_get_io_ptr(png));
    const size_t needed = out->size() + length;
    // Growing by at least half keeps many small writes from reallocating each time: with capacity
    // 4096 and 4100 bytes needed, 6144 are reserved. png_error does not return; it jumps to the
    // setjmp in WritePng.
    if (needed > out->capacity() && !out->reserve(std::max(needed, out->capacity() + out->capacity() / 2)))
        png_error(png, "Out of memory");
    const size_t at = out->size();
    if (!out->resize_uninitialized(needed))
        png_error(png, "Out of memory");
    std::memcpy(out->data() + at, data, length);
}
void PngFlush(png_structp) {}

bool WritePng(const ImageRef& image, dynamic_array<uint8_t>& out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns 0 when first called and nonzero after png_error, so this branch cleans up for
    // both a missing info struct and any later failure. Bytes already appended to out stay there.
    if (info == nullptr || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    // Level 1 is zlib's fastest compression; it costs file size but no image quality, as PNG is
    // lossless.
    png_set_compression_level(png, 1);
    const bool alpha = image.GetFormat() == kTexFormatRGBA32;
    png_set_IHDR(png, info, png_uint_32(image.GetWidth()), png_uint_32(image.GetHeight()), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Row 0 is the bottom of the picture, while PNG stores the top row first.
    for (int y = image.GetHeight() - 1; y >= 0; --y)
        png_write_row(png, image.GetRowPtr(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

constexpr size_t kJpegOutputChunk = 65535;

struct JpegDestination
{
    // Must stay the first member, because the callbacks cast info->dest back to the whole struct.
    jpeg_destination_mgr manager;
    dynamic_array<uint8_t>* out;
    JOCTET* buffer;
    bool failed;
};

bool AppendBytes(dynamic_array<uint8_t>& out, const uint8_t* data, size_t count)
{
    const size_t at = out.size();
    if (!out.resize_uninitialized(at + count))
        return false;
    std::memcpy(out.data() + at, data, count);
    return true;
}

void JpegInitDestination(j_compress_ptr info)
{
    JpegDestination* d = reinterpret_cast<JpegDestination*>(info->dest);
    d->manager.next_output_byte = d->buffer;
    d->manager.free_in_buffer = kJpegOutputChunk;
}
// libjpeg calls this with the buffer full and expects all of it to be taken, whatever
// free_in_buffer says. Returning FALSE would ask for suspension, so a failed append is only
// recorded and WriteJpeg reports it at the end.
boolean JpegEmpty(j_compress_ptr info)
{
    JpegDestination* d = reinterpret_cast<JpegDestination*>(info->dest);
    if (!AppendBytes(*d->out, d->buffer, kJpegOutputChunk))
        d->failed = true;
    d->manager.next_output_byte = d->buffer;
    d->manager.free_in_buffer = kJpegOutputChunk;
    return TRUE;
}
void JpegTermDestination(j_compress_ptr info)
{
    JpegDestination* d = reinterpret_cast<JpegDestination*>(info->dest);
    // Only the used part is left to append: with 65000 bytes free, 65535 - 65000 = 535 are
    // written.
    if (!AppendBytes(*d->out, d->buffer, kJpegOutputChunk - d->manager.free_in_buffer))
        d->failed = true;
}

// libjpeg's standard exit routine would end the process on any library
// error; the encode fails instead and the caller reports it.
struct JpegEncodeError
{
    // First member, so that the error exit can cast libjpeg's pointer back and reach the jump
    // buffer.
    jpeg_error_mgr standard;
    jmp_buf jump;
};
void JpegEncodeErrorExit(j_common_ptr info)
{
    (*info->err->output_message)(info);
    longjmp(reinterpret_cast<JpegEncodeError*>(info->err)->jump, 1);
}

// Separate from the caller so that nothing with a destructor lives in the
// frame that longjmp returns to.
bool WriteJpeg(const ImageRef& image, dynamic_array<uint8_t>& out, int quality, JOCTET* buffer)
{
    jpeg_compress_struct info;
    JpegEncodeError error;
    JpegDestination destination;
    // Zeroed so that jpeg_destroy_compress finds nothing to release if creation itself fails. The
    // error handler and setjmp must also be in place before jpeg_CreateCompress, which can already
    // raise an error.
    std::memset(&info, 0, sizeof(info));
    info.err = jpeg_std_error(&error.standard);
    error.standard.error_exit = JpegEncodeErrorExit;
    if (setjmp(error.jump))
    {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_CreateCompress(&info, JPEG_LIB_VERSION, sizeof(info));
    destination.manager.init_destination = JpegInitDestination;
    destination.manager.empty_output_buffer = JpegEmpty;
    destination.manager.term_destination = JpegTermDestination;
    destination.out = &out;
    destination.buffer = buffer;
    destination.failed = false;
    info.dest = &destination.manager;
    info.image_width = JDIMENSION(image.GetWidth());
    info.image_height = JDIMENSION(image.GetHeight());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Reads in_color_space, so that is set first; it also installs a default quality, so
    // jpeg_set_quality has to follow.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, FALSE);
    jpeg_start_compress(&info, TRUE);
    for (int y = image.GetHeight() - 1; y >= 0; --y)
    {
        JSAMPROW row = image.GetRowPtr(y);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return !destination.failed;
}
}

// Formats with alpha go out as RGBA32 and the others as RGB24, the two layouts WritePng tells
// apart. The file is appended to out, so existing bytes stay in front of it.
bool EncodeImageToPNG(const ImageRef& image, dynamic_array<uint8_t>& out)
{
    if (!image.IsValidImage())
        return false;
    Image copy;
    const ImageRef& source =
        InFormat(image, HasAlphaTextureFormat(image.GetFormat()) ? kTexFormatRGBA32 : kTexFormatRGB24, copy);
    if (!source.IsValidImage())
        return false;
    out.reserve(4096);
    return WritePng(source, out) && out.size() > 0;
}

bool EncodeImageToJPG(const ImageRef& image, dynamic_array<uint8_t>& out, int quality)
{
    if (!image.IsValidImage())
        return false;
    Image copy;
    const ImageRef& source = InFormat(image, kTexFormatRGB24, copy);
    if (!source.IsValidImage())
        return false;
    // Allocated outside WriteJpeg so that it is freed here whether the encode finishes or leaves
    // through longjmp.
    JOCTET* buffer = static_cast<JOCTET*>(MallocWithLabel(kJpegOutputChunk, 16, MemLabel::MallocFree,
                                                          kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (buffer == nullptr)
        return false;
    // Quality is limited to 1 to 100: 0 becomes 1 and 150 becomes 100.
    const bool written = WriteJpeg(source, out, std::clamp(quality, 1, 100), buffer);
    FreeWithLabel(buffer, MemLabel::MallocFree);
    return written && out.size() > 0;
}

bool WriteImageToPNGFile(const ImageRef& image, const char* path)
{
    dynamic_array<uint8_t> bytes(MemLabel::TempAlloc);
    if (!EncodeImageToPNG(image, bytes))
        return false;
    return WriteBytesToFile(bytes.data(), bytes.size(), path);
}

namespace
{
bool DecodeWith(ImageDecoder& decoder, Image& image, const uint8_t* data, size_t size, TextureFormat format)
{
    decoder.SetSourceMemory(data, size);
    if (decoder.HasError())
        return false;
    // A valid image that already has the right size and format keeps its buffer; only a mismatch
    // goes through SetImageSize.
    if (image.GetWidth() != decoder.GetWidth() || image.GetHeight() != decoder.GetHeight() ||
        image.GetFormat() != format || !image.IsValidImage())
        image.SetImageSize(decoder.GetWidth(), decoder.GetHeight(), format, true);
    if (!image.IsValidImage())
        return false;
    // Flipping puts the file's top row into the last image row, matching the order the encoders
    // read.
    decoder.DecodeImage(image.GetImageData(), image.GetRowBytes(), true, format);
    return !decoder.HasError();
}
}

bool DecodeImageFileIntoImage(Image& image, const uint8_t* data, size_t size)
{
    if (data != nullptr && size > 0)
    {
        // JPEG data begins with 0xFF and the PNG signature with 0x89; the decoder checks the rest.
        if (data[0] == 0xFF)
        {
            JpegDecoder decoder;
            if (DecodeWith(decoder, image, data, size, kTexFormatRGB24))
                return true;
        }
        else if (data[0] == 0x89)
        {
            PngDecoder decoder;
            if (DecodeWith(decoder, image, data, size, kTexFormatARGB32))
                return true;
        }
    }
    // Null or empty data, an unknown first byte and a failed decode all end here, replacing
    // anything a decoder left half written. A single memcpy is enough because SetImageSize lays
    // rows out without padding.
    image.SetImageSize(kPlaceholderImageSize, kPlaceholderImageSize, kTexFormatRGB24, true);
    if (image.IsValidImage())
        std::memcpy(image.GetImageData(), kPlaceholderImageRGB24, sizeof(kPlaceholderImageRGB24));
    return false;
}
