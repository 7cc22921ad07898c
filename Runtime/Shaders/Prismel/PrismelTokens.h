// The tokens of the shader description language. Single characters are
// their own codes (1-255); 0 ends the input; keywords and token classes
// follow from 256.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Prismel
{
enum Token : int
{
    kTokEnd = 0,
    kTokFirstKeyword = 256,
    // Structure and state keywords.
    kTokShader = kTokFirstKeyword,
    kTokProperties,
    kTokSubShader,
    kTokCategory,
    kTokPass,
    kTokUsePass,
    kTokGrabPass,
    kTokTags,
    kTokLod,
    kTokName,
    kTokFallback,
    kTokDependency,
    kTokCustomEditor,
    kTokBindChannels,
    kTokLighting,
    kTokSeparateSpecular,
    kTokAlphaToMask,
    kTokOffset,
    kTokZWrite,
    kTokZTest,
    kTokAlphaTest,
    kTokCull,
    kTokBlend,
    kTokBlendOp,
    kTokColorMask,
    kTokColorMaterial,
    kTokMaterial,
    kTokAmbient,
    kTokDiffuse,
    kTokSpecular,
    kTokEmission,
    kTokShininess,
    kTokColor,
    kTokRange,
    kTokFog,
    kTokStencil,
    kTokProgram,
    kTokSubProgram,
    kTokGpuProgramID,
    kTokOn,
    kTokOff,
    kTokBind,
    // Sub-program vocabulary.
    kTokSetTexture,
    kTokFloat,
    kTokVector,
    kTokMatrix,
    kTokMatrixHalf,
    kTokKeywords,
    kTokConstBuffer,
    kTokBindCB,
    kTokSetBuffer,
    kTokGpuProgramIndex,
    kTokVectorInt,
    kTokScalarInt,
    kTokVectorBool,
    kTokScalarBool,
    kTokVectorHalf,
    kTokScalarHalf,
    kTokVectorShort,
    kTokScalarShort,
    // Texture-stage vocabulary.
    kTokConstantColor,
    kTokCombine,
    kTokOne,
    kTokQuad,
    kTokDouble,
    kTokLerp,
    kTokDot3,
    kTokDot3Rgba,
    kTokLightmapMode,
    kTokTexGen,
    // Fog and stencil blocks.
    kTokMode,
    kTokDensity,
    kTokRef,
    kTokReadMask,
    kTokWriteMask,
    kTokComp,
    kTokFail,
    kTokZFail,
    kTokCompFront,
    kTokPassFront,
    kTokFailFront,
    kTokZFailFront,
    kTokCompBack,
    kTokPassBack,
    kTokFailBack,
    kTokZFailBack,
    // Keyword classes carrying a number.
    kTokCullMode,
    kTokBlendFactor,
    kTokBlendOpValue,
    kTokCompareFunc,
    kTokStencilOp,
    kTokTexGenMode,
    kTokColorMaskValue,
    kTokChannel,
    kTokFogMode,
    kTokCombineSource,
    kTokTextureDim,
    kTokColorMaterialMode,
    // Token classes carrying text or a float.
    kTokIdent,
    kTokString,
    kTokPropRef,
    kTokNumber,
    kTokLast
};

enum StartCondition : int
{
    kCondInitial = 0,
    kCondTexture,
    kCondFog,
    kCondColorMaterial,
    kCondStencil,
    kCondTexGen,
    kCondBind,
    kCondCompare,
    kCondColorMask,
    kCondCount
};

struct TokenValue
{
    int number = 0;        // keyword classes
    float real = 0.0f;     // number tokens
    std::string_view text; // ident, string and propref tokens: a view into the scanned text
};

// A readable name of a token code for messages and tests.
const char* TokenName(int token);
}
