/*
 * Converts between PNG or JPEG bytes and bitmaps of premultiplied ARGB words, using libpng's
 * simplified interface and libjpeg. Decoding chooses the format by the leading bytes, checks the
 * size in the header before allocating pixels, reads straight BGRA rows and premultiplies them.
 * PNG encoding runs the other way, while JPEG encoding drops the alpha. Failures come back as
 * false, with a message if the caller gave a string. libjpeg reports errors by longjmp, so its
 * fallible calls sit in small helpers that set their own jump point, and the vectors live in their
 * callers.
 */
#include "platform/uikit/UIImageCodecs.h"

#include <png.h>
// jpeglib.h needs FILE and size_t declared first.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace {

// The sides are tested before the product, so only sides already within kUIImageMaxSide are
// multiplied, and in long long.
bool sizeAllowed(long long width, long long height, std::string* error) {
    if (width <= 0 || height <= 0 || width > kUIImageMaxSide || height > kUIImageMaxSide ||
        width * height > kUIImageMaxPixels) {
        if (error) *error = "image size " + std::to_string(width) + " x " + std::to_string(height) + " is out of range";
        return false;
    }
    return true;
}

// Native ARGB word <-> straight (not premultiplied) bytes in B, G, R, A order.
// An opaque pixel (every pixel of a JPEG) is the same either way: it skips
// the arithmetic, which gives it unchanged.
void premultiplyBGRA(const std::uint8_t* in, std::uint32_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, in += 4) {
        std::uint32_t a = in[3];
        if (a == 255) {
            out[i] = 0xFF000000u | (std::uint32_t(in[2]) << 16) | (std::uint32_t(in[1]) << 8) | in[0];
            continue;
        }
        // Adding 127 rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100. A
        // channel of 255 gives exactly the alpha, so no result exceeds it.
        auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
        out[i] = (a << 24) | (mul(in[2]) << 16) | (mul(in[1]) << 8) | mul(in[0]);
    }
}

// The inverse of premultiplyBGRA, but not exact for translucent pixels: the 100 that came from 200
// at alpha 128 returns as (25500 + 64) / 128 = 199. Opaque pixels survive unchanged.
void unpremultiplyToBGRA(const std::uint32_t* in, std::uint8_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, out += 4) {
        std::uint32_t p = in[i];
        std::uint32_t a = p >> 24;
        if (a == 255) {
            out[0] = static_cast<std::uint8_t>(p);
            out[1] = static_cast<std::uint8_t>(p >> 8);
            out[2] = static_cast<std::uint8_t>(p >> 16);
            out[3] = 255;
            continue;
        }
        auto un = [a](std::uint32_t c) -> std::uint8_t {
            // A clear pixel has lost its colour, and dividing by its alpha would be a division by
            // zero.
            if (a == 0) return 0;
            return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
        };
        out[0] = un(p & 0xFF);
        out[1] = un((p >> 8) & 0xFF);
        out[2] = un((p >> 16) & 0xFF);
        out[3] = static_cast<std::uint8_t>(a);
    }
}

bool decodePNG(const std::uint8_t* data, std::size_t size, UIImageBitmap* out, std::string* error) {
    png_image image;
    // libpng requires the struct to be zeroed and its version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        if (error) *error = std::string("PNG: ") + image.message;
        return false;
    }
    // Only the header has been read so far, so an oversized image is refused before its pixels are
    // allocated. The read has begun, however, and its state must be freed.
    if (!sizeAllowed(image.width, image.height, error)) {
        png_image_free(&image);
        return false;
    }
    // Must come before PNG_IMAGE_SIZE, which computes the buffer from the format. It also makes
    // libpng convert palette, grey and 16-bit images to four bytes a pixel.
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint8_t> bgra(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, which premultiplyBGRA needs because it walks
    // the buffer as one run.
    if (!png_image_finish_read(&image, nullptr, bgra.data(), 0, nullptr)) {
        if (error) *error = std::string("PNG: ") + image.message;
        png_image_free(&image);
        return false;
    }
    out->width = static_cast<int>(image.width);
    out->height = static_cast<int>(image.height);
    out->argb.resize(static_cast<std::size_t>(out->width) * out->height);
    premultiplyBGRA(bgra.data(), out->argb.data(), out->argb.size());
    return true;
}

