/*
 * Turns the components of a value type into a managed string by boxing each one into an object
 * array and passing that array to the runtime's formatter. Floats and bytes first go through a
 * template that collects their addresses, while FormatBoxedValues already receives addresses; both
 * paths end in FormatBoxedAt.
 */
#include "scripts/engine/Math/ValueFormat.h"

#include "platform/zarvik/ManagedCode.h"
#include "platform/zarvik/Layout.h"

namespace KovexEngine
{
namespace
{
// count values of the class, each at its address, boxed in order.
ZarvikString* FormatBoxedAt(const char* format, ZarvikClass* klass, const void* const* values, size_t count)
{
    // The array's element type is System.Object, so boxes of any value class fit.
    ZarvikArray* arguments = zarvik_array_new(zarvik_class_from_name(zarvik_get_corlib(), "System", "Object"), count);
    for (size_t i = 0; i < count; ++i)
        zarvik::ArrayStore(arguments, static_cast<int64_t>(i), zarvik_value_box(klass, values[i]));
    return zarvik_string_format(zarvik_string_new(format), arguments);
}

template <class T>
ZarvikString* FormatBoxedPrimitives(const char* format, const char* className, std::initializer_list<T> values)
{
    // Room for the sixteen placeholders of kMatrixFormat, the longest format; values past the
    // sixteenth are left out. The addresses point into the caller's initializer list, which
    // outlives this call.
    const void* addresses[16];
    size_t count = 0;
    for (const T& value : values)
        if (count < 16)
            addresses[count++] = &value;
    return FormatBoxedAt(format, zarvik_class_from_name(zarvik_get_corlib(), "System", className), addresses, count);
}
}

ZarvikString* FormatBoxedFloats(const char* format, std::initializer_list<float> values)
{
    return FormatBoxedPrimitives(format, "Single", values);
}

ZarvikString* FormatBoxedBytes(const char* format, std::initializer_list<uint8_t> values)
{
    return FormatBoxedPrimitives(format, "Byte", values);
}

ZarvikString* FormatBoxedValues(const char* format, ZarvikClass* klass, std::initializer_list<const void*> values)
{
    return FormatBoxedAt(format, klass, values.begin(), values.size());
}
}
