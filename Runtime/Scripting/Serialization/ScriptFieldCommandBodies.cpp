#include "Runtime/Scripting/Serialization/ScriptFieldCommandBodies.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ScriptFields
{
EngineString CutAtZero(const EngineString& text)
{
    return EngineString(text.c_str());
}

// Whether a managed string holds exactly these bytes, none of them zero;
// decided only for ASCII text, which has one UTF-16 unit per byte (anything
// else answers no). Read in place through the runtime's fixed layout, four
// characters at a time.
bool ManagedStringEquals(ScriptingStringPtr managed, const char* bytes, size_t size)
{
    if (managed == nullptr || managed->length != static_cast<int32_t>(size))
        return false;
    const char16_t* units = managed->chars;
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen at a time: no byte zero or above 0x7F, and each byte widened
    // to 16 bits equal to the unit held.
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16)
    {
        const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 8));
        const __m128i sameLow = _mm_cmpeq_epi16(_mm_unpacklo_epi8(text, zero), low);
        const __m128i sameHigh = _mm_cmpeq_epi16(_mm_unpackhi_epi8(text, zero), high);
        const __m128i nul = _mm_cmpeq_epi8(text, zero);
        if (_mm_movemask_epi8(_mm_and_si128(sameLow, sameHigh)) != 0xFFFF ||
            _mm_movemask_epi8(_mm_or_si128(text, nul)) != 0)
            return false;
    }
#endif
    for (; i + 4 <= size; i += 4)
    {
        uint32_t four;
        std::memcpy(&four, bytes + i, 4);
        const uint32_t zeroOrHigh = ((four - 0x01010101u) & ~four & 0x80808080u) | (four & 0x80808080u);
        const uint64_t wide = uint64_t(four & 0xFFu) | (uint64_t(four & 0xFF00u) << 8) |
                              (uint64_t(four & 0xFF0000u) << 16) | (uint64_t(four & 0xFF000000u) << 24);
        uint64_t held;
        std::memcpy(&held, units + i, 8);
        if (zeroOrHigh != 0 || wide != held)
            return false;
    }
    for (; i < size; ++i)
    {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == 0 || byte >= 0x80 || units[i] != byte)
            return false;
    }
    return true;
}

// The managed string for text read from a stream (cut at its first zero,
// as the managed side cannot hold more). A slot that already holds the
// same text keeps its string: strings are immutable, so a reload into a
// live object allocates only what changed.
ScriptingStringPtr ManagedStringForRead(ScriptingStringPtr current, const char* text, size_t size)
{
    if (ManagedStringEquals(current, text, size))
        return current;
    if (const void* zero = std::memchr(text, 0, size))
    {
        size = static_cast<size_t>(static_cast<const char*>(zero) - text);
        if (ManagedStringEquals(current, text, size))
            return current;
    }
    return scripting_string_new_len(text, static_cast<uint32_t>(size));
}

// The record a nested-record command runs on.
ScriptingInstance GetRecordInstance(const SerializationCommandArgs& args, const SerializationCommandContext& context)
{
    ScriptingClassPtr klass = args.accessor.fieldClass;
    if (args.accessor.typeCode == kTypeValueType)
        return ScriptingInstance{false, FieldAddress(context.instance, args.accessor.offset), klass};
    if (context.instance.data == nullptr)
        return ScriptingInstance{true, scripting_object_new(klass), klass};
    return GetOrCreateObjectAt(args.accessor.offset, klass, context.instance, true);
}

// Element i of an array of records as an instance; a null class element
// is filled with a new constructed object first.
ScriptingInstance SelectRecordElement(const ScriptingArrayRef& ref, ScriptingClassPtr elementClass, int32_t index)
{
    if (scripting_class_is_valuetype(elementClass))
        return ScriptingInstance{false, scripting_array_element_ptr(ref.array, index, ElementSize(ref.array)),
                                 elementClass};
    ScriptingObjectPtr element = scripting_array_get_element(ref.array, index);
    if (element == nullptr)
    {
        element = NewConstructedObject(elementClass);
        scripting_array_set_element(ref.array, index, element);
    }
    return ScriptingInstance{true, element, elementClass};
}

} // namespace ScriptFields
