// The capability record's defaults, the GPU requirement check and the
// rendering-path decision.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"

TEST(GraphicsCaps, DefaultsAreConservative)
{
    GraphicsCaps caps;
    EXPECT_EQ(caps.maxTextureSize, 256);
    EXPECT_EQ(caps.maxRenderTextureSize, 128);
    EXPECT_EQ(caps.shaderCaps, 20);
    EXPECT_TRUE(caps.supportsTextureFormat[21]);
    EXPECT_FALSE(caps.supportsTextureFormat[22]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[7]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[9]);
    EXPECT_FALSE(caps.supportsRenderTextureFormat[0]);
    // As a mask, -1 has every bit set.
    EXPECT_EQ(caps.sampleCountMasks[46], -1);
}

TEST(GraphicsCaps, RequirementMessagesByRendererLevelAndVersion)
{
    // An empty message means the GPU is accepted. Major decides before minor, so 2.9 fails a 3.0
    // requirement despite its larger minor number. Version 0.0 gets a message of its own that
    // quotes no version. In the last case a desktop level on the ES 3 renderer yields no message
    // even at 1.0.
    const struct
    {
        int renderer;
        int level;
        int major;
        int minor;
        const char* message;
    } cases[] = {
        {kGfxRendererOpenGLES20, kGfxLevelES2, 2, 0, ""},
        {kGfxRendererOpenGLES20, kGfxLevelES2, 1, 9,
         "OpenGL ES 2.0 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 1.9"},
        {kGfxRendererOpenGLES3x, kGfxLevelES3, 2, 9,
         "OpenGL ES 3.0 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 2.9"},
        {kGfxRendererOpenGLES3x, kGfxLevelES3, 0, 0, "Your GPU (TestGPU) or driver doesn't support OpenGL ES 3"},
        {kGfxRendererOpenGLES3x, kGfxLevelES3, 3, 0, ""},
        {kGfxRendererOpenGLES3x, kGfxLevelES31, 3, 0,
         "OpenGL ES 3.1 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 3.0"},
        {kGfxRendererOpenGLES3x, kGfxLevelES31AEP, 3, 2, ""},
        {kGfxRendererOpenGLCore, kGfxLevelCore32, 3, 1,
         "OpenGL 3.2 is required. Your GPU (TestGPU) or OpenGL drivers only supports OpenGL 3.1"},
        {kGfxRendererOpenGLCore, kGfxLevelCore32, 3, 2, ""},
        {kGfxRendererMetal, 0, 0, 0, ""},
        {kGfxRendererOpenGLES3x, kGfxLevelCore40, 1, 0, ""},
    };
    for (const auto& c : cases)
    {
        // A new record for each case keeps one case's level and version from reaching the next.
        GraphicsCaps caps;
        caps.rendererString = "TestGPU";
        caps.gles.glLevel = c.level;
        caps.gles.majorVersion = c.major;
        caps.gles.minorVersion = c.minor;
        EXPECT_EQ(caps.CheckGPUSupported(c.renderer), c.message) << c.renderer << " " << c.major << "." << c.minor;
    }
}

TEST(GraphicsCaps, LightPrePassNeedsTheFeaturesAndEnoughMemory)
{
    GraphicsCaps caps;
    caps.shaderCaps = 30;
    caps.hasRenderToTexture = true;
    caps.supportsRenderTextureFormat[kRenderTextureFormatDepth] = true;
    caps.hasDepthCubeTextures = true;
    caps.hasTwoSidedStencil = true;
    // Set beforehand so that the check in the loop shows the call switching it off, not merely
    // leaving a default alone.
    caps.supportsDeferredShading = true;
    // The memory limit is inclusive: 449 is refused and 450 accepted. Zero is accepted too, so it
    // does not count as too little memory.
    const struct
    {
        int memory;
        bool prePass;
    } cases[] = {{449, false}, {450, true}, {0, true}, {2048, true}};
    // The record is reused on purpose: the false stored for 449 has to turn true at 450, so the
    // call must work the answer out anew each time.
    for (const auto& c : cases)
    {
        caps.InitRenderingPathSupport(c.memory);
        EXPECT_EQ(caps.supportsLightPrePass, c.prePass) << c.memory;
        EXPECT_FALSE(caps.supportsDeferredShading);
    }
    // 1024 is well above the limit of 450, so the missing two-sided stencil is the only thing that
    // can turn the answer to false.
    caps.hasTwoSidedStencil = false;
    caps.InitRenderingPathSupport(1024);
    EXPECT_FALSE(caps.supportsLightPrePass);
}
