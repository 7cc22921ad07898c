// A colour gradient of up to eight colour keys and eight alpha keys, in the
// layout it is serialized with: packed key colours (the alpha of alpha key i
// is the a byte of key i), key times as 0..65535 for 0..1, and the two counts.
#pragma once

#include "Runtime/Core/Math/Color.h"

#include <cstdint>

class Gradient
{
public:
    static constexpr int kMaxKeys = 8;

    ColorRGBA32 m_Keys[kMaxKeys];
    uint16_t m_ColorTime[kMaxKeys];
    uint16_t m_AlphaTime[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;

    // Opaque white at times 0 and 1, two colour keys and two alpha keys.
    Gradient();

    // Run after every read: a gradient needs at least two colour keys and two
    // alpha keys, so a short one is completed from its first key, spanning
    // the whole range.
    void ValidateKeys();
};
