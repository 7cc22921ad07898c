/*
 * Holds the process-wide capability record, fills its starting values and derives two kinds of
 * answer from it: whether the GL version meets the renderer's minimum, and which rendering paths
 * are usable. Both read fields that detection must have written first; on the untouched defaults,
 * light pre-pass comes out false.
 */
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"

#include <cstdio>

#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "platform/system/SystemInfo.h"

GraphicsCaps::GraphicsCaps()
{
    // The arrays have no initialisers in the class, so these loops must cover every element.
    for (int i = 0; i < kTextureFormatCount; ++i)
        supportsTextureFormat[i] = i <= 21;
    for (int i = 0; i < kRenderTextureFormatCount; ++i)
    {
        supportsRenderTextureFormat[i] = i == 7 || i == 9;
        computeRenderTextureFormats[i] = false;
    }
    for (int32_t& mask : sampleCountMasks)
        mask = -1;
}

GraphicsCaps& GetGraphicsCaps()
{
    static GraphicsCaps caps;
    return caps;
}

namespace
{
std::string FormatCapsMessage(const char* format, const std::string& renderer, int major, int minor)
{
    // Longer text is cut at 511 characters; arguments the format doesn't use are ignored.
    char text[512];
    snprintf(text, sizeof(text), format, renderer.c_str(), major, minor);
    return text;
}
}

std::string GraphicsCaps::CheckGPUSupported(int renderer) const
{
    if (!IsOpenGLRenderer(renderer))
        return std::string();
    const int major = gles.majorVersion;
    const int minor = gles.minorVersion;
    // Major and minor become one number, so 3.1 gives 31, which fails the core test below but
    // passes the ES 3.1 one.
    const int version = 10 * major + minor;
    if (renderer == kGfxRendererOpenGLCore)
    {
        if (version > 31)
            return std::string();
        return FormatCapsMessage("OpenGL 3.2 is required. Your GPU (%s) or OpenGL drivers only supports OpenGL %i.%i",
                                 rendererString, major, minor);
    }
    switch (gles.glLevel)
    {
    case kGfxLevelES31:
    case kGfxLevelES31AEP:
        if (version > 30)
            return std::string();
        return FormatCapsMessage(
            "OpenGL ES 3.1 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i", rendererString,
            major, minor);
    case kGfxLevelES2:
        if (version > 19)
            return std::string();
        return FormatCapsMessage(
            "OpenGL ES 2.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i", rendererString,
            major, minor);
    case kGfxLevelES3:
        // 0.0 is the record's initial value, so this message names no version.
        if (version == 0)
            return FormatCapsMessage("Your GPU (%s) or driver doesn't support OpenGL ES 3", rendererString, 0, 0);
        if (version > 29)
            return std::string();
        return FormatCapsMessage(
            "OpenGL ES 3.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i", rendererString,
            major, minor);
    // Uninitialized and core levels under an ES renderer have no minimum here and pass.
    default:
        return std::string();
    }
}

void GraphicsCaps::InitRenderingPathSupport()
{
    InitRenderingPathSupport(systeminfo::GetPhysicalMemoryMB());
}

void GraphicsCaps::InitRenderingPathSupport(int physicalMemoryMB)
{
    // Zero means unknown and counts as enough; 449 fails and 450 passes.
    const bool enoughMemory = physicalMemoryMB == 0 || physicalMemoryMB >= 450;
    supportsLightPrePass = shaderCaps >= 30 && hasRenderToTexture &&
                           supportsRenderTextureFormat[kRenderTextureFormatDepth] && hasDepthCubeTextures &&
                           hasTwoSidedStencil && enoughMemory;
    supportsDeferredShading = false;
}