// libjpeg reports errors by calling error_exit, which must not return:
// jump back to the call that began the work.
struct JPEGError {
    // Must stay the first member: libjpeg holds only a pointer to it, which jpegErrorExit casts
    // back to the whole JPEGError.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    // Empty until jpegErrorExit fills it, which decodeJPEG uses to tell a libjpeg error from a
    // refused size.
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr info) {
    auto* err = reinterpret_cast<JPEGError*>(info->err);
    (*info->err->format_message)(info, err->message);
    // Lands in the setjmp of the helper now running, which then returns false. The text is
    // formatted first, while the error's details are still at hand.
    std::longjmp(err->jump, 1);
}

// Drops warnings and trace output, so data that libjpeg can recover from decodes without a
// message.
void jpegQuiet(j_common_ptr, int) {}

// The steps that may end in error_exit: each sets its own jump point and
// keeps only plain locals, so the jump leaves nothing half-built behind.
bool jpegBeginDecompress(jpeg_decompress_struct* info, JPEGError* err, const std::uint8_t* data, std::size_t size) {
    // Has to precede every libjpeg call here. A jump point dies with the function that set it, so
    // the next helper cannot reuse this one.
    if (setjmp(err->jump)) return false;
    jpeg_CreateDecompress(info, JPEG_LIB_VERSION, sizeof *info);
    jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    jpeg_read_header(info, TRUE);
    // Goes after jpeg_read_header, which sets a default output colour space, and before
    // decompression starts. The four-byte layout matches the stride of width * 4 in decodeJPEG.
    info->out_color_space = JCS_EXT_BGRA;
    return true;
}

bool jpegReadRows(jpeg_decompress_struct* info, JPEGError* err, std::uint8_t* out, std::size_t stride) {
    if (setjmp(err->jump)) return false;
    jpeg_start_decompress(info);
    // libjpeg advances output_scanline itself, so it serves as both loop counter and row index.
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = out + stride * info->output_scanline;
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
    return true;
}

bool jpegCompressRows(jpeg_compress_struct* info, JPEGError* err, const std::uint8_t* rgb, int width, int height,
                      int quality, unsigned char** buffer, unsigned long* length) {
    if (setjmp(err->jump)) return false;
    jpeg_CreateCompress(info, JPEG_LIB_VERSION, sizeof *info);
    // With a null buffer libjpeg allocates one and stores its address and length through these
    // pointers; the caller has to free it.
    jpeg_mem_dest(info, buffer, length);
    info->image_width = static_cast<JDIMENSION>(width);
    info->image_height = static_cast<JDIMENSION>(height);
    info->input_components = 3;
    info->in_color_space = JCS_RGB;
    // Reads in_color_space, so that must be set before; it also resets the quality, so
    // jpeg_set_quality must follow.
    jpeg_set_defaults(info);
    jpeg_set_quality(info, quality, TRUE);
    jpeg_start_compress(info, TRUE);
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    while (info->next_scanline < info->image_height) {
        // libjpeg's row type is not const, but compression only reads the rows.
        auto row = const_cast<JSAMPROW>(rgb + stride * info->next_scanline);
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
    return true;
}

void installErrorHandler(jpeg_error_mgr* manager) {
    // Fills in the whole table, so the two replacements must come after it.
    jpeg_std_error(manager);
    manager->error_exit = jpegErrorExit;
    manager->emit_message = jpegQuiet;
}

bool decodeJPEG(const std::uint8_t* data, std::size_t size, UIImageBitmap* out, std::string* error) {
    jpeg_decompress_struct info;
    JPEGError err;
    // Zeroed so that jpeg_destroy_decompress below finds no memory manager, and does nothing, if
    // creation itself fails.
    std::memset(&info, 0, sizeof info);
    std::memset(&err, 0, sizeof err);
    installErrorHandler(&err.manager);
    info.err = &err.manager;
    // The order matters: the image size is known only once the header has been read. sizeAllowed
    // writes its own error and leaves err.message empty, so the JPEG message below does not
    // replace it.
    bool ok = jpegBeginDecompress(&info, &err, data, size) && sizeAllowed(info.image_width, info.image_height, error);
    std::vector<std::uint8_t> bgra;
    if (ok) {
        // The output size is the image size: no scaling is asked for.
        const std::size_t stride = static_cast<std::size_t>(info.image_width) * 4;
        // Allocated outside the helpers, so a longjmp never skips this vector's destructor.
        bgra.resize(stride * info.image_height);
        ok = jpegReadRows(&info, &err, bgra.data(), stride);
        if (ok) {
            out->width = static_cast<int>(info.output_width);
            out->height = static_cast<int>(info.output_height);
        }
    }
    if (!ok && error && err.message[0]) *error = std::string("JPEG: ") + err.message;
    // Reached on success and failure alike; the output size was copied out beforehand.
    jpeg_destroy_decompress(&info);
    if (!ok) return false;
    out->argb.resize(static_cast<std::size_t>(out->width) * out->height);
    premultiplyBGRA(bgra.data(), out->argb.data(), out->argb.size());
    return true;
}

}  // namespace

