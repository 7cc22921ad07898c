// System.Text.Encoding, ASCIIEncoding and UTF8Encoding: the two instances
// live in Encoding's static fields, made by its static constructor.
#include "platform/zarvik/Text.h"

#include "platform/text/UTF16ToUTF8.h"
#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/Heap.h"
#include "platform/zarvik/ManagedCode.h"

#include <cstring>
#include <vector>

namespace zarvik {
namespace {

// Defines the managed Encoding class with its ASCII and UTF-8 subclasses, and the native functions
// that call them. build_text_classes registers the three classes once and records Encoding's
// abstract methods in the g_ pointers. The two getters make sure that has happened, then read the
// shared instances from Encoding's static fields, which its static constructor fills. The
// Encoding_ functions resolve a recorded method against the object's class and call the code found
// there, so the ascii_ and utf8_ functions are reached through dispatch.
struct EncodingStatics {
    Encoding* s_asciiEncoding;
    Encoding* s_utf8Encoding;
};

// Its own zarvik_class hides the one inherited from Encoding. Without it the static constructor
// would create objects of the abstract base class instead.
struct AsciiEncoding : Encoding {
    static inline ZarvikClass* zarvik_class;
};
struct Utf8Encoding : Encoding {
    static inline ZarvikClass* zarvik_class;
};

// Methods as Encoding declares them, used as the key for each virtual lookup. They are null until
// build_text_classes has run.
const ZarvikMethod* g_get_bytes = nullptr;
const ZarvikMethod* g_get_string = nullptr;
const ZarvikMethod* g_get_code_page = nullptr;
const ZarvikMethod* g_get_header_name = nullptr;

// Does not return, so callers may use the argument right after their null check. The parameter's
// name is passed as the exception's message.
[[noreturn]] void raise_argument_null(const char* parameter) {
    ZarvikRaiseException(
        zarvik_exception_from_name_msg(zarvik_get_corlib(), "System", "ArgumentNullException", parameter));
}

void encoding_cctor(ZarvikObject*, const ZarvikMethod*) {
    // Written directly: asking for the statics here would wait for this
    // very constructor.
    auto* statics = static_cast<EncodingStatics*>(Encoding::zarvik_class->static_fields);
    // zarvik_object_new runs no constructor; nothing is lost, as encoding_ctor is empty. Both
    // subclasses must already be registered, which holds because the getters finish text_classes()
    // before they touch the statics.
    statics->s_asciiEncoding = reinterpret_cast<Encoding*>(zarvik_object_new(AsciiEncoding::zarvik_class));
    statics->s_utf8Encoding = reinterpret_cast<Encoding*>(zarvik_object_new(Utf8Encoding::zarvik_class));
}

void encoding_ctor(Encoding*, const ZarvikMethod*) {}

ZarvikArray* ascii_get_bytes(Encoding*, ZarvikString* text, const ZarvikMethod*) {
    if (!text) raise_argument_null("s");
    const char16_t* units = zarvik_string_chars(text);
    const int32_t count = zarvik_string_length(text);
    std::vector<uint8_t> bytes;
    // An upper bound: a surrogate pair takes two units but yields one byte.
    bytes.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // Only the index moves; unit still holds the high surrogate and so becomes "?". The units
        // "a", D83D, DE00, "b" give the three bytes "a?b". A lone surrogate gives one "?" as well.
        const char16_t unit = units[i];
        // A whole surrogate pair is one character, replaced once.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) ++i;
        bytes.push_back(unit < 0x80 ? static_cast<uint8_t>(unit) : static_cast<uint8_t>('?'));
    }
    return new_byte_array(bytes.data(), bytes.size());
}

ZarvikString* ascii_get_string(Encoding*, ZarvikArray* bytes, const ZarvikMethod*) {
    if (!bytes) raise_argument_null("bytes");
    const auto* data = reinterpret_cast<const uint8_t*>(zarvik_array_data(bytes));
    const uint32_t count = zarvik_array_length(bytes);
    std::u16string units(count, u'\0');
    // One unit per byte, so the length never changes: 41 E9 reads as "A?".
    for (uint32_t i = 0; i < count; ++i) units[i] = data[i] < 0x80 ? char16_t(data[i]) : u'?';
    return zarvik_string_new_utf16(units.data(), static_cast<int32_t>(count));
}

ZarvikArray* utf8_get_bytes(Encoding*, ZarvikString* text, const ZarvikMethod*) {
    if (!text) raise_argument_null("s");
    const int32_t count = zarvik_string_length(text);
    // Sized for the worst case, as the converter reports its length only afterwards. The extra
    // byte keeps the buffer from being empty when the string is.
    std::vector<char> bytes(static_cast<size_t>(count) * kUTF8BytesPerUTF16Unit + 1);
    int length = 0;
    UTF16ToUTF8(reinterpret_cast<const uint16_t*>(zarvik_string_chars(text)), count, bytes.data(), length);
    return new_byte_array(bytes.data(), static_cast<size_t>(length));
}

ZarvikString* utf8_get_string(Encoding*, ZarvikArray* bytes, const ZarvikMethod*) {
    if (!bytes) raise_argument_null("bytes");
    // Decoding is left to zarvik_string_new_len, which replaces malformed bytes with U+FFFD and
    // does not raise for them.
    return zarvik_string_new_len(zarvik_array_data(bytes), zarvik_array_length(bytes));
}

int32_t ascii_get_code_page(Encoding*, const ZarvikMethod*) { return 20127; }
int32_t utf8_get_code_page(Encoding*, const ZarvikMethod*) { return 65001; }
ZarvikString* ascii_get_header_name(Encoding*, const ZarvikMethod*) { return zarvik_string_new("us-ascii"); }
ZarvikString* utf8_get_header_name(Encoding*, const ZarvikMethod*) { return zarvik_string_new("utf-8"); }

// An abstract virtual method of Encoding: its slot, no code.
const ZarvikMethod* abstract_method(ZarvikClass* klass, const char* name, ZarvikType* result,
                                    std::initializer_list<ZarvikType*> params) {
    return add_method(klass, name, nullptr, nullptr, result, params, kZarvikMethodVirtual | kZarvikMethodAbstract);
}

// Finds the code that self's class supplies for a method declared on Encoding. A null self raises
// before the lookup result is used, and a method without code goes to RaiseNoCode. Fn must match
// the target's real signature, including the trailing method argument, because the cast is
// unchecked.
template <typename Fn>
Fn virtual_code(Encoding* self, const ZarvikMethod* declared) {
    const ZarvikMethod* method = zarvik_object_get_virtual_method(NullCheck(self), declared);
    if (!method || !method->code) RaiseNoCode(method);
    return reinterpret_cast<Fn>(method->code);
}

// The order matters: Encoding gets its abstract methods and is completed first, since both
// subclasses name it as their parent.
TextClasses* build_text_classes() {
    auto* made = new TextClasses{};
    const Corlib& c = corlib();
    ClassDef<Encoding> encoding(c.image, "System.Text", "Encoding");
    encoding.flags(kZarvikClassAbstract)
        .static_field("s_asciiEncoding", &EncodingStatics::s_asciiEncoding, kZarvikFieldPrivate)
        .static_field("s_utf8Encoding", &EncodingStatics::s_utf8Encoding, kZarvikFieldPrivate)
        .static_method<&encoding_cctor>(".cctor")
        .method<&encoding_ctor>(".ctor")
        .static_method<&Encoding_get_ASCII>("get_ASCII")
        .static_method<&Encoding_get_UTF8>("get_UTF8");
    // Already set at this point, before done(), so the abstract methods can be added to the
    // unfinished class.
    ZarvikClass* klass = Encoding::zarvik_class;
    ZarvikType* bytes = &zarvik_array_class_get(c.byte, 1)->byval_arg;
    // Each subclass below supplies a method of the same name and signature. A new virtual method
    // needs a pointer here, an entry in both subclasses and a dispatching function.
    g_get_bytes = abstract_method(klass, "GetBytes", bytes, {&c.string->byval_arg});
    g_get_string = abstract_method(klass, "GetString", &c.string->byval_arg, {bytes});
    g_get_code_page = abstract_method(klass, "get_CodePage", &c.int32->byval_arg, {});
    g_get_header_name = abstract_method(klass, "get_HeaderName", &c.string->byval_arg, {});
    made->encoding = encoding.done();
    made->ascii = ClassDef<AsciiEncoding>(c.image, "System.Text", "ASCIIEncoding", made->encoding)
                      .method<&encoding_ctor>(".ctor")
                      .virtual_method<&ascii_get_bytes>("GetBytes")
                      .virtual_method<&ascii_get_string>("GetString")
                      .virtual_method<&ascii_get_code_page>("get_CodePage")
                      .virtual_method<&ascii_get_header_name>("get_HeaderName")
                      .done();
    made->utf8 = ClassDef<Utf8Encoding>(c.image, "System.Text", "UTF8Encoding", made->encoding)
                     .method<&encoding_ctor>(".ctor")
                     .virtual_method<&utf8_get_bytes>("GetBytes")
                     .virtual_method<&utf8_get_string>("GetString")
                     .virtual_method<&utf8_get_code_page>("get_CodePage")
                     .virtual_method<&utf8_get_header_name>("get_HeaderName")
                     .done();
    return made;
}

}  // namespace

