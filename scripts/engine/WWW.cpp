// KovexEngine.WWW over its four internal calls, and the form and text
// encoder it posts with, which are managed code only.
#include "scripts/engine/WWW.h"

#include <optional>
#include <vector>

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
namespace
{
KOVEX_ICALL(kInitWWW, "KovexEngine.WWW::InitWWW(System.String,System.Byte[],System.String[])",
            void (*)(WWW*, ZarvikString*, ZarvikArray*, ZarvikArray*));
KOVEX_ICALL(kDestroyWWW, "KovexEngine.WWW::DestroyWWW(System.Boolean)", void (*)(WWW*, bool));
KOVEX_ICALL(kGetBytes, "KovexEngine.WWW::get_bytes()", ZarvikArray* (*)(WWW*));
KOVEX_ICALL(kGetError, "KovexEngine.WWW::get_error()", ZarvikString* (*)(WWW*));
KOVEX_ICALL(kGetTexture, "KovexEngine.WWW::GetTexture(System.Boolean)", Texture2D* (*)(WWW*, bool));

// The encoder's fixed literals, turned into bytes by its static
// constructor. Both hex tables use upper-case digits, as RFC 2047 requires
// for the quoted-printable one and RFC 3986 recommends for percent escapes.
// Form encoding (application/x-www-form-urlencoded) leaves letters, digits
// and "*-._" as they are; an RFC 2047 encoded word in a phrase leaves
// letters, digits and "!*+-/" ("=", "?" and "_" always escaped).
constexpr const char* kHexChars = "0123456789ABCDEF";
constexpr const char* kURLForbidden = "!\"#$%&'()+,/:;<=>?@[\\]^`{|}~";
constexpr const char* kQPForbidden = "\"#$%&'(),.:;<=>?@[\\]^_`{|}~";

ZarvikClass* g_TextEncoder = nullptr;

void WWWTextEncoder_cctor(ZarvikObject*, const ZarvikMethod*)
{
    // Written directly: asking for the statics here would wait for this
    // very constructor.
    auto* tables = static_cast<WWWTextEncoderTables*>(g_TextEncoder->static_fields);
    zarvik::Encoding* encoding = WWW_get_DefaultEncoding(nullptr, nullptr);
    tables->qpHexChars = zarvik::Encoding_GetBytes(encoding, zarvik_string_new(kHexChars));
    tables->urlHexChars = zarvik::Encoding_GetBytes(encoding, zarvik_string_new(kHexChars));
    tables->urlEscapeChar = '%';
    tables->urlSpace = '+';
    tables->urlForbidden = zarvik::Encoding_GetBytes(encoding, zarvik_string_new(kURLForbidden));
    tables->qpEscapeChar = '=';
    tables->qpSpace = '_';
    tables->qpForbidden = zarvik::Encoding_GetBytes(encoding, zarvik_string_new(kQPForbidden));
}

const uint8_t* BytesOf(ZarvikArray* array)
{
    return reinterpret_cast<const uint8_t*>(zarvik_array_data(zarvik::NullCheck(array)));
}

// The memory stream the form and the encoder write into.
class ByteStream
{
public:
    explicit ByteStream(size_t capacity) { m_Bytes.reserve(capacity); }
    void Write(ZarvikArray* bytes)
    {
        const uint8_t* data = BytesOf(bytes);
        m_Bytes.insert(m_Bytes.end(), data, data + zarvik_array_length(bytes));
    }
    void Write(const char* ascii)
    {
        for (; *ascii != '\0'; ++ascii)
            m_Bytes.push_back(static_cast<uint8_t>(*ascii));
    }
    void WriteByte(uint8_t b) { m_Bytes.push_back(b); }
    ZarvikArray* ToArray() const { return zarvik::new_byte_array(m_Bytes.data(), m_Bytes.size()); }

private:
    std::vector<uint8_t> m_Bytes;
};

zarvik::Encoding* UTF8()
{
    return zarvik::Encoding_get_UTF8(nullptr, nullptr);
}

ZarvikString* Concat(std::initializer_list<ZarvikString*> parts)
{
    std::u16string text;
    for (ZarvikString* part : parts)
        text.append(zarvik_string_chars(part), static_cast<size_t>(zarvik_string_length(part)));
    return zarvik_string_new_utf16(text.data(), static_cast<int32_t>(text.size()));
}

bool Contains(ZarvikString* text, const char16_t* wanted)
{
    const std::u16string_view units(zarvik_string_chars(text), static_cast<size_t>(zarvik_string_length(text)));
    return units.find(wanted) != std::u16string_view::npos;
}

// A part's name or file name as the disposition header carries it: as it
// is when it is 7-bit clean, else (or when it holds the encoded-word opener)
// as an RFC 2047 encoded word. A double quote would end the quoted
// parameter early and let the name rewrite the part's header, so a name
// holding one is written as an encoded word too (which escapes it).
ZarvikString* HeaderParameter(ZarvikString* text)
{
    zarvik::Encoding* utf8 = UTF8();
    if (WWWTextEncoder_SevenBitCleanText(nullptr, text, utf8, nullptr) && !Contains(text, u"=?") &&
        !Contains(text, u"\""))
        return text;
    return Concat({zarvik_string_new("=?"), zarvik::Encoding_get_HeaderName(utf8), zarvik_string_new("?Q?"),
                   WWWTextEncoder_QPEncode(nullptr, text, utf8, nullptr), zarvik_string_new("?=")});
}

ZarvikArray* MultipartData(WWWForm* self)
{
    zarvik::Encoding* utf8 = UTF8();
    ByteStream stream(1024);
    const int32_t count = zarvik::ByteArrayList_get_Count(self->m_FormData);
    for (int32_t i = 0; i < count; ++i)
    {
        stream.Write("\r\n--");
        stream.Write(self->m_Boundary);
        stream.Write("\r\n");
        stream.Write("Content-Type: ");
        stream.Write(zarvik::Encoding_GetBytes(utf8, zarvik::StringList_get_Item(self->m_Types, i)));
        stream.Write("\r\n");
        stream.Write("Content-disposition: form-data; name=\"");
        ZarvikString* name = HeaderParameter(zarvik::StringList_get_Item(self->m_FieldNames, i));
        stream.Write(zarvik::Encoding_GetBytes(utf8, name));
        stream.Write("\"");
        if (ZarvikString* fileName = zarvik::StringList_get_Item(self->m_FileNames, i))
        {
            stream.Write("; filename=\"");
            stream.Write(zarvik::Encoding_GetBytes(utf8, HeaderParameter(fileName)));
            stream.Write("\"");
        }
        stream.Write("\r\n\r\n");
        stream.Write(zarvik::ByteArrayList_get_Item(self->m_FormData, i));
    }
    stream.Write("\r\n--");
    stream.Write(self->m_Boundary);
    stream.Write("--\r\n");
    return stream.ToArray();
}

ZarvikArray* URLEncodedData(WWWForm* self)
{
    zarvik::Encoding* utf8 = UTF8();
    ByteStream stream(1024);
    const int32_t count = zarvik::ByteArrayList_get_Count(self->m_FormData);
    for (int32_t i = 0; i < count; ++i)
    {
        if (i > 0)
            stream.WriteByte('&');
        ZarvikString* name = zarvik::StringList_get_Item(self->m_FieldNames, i);
        stream.Write(WWWTextEncoder_URLEncode(nullptr, zarvik::Encoding_GetBytes(utf8, name), nullptr));
        stream.WriteByte('=');
        stream.Write(WWWTextEncoder_URLEncode(nullptr, zarvik::ByteArrayList_get_Item(self->m_FormData, i), nullptr));
    }
    return stream.ToArray();
}
}

