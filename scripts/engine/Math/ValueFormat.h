// ToString of the value types: the components boxed into an object array
// and formatted with the class library's composite formatting, one fixed
// format string per type (Vector4 and Quaternion share theirs). This and
// Equals(object) are the only members of the value types that allocate.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/zarvik/Zarvik.h"

namespace KovexEngine
{
inline constexpr const char* kVector2Format = "({0:F1}, {1:F1})";
inline constexpr const char* kVector3Format = "({0:F1}, {1:F1}, {2:F1})";
inline constexpr const char* kVector4Format = "({0:F1}, {1:F1}, {2:F1}, {3:F1})";
inline constexpr const char* kColorFormat = "RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})";
inline constexpr const char* kColor32Format = "RGBA({0}, {1}, {2}, {3})";
inline constexpr const char* kRectFormat = "(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})";
inline constexpr const char* kBoundsFormat = "Center: {0}, Extents: {1}";
inline constexpr const char* kRayFormat = "Origin: {0}, Dir: {1}";
// Four rows of four, tab-separated, each row ending in a line feed.
inline constexpr const char* kMatrixFormat = "{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n"
                                             "{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n";

ZarvikString* FormatBoxedFloats(const char* format, std::initializer_list<float> values);
ZarvikString* FormatBoxedBytes(const char* format, std::initializer_list<uint8_t> values);
// Each value boxed as an object of the given value type.
ZarvikString* FormatBoxedValues(const char* format, ZarvikClass* klass, std::initializer_list<const void*> values);
}
