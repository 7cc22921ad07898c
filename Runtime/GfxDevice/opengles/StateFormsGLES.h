// The GL forms of the engine's blend and stencil records: made once per
// distinct record and kept by the device's state caches, so that applying
// a state only copies GL values.
#pragma once

#include "Runtime/GfxDevice/GfxDeviceObjects.h"

#include <cstdint>

struct BlendStateGLES
{
    GfxBlendState source;
    // Source colour, destination colour, source alpha, destination alpha.
    std::uint16_t factors[4] = {};
    // Colour and alpha equations.
    std::uint16_t equations[2] = {};
    // Bit 0: min or max; bit 1: an advanced equation.
    std::uint8_t kind = 0;
};

struct StencilStateGLES
{
    GfxStencilState source;
    // Compare, pass, fail, depth-fail of the front, then of the back faces.
    std::uint16_t front[4] = {};
    std::uint16_t back[4] = {};
};

BlendStateGLES MakeBlendStateGLES(const GfxBlendState& state);
StencilStateGLES MakeStencilStateGLES(const GfxStencilState& state);
