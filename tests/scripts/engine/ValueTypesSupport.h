// Helpers of the value-type tests: what a managed call raised, float bit
// patterns, and boxing a value of a registered value type.
#pragma once

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "platform/zarvik/Zarvik.h"

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// "ClassName: message" of the managed exception the call raised, or "" when
// it returned.
std::string RaisedBy(const std::function<void()>& call);

inline uint32_t Bits(float value)
{
    return std::bit_cast<uint32_t>(value);
}
inline int32_t SignedBits(float value)
{
    return std::bit_cast<int32_t>(value);
}

template <class T>
ZarvikObject* Box(const T& value)
{
    return zarvik_value_box(T::zarvik_class, &value);
}

// The managed string's UTF-8 text.
std::string Utf8(ZarvikString* text);
