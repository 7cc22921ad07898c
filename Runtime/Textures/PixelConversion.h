// Row conversion between uncompressed pixel formats: direct loops for the
// pairs that have one, two steps through an ARGB32 scratch row for the rest,
// the float and half formats through ARGB32 or among themselves, and the
// float <-> binary16 conversions with their tables.
#pragma once

#include <cstdint>

#include "Runtime/Textures/Formats/TextureFormat.h"

typedef void (*PixelRowConvertFunction)(void* destination, const void* source, int count);

class PixelConverter
{
public:
    PixelConverter() = default;
    PixelConverter(PixelRowConvertFunction direct);
    PixelConverter(PixelRowConvertFunction toIntermediate, PixelRowConvertFunction fromIntermediate);
    ~PixelConverter();
    PixelConverter(PixelConverter&& other) noexcept;
    PixelConverter& operator=(PixelConverter&& other) noexcept;
    PixelConverter(const PixelConverter&) = delete;
    PixelConverter& operator=(const PixelConverter&) = delete;

    // Source and destination never overlap. A converter without functions
    // (a pair no table covers) writes nothing.
    void ConvertRow(void* destination, const void* source, int count);

    bool IsValid() const { return first != nullptr; }

    bool twoStep = false;
    PixelRowConvertFunction first = nullptr;
    PixelRowConvertFunction second = nullptr;
    uint8_t* lineBuffer = nullptr;
    uint32_t lineCapacity = 0;
    int32_t intermediateBytes = 4;
};

// Two integer formats.
PixelConverter GetPixelConverter(TextureFormat source, TextureFormat destination);
// One or both formats float-side (RFloat, RGFloat, RGBFloat, RGBAFloat,
// ARGBFloat, RHalf, RGHalf, RGBAHalf).
PixelConverter GetFloatPixelConverter(TextureFormat source, TextureFormat destination);
bool IsFloatSideFormat(TextureFormat format);

// Rounding to nearest, ties away from zero; +0 and -0 both give 0.
uint16_t FloatToHalf(float value);
// Exact.
float HalfToFloat(uint16_t value);
void InitHalfConversionTables();
