/*
 * Encodes test pictures into memory with libpng and libjpeg. The PNG path collects its output
 * through a write callback and returns an empty vector when libpng reports an error. The JPEG path
 * lets the library allocate the buffer, copies it out and frees it. Both point rows into the
 * caller's samples instead of copying them.
 */
#include "tests/support/Textures/TestImageFiles.h"

#include <cstdio>

#include <jpeglib.h>
#include <png.h>

#include <cstring>

namespace
{
void AppendPng(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// Given because libpng replaces a null flush callback with its default one, which treats the io
// pointer as a FILE, and here it is a vector.
void FlushPng(png_structp) {}
}

std::vector<uint8_t> WriteTestPng(const TestPng& p)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendPng, FlushPng);
    png_set_IHDR(png, info, png_uint_32(p.width), png_uint_32(p.height), p.bitDepth, p.colorType,
                 p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Whole triples only: 7 bytes give two entries and the last byte is dropped.
    for (size_t i = 0; i + 2 < p.paletteRGB.size(); i += 3)
        palette.push_back({p.paletteRGB[i], p.paletteRGB[i + 1], p.paletteRGB[i + 2]});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!p.transparency.empty())
    {
        if (p.colorType == PNG_COLOR_TYPE_PALETTE)
            png_set_tRNS(png, info, p.transparency.data(), int(p.transparency.size()), nullptr);
        else
        {
            png_color_16 key = {};
            key.gray = p.transparency[0];
            if (p.transparency.size() >= 3)
                key.red = p.transparency[0], key.green = p.transparency[1], key.blue = p.transparency[2];
            png_set_tRNS(png, info, nullptr, 0, &key);
        }
    }
    if (p.gamma != 0.0)
        png_set_gAMA(png, info, p.gamma);
    // Writes the chunks that precede the image data, so palette, transparency and gamma have to be
    // set by now.
    png_write_info(png, info);
    // Rows are taken to be equally long: 24 bytes at height 2 give 12 each.
    const size_t rowBytes = p.rows.size() / size_t(p.height);
    std::vector<png_bytep> rows(size_t(p.height));
    for (int y = 0; y < p.height; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(p.rows.data() + size_t(y) * rowBytes);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> WriteTestJpeg(int width, int height, int components, const std::vector<uint8_t>& samples,
                                   int quality, bool progressive)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    std::memset(&info, 0, sizeof(info));
    // The standard handler ends the process on a fatal error, so unlike the PNG writer this one
    // has no failure result.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates one with malloc. Its final address and length are known
    // only after jpeg_finish_compress, so the copy waits for that call, and the buffer is ours to
    // free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Picks its defaults from in_color_space, so that must be set first; quality and progression
    // adjust those defaults and must follow.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < height; ++y)
    {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(y) * size_t(width) * size_t(components));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    free(buffer);
    return out;
}
