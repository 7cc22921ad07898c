// What the deferred paths share: the stencil bits the G-buffer and normals
// passes write into the camera's depth-stencil buffer and the lights and
// reflections test, the objects a pass works over, and the map of layers
// some light leaves unlit to the four stencil bits that carry them.
#pragma once

#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderObject.h"
#include "Runtime/Core/Containers/dynamic_array.h"

struct RenderLoop;

enum DeferredStencilBits : uint8_t
{
    kStencilGeometryBit = 128,       // a deferred object covers the pixel
    kStencilNoBakedLightingBit = 64, // that object takes no baked lighting
    kStencilNoShadowsBit = 32,       // that object lies beyond the shadow distance
    kStencilVolumeBit = 16,          // inside the light or probe volume being drawn
};

struct DeferredPassContext
{
    RenderLoop& loop;
    dynamic_array<RenderObject>& objects;
};

struct LayerStencilMap
{
    uint32_t excludedLayers = 0; // layers at least one active light leaves out
    int excludedLayerCount = 0;
    int8_t stencilBit[32] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                             -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// The device's numbering of the render states the deferred draws set
// (compare functions, stencil operations, blend factors, cull modes).
enum DeferredStateValues : uint8_t
{
    kFuncDisabled = 0,
    kFuncNever = 1,
    kFuncLess = 2,
    kFuncEqual = 3,
    kFuncLEqual = 4,
    kFuncGreater = 5,
    kFuncNotEqual = 6,
    kFuncGEqual = 7,
    kFuncAlways = 8,

    kStencilOpKeep = 0,
    kStencilOpZero = 1,
    kStencilOpReplace = 2,
    kStencilOpInvert = 5,

    kBlendZero = 0,
    kBlendOne = 1,
    kBlendDstColor = 2,

    kCullOff = 0,
    kCullFront = 1,
    kCullBack = 2,
};
