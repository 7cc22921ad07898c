// What property sheets and materials read of a bound texture: its device
// IDs, dimension, sizes, texel size and how its pixels decode. The texture
// objects (above the shaders) implement it.
#pragma once

#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"

enum TextureDimension : int
{
    kTexDimNone = 0,
    kTexDim1D = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCube = 4,
    kTexDimAny = 5,
};

class ShaderTexture
{
public:
    // References to textures are stored as the texture class's.
    static const char* GetClassStringStatic() { return "Texture"; }
    virtual ~ShaderTexture() = default;
    virtual int GetDimension() const = 0;
    // The texture's own device ID, and the one sampling should use.
    virtual TextureID GetShaderTextureID() const = 0;
    virtual TextureID GetActiveTextureID() const = 0;
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual int GetGLWidth() const = 0;
    virtual int GetGLHeight() const = 0;
    virtual float GetTexelSizeX() const = 0;
    virtual float GetTexelSizeY() const = 0;
    virtual int GetUsageMode() const = 0;
    virtual int GetStoredColorSpace() const = 0;
};
