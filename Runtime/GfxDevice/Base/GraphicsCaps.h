// The one record of what the graphics hardware and driver can do: built with
// conservative defaults at static initialisation, overwritten by the back end
// the device factory creates, read everywhere after that.
#pragma once

#include <cstdint>
#include <string>

enum : int
{
    kTextureFormatCount = 62,
    kRenderTextureFormatCount = 22,
    kSampleCountMaskCount = 47,
    kRenderTextureFormatDepth = 1,
};

// OpenGL context levels of the GL part.
enum GfxDeviceLevelGL : int
{
    kGfxLevelUninitialized = 0,
    kGfxLevelES2 = 1,
    kGfxLevelES3 = 2,
    kGfxLevelES31 = 3,
    kGfxLevelES31AEP = 4,
    kGfxLevelCore32 = 6,
    kGfxLevelCore33 = 7,
    kGfxLevelCore40 = 8,
    kGfxLevelCore45 = 13,
};

// The GLES back end's own part; outside it only the requirement check and
// program creation read it.
struct GraphicsCapsGL
{
    int32_t glLevel = 0;
    // Programs of a lower OpenGL ES level also run on this context.
    bool supportsES2Programs = false;
    bool supportsES3Programs = false;
    bool supportsES31Programs = false;
    int32_t majorVersion = 0;
    int32_t minorVersion = 0;
};

struct GraphicsCaps
{
    GraphicsCaps();

    std::string rendererString;
    std::string vendorString;
    std::string driverVersionString;
    std::string fixedVersionString;
    std::string driverVersionDetail;

    int32_t shaderCaps = 20;
    int32_t alwaysAvailableChannels = 4;
    float videoMemoryMB = 16;
    bool keepTexelSizeYSign = false;

    int32_t maxAnisoLevel = 1;
    int32_t maxTexUnits = 8;
    int32_t maxTextureSize = 256;
    int32_t maxCubeMapSize = 64;
    int32_t maxRenderTextureSize = 128;
    int32_t maxMRTs = 1;

    bool hasAnisoFilter = false;
    bool hasMipMaxLevel = false;
    bool hasStereo = false;
    bool hasMultiSample = false;
    bool hasTimerQuery = false;

    bool supportsTextureFormat[kTextureFormatCount];
    bool supportsRenderTextureFormat[kRenderTextureFormatCount];
    bool computeRenderTextureFormats[kRenderTextureFormatCount];
    int32_t sampleCountMasks[kSampleCountMaskCount];

    bool isGLES = false;
    bool has3DTextures = false;
    int32_t npot = 0;
    int32_t npotRT = 0;
    bool hasComputeShaders = false;
    bool hasInstancing = false;
    bool hasRenderToTexture = false;
    bool hasDepthCubeTextures = false;
    bool hasDepthTextures = false;
    bool hasFullDepthSupport = false;
    bool hasShadowSamplers = false;
    bool hasTwoSidedStencil = false;
    bool hasTransformFeedback = false;
    bool hasHalfVertexFormat = false;

    // Quads drawn natively, without the quad index buffer.
    bool hasNativeQuad = false;
    // Immediate-mode vertices go into the dynamic vertex buffer.
    bool immediateUsesDynamicVBO = false;
    // Shader inputs numbered from 12 (position) instead of 0.
    bool useAlternativeVertexInputs = false;

    bool supportsLightPrePass = false;
    bool supportsDeferredShading = false;
    int32_t hasSparseTextures = 0;
    bool isES2 = false;

    // Shader platform names with their trailing space ("gles ", "gles3 ");
    // a sub-program for an OpenGL renderer is kept when its platform text
    // holds one of them.
    const char* shaderVariantNames[4] = {nullptr, nullptr, nullptr, nullptr};
    int shaderVariantNameCount = 0;

    GraphicsCapsGL gles;

    // Empty when the device meets the minimum of its renderer (only the
    // OpenGL renderers are checked), else the message to report.
    std::string CheckGPUSupported(int renderer) const;
    // supportsLightPrePass from the record and the physical memory (0 when
    // unknown); supportsDeferredShading is always cleared.
    void InitRenderingPathSupport();
    void InitRenderingPathSupport(int physicalMemoryMB);
};

GraphicsCaps& GetGraphicsCaps();
