// The enumerations and small value records of the Metal shape, with the
// platform's own numeric values (what the engine stores and compares is
// these numbers), and the regions, viewports and colours the encoders take.
#pragma once

#include <cstddef>
#include <cstdint>

// Pixel formats the engine names.
inline constexpr unsigned long MTLPixelFormatInvalid = 0;
inline constexpr unsigned long MTLPixelFormatA8Unorm = 1;
inline constexpr unsigned long MTLPixelFormatR8Unorm = 10;
// An _sRGB format stores the same bits as its plain twin, but colour is converted to linear on
// read and back on write. For the 8-bit, PVRTC and ETC2 pairs here the sRGB number is the plain
// one plus 1; the ASTC pairs break that pattern.
inline constexpr unsigned long MTLPixelFormatR8Unorm_sRGB = 11;
inline constexpr unsigned long MTLPixelFormatR16Unorm = 20;
inline constexpr unsigned long MTLPixelFormatR16Float = 25;
// The three packed 16-bit formats name their components from the lowest bits up: blue sits in the
// low five bits here, and alpha in the lowest bit of A1BGR5 and the lowest four of ABGR4. Pixel
// data in another order has to be rearranged before upload.
inline constexpr unsigned long MTLPixelFormatB5G6R5Unorm = 40;
inline constexpr unsigned long MTLPixelFormatA1BGR5Unorm = 41;
inline constexpr unsigned long MTLPixelFormatABGR4Unorm = 42;
// Uint formats reach the shader as integers, neither scaled to 0..1 nor filtered.
inline constexpr unsigned long MTLPixelFormatR32Uint = 53;
inline constexpr unsigned long MTLPixelFormatR32Float = 55;
inline constexpr unsigned long MTLPixelFormatRG16Float = 65;
inline constexpr unsigned long MTLPixelFormatRGBA8Unorm = 70;
inline constexpr unsigned long MTLPixelFormatRGBA8Unorm_sRGB = 71;
// Blue is the first byte in memory, so RGBA bytes uploaded unchanged show red and blue swapped.
inline constexpr unsigned long MTLPixelFormatBGRA8Unorm = 80;
inline constexpr unsigned long MTLPixelFormatBGRA8Unorm_sRGB = 81;
inline constexpr unsigned long MTLPixelFormatRGB10A2Unorm = 90;
// Three small floats without sign bits and no alpha: negative values cannot be stored.
inline constexpr unsigned long MTLPixelFormatRG11B10Float = 92;
inline constexpr unsigned long MTLPixelFormatRG32Uint = 103;
inline constexpr unsigned long MTLPixelFormatRG32Float = 105;
inline constexpr unsigned long MTLPixelFormatRGBA16Float = 115;
inline constexpr unsigned long MTLPixelFormatRGBA32Uint = 123;
inline constexpr unsigned long MTLPixelFormatRGBA32Float = 125;
// The size follows from the bits per pixel: a 64 by 64 level takes 64 * 64 * 2 / 8 = 1024 bytes
// here and 2048 in the 4BPP formats.
inline constexpr unsigned long MTLPixelFormatPVRTC_RGB_2BPP = 160;
inline constexpr unsigned long MTLPixelFormatPVRTC_RGB_2BPP_sRGB = 161;
inline constexpr unsigned long MTLPixelFormatPVRTC_RGB_4BPP = 162;
inline constexpr unsigned long MTLPixelFormatPVRTC_RGB_4BPP_sRGB = 163;
inline constexpr unsigned long MTLPixelFormatPVRTC_RGBA_2BPP = 164;
inline constexpr unsigned long MTLPixelFormatPVRTC_RGBA_2BPP_sRGB = 165;
inline constexpr unsigned long MTLPixelFormatPVRTC_RGBA_4BPP = 166;
inline constexpr unsigned long MTLPixelFormatPVRTC_RGBA_4BPP_sRGB = 167;
// EAC and ETC2 work on 4 by 4 blocks. R11, RGB8 and RGB8A1 take 8 bytes a block; RG11 and RGBA8
// take 16.
inline constexpr unsigned long MTLPixelFormatEAC_R11Unorm = 170;
inline constexpr unsigned long MTLPixelFormatEAC_R11Snorm = 172;
inline constexpr unsigned long MTLPixelFormatEAC_RG11Unorm = 174;
inline constexpr unsigned long MTLPixelFormatEAC_RG11Snorm = 176;
inline constexpr unsigned long MTLPixelFormatEAC_RGBA8 = 178;
inline constexpr unsigned long MTLPixelFormatEAC_RGBA8_sRGB = 179;
inline constexpr unsigned long MTLPixelFormatETC2_RGB8 = 180;
inline constexpr unsigned long MTLPixelFormatETC2_RGB8_sRGB = 181;
inline constexpr unsigned long MTLPixelFormatETC2_RGB8A1 = 182;
inline constexpr unsigned long MTLPixelFormatETC2_RGB8A1_sRGB = 183;
// An ASTC block takes 16 bytes whatever its footprint, and partial blocks count whole: a 10 by 10
// level in 4x4 blocks needs 3 * 3 * 16 = 144 bytes. The sRGB number is the LDR one minus 18, as
// 204 - 18 = 186 and 218 - 18 = 200.
inline constexpr unsigned long MTLPixelFormatASTC_4x4_sRGB = 186;
inline constexpr unsigned long MTLPixelFormatASTC_5x5_sRGB = 188;
inline constexpr unsigned long MTLPixelFormatASTC_6x6_sRGB = 190;
inline constexpr unsigned long MTLPixelFormatASTC_8x8_sRGB = 194;
inline constexpr unsigned long MTLPixelFormatASTC_10x10_sRGB = 198;
inline constexpr unsigned long MTLPixelFormatASTC_12x12_sRGB = 200;
inline constexpr unsigned long MTLPixelFormatASTC_4x4_LDR = 204;
inline constexpr unsigned long MTLPixelFormatASTC_5x5_LDR = 206;
inline constexpr unsigned long MTLPixelFormatASTC_6x6_LDR = 208;
inline constexpr unsigned long MTLPixelFormatASTC_8x8_LDR = 212;
inline constexpr unsigned long MTLPixelFormatASTC_10x10_LDR = 216;
inline constexpr unsigned long MTLPixelFormatASTC_12x12_LDR = 218;
// Depth and stencil have no combined format in this list, so a pass that uses both names two
// formats.
inline constexpr unsigned long MTLPixelFormatDepth32Float = 252;
inline constexpr unsigned long MTLPixelFormatStencil8 = 253;

