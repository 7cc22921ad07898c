/*
 * Translates engine texture and render texture formats into numbered rows, and fills those rows
 * with the GL names that suit one context. Two constant tables turn a format into a row number,
 * with sRGBRow optionally moving it to the sRGB twin; the caller then uses that number to index
 * the array filled by BuildFormatRowsGLES. A separate switch goes the other way, from a GL
 * internal format to a row. Nothing here keeps mutable state, so the lookups work whether or not
 * the rows were built. The row numbers are literals repeated in the tables, the builder, sRGBRow
 * and the reverse switch, so renumbering a row means changing all of them together.
 */
#include "Runtime/GfxDevice/opengles/TextureFormatsGLES.h"

#include <initializer_list>

#include <GLES2/gl2ext.h>

#include "Runtime/Textures/Formats/TextureFormat.h"

namespace
{
constexpr GLenum kGLAlpha16 = 0x803E; // desktop only; the ES headers lack it

// Indexed by the engine's TextureFormat value, so the entries must stay in the order of that enum.
// An entry of 0 selects row 0, which the builder leaves blank. Several formats may share a row: 48
// and 54 both give 61.
const int kTextureFormatRows[] = {0,  13, 18, 1,  3,  9,  25, 15, 5,  14, 33, 35, 37, 17, 7,  19, 20, 21, 22, 23, 25,
                                  0,  0,  24, 0,  0,  0,  0,  0,  0,  39, 43, 41, 45, 49, 47, 48, 0,  0,  0,  0,  57,
                                  58, 59, 60, 51, 53, 55, 61, 63, 65, 67, 69, 71, 61, 63, 65, 67, 69, 71, 0,  0};
// Indexed by the RenderTextureFormat value. The final -1 is an in-range entry that reports no row,
// unlike the 0 entries, which select the blank row.
const int kRenderTextureFormatRows[] = {3,  0,  21, 0,  15, 17, 16, 0,  11, 0, 0,
                                        25, 23, 20, 22, 19, 12, 28, 27, 26, 7, -1};

// The sRGB counterpart of a row; rows without one map to themselves.
int sRGBRow(int row)
{
    switch (row)
    {
    case 1:
        return 2;
    case 3:
        return 4;
    case 5:
        return 6;
    case 7:
        return 8;
    case 9:
        return 10;
    case 33:
    case 35:
    case 37:
    case 39:
    case 41:
    case 43:
    case 45:
    case 49:
    case 51:
    case 53:
    case 55:
        return row + 1;
    default:
        // An sRGB row directly follows its linear row, and in this range the linear ones are odd:
        // 65 gives 66, while 66 is already sRGB and stays 66.
        return row >= 61 && row <= 71 && (row & 1) ? row + 1 : row;
    }
}
} // namespace

// Indexed by FormatRowGLES::swizzle. Entries 0 to 4 keep that many channels and fill missing
// colour with zero and missing alpha with one. Entries 5 and 6 exchange red and blue, and 7
// returns the red channel as alpha over black.
const GLenum kGLSwizzles[kGLSwizzleCount][4] = {
    {GL_ZERO, GL_ZERO, GL_ZERO, GL_ONE},   {GL_RED, GL_ZERO, GL_ZERO, GL_ONE},
    {GL_RED, GL_GREEN, GL_ZERO, GL_ONE},   {GL_RED, GL_GREEN, GL_BLUE, GL_ONE},
    {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, {GL_BLUE, GL_GREEN, GL_RED, GL_ONE},
    {GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA}, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED},
    {GL_ALPHA, GL_RED, GL_GREEN, GL_BLUE}};

