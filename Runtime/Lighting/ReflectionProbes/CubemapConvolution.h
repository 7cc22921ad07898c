// Turning a freshly rendered cube into a pre-filtered reflection cube: each
// mip level blurred from the one above it, ping-ponging between the source
// and a scratch cube, then the final levels resampled from the blurred chain
// at glossiness-dependent levels. The draws are planned as a list first so
// the sequence can be checked without a device.
#pragma once

#include <cstdint>
#include <vector>

// The level of the blurred chain that final level L of a size-W cube
// samples.
float ConvolutionSampleLevel(int size, int level);

struct CubeConvolutionDraw
{
    enum Kind : uint8_t
    {
        kCopy, // "Hidden/CubeCopy"
        kBlur, // "Hidden/CubeBlur"
    };
    Kind kind = kCopy;
    // Which cube is read and which is written: false the source, true the
    // scratch cube.
    bool readsScratch = false;
    bool writesScratch = false;
    int writeLevel = 0;
    // "_Level" (the level read, or the sample level of the final copies).
    float readLevel = 0.0f;
    // "_Texel" of a blur.
    float texel = 0.0f;
    int faceMask = 63;
    // The final resampling reads the gathered chain trilinearly.
    bool trilinear = false;
};

struct CubeConvolutionPlan
{
    std::vector<CubeConvolutionDraw> draws;
    // Set when the source ends trilinear (the finished chain reached its
    // 1x1 level with face 5 drawn).
    int result = 0;
};

// endLevel -1 means no end level; sameTextures when source and scratch are
// one texture.
CubeConvolutionPlan PlanCubemapConvolution(int size, bool sameTextures, bool copyFlag, int faceMask, int startLevel,
                                           int endLevel, bool finish);

class RenderTexture;

// Runs the plan on the device with the hidden shaders "Hidden/CubeBlur"
// and "Hidden/CubeCopy": -1 when a texture is missing or a shader cannot be
// found (nothing drawn), else the plan's result; the source ends trilinear
// when it is 1.
int ConvolveCubemap(RenderTexture* source, RenderTexture* scratch, bool copyFlag, int faceMask, int startLevel,
                    int endLevel, bool finish);