void WWW_ctor(WWW* self, ZarvikString* url, const ZarvikMethod*)
{
    kInitWWW.Get()(self, url, nullptr, nullptr);
}

void WWW_ctor_form(WWW* self, ZarvikString* url, WWWForm* form, const ZarvikMethod*)
{
    zarvik::NullCheck(form);
    ZarvikArray* headers = WWWForm_FlattenHeaders(nullptr, WWWForm_get_headers(form, nullptr), nullptr);
    ZarvikArray* data = WWWForm_get_data(form, nullptr);
    kInitWWW.Get()(self, url, data, headers);
}

void WWW_Dispose(WWW* self, const ZarvikMethod*)
{
    kDestroyWWW.Get()(self, true);
}

void WWW_Finalize(WWW* self, const ZarvikMethod*)
{
    std::optional<zarvik::ManagedException> raised;
    try
    {
        kDestroyWWW.Get()(self, false);
    }
    catch (const zarvik::ManagedException& exception)
    {
        raised.emplace(exception);
    }
    // System.Object's finaliser does nothing; then the region's exception.
    if (raised)
        throw *raised;
}

ZarvikArray* WWW_get_bytes(WWW* self, const ZarvikMethod*)
{
    return kGetBytes.Get()(self);
}

Texture2D* WWW_get_texture(WWW* self, const ZarvikMethod*)
{
    return kGetTexture.Get()(self, false);
}

Texture2D* WWW_GetTexture(WWW* self, bool markNonReadable, const ZarvikMethod*)
{
    return kGetTexture.Get()(self, markNonReadable);
}

ZarvikString* WWW_get_error(WWW* self, const ZarvikMethod*)
{
    return kGetError.Get()(self);
}

zarvik::Encoding* WWW_get_DefaultEncoding(ZarvikObject*, const ZarvikMethod*)
{
    return zarvik::Encoding_get_ASCII(nullptr, nullptr);
}