// Overwrites the whole array, so it can be refilled for another context. The array parameter is
// really a pointer, so the caller must supply kGLFormatRowCount elements. A filled row is no proof
// of support: the ASTC rows, for instance, are written without consulting any feature.
void BuildFormatRowsGLES(const FormatFeaturesGLES& f, FormatRowGLES rows[kGLFormatRowCount])
{
    const bool es2 = f.level == 1;
    const bool desktop = f.level >= 6;
    // glTexStorage accepts only sized internal formats, so having it selects sized names even at
    // level 1.
    const bool sized = !es2 || f.textureStorage;
    // S, C and E are the base flags of plain, compressed and ETC/EAC rows. Storage is included in
    // each of them, so one feature switches nearly the whole table; row 13 works out its own flag.
    const std::uint32_t S = f.textureStorage ? std::uint32_t(kGLFormatStorage) : 0u;
    const std::uint32_t E = S | kGLFormatCompressed | kGLFormatMin4x4;
    const std::uint32_t C = S | kGLFormatCompressed;
    // The OES half float token has a different value from the core one, so the two can't be
    // interchanged.
    const GLenum half = es2 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;
    const GLenum ub = GL_UNSIGNED_BYTE;
    auto row = [&](int i, GLenum internal, GLenum format, GLenum type, std::uint32_t flags, std::uint32_t swizzle) {
        rows[i] = FormatRowGLES{internal, format, type, flags, swizzle};
    };
    // Rows 1 to 72 are all assigned below, which leaves row 0 as the zeroed row that unmapped
    // formats resolve to.
    for (int i = 0; i < kGLFormatRowCount; ++i)
        rows[i] = FormatRowGLES{};

    // Without sRGB support the sRGB rows fall back to linear names, so their texels are then
    // sampled without sRGB decoding.
    const GLenum srgb8 = f.sRGB ? (sized ? GL_SRGB8 : GL_SRGB_EXT) : (sized ? GL_RGB8 : GL_RGB);
    // The unsized sRGB extension formats must be passed as both internal and transfer format,
    // whereas sized sRGB names take the ordinary GL_RGB or GL_RGBA.
    const GLenum srgb8Format = f.sRGB && !sized ? GL_SRGB_EXT : GL_RGB;
    const GLenum srgba8 = f.sRGB ? (sized ? GL_SRGB8_ALPHA8 : GL_SRGB_ALPHA_EXT) : (sized ? GL_RGBA8 : GL_RGBA);
    const GLenum srgba8Format = f.sRGB && !sized ? GL_SRGB_ALPHA_EXT : GL_RGBA;
    // In mode 1 the BGRA transfer format tells GL the byte order. ES wants a BGRA internal format
    // to go with it, sized for glTexStorage and unsized otherwise, while desktop GL stores it as
    // RGBA8. In the other modes the bytes go up as if they were RGBA, leaving red and blue
    // exchanged for swizzle 6 to put back.
    const GLenum bgra8 = f.swizzleMode == 1 ? (desktop ? GL_RGBA8 : (f.textureStorage ? GL_BGRA8_EXT : GL_BGRA_EXT))
                                            : (sized ? GL_RGBA8 : GL_RGBA);
    const GLenum bgra8Format = f.swizzleMode == 1 ? GL_BGRA_EXT : GL_RGBA;
    row(1, GL_RGB8, GL_RGB, ub, S, 3);
    row(2, srgb8, srgb8Format, ub, S, 3);
    row(3, GL_RGBA8, GL_RGBA, ub, S, 4);
    row(4, srgba8, srgba8Format, ub, S, 4);
    row(5, GL_RGB8, GL_RGB, ub, S, 5);
    row(6, srgb8, srgb8Format, ub, S, 5);
    row(7, bgra8, bgra8Format, ub, S, 6);
    row(8, srgba8, bgra8Format, ub, S, 6);
    row(9, GL_RGBA8, GL_RGBA, ub, S, 8);
    row(10, sized ? GL_SRGB8_ALPHA8 : GL_SRGB_ALPHA_EXT, GL_RGBA, ub, S, 8);
    row(11, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, S, 4);
    row(12, GL_R8, GL_RED, ub, S, 1);
    // With texture swizzle, alpha is kept in the red channel of an R8 texture and swizzle 7 brings
    // it back.
    row(13, f.swizzleMode == 2 ? GL_R8 : GL_ALPHA, f.swizzleMode == 2 ? GL_RED : GL_ALPHA, ub,
        !es2 && f.textureStorage && f.swizzleMode != 0 ? std::uint32_t(kGLFormatStorage) : 0u, 7);
    row(14, GL_R16_EXT, GL_RED, GL_UNSIGNED_SHORT, S, 7);
    row(15, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, S, 3);
    row(16, GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, S, 4);
    row(17, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, S, 4);
    row(18, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, S, 6);
    row(19, GL_R16F, GL_RED, half, S | kGLFormatHalf, 1);
    row(20, GL_RG16F, GL_RG, half, S | kGLFormatHalf, 2);
    row(21, GL_RGBA16F, GL_RGBA, half, S | kGLFormatHalf, 4);
    row(22, GL_R32F, GL_RED, GL_FLOAT, S | kGLFormatFloat, 1);
    row(23, GL_RG32F, GL_RG, GL_FLOAT, S | kGLFormatFloat, 2);
    row(24, GL_RGB32F, GL_RGB, GL_FLOAT, S | kGLFormatFloat, 3);
    row(25, GL_RGBA32F, GL_RGBA, GL_FLOAT, S | kGLFormatFloat, 4);
    // Integer internal formats need the _INTEGER transfer formats; GL rejects plain GL_RED or
    // GL_RGBA for them.
    row(26, GL_R32I, GL_RED_INTEGER, GL_INT, S | kGLFormatInteger, 1);
    row(27, GL_RG32I, GL_RG_INTEGER, GL_INT, S | kGLFormatInteger, 2);
    row(28, GL_RGBA32I, GL_RGBA_INTEGER, GL_INT, S | kGLFormatInteger, 4);
    const GLenum depth16 = f.nonLinearDepth ? GL_DEPTH_COMPONENT16_NONLINEAR_NV : GL_DEPTH_COMPONENT16;
    row(29, depth16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, S | kGLFormatDepth, 4);
    // Without packed depth-stencil, row 30 becomes a depth-only format: 24 bits if offered, else
    // the same 16-bit choice as row 29. The transfer type changes with it, but the flags don't.
    if (f.packedDepthStencil)
        row(30, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, S | kGLFormatDepth | kGLFormatStencil, 4);
    else
        row(30, f.depth24 ? GL_DEPTH_COMPONENT24 : depth16, GL_DEPTH_COMPONENT,
            f.depth24 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, S | kGLFormatDepth | kGLFormatStencil, 4);
    row(31, GL_STENCIL_INDEX8, 0, 0, S | kGLFormatStencil, 4);
    row(32, GL_COVERAGE_COMPONENT4_NV, 0, 0, S, 4);
    // Compressed rows leave format and type at 0, since compressed uploads pass only the internal
    // format.
    row(33, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0, C, 3);
    row(34, f.sRGBDXT ? GL_COMPRESSED_SRGB_S3TC_DXT1_EXT : GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0, C, 3);
    row(35, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, C, 4);
    row(36, f.sRGBDXT ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT : GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, C, 4);
    row(37, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, C, 4);
    row(38, f.sRGBDXT ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, C, 4);
    const GLenum pvrtc[4] = {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG,
                             GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG};
    const GLenum pvrtcSRGB[4] = {GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT, GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT,
                                 GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT, GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT};
    // Linear and sRGB rows alternate: i = 2, RGBA at 2 bits per pixel, fills 43 and 44. The first
    // two array entries have no alpha, hence 3 channels for them.
    for (int i = 0; i < 4; ++i)
    {
        row(39 + 2 * i, pvrtc[i], 0, 0, C, i < 2 ? 3 : 4);
        row(40 + 2 * i, f.sRGBPVRTC ? pvrtcSRGB[i] : pvrtc[i], 0, 0, C, i < 2 ? 3 : 4);
    }
    row(47, GL_ATC_RGB_AMD, 0, 0, C, 3);
    row(48, GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0, 0, C, 4);
    // ETC2 decoders also read ETC1 data, so above level 1 the same blocks load under the ETC2
    // name. At level 1 row 50 has no sRGB name and equals row 49.
    row(49, es2 ? GL_ETC1_RGB8_OES : GL_COMPRESSED_RGB8_ETC2, 0, 0, E, 3);
    row(50, es2 ? GL_ETC1_RGB8_OES : GL_COMPRESSED_SRGB8_ETC2, 0, 0, E, 3);
    row(51, GL_COMPRESSED_RGB8_ETC2, 0, 0, E, 3);
    row(52, GL_COMPRESSED_SRGB8_ETC2, 0, 0, E, 3);
    row(53, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, E, 4);
    row(54, GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, E, 4);
    row(55, GL_COMPRESSED_RGBA8_ETC2_EAC, 0, 0, E, 4);
    row(56, GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC, 0, 0, E, 4);
    row(57, GL_COMPRESSED_R11_EAC, 0, 0, E, 1);
    row(58, GL_COMPRESSED_SIGNED_R11_EAC, 0, 0, E, 1);
    row(59, GL_COMPRESSED_RG11_EAC, 0, 0, E, 2);
    row(60, GL_COMPRESSED_SIGNED_RG11_EAC, 0, 0, E, 2);
    const GLenum astc[6] = {GL_COMPRESSED_RGBA_ASTC_4x4_KHR,   GL_COMPRESSED_RGBA_ASTC_5x5_KHR,
                            GL_COMPRESSED_RGBA_ASTC_6x6_KHR,   GL_COMPRESSED_RGBA_ASTC_8x8_KHR,
                            GL_COMPRESSED_RGBA_ASTC_10x10_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR};
    const GLenum astcSRGB[6] = {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR,
                                GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR,
                                GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR};
    // i = 3, the 8x8 block, fills 67 and 68; i = 5 ends at 72, the last row of the array.
    for (int i = 0; i < 6; ++i)
    {
        row(61 + 2 * i, astc[i], 0, 0, C, 4);
        row(62 + 2 * i, astcSRGB[i], 0, 0, C, 4);
    }
}