// The numbers have gaps, so they cannot serve directly as indices of a compact table.
inline constexpr unsigned long MTLTextureType2D = 2;
inline constexpr unsigned long MTLTextureType2DMultisample = 4;
inline constexpr unsigned long MTLTextureTypeCube = 5;
inline constexpr unsigned long MTLTextureType3D = 7;

// Load and store actions share the numbers 0 to 2 with different meanings: 2 is Clear for one and
// MultisampleResolve for the other. Both are plain unsigned long, so the compiler does not catch a
// mix-up.
inline constexpr unsigned long MTLLoadActionDontCare = 0;
inline constexpr unsigned long MTLLoadActionLoad = 1;
inline constexpr unsigned long MTLLoadActionClear = 2;
inline constexpr unsigned long MTLStoreActionDontCare = 0;
inline constexpr unsigned long MTLStoreActionStore = 1;
inline constexpr unsigned long MTLStoreActionMultisampleResolve = 2;

// There is no fan or line loop; such geometry has to be turned into lists or strips. A fan of 6
// vertices becomes 4 triangles, or 12 list indices.
inline constexpr unsigned long MTLPrimitiveTypePoint = 0;
inline constexpr unsigned long MTLPrimitiveTypeLine = 1;
inline constexpr unsigned long MTLPrimitiveTypeLineStrip = 2;
inline constexpr unsigned long MTLPrimitiveTypeTriangle = 3;
inline constexpr unsigned long MTLPrimitiveTypeTriangleStrip = 4;
// The value is a code and not a size: 0 stands for 2-byte indices and 1 for 4-byte ones.
inline constexpr unsigned long MTLIndexTypeUInt16 = 0;
inline constexpr unsigned long MTLIndexTypeUInt32 = 1;

inline constexpr unsigned long MTLCullModeNone = 0;
inline constexpr unsigned long MTLCullModeFront = 1;
inline constexpr unsigned long MTLCullModeBack = 2;
// Winding says which triangles count as front facing, and so which ones the cull modes above drop.
inline constexpr unsigned long MTLWindingClockwise = 0;
inline constexpr unsigned long MTLWindingCounterClockwise = 1;
inline constexpr unsigned long MTLTriangleFillModeFill = 0;
inline constexpr unsigned long MTLTriangleFillModeLines = 1;

// The numbers combine as bits, Less 1, Equal 2 and Greater 4: LessEqual is 1 + 2 = 3, NotEqual 1 +
// 4 = 5, GreaterEqual 2 + 4 = 6 and Always 7.
inline constexpr unsigned long MTLCompareFunctionNever = 0;
inline constexpr unsigned long MTLCompareFunctionLess = 1;
inline constexpr unsigned long MTLCompareFunctionEqual = 2;
inline constexpr unsigned long MTLCompareFunctionLessEqual = 3;
inline constexpr unsigned long MTLCompareFunctionGreater = 4;
inline constexpr unsigned long MTLCompareFunctionNotEqual = 5;
inline constexpr unsigned long MTLCompareFunctionGreaterEqual = 6;
inline constexpr unsigned long MTLCompareFunctionAlways = 7;

inline constexpr unsigned long MTLStencilOperationKeep = 0;
inline constexpr unsigned long MTLStencilOperationZero = 1;
inline constexpr unsigned long MTLStencilOperationReplace = 2;
// Clamp and Wrap differ only at the ends: in an 8-bit stencil, incrementing 255 stays 255 with
// Clamp and becomes 0 with Wrap.
inline constexpr unsigned long MTLStencilOperationIncrementClamp = 3;
inline constexpr unsigned long MTLStencilOperationDecrementClamp = 4;
inline constexpr unsigned long MTLStencilOperationInvert = 5;
inline constexpr unsigned long MTLStencilOperationIncrementWrap = 6;
inline constexpr unsigned long MTLStencilOperationDecrementWrap = 7;

