// Stand-in for what the shader code needs of textures until that subsystem
// lands: the few members a property sheet reads from a bound texture, the
// HDR decode values of a texture's usage mode and the default textures by
// dimension. The real texture code replaces this file.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParams.h"

enum TextureDimension : int
{
    kTexDimNone = 0,
    kTexDim1D = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCube = 4,
    kTexDimAny = 5,
};

class Texture
{
public:
    virtual ~Texture() = default;
    virtual int GetDimension() const { return m_Dimension; }
    virtual TextureID GetActiveTextureID() const { return m_TextureID; }
    virtual int GetWidth() const { return m_Width; }
    virtual int GetHeight() const { return m_Height; }
    virtual int GetGPUWidth() const { return m_Width; }
    virtual int GetGPUHeight() const { return m_Height; }

    TextureID m_TextureID = 0;
    int m_Dimension = kTexDim2D;
    int m_Width = 1;
    int m_Height = 1;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;
    int m_UsageMode = 0;
    int m_ColorSpace = 0;
};

Vector4f GetTextureHDRDecodeValues(int usageMode, int colorSpace);

// The default texture of a dimension, and its texture record (fields 0-3).
TextureID GetBuiltinDefaultTextureID(int dimension);
const BuiltinTextureEntry& GetBuiltinDefaultTexEnv(int dimension);