zarvik::StringDictionary* WWWForm_get_headers(WWWForm* self, const ZarvikMethod*)
{
    zarvik::NullCheck(self);
    zarvik::StringDictionary* headers = zarvik::new_string_dictionary();
    ZarvikString* type = self->m_ContainsFiles
                             ? Concat({zarvik_string_new("multipart/form-data; boundary=\""),
                                       zarvik::Encoding_GetString(UTF8(), self->m_Boundary), zarvik_string_new("\"")})
                             : zarvik_string_new("application/x-www-form-urlencoded");
    zarvik::StringDictionary_set_Item(headers, zarvik_string_new("Content-Type"), type);
    return headers;
}

ZarvikArray* WWWForm_get_data(WWWForm* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_ContainsFiles ? MultipartData(self) : URLEncodedData(self);
}

ZarvikArray* WWWForm_FlattenHeaders(ZarvikObject*, zarvik::StringDictionary* headers, const ZarvikMethod*)
{
    const int32_t count = zarvik::StringDictionary_get_Count(headers);
    ZarvikArray* flat = zarvik_array_new(zarvik::corlib().string, static_cast<uintptr_t>(count) * 2);
    zarvik::StringDictionaryEnumerator entries = zarvik::StringDictionary_GetEnumerator(headers);
    for (int32_t at = 0; zarvik::StringDictionaryEnumerator_MoveNext(&entries); at += 2)
    {
        zarvik::StringPair entry = zarvik::StringDictionaryEnumerator_get_Current(&entries);
        zarvik::ArrayStore(flat, at, reinterpret_cast<ZarvikObject*>(zarvik::StringPair_get_Key(&entry)));
        zarvik::ArrayStore(flat, at + 1, reinterpret_cast<ZarvikObject*>(zarvik::StringPair_get_Value(&entry)));
    }
    return flat;
}

const WWWTextEncoderTables& WWWTextEncoder_Tables()
{
    return *zarvik::Statics<WWWTextEncoderTables>(g_TextEncoder);
}

ZarvikArray* WWWTextEncoder_URLEncode(ZarvikObject*, ZarvikArray* toEncode, const ZarvikMethod*)
{
    const WWWTextEncoderTables& tables = WWWTextEncoder_Tables();
    return WWWTextEncoder_Encode(nullptr, toEncode, tables.urlEscapeChar, tables.urlSpace, tables.urlForbidden, false,
                                 nullptr);
}

ZarvikString* WWWTextEncoder_QPEncode(ZarvikObject*, ZarvikString* toEncode, zarvik::Encoding* encoding,
                                      const ZarvikMethod*)
{
    const WWWTextEncoderTables& tables = WWWTextEncoder_Tables();
    ZarvikArray* encoded =
        WWWTextEncoder_Encode(nullptr, zarvik::Encoding_GetBytes(encoding, toEncode), tables.qpEscapeChar,
                              tables.qpSpace, tables.qpForbidden, true, nullptr);
    return zarvik::Encoding_GetString(WWW_get_DefaultEncoding(nullptr, nullptr), encoded);
}

ZarvikArray* WWWTextEncoder_Encode(ZarvikObject*, ZarvikArray* input, uint8_t escapeChar, uint8_t space,
                                   ZarvikArray* forbidden, bool quotedPrintableTable, const ZarvikMethod*)
{
    const WWWTextEncoderTables& tables = WWWTextEncoder_Tables();
    ZarvikArray* hexChars = quotedPrintableTable ? tables.qpHexChars : tables.urlHexChars;
    const uint8_t* bytes = BytesOf(input);
    const uint32_t length = zarvik_array_length(input);
    ByteStream stream(static_cast<size_t>(length) * 2);
    for (uint32_t i = 0; i < length; ++i)
    {
        const uint8_t b = bytes[i];
        if (b == 32)
            stream.WriteByte(space);
        else if (b < 32 || b > 126 || WWWTextEncoder_ByteArrayContains(nullptr, forbidden, b, nullptr))
        {
            stream.WriteByte(escapeChar);
            stream.Write(WWWTextEncoder_Byte2Hex(nullptr, b, hexChars, nullptr));
        }
        else
            stream.WriteByte(b);
    }
    return stream.ToArray();
}

bool WWWTextEncoder_SevenBitCleanText(ZarvikObject*, ZarvikString* text, zarvik::Encoding* encoding,
                                      const ZarvikMethod*)
{
    return WWWTextEncoder_SevenBitClean(nullptr, zarvik::Encoding_GetBytes(encoding, text), nullptr);
}

