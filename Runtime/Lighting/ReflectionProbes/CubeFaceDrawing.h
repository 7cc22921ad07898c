// Full-face quads into one face and mip level of a cube render texture,
// drawn with the materials of the hidden cube shaders. The cube blend and
// the cube convolution share them.
#pragma once

#include "Runtime/Shaders/ShaderPropertySheet.h"

class GfxDevice;
class RenderTexture;
struct ChannelAssigns;
namespace Kovex
{
class Material;
}

enum class CubeShader
{
    kBlend, // "Hidden/CubeBlend"
    kCopy,  // "Hidden/CubeCopy"
    kBlur,  // "Hidden/CubeBlur"
};

// The material of a hidden cube shader, made on first use (hide flags 61)
// and made again when it or its shader has gone; null while the shader
// cannot be found.
Kovex::Material* GetCubeMaterial(CubeShader shader);

// The per-draw values and the pass applied last. Switching to another
// material applies its pass 0; switching to the same one does nothing.
struct CubePassContext
{
    CubePassContext();
    void UseMaterial(Kovex::Material& material);

    ShaderPropertySheet properties;
    Kovex::Material* material = nullptr;
    const ChannelAssigns* channels = nullptr;
};

// Draws one face: the target's (mip, face) becomes active, the context's
// values go to the device (the sheet is emptied, keeping its memory) and a
// quad whose texture coordinates are the face's corner directions covers
// it at the given depth.
void DrawCubeFace(GfxDevice& device, CubePassContext& context, RenderTexture* target, int mip, int face, float depth);
