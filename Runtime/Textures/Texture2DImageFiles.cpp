// PNG and JPEG files into and out of 2D textures.
#include <cstdio>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageDecoder.h"
#include "Runtime/Textures/ImageEncoding.h"
#include "Runtime/Textures/Texture2D.h"

// Keeps the current pixel block when size and format already match, so loading pictures of one
// size repeatedly does not set the texture up again. Otherwise the texture is rebuilt with its mip
// map choice kept and its pixels uninitialised, as the decoder is about to fill them. The
// destination is level 0 of image 0.
bool PrepareTextureForDecodedImage(Texture2D& texture, TextureFormat format, int width, int height,
                                   ImageRef& destination)
{
    const bool unchanged = texture.GetTextureData() != nullptr && texture.GetDataWidth() == width &&
                           texture.GetDataHeight() == height && texture.GetTextureFormat() == format;
    if (!unchanged)
    {
        const int flags = (texture.HasMipMap() ? kTextureCreateMipMaps : 0) | kTextureCreateUninitialised;
        if (!texture.InitTexture(width, height, format, flags, 1, -1, 0))
            return false;
    }
    return texture.GetWritableImageRef(destination, 0, 0);
}

namespace
{
// Decodes straight into the texture's own pixels: a second picture-sized
// buffer would double the memory a large file costs.
bool DecodeIntoTexture(ImageDecoder& decoder, Texture2D& texture, const uint8_t* data, size_t size,
                       TextureFormat format)
{
    decoder.SetSourceMemory(data, size);
    // The picture's size is needed before the texture can be prepared, so errors are checked here
    // and once more after decoding. A decode that fails halfway leaves partial pixels, which
    // LoadImageIntoTexture2D replaces with the placeholder.
    if (decoder.HasError())
        return false;
    ImageRef destination;
    if (!PrepareTextureForDecodedImage(texture, format, decoder.GetWidth(), decoder.GetHeight(), destination))
        return false;
    decoder.DecodeImage(destination.GetImageData(), destination.GetRowBytes(), true, format);
    return !decoder.HasError();
}

bool DecodeFileIntoTexture(Texture2D& texture, const uint8_t* data, size_t size)
{
    if (data == nullptr || size == 0)
        return false;
    // The first byte selects the decoder: JPEG files begin with 0xFF and PNG files with 0x89. JPEG
    // has no alpha and goes to RGB24, while PNG goes to ARGB32 to keep it.
    if (data[0] == 0xFF)
    {
        JpegDecoder decoder;
        return DecodeIntoTexture(decoder, texture, data, size, kTexFormatRGB24);
    }
    if (data[0] == 0x89)
    {
        PngDecoder decoder;
        return DecodeIntoTexture(decoder, texture, data, size, kTexFormatARGB32);
    }
    return false;
}
}

// True also covers a file that could not be decoded, since the texture then holds the placeholder;
// false means that even the placeholder could not be stored.
bool LoadImageIntoTexture2D(Texture2D& texture, const uint8_t* data, size_t size, bool markNonReadable)
{
    // Decoding writes in place, so a block that an upload still shares has to be separated first.
    texture.UnshareTextureData();
    const bool done = DecodeFileIntoTexture(texture, data, size);
    if (!done)
    {
        if (!texture.InitTexture(kPlaceholderImageSize, kPlaceholderImageSize, kTexFormatRGB24, 0, 1, -1, 0))
            return false;
        ImageRef destination;
        if (!texture.GetWritableImageRef(destination, 0, 0))
            return false;
        // RGB24 takes three bytes a pixel, hence the row size. The cast only satisfies ImageRef's
        // pointer type; the placeholder is the source and is not written.
        destination.BlitImage(ImageRef(kPlaceholderImageSize, kPlaceholderImageSize, kPlaceholderImageSize * 3,
                                       kTexFormatRGB24, const_cast<uint8_t*>(kPlaceholderImageRGB24)));
    }
    if (markNonReadable)
        texture.MakeNoLongerReadable();
    return true;
}

bool Texture2D::LoadImageFromMemory(const uint8_t* data, size_t size, bool markNonReadable)
{
    if (!LoadImageIntoTexture2D(*this, data, size, markNonReadable))
        return false;
    UpdateImageData();
    return true;
}

// Kind 0 writes PNG and any other kind JPG; quality matters only for JPG. Level 0 of image 0 is
// encoded, and an encoder that succeeds with no bytes counts as failed.
bool Texture2D::EncodeTo(int kind, int quality, dynamic_array<uint8_t>& out)
{
    if (IsCompressedTextureFormat(GetTextureFormat()))
    {
        ErrorStringObject("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float "
                          "formats",
                          this);
        return false;
    }
    ImageRef image;
    if (!GetWritableImageRef(image, 0, 0))
    {
        ErrorStringObject("Unable to retrieve image reference", this);
        return false;
    }
    const bool encoded = kind == 0 ? EncodeImageToPNG(image, out) : EncodeImageToJPG(image, out, quality);
    if (!encoded || out.empty())
    {
        char message[64];
        std::snprintf(message, sizeof(message), "Failed to encode to %s", kind == 0 ? "PNG" : "JPG");
        ErrorString(message);
        return false;
    }
    return true;
}
