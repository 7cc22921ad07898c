// Colours: ColorRGBAf (four floats) and ColorRGBA32 (four bytes r, g, b, a in
// memory order, so as a little-endian 32-bit value r is the low byte).
#pragma once

#include <cstdint>
#include <cstring>

struct ColorRGBA32;

struct ColorRGBAf
{
    float r, g, b, a;

    ColorRGBAf() : r(0), g(0), b(0), a(0) {}
    ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}

    float* GetPtr() { return &r; }
    const float* GetPtr() const { return &r; }

    bool operator==(const ColorRGBAf& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBAf& c) const { return !(*this == c); }

    // Each channel clamped to 0..1, times 255, plus 0.5, truncated.
    ColorRGBA32 ToColorRGBA32() const;
};

inline ColorRGBAf operator+(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a);
}
inline ColorRGBAf operator*(const ColorRGBAf& c, float s)
{
    return ColorRGBAf(c.r * s, c.g * s, c.b * s, c.a * s);
}

struct ColorRGBA32
{
    uint8_t r, g, b, a;

    ColorRGBA32() : r(0), g(0), b(0), a(0) {}
    ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}
    explicit ColorRGBA32(uint32_t packed) { std::memcpy(&r, &packed, 4); }

    uint32_t GetUInt32() const
    {
        uint32_t packed;
        std::memcpy(&packed, &r, 4);
        return packed;
    }

    bool operator==(const ColorRGBA32& c) const { return GetUInt32() == c.GetUInt32(); }
    bool operator!=(const ColorRGBA32& c) const { return !(*this == c); }

    ColorRGBAf ToColorRGBAf() const { return ColorRGBAf(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }
};

static_assert(sizeof(ColorRGBA32) == 4, "ColorRGBA32 is serialized as one unsigned int");

inline ColorRGBA32 ColorRGBAf::ToColorRGBA32() const
{
    auto channel = [](float v)
    {
        const float clamped = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        return uint8_t(clamped * 255.0f + 0.5f);
    };
    return ColorRGBA32(channel(r), channel(g), channel(b), channel(a));
}

// Text markup colours: '#' with 3, 4, 6 or 8 hex digits (one digit per
// channel is doubled), or one of 22 names compared without regard to ASCII
// case. The output is opaque white first and stays so when the text is not a
// colour, which gives false.
bool ParseColorString(const char* text, ColorRGBA32& out);