inline constexpr unsigned long MTLBlendFactorZero = 0;
inline constexpr unsigned long MTLBlendFactorOne = 1;
inline constexpr unsigned long MTLBlendFactorSourceColor = 2;
inline constexpr unsigned long MTLBlendFactorOneMinusSourceColor = 3;
inline constexpr unsigned long MTLBlendFactorSourceAlpha = 4;
inline constexpr unsigned long MTLBlendFactorOneMinusSourceAlpha = 5;
inline constexpr unsigned long MTLBlendFactorDestinationColor = 6;
inline constexpr unsigned long MTLBlendFactorOneMinusDestinationColor = 7;
inline constexpr unsigned long MTLBlendFactorDestinationAlpha = 8;
inline constexpr unsigned long MTLBlendFactorOneMinusDestinationAlpha = 9;
// For colour the factor is the smaller of source alpha and 1 - destination alpha; for alpha it is
// 1.
inline constexpr unsigned long MTLBlendFactorSourceAlphaSaturated = 10;
inline constexpr unsigned long MTLBlendOperationAdd = 0;
// Subtract is source minus destination, ReverseSubtract destination minus source. Min and Max
// ignore the blend factors.
inline constexpr unsigned long MTLBlendOperationSubtract = 1;
inline constexpr unsigned long MTLBlendOperationReverseSubtract = 2;
inline constexpr unsigned long MTLBlendOperationMin = 3;
inline constexpr unsigned long MTLBlendOperationMax = 4;
// One bit per channel: red 8, green 4, blue 2, alpha 1. Leaving alpha untouched would be 14.
inline constexpr unsigned long MTLColorWriteMaskAll = 15;

inline constexpr unsigned long MTLVertexFormatInvalid = 0;
inline constexpr unsigned long MTLVertexFormatUChar2 = 1;
inline constexpr unsigned long MTLVertexFormatUChar3 = 2;
inline constexpr unsigned long MTLVertexFormatUChar4 = 3;
// Normalized maps bytes 0..255 to 0..1, so 255 reads as 1.0; the plain UChar formats deliver 255
// itself.
inline constexpr unsigned long MTLVertexFormatUChar4Normalized = 9;
inline constexpr unsigned long MTLVertexFormatHalf2 = 25;
inline constexpr unsigned long MTLVertexFormatHalf3 = 26;
inline constexpr unsigned long MTLVertexFormatHalf4 = 27;
inline constexpr unsigned long MTLVertexFormatFloat = 28;
inline constexpr unsigned long MTLVertexFormatFloat2 = 29;
inline constexpr unsigned long MTLVertexFormatFloat3 = 30;
inline constexpr unsigned long MTLVertexFormatFloat4 = 31;
// Constant reads the same data for each vertex and goes with a stepRate of 0, while the layout
// descriptor defaults to 1.
inline constexpr unsigned long MTLVertexStepFunctionConstant = 0;
inline constexpr unsigned long MTLVertexStepFunctionPerVertex = 1;

inline constexpr unsigned long MTLSamplerMinMagFilterNearest = 0;
inline constexpr unsigned long MTLSamplerMinMagFilterLinear = 1;
inline constexpr unsigned long MTLSamplerMipFilterNotMipmapped = 0;
inline constexpr unsigned long MTLSamplerMipFilterNearest = 1;
inline constexpr unsigned long MTLSamplerMipFilterLinear = 2;
inline constexpr unsigned long MTLSamplerAddressModeClampToEdge = 0;
inline constexpr unsigned long MTLSamplerAddressModeRepeat = 2;

// Buffer argument slots of one stage.
inline constexpr std::size_t kMTLBufferArgumentSlots = 31;
// Sizes the colour attachment arrays of both the pipeline and the pass descriptor, so valid
// indices are 0 to 7.
inline constexpr std::size_t kMTLMaxColorAttachments = 8;
inline constexpr std::size_t kMTLMaxVertexAttributes = 31;

struct MTLOrigin {
    std::size_t x = 0, y = 0, z = 0;
};
// Depth defaults to 0, which makes an empty region; a flat 2D region needs depth 1.
struct MTLSize {
    std::size_t width = 0, height = 0, depth = 0;
};
struct MTLRegion {
    MTLOrigin origin;
    MTLSize size;
};
inline MTLRegion MTLRegionMake3D(std::size_t x, std::size_t y, std::size_t z, std::size_t width, std::size_t height,
                                 std::size_t depth) {
    return MTLRegion{{x, y, z}, {width, height, depth}};
}

struct MTLViewport {
    double originX = 0, originY = 0, width = 0, height = 0, znear = 0, zfar = 1;
};
// The fields are unsigned, so a negative coordinate wraps to a huge one; clamp it before
// converting.
struct MTLScissorRect {
    std::size_t x = 0, y = 0, width = 0, height = 0;
};
// The default is transparent black.
struct MTLClearColor {
    double red = 0, green = 0, blue = 0, alpha = 0;
};
