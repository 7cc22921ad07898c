// The hand-written members of KovexEngine.WWW (the constructor with a form,
// the finaliser, the default encoding), and the form and text encoder it
// posts with, which are managed code only; their tables list the rest.
#include "scripts/engine/WWW.h"

#include <optional>
#include <vector>

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
#include "scripts/engine/WWW.bindings.inc"
#include "scripts/engine/WWWForm.bindings.inc"
#include "scripts/engine/WWWTextEncoder.bindings.inc"

namespace
{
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
}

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

namespace
{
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

void WWW_ctor_form(WWW* self, ZarvikString* url, WWWForm* form, const ZarvikMethod*)
{
    zarvik::NullCheck(form);
    ZarvikArray* headers = WWWForm_FlattenHeaders(nullptr, WWWForm_get_headers(form, nullptr), nullptr);
    ZarvikArray* data = WWWForm_get_data(form, nullptr);
    WWW_InitWWW(self, url, data, headers);
}

void WWW_Finalize(WWW* self, const ZarvikMethod*)
{
    std::optional<zarvik::ManagedException> raised;
    try
    {
        WWW_DestroyWWW(self, false);
    }
    catch (const zarvik::ManagedException& exception)
    {
        raised.emplace(exception);
    }
    // System.Object's finaliser does nothing; then the region's exception.
    if (raised)
        throw *raised;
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
    DeclareWWWFormClass(image);
    RegisterWWWFormMethods();
    g_TextEncoder = DeclareWWWTextEncoderClass(image);
    DeclareWWWClass(image);
    RegisterWWWMethods();
}
}
