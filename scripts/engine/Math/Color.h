// KovexEngine.Color (four floats r, g, b, a, laid out as the engine's
// ColorRGBAf, never clamped by Color itself) and KovexEngine.Color32 (four
// bytes r, g, b, a as the engine's ColorRGBA32: read as one little-endian
// 32-bit value, r is the low byte). All members are managed code.
#pragma once

#include <cstdint>

#include "scripts/engine/Math/Vector4.h"

namespace KovexEngine
{
struct Color
{
    float r, g, b, a;
    static inline ZarvikClass* zarvik_class;
};

struct Color32
{
    uint8_t r, g, b, a;
    static inline ZarvikClass* zarvik_class;
};

inline void Color_ctor(Color* self, float r, float g, float b, float a, const ZarvikMethod*)
{
    *self = {r, g, b, a};
}
inline void Color_ctorRGB(Color* self, float r, float g, float b, const ZarvikMethod*)
{
    *self = {r, g, b, 1.0f};
}
// Alpha is interpolated too.
inline Color Color_Lerp(ZarvikObject*, Color a, Color b, float t, const ZarvikMethod*)
{
    MathfClassInit();
    t = Mathf_Clamp01(nullptr, t, nullptr);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline Color Color_get_red(ZarvikObject*, const ZarvikMethod*)
{
    return {1.0f, 0.0f, 0.0f, 1.0f};
}
inline Color Color_get_green(ZarvikObject*, const ZarvikMethod*)
{
    return {0.0f, 1.0f, 0.0f, 1.0f};
}
inline Color Color_get_blue(ZarvikObject*, const ZarvikMethod*)
{
    return {0.0f, 0.0f, 1.0f, 1.0f};
}
inline Color Color_get_white(ZarvikObject*, const ZarvikMethod*)
{
    return {1.0f, 1.0f, 1.0f, 1.0f};
}
inline Color Color_get_black(ZarvikObject*, const ZarvikMethod*)
{
    return {0.0f, 0.0f, 0.0f, 1.0f};
}
// 235/255 and 4/255, not (1, 1, 0, 1).
inline Color Color_get_yellow(ZarvikObject*, const ZarvikMethod*)
{
    return {1.0f, 0.921568632f, 0.0156862754f, 1.0f};
}
inline Color Color_get_cyan(ZarvikObject*, const ZarvikMethod*)
{
    return {0.0f, 1.0f, 1.0f, 1.0f};
}
inline Color Color_get_magenta(ZarvikObject*, const ZarvikMethod*)
{
    return {1.0f, 0.0f, 1.0f, 1.0f};
}
inline Color Color_get_gray(ZarvikObject*, const ZarvikMethod*)
{
    return {0.5f, 0.5f, 0.5f, 1.0f};
}
inline Color Color_get_grey(ZarvikObject*, const ZarvikMethod*)
{
    return {0.5f, 0.5f, 0.5f, 1.0f};
}
inline Color Color_get_clear(ZarvikObject*, const ZarvikMethod*)
{
    return {0.0f, 0.0f, 0.0f, 0.0f};
}
inline Color Color_op_Multiply(ZarvikObject*, Color c, float f, const ZarvikMethod*)
{
    return {c.r * f, c.g * f, c.b * f, c.a * f};
}
inline Vector4 Color_op_ImplicitToVector4(ZarvikObject*, Color c, const ZarvikMethod*)
{
    return {c.r, c.g, c.b, c.a};
}

inline void Color32_ctor(Color32* self, uint8_t r, uint8_t g, uint8_t b, uint8_t a, const ZarvikMethod*)
{
    *self = {r, g, b, a};
}
// Per channel: below 0 (or NaN) gives 0, otherwise min(c, 1) x 255
// truncated, so 0.999 gives 254 and 0.5 gives 127.
inline uint8_t Color32ChannelFromFloat(float c)
{
    if (!(c >= 0.0f))
        return 0;
    return static_cast<uint8_t>((c < 1.0f ? c : 1.0f) * 255.0f);
}
inline Color32 Color32_op_ImplicitFromColor(ZarvikObject*, Color c, const ZarvikMethod*)
{
    return {Color32ChannelFromFloat(c.r), Color32ChannelFromFloat(c.g), Color32ChannelFromFloat(c.b),
            Color32ChannelFromFloat(c.a)};
}
// byte / 255: 255 gives exactly 1, and the round trip keeps the bytes.
inline Color Color32_op_ImplicitToColor(ZarvikObject*, Color32 c, const ZarvikMethod*)
{
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

}

#include "scripts/engine/Math/Color.bindings.h"
#include "scripts/engine/Math/Color32.bindings.h"