bool WWWTextEncoder_SevenBitClean(ZarvikObject*, ZarvikArray* input, const ZarvikMethod*)
{
    const uint8_t* bytes = BytesOf(input);
    for (uint32_t i = 0; i < zarvik_array_length(input); ++i)
        if (bytes[i] < 32 || bytes[i] > 126)
            return false;
    return true;
}

bool WWWTextEncoder_ByteArrayContains(ZarvikObject*, ZarvikArray* array, uint8_t b, const ZarvikMethod*)
{
    const uint8_t* bytes = BytesOf(array);
    for (uint32_t i = 0; i < zarvik_array_length(array); ++i)
        if (bytes[i] == b)
            return true;
    return false;
}

ZarvikArray* WWWTextEncoder_Byte2Hex(ZarvikObject*, uint8_t b, ZarvikArray* hexChars, const ZarvikMethod*)
{
    const uint8_t hex[2] = {zarvik::ArrayAt<uint8_t>(hexChars, b / 16), zarvik::ArrayAt<uint8_t>(hexChars, b % 16)};
    return zarvik::new_byte_array(hex, 2);
}

void RegisterWWW(ZarvikImage* image)
{
    zarvik::text_classes();
    zarvik::collection_classes();
    // The form before WWW, whose constructor names it.
    zarvik::ClassDef<WWWForm>(image, "KovexEngine", "WWWForm")
        .flags(kZarvikClassSealed)
        .field("m_FormData", &WWWForm::m_FormData, kZarvikFieldPrivate)
        .field("m_FieldNames", &WWWForm::m_FieldNames, kZarvikFieldPrivate)
        .field("m_FileNames", &WWWForm::m_FileNames, kZarvikFieldPrivate)
        .field("m_Types", &WWWForm::m_Types, kZarvikFieldPrivate)
        .field("m_Boundary", &WWWForm::m_Boundary, kZarvikFieldPrivate)
        .field("m_ContainsFiles", &WWWForm::m_ContainsFiles, kZarvikFieldPrivate)
        .method<&WWWForm_get_headers>("get_headers")
        .method<&WWWForm_get_data>("get_data")
        .static_method<&WWWForm_FlattenHeaders>("FlattenHeaders")
        .done();
    g_TextEncoder = zarvik::ClassDef<ZarvikObject>(image, "KovexEngine", "WWWTextEncoder")
                        .flags(kZarvikClassSealed | kZarvikClassAbstract)
                        .static_field("qpHexChars", &WWWTextEncoderTables::qpHexChars, kZarvikFieldPrivate)
                        .static_field("urlHexChars", &WWWTextEncoderTables::urlHexChars, kZarvikFieldPrivate)
                        .static_field("urlEscapeChar", &WWWTextEncoderTables::urlEscapeChar, kZarvikFieldPrivate)
                        .static_field("urlSpace", &WWWTextEncoderTables::urlSpace, kZarvikFieldPrivate)
                        .static_field("urlForbidden", &WWWTextEncoderTables::urlForbidden, kZarvikFieldPrivate)
                        .static_field("qpEscapeChar", &WWWTextEncoderTables::qpEscapeChar, kZarvikFieldPrivate)
                        .static_field("qpSpace", &WWWTextEncoderTables::qpSpace, kZarvikFieldPrivate)
                        .static_field("qpForbidden", &WWWTextEncoderTables::qpForbidden, kZarvikFieldPrivate)
                        .static_method<&WWWTextEncoder_cctor>(".cctor")
                        .static_method<&WWWTextEncoder_URLEncode>("URLEncode")
                        .static_method<&WWWTextEncoder_QPEncode>("QPEncode")
                        .static_method<&WWWTextEncoder_Encode>("Encode")
                        .static_method<&WWWTextEncoder_SevenBitCleanText>("SevenBitClean")
                        .static_method<&WWWTextEncoder_SevenBitClean>("SevenBitClean")
                        .static_method<&WWWTextEncoder_ByteArrayContains>("ByteArrayContains")
                        .static_method<&WWWTextEncoder_Byte2Hex>("Byte2Hex")
                        .done();
    zarvik::ClassDef<WWW> www(image, "KovexEngine", "WWW");
    www.flags(kZarvikClassSealed)
        .field("m_Ptr", &WWW::m_Ptr, kZarvikFieldPrivate)
        .method<&WWW_ctor>(".ctor")
        .method<&WWW_ctor_form>(".ctor")
        .virtual_method<&WWW_Dispose>("Dispose");
    www.implements(zarvik::corlib().idisposable, {www.last_method()})
        .virtual_method<&WWW_Finalize>("Finalize")
        .method<&WWW_get_bytes>("get_bytes")
        .method<&WWW_get_error>("get_error")
        .method<&WWW_get_texture>("get_texture")
        .method<&WWW_GetTexture>("GetTexture")
        .static_method<&WWW_get_DefaultEncoding>("get_DefaultEncoding")
        .done();
}
}
