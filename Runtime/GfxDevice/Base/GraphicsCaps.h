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

    // What the OpenGL ES back end detects of its context and driver: limits,
    // the driver family, optional features and the workarounds they switch
    // on. The level above is the detected GL level; the program flags above
    // say whether desktop contexts run ES 2, ES 3 and ES 3.1 programs.
    bool clamped = false; // started with "force-clamped": extensions of the clamped rows count as absent
    int32_t maxVertexAttributes = 0;
    int32_t maxSamples = 0;
    int32_t hasVertexTextures = 0;
    int32_t maxUniformBufferBindings = 0;
    int32_t transformFeedbackBuffers = 0;
    int32_t maxStorageBufferBindings = 0;
    int32_t maxAtomicCounterBufferBindings = 0;
    int32_t maxUniformBlockSize = 0;
    int32_t maxVertexUniformComponents = 0;
    int32_t esMajorVersion = 0;
    // 4 (RGB565) for a 5-6-5 default framebuffer on OpenGL ES, else 0.
    int32_t backBufferFormat = 0;
    // 2 with copy buffers, else 1.
    int32_t copyBufferMode = 0;
    bool isPowerVR = false;
    bool isMali = false;
    bool isAdreno = false;
    bool isTegra = false;
    bool isIntel = false;
    bool isAMD = false;
    bool isVivante = false;
    bool isNVIDIA = false;
    // The Adreno family: framebuffers are invalidated after resolves.
    bool isAdrenoCopy = false;
    // Clears the framebuffer where the load action does not care.
    bool isPowerVROrMali = false;
    bool hasSRGB = false;
    bool hasSRGBDecode = false;
    bool hasSRGBCompressed = false;
    bool hasPVRTCSRGB = false;
    bool hasGeometryShaders = false;
    bool hasTessellationShaders = false;
    bool hasUniformBuffers = false;
    bool hasBufferStorage = false;
    bool useUniformBuffers = false;
    bool hasDebugLabel = false;
    // Separate draw and read framebuffers with glBlitFramebuffer.
    bool hasFramebufferBlit = false;
    bool hasMSAAResolve = false;
    bool hasSRGBWriteControl = false;
    bool hasBlitScaled = false;
    bool hasInvalidateFramebuffer = false;
    bool hasMRT = false;
    bool desktopNeedsES2Emulation = false;
    bool hasDepth24 = false;
    // 0 neither, 1 BGRA upload formats, 2 texture swizzle.
    int32_t bgraSupport = 0;
    bool hasTextureStorage = false;
    bool isES = false;
    bool hasHalfFloatLinear = false;
    bool hasFloatLinear = false;
    bool hasTextureMultisample = false;
    // Textures take a base level.
    bool isNotLevel1 = false;
    // Seamless cube maps are enabled at the state reset.
    bool forceDesktopContext = false;
    bool hasES2TextureStorage = false;
    bool hasSamplerObjects = false;
    bool hasMapBuffer = false;
    bool hasMapBufferRange = false;
    bool hasQueryBufferObject = false;
    bool hasCopyBuffer = false;
    bool hasIndirectParameters = false;
    bool hasClearBuffer = false;
    // The dynamic vertex buffer maps ranges of large buffers.
    bool hasMapBufferRangeCopy = false;
    // Vertex array objects are bound by the state reset.
    bool isDesktopOrES31 = false;
    bool hasDrawIndirect = false;
    bool hasMultiDrawIndirect = false;
    bool hasBaseVertex = false;
    bool hasPackedDepthStencil = false;
    bool hasStencilTexturing = false;
    bool amdGL45 = false;
    bool useHighpDefaultPrecision = false;
    bool hasShaderTextureLod = false;
    // The Mali family: buffers are bound at their own target for creation,
    // upload and mapping instead of the generic upload target.
    bool isMaliCopy = false;
    // Wireframe through the polygon mode.
    bool isDesktopCopy = false;
    bool hasDisjointTimerQuery = false;
    bool hasImplementationColorRead = false;
    bool hasInternalFormatQuery2 = false;
    bool hasDirectStateAccess = false;
    bool hasNVDepthNonlinear = false;
    bool hasNVCoverageSample = false;
};

// The GLES back end's name for its part of the record.
using GraphicsCapsGLES = GraphicsCapsGL;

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
    // The device asks for byte vertex colours in its own colour order (the
    // bytes are the same on this platform; meshes only mark them).
    bool vertexColorsInDeviceOrder = false;
    float videoMemoryMB = 16;
    bool keepTexelSizeYSign = false;

    int32_t maxAnisoLevel = 1;
    int32_t maxTexUnits = 8;
    int32_t maxTextureSize = 256;
    int32_t maxCubeMapSize = 64;
    int32_t maxRenderTextureSize = 128;
    // Largest width, height and depth of a volume texture.
    int32_t max3DTextureSize = 256;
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

    // Pixel centres lie on integer coordinates, so pixel-space matrices are
    // shifted by half a texel. No device here sets it.
    bool needsHalfTexelOffset = false;
    // The device clears any viewport; without it a partial clear draws a quad.
    bool hasClearForAnyViewport = true;
    // Quads drawn natively, without the quad index buffer.
    bool hasNativeQuad = false;
    // Immediate-mode vertices go into the dynamic vertex buffer.
    bool immediateUsesDynamicVBO = false;
    // Shader inputs numbered from 12 (position) instead of 0.
    bool useAlternativeVertexInputs = false;
    // Lightmaps decoded from RGBM by the vertex-lit lightmapped passes. No
    // device here sets it.
    bool hasLightmapRGBM = false;
    // The casters of forward objects drawn into a deferred path's depth
    // buffer need a depth bias of 1. No device here sets it.
    bool needsForwardDepthBias = false;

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

    // Set by the OpenGL ES detection besides the fields above.
    bool hasMultisampledRenderToTexture = false;
    bool hasRandomWrite3D = false;
    bool hasS3TC = false;
    bool isDesktopGL = false;
    // What a pass's blend state may use (a pass needing more is not
    // supported): the source colour among the factors (source SrcColor or
    // OneMinusSrcColor, destination DstColor or OneMinusDstColor); alpha
    // factors or operation other than the colour ones; the subtract
    // operations (1-2); min and max (3-4); the logical operations (5-20),
    // which no device here offers; the advanced operations (21-35), with
    // one operation for colour and alpha, and their coherent form.
    bool hasBlendOwnColorFactors = false;
    bool hasSeparateAlphaBlend = false;
    bool hasBlendSubtract = false;
    bool hasBlendMinMax = false;
    bool hasBlendLogicOps = false;
    bool hasAdvancedBlend = false;
    bool hasAdvancedBlendCoherent = false;
    // sRGB textures and framebuffers: the player may render in linear colour space.
    bool hasLinearRendering = false;
    // Copies of maxTexUnits the texture binding reads.
    int32_t maxTexImageUnits = 1;
    int32_t maxTexImageUnitsCombined = 1;
};

GraphicsCaps& GetGraphicsCaps();
