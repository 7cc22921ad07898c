// Values every graphics caller shares: texture and compute-buffer IDs, the
// renderer ids, primitive topologies and shader stages.
#pragma once

#include <cstdint>

// A device-independent name of a texture; 0 is "none". Handed out by the
// device (CreateTextureID) and mapped to the native object by the back end.
typedef int32_t TextureID;
typedef int32_t ComputeBufferID;

enum GfxRendererID : int
{
    kGfxRendererClientWithoutDevice = 0,
    kGfxRendererNull = 4,
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES3x = 11,
    kGfxRendererMetal = 16,
    kGfxRendererOpenGLCore = 17,
};

inline bool IsOpenGLRenderer(int renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}

enum GfxPrimitiveType : int
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
};

// Primitives drawn by count elements (vertices or indices) of a topology.
inline int PrimitiveCountOf(int topology, int count)
{
    switch (topology)
    {
    case kPrimitiveTriangles:
        return count / 3;
    case kPrimitiveTriangleStrip:
        return count > 2 ? count - 2 : 0;
    case kPrimitiveQuads:
        return count / 4;
    case kPrimitiveLines:
        return count / 2;
    case kPrimitiveLineStrip:
        return count > 1 ? count - 1 : 0;
    case kPrimitivePoints:
        return count;
    default:
        return 0;
    }
}

enum ShaderType : int
{
    kShaderNone = 0,
    kShaderVertex = 1,
    kShaderFragment = 2,
    kShaderGeometry = 3,
    kShaderHull = 4,
    kShaderDomain = 5,
    kShaderTypeCount = 6,
};