const TextClasses& text_classes() {
    // A function-local static: the first caller builds the classes, while concurrent callers wait
    // and then share the result.
    static const TextClasses* made = build_text_classes();
    return *made;
}

Encoding* Encoding_get_ASCII(ZarvikObject*, const ZarvikMethod*) {
    // Called for its effect: before it has run, Encoding::zarvik_class is not set and there are no
    // statics to ask for.
    text_classes();
    return Statics<EncodingStatics>(Encoding::zarvik_class)->s_asciiEncoding;
}

Encoding* Encoding_get_UTF8(ZarvikObject*, const ZarvikMethod*) {
    // Needed here too, since either getter may be the first use of an encoding.
    text_classes();
    return Statics<EncodingStatics>(Encoding::zarvik_class)->s_utf8Encoding;
}

ZarvikArray* Encoding_GetBytes(Encoding* self, ZarvikString* text, const ZarvikMethod*) {
    using Fn = ZarvikArray* (*)(Encoding*, ZarvikString*, const ZarvikMethod*);
    // The declared method, not the resolved one, is passed as the last argument; the
    // implementations above ignore it.
    return virtual_code<Fn>(self, g_get_bytes)(self, text, g_get_bytes);
}

ZarvikString* Encoding_GetString(Encoding* self, ZarvikArray* bytes, const ZarvikMethod*) {
    using Fn = ZarvikString* (*)(Encoding*, ZarvikArray*, const ZarvikMethod*);
    return virtual_code<Fn>(self, g_get_string)(self, bytes, g_get_string);
}

int32_t Encoding_get_CodePage(Encoding* self, const ZarvikMethod*) {
    using Fn = int32_t (*)(Encoding*, const ZarvikMethod*);
    return virtual_code<Fn>(self, g_get_code_page)(self, g_get_code_page);
}

ZarvikString* Encoding_get_HeaderName(Encoding* self, const ZarvikMethod*) {
    using Fn = ZarvikString* (*)(Encoding*, const ZarvikMethod*);
    return virtual_code<Fn>(self, g_get_header_name)(self, g_get_header_name);
}

ZarvikArray* new_byte_array(const void* bytes, size_t count) {
    ZarvikArray* array = new_array_to_fill(corlib().byte, count);
    // The source may be null when count is 0, as data() of an empty vector can be, and memcpy must
    // not receive a null pointer even for zero bytes.
    if (count != 0) std::memcpy(zarvik_array_data(array), bytes, count);
    return array;
}

}  // namespace zarvik
