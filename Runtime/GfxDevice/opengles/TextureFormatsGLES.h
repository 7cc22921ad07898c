// The GL texture format rows of one context: for each row its internal
// format, transfer format and type, flags and swizzle. Which GL names a row
// takes depends on the level and on what the context offers (sized formats,
// sRGB, BGRA uploads, immutable storage), so each layer builds its own.
#pragma once

#include <GLES3/gl32.h>

#include <cstdint>

enum : std::uint32_t
{
    kGLFormatCompressed = 1,
    kGLFormatMin4x4 = 2,  // the smallest mip level is a 4x4 block
    kGLFormatStorage = 4, // allocated with glTexStorage
    kGLFormatDepth = 8,
    kGLFormatStencil = 16,
    kGLFormatFloat = 32,
    kGLFormatHalf = 64,
    kGLFormatInteger = 128,
};

enum
{
    kGLFormatRowCount = 73,
    kGLSwizzleCount = 9
};

struct FormatRowGLES
{
    GLenum internalFormat = 0;
    GLenum format = 0;
    GLenum type = 0;
    std::uint32_t flags = 0;
    std::uint32_t swizzle = 0;
};

// What the context offers that the rows depend on.
struct FormatFeaturesGLES
{
    int level = 2;
    bool textureStorage = false;
    bool sRGB = false;
    bool sRGBDXT = false;
    bool sRGBPVRTC = false;
    // 0 neither, 1 BGRA upload formats, 2 texture swizzle.
    int swizzleMode = 0;
    bool packedDepthStencil = false;
    bool depth24 = false;
    bool nonLinearDepth = false;
};

void BuildFormatRowsGLES(const FormatFeaturesGLES& features, FormatRowGLES rows[kGLFormatRowCount]);

// The four sources of GL_TEXTURE_SWIZZLE_R, _G, _B and _A.
extern const GLenum kGLSwizzles[kGLSwizzleCount][4];

// Engine TextureFormat and RenderTextureFormat to row; -1 when the format
// has no row. The sRGB flag takes the row's sRGB counterpart.
// Whether a row keeps its channels where sampling must swizzle them back:
// the rows of Alpha8, AlphaLum16, BGR24 and BGRA32 (with their sRGB rows).
bool RowReadsThroughSwizzleGLES(int row);
int TextureFormatRowGLES(int textureFormat, bool sRGB);
int RenderTextureFormatRowGLES(int renderTextureFormat, bool sRGB);
// A GL internal format the driver reports, to its row (3 when unknown).
int FormatRowOfInternalFormatGLES(GLenum internalFormat);