bool UIImageDecode(const std::uint8_t* data, std::size_t size, UIImageBitmap* out, std::string* error) {
    static const std::uint8_t kPNG[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The length is tested first, so short or empty input is never read past its end and falls
    // through to the errors below.
    if (size >= sizeof kPNG && std::memcmp(data, kPNG, sizeof kPNG) == 0) return decodePNG(data, size, out, error);
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return decodeJPEG(data, size, out, error);
    if (error) *error = size == 0 ? "no data" : "neither PNG nor JPEG data";
    return false;
}

bool UIImageEncodePNG(const UIImageBitmap& bitmap, std::vector<std::uint8_t>* out, std::string* error) {
    if (!sizeAllowed(bitmap.width, bitmap.height, error)) return false;
    std::vector<std::uint8_t> bgra(bitmap.argb.size() * 4);
    unpremultiplyToBGRA(bitmap.argb.data(), bgra.data(), bitmap.argb.size());
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(bitmap.width);
    image.height = static_cast<png_uint_32>(bitmap.height);
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // With a null buffer this call only works out the size needed; the second call writes the
    // data.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, bgra.data(), 0, nullptr)) {
        if (error) *error = std::string("PNG: ") + image.message;
        return false;
    }
    out->resize(size);
    if (!png_image_write_to_memory(&image, out->data(), &size, 0, bgra.data(), 0, nullptr)) {
        if (error) *error = std::string("PNG: ") + image.message;
        return false;
    }
    // Trims the buffer to the byte count the write reported.
    out->resize(size);
    return true;
}

bool UIImageEncodeJPEG(const UIImageBitmap& bitmap, double quality, std::vector<std::uint8_t>* out,
                       std::string* error) {
    if (!sizeAllowed(bitmap.width, bitmap.height, error)) return false;
    // JPEG has no alpha: the premultiplied colour is the image over black.
    const std::size_t stride = static_cast<std::size_t>(bitmap.width) * 3;
    std::vector<std::uint8_t> rgb(stride * bitmap.height);
    for (std::size_t i = 0; i < bitmap.argb.size(); ++i) {
        // Half-transparent white, 0x80808080, therefore becomes the grey 128, 128, 128.
        std::uint32_t p = bitmap.argb[i];
        rgb[i * 3] = static_cast<std::uint8_t>(p >> 16);
        rgb[i * 3 + 1] = static_cast<std::uint8_t>(p >> 8);
        rgb[i * 3 + 2] = static_cast<std::uint8_t>(p);
    }
    jpeg_compress_struct info;
    JPEGError err;
    std::memset(&info, 0, sizeof info);
    std::memset(&err, 0, sizeof err);
    installErrorHandler(&err.manager);
    info.err = &err.manager;
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    // Maps 0...1 to libjpeg's 1...100, rounding to nearest: 0.5 gives 50.5, cut to 50, while 0
    // gives 0, raised to 1.
    int q = std::max(1, static_cast<int>(std::clamp(quality, 0.0, 1.0) * 100 + 0.5));
    bool ok = jpegCompressRows(&info, &err, rgb.data(), bitmap.width, bitmap.height, q, &buffer, &length);
    // Copied only on success, so a failed encode leaves the caller's vector as it was.
    if (ok) out->assign(buffer, buffer + length);
    else if (error) *error = std::string("JPEG: ") + err.message;
    jpeg_destroy_compress(&info);
    // The output buffer is not part of the compressor's own memory, so destroying the compressor
    // does not release it; free accepts null.
    std::free(buffer);
    return ok;
}