// Compares row numbers rather than formats, so any other format sharing one of these rows gets the
// same answer. Going through TextureFormatRowGLES keeps it in step with the table.
bool RowReadsThroughSwizzleGLES(int row)
{
    for (int format : {kTexFormatAlpha8, kTexFormatBGR24, kTexFormatAlphaLum16, kTexFormatBGRA32})
        if (row == TextureFormatRowGLES(format, false) || row == TextureFormatRowGLES(format, true))
            return true;
    return false;
}

// Returns -1 only for values outside the table. For example, format 10 gives row 33, or 34 with
// sRGB.
int TextureFormatRowGLES(int textureFormat, bool sRGB)
{
    const int count = static_cast<int>(sizeof(kTextureFormatRows) / sizeof(kTextureFormatRows[0]));
    if (textureFormat < 0 || textureFormat >= count)
        return -1;
    const int row = kTextureFormatRows[textureFormat];
    return sRGB ? sRGBRow(row) : row;
}

int RenderTextureFormatRowGLES(int renderTextureFormat, bool sRGB)
{
    const int count = static_cast<int>(sizeof(kRenderTextureFormatRows) / sizeof(kRenderTextureFormatRows[0]));
    if (renderTextureFormat < 0 || renderTextureFormat >= count)
        return -1;
    const int row = kRenderTextureFormatRows[renderTextureFormat];
    return sRGB && row >= 0 ? sRGBRow(row) : row;
}

