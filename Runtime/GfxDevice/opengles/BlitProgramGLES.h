// The back end's own program: draws a texture (or a rectangle of it) over
// the current viewport with one triangle that covers the clip square. Its
// GLSL is written once and adapted to the GL level by a generated prologue.
#pragma once

#include <GLES3/gl32.h>

#include <string>

#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"

class CallLayerGLES;
class GfxDeviceGLES;
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceRasterState;
struct DeviceStencilState;

// The vertex and fragment texts for a level; alpha mode 0 writes opaque
// alpha, 1 keeps the texture's; sRGB mode 1 converts linear to sRGB.
std::string BlitVertexSourceGLES(int level);
std::string BlitFragmentSourceGLES(int level, int alphaMode, int sRGBMode);

class BlitProgramGLES
{
public:
    // Nothing when the program exists; whether one exists afterwards.
    bool Create(CallLayerGLES& layer, int alphaMode, int sRGBMode);
    void Destroy(CallLayerGLES& layer);
    // The whole texture (a 2D GL name) with uvOffsetAndScale (0, 0, 1, 1).
    void Blit(CallLayerGLES& layer, GLuint texture);
    void Blit(CallLayerGLES& layer, GLuint texture, const float uvOffsetAndScale[4]);
    // Through the device: its program call, the texture of the ID on unit 0
    // and the blit's own states (no depth, stencil, blending or culling).
    // Nothing when the device does not know the texture.
    void Blit(GfxDeviceGLES& device, TextureID texture, const float uvOffsetAndScale[4]);
    // A rectangle of a width x height texture (in texels) into a rectangle
    // of the target; the viewport and scissor are as before afterwards.
    void BlitRegion(GfxDeviceGLES& device, int textureWidth, int textureHeight, TextureID texture, int sourceX,
                    int sourceY, int sourceWidth, int sourceHeight, int destX, int destY, int destWidth,
                    int destHeight);

    GLuint Program() const { return m_Program; }

private:
    GLuint m_Program = 0;
    GLuint m_VertexBuffer = 0;
    GLuint m_IndexBuffer = 0;
    GLint m_TexLocation = -1;
    GLint m_UvLocation = -1;
    const DeviceDepthState* m_DepthState = nullptr;
    const DeviceStencilState* m_StencilState = nullptr;
    const DeviceBlendState* m_BlendState = nullptr;
    const DeviceRasterState* m_RasterState = nullptr;
};

// The region's (u offset, v offset, u scale, v scale) in a width x height
// texture.
void RegionUVOffsetAndScaleGLES(int textureWidth, int textureHeight, int x, int y, int width, int height, float out[4]);