// Not an exact inverse of the builder, because several rows can share a GL name: GL_RGB8 fills
// rows 1 and 5 but comes back as 1.
int FormatRowOfInternalFormatGLES(GLenum f)
{
    switch (f)
    {
    case GL_RGB8:
        return 1;
    case GL_SRGB8:
        return 2;
    case GL_SRGB_ALPHA_EXT:
    case GL_SRGB8_ALPHA8:
        return 4;
    case GL_BGRA8_EXT:
        return 7;
    case GL_RGB10_A2:
        return 11;
    case GL_ALPHA:
    case GL_ALPHA8_EXT:
        return 13;
    case kGLAlpha16:
        return 14;
    case GL_RGB565:
        return 15;
    case GL_RGB5_A1:
        return 16;
    case GL_RGBA4:
        return 17;
    case GL_R16_EXT:
    case GL_R16F:
        return 19;
    case GL_RG16F:
        return 20;
    case GL_RGBA16F:
        return 21;
    case GL_R32F:
        return 22;
    case GL_RG32F:
        return 23;
    case GL_RGB32F:
        return 24;
    case GL_RGBA32F:
        return 25;
    case GL_DEPTH_COMPONENT16:
    case GL_DEPTH_COMPONENT16_NONLINEAR_NV:
        return 29;
    case GL_DEPTH_COMPONENT24:
    case GL_DEPTH24_STENCIL8:
        return 30;
    case GL_COMPRESSED_RGB_S3TC_DXT1_EXT:
        return 33;
    case GL_COMPRESSED_SRGB_S3TC_DXT1_EXT:
        return 34;
    case GL_COMPRESSED_RGBA_S3TC_DXT3_EXT:
        return 35;
    case GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT:
        return 36;
    case GL_COMPRESSED_RGBA_S3TC_DXT5_EXT:
        return 37;
    case GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT:
        return 38;
    case GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG:
        return 39;
    case GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT:
        return 40;
    case GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG:
        return 41;
    case GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT:
        return 42;
    case GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG:
        return 43;
    case GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT:
        return 44;
    case GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG:
        return 45;
    case GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT:
        return 46;
    case GL_ATC_RGB_AMD:
        return 47;
    case GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD:
        return 48;
    // Above level 1, rows 49 and 51 both hold the ETC2 name, and that name comes back as 51; 49 is
    // returned only for the ETC1 name.
    case GL_ETC1_RGB8_OES:
        return 49;
    case GL_COMPRESSED_RGB8_ETC2:
        return 51;
    case GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2:
        return 53;
    case GL_COMPRESSED_RGBA8_ETC2_EAC:
        return 55;
    case GL_COMPRESSED_R11_EAC:
        return 57;
    case GL_COMPRESSED_SIGNED_R11_EAC:
        return 58;
    case GL_COMPRESSED_RG11_EAC:
        return 59;
    case GL_COMPRESSED_SIGNED_RG11_EAC:
        return 60;
    default:
        break;
    }
    // The range also spans block sizes that have no row, such as 5x4, so the array picks out the
    // six that do: 6x6 is at i = 2 and gives 65. The others fall through to the final return.
    if (f >= GL_COMPRESSED_RGBA_ASTC_4x4_KHR && f <= GL_COMPRESSED_RGBA_ASTC_12x12_KHR)
    {
        static const GLenum astc[] = {GL_COMPRESSED_RGBA_ASTC_4x4_KHR,   GL_COMPRESSED_RGBA_ASTC_5x5_KHR,
                                      GL_COMPRESSED_RGBA_ASTC_6x6_KHR,   GL_COMPRESSED_RGBA_ASTC_8x8_KHR,
                                      GL_COMPRESSED_RGBA_ASTC_10x10_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR};
        for (int i = 0; i < 6; ++i)
            if (astc[i] == f)
                return 61 + 2 * i;
    }
    if (f >= GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR && f <= GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR)
    {
        static const GLenum astc[] = {
            GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR,
            GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR,
            GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR};
        for (int i = 0; i < 6; ++i)
            if (astc[i] == f)
                return 62 + 2 * i;
    }
    // GL_RGBA8 has no case and also arrives here, so a caller can't tell it from an unknown format
    // by the result.
    return 3;
}
