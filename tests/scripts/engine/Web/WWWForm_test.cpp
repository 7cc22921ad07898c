// The form's bodies and headers and the text encoder, against bytes worked
// out by hand from the form encoding and RFC 2047 rules, and the core
// library's encodings and collections they stand on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripts/engine/WWW.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"
#include "tests/scripts/engine/Web/WebTestSupport.h"

namespace KovexEngine
{
namespace
{
using webtest::ByteArray;
using webtest::BytesOf;

class WWWFormTest : public EngineScriptsTest
{
};

zarvik::Encoding* ASCII()
{
    return zarvik::Encoding_get_ASCII(nullptr, nullptr);
}
zarvik::Encoding* UTF8()
{
    return zarvik::Encoding_get_UTF8(nullptr, nullptr);
}

TEST_F(WWWFormTest, TheEncodingsOfTheCoreLibrary)
{
    // Compares pointers, so the default must be the very object that the ASCII getter returns, and
    // an equal second encoding would fail.
    EXPECT_EQ(WWW_get_DefaultEncoding(nullptr, nullptr), ASCII());
    EXPECT_EQ(zarvik::Encoding_get_CodePage(ASCII()), 20127);
    EXPECT_EQ(zarvik::Encoding_get_CodePage(UTF8()), 65001);
    EXPECT_EQ(FromText(zarvik::Encoding_get_HeaderName(UTF8())), "utf-8");
    struct Case
    {
        const char16_t* text;
        std::string ascii, utf8;
    };
    // The ASCII column gets one "?" per character rather than per UTF-16 unit, while UTF-8 turns a
    // surrogate without its partner into U+FFFD, the bytes EF BF BD. The euro bytes end their
    // literal before the "1" because a hex escape takes in every hex digit that follows it.
    const Case cases[] = {
        {u"plain ~", "plain ~", "plain ~"},
        {u"\u00e9", "?", "\xC3\xA9"},
        {u"\u20ac1", "?1",
         "\xE2\x82\xAC"
         "1"},
        {u"\U0001F600", "?", "\xF0\x9F\x98\x80"}, // one character, one "?"
        {u"a\xD800z", "a?z", "a\xEF\xBF\xBDz"},   // a lone surrogate
        {u"", "", ""},
    };
    for (const Case& c : cases)
    {
        // The length counts UTF-16 units, so U+1F600 is passed as two units and still has to come
        // out as one "?". Building from units is also what lets the lone surrogate reach the
        // encoder, since valid UTF-8 has no form for it.
        ZarvikString* text = zarvik_string_new_utf16(c.text, static_cast<int32_t>(std::u16string(c.text).size()));
        EXPECT_EQ(BytesOf(zarvik::Encoding_GetBytes(ASCII(), text)), c.ascii) << c.ascii;
        EXPECT_EQ(BytesOf(zarvik::Encoding_GetBytes(UTF8(), text)), c.utf8) << c.utf8;
    }
    // Decoding replaces too: 0xC3 is above the ASCII range and becomes "?", while 0x7F is its last
    // value and stays.
    EXPECT_EQ(FromText(zarvik::Encoding_GetString(ASCII(), ByteArray("A\xC3\x7F"))), "A?\x7F");
    // C3 BC is a whole two-byte sequence, but the final C3 has lost its second byte and must
    // become U+FFFD instead of being dropped.
    EXPECT_EQ(FromText(zarvik::Encoding_GetString(UTF8(), ByteArray("Z\xC3\xBC\xC3"))), "Z\u00fc\uFFFD");
    EXPECT_EQ(ManagedExceptionRaisedBy([] { zarvik::Encoding_GetBytes(UTF8(), nullptr); }), "ArgumentNullException: s");
    EXPECT_EQ(ManagedExceptionRaisedBy([] { zarvik::Encoding_GetBytes(nullptr, Text("x")); }),
              "NullReferenceException: ");
}

TEST_F(WWWFormTest, TheEncodersTablesAreMadeByItsStaticConstructor)
{
    const WWWTextEncoderTables& tables = WWWTextEncoder_Tables();
    EXPECT_EQ(BytesOf(tables.qpHexChars), "0123456789ABCDEF");
    EXPECT_EQ(BytesOf(tables.urlHexChars), "0123456789ABCDEF");
    EXPECT_EQ(tables.urlEscapeChar, '%');
    EXPECT_EQ(tables.urlSpace, '+');
    EXPECT_EQ(tables.qpEscapeChar, '=');
    EXPECT_EQ(tables.qpSpace, '_');
    // Every printable byte but the letters and digits, by its set: kept
    // (not in the set) or escaped (in it).
    std::string urlKept, qpKept;
    // Runs from "!" to "~", leaving out the space, which has its own substitute character checked
    // above. Bytes are appended in rising order, so the expected strings below must be in ASCII
    // order as well.
    for (int b = 33; b < 127; ++b)
    {
        if (std::isalnum(b))
            continue;
        if (!WWWTextEncoder_ByteArrayContains(nullptr, tables.urlForbidden, uint8_t(b), nullptr))
            urlKept += char(b);
        if (!WWWTextEncoder_ByteArrayContains(nullptr, tables.qpForbidden, uint8_t(b), nullptr))
            qpKept += char(b);
    }
    EXPECT_EQ(urlKept, "*-._") << "form encoding keeps these";
    EXPECT_EQ(qpKept, "!*+-/") << "an RFC 2047 word in a phrase keeps these";
}

TEST_F(WWWFormTest, URLAndQuotedPrintableEncodingByHand)
{
    struct Case
    {
        std::string input, url, qp;
    };
    // A character that a scheme uses itself must be escaped in the input: "_" stands for a space
    // in the quoted form and becomes =5F, just as "+" becomes %2B in the URL form. In "*-._~" the
    // URL column therefore changes only "~", and the other column keeps only "*" and "-". The
    // control bytes need an explicit length of 4, or the string would stop before its NUL.
    const Case cases[] = {
        {"a b", "a+b", "a_b"},
        {"Z\xC3\xBCrich", "Z%C3%BCrich", "Z=C3=BCrich"},
        {"*-._~", "*-._%7E", "*-=2E=5F=7E"},
        {"100%+=?", "100%25%2B%3D%3F", "100=25+=3D=3F"},
        {"!/\"", "%21%2F%22", "!/=22"},
        {std::string("\r\n\t\0", 4), "%0D%0A%09%00", "=0D=0A=09=00"},
        {"\x7F\xFF", "%7F%FF", "=7F=EF=BF=BD"}, // as text the bad byte is U+FFFD
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        // The URL encoder works on the raw bytes, while the quoted-printable one takes text and an
        // encoding. The same input is therefore decoded first, and this is why an invalid 0xFF
        // comes out as %FF in one column and as three escapes in the other.
        EXPECT_EQ(BytesOf(WWWTextEncoder_URLEncode(nullptr, ByteArray(c.input), nullptr)), c.url) << c.input;
        ZarvikString* text = zarvik::Encoding_GetString(UTF8(), ByteArray(c.input));
        EXPECT_EQ(FromText(WWWTextEncoder_QPEncode(nullptr, text, UTF8(), nullptr)), c.qp) << c.input;
    }
    struct Hex
    {
        uint8_t value;
        std::string digits;
    };
    // The result is two digits with the high half first, and small values keep their leading zero:
    // 0x0F gives "0F", not "F".
    for (const Hex& h : {Hex{0x00, "00"}, Hex{0x0F, "0F"}, Hex{0xAB, "AB"}, Hex{0xFF, "FF"}})
        EXPECT_EQ(BytesOf(WWWTextEncoder_Byte2Hex(nullptr, h.value, WWWTextEncoder_Tables().qpHexChars, nullptr)),
                  h.digits);
    // Space (0x20) and "~" (0x7E) are the two ends of the accepted range, and 0x1F and 0x7F lie
    // one step outside it.
    EXPECT_TRUE(WWWTextEncoder_SevenBitClean(nullptr, ByteArray(" ~abc"), nullptr));
    EXPECT_FALSE(WWWTextEncoder_SevenBitClean(nullptr, ByteArray("a\x1F"), nullptr));
    EXPECT_FALSE(WWWTextEncoder_SevenBitClean(nullptr, ByteArray("a\x7F"), nullptr));
    // The text variant judges the encoded bytes, so the C3 AF of the accented letter makes the
    // second name fail.
    EXPECT_TRUE(WWWTextEncoder_SevenBitCleanText(nullptr, Text("name"), UTF8(), nullptr));
    EXPECT_FALSE(WWWTextEncoder_SevenBitCleanText(nullptr, Text("na\xC3\xAFve"), UTF8(), nullptr));
}

TEST_F(WWWFormTest, AFormWithoutFilesIsURLEncoded)
{
    // The types are filled in but must not show up in this body. "sign&=" holds both separators of
    // the format, so they have to be escaped in names as well as in values.
    WWWForm* form = webtest::NewForm("", false,
                                     {{"first name", "a b", nullptr, "text/plain"},
                                      {"city", "Z\xC3\xBCrich", nullptr, "text/plain"},
                                      {"sign&=", "1+1=2", nullptr, "text/plain"}});
    EXPECT_EQ(BytesOf(WWWForm_get_data(form, nullptr)), "first+name=a+b&city=Z%C3%BCrich&sign%26%3D=1%2B1%3D2");
    // Flattening puts each key directly before its value in one array, so a single header gives
    // two elements.
    ZarvikArray* headers = WWWForm_FlattenHeaders(nullptr, WWWForm_get_headers(form, nullptr), nullptr);
    ASSERT_EQ(zarvik_array_length(headers), 2u);
    EXPECT_EQ(FromText(zarvik::ArrayAt<ZarvikString*>(headers, 0)), "Content-Type");
    EXPECT_EQ(FromText(zarvik::ArrayAt<ZarvikString*>(headers, 1)), "application/x-www-form-urlencoded");
    // An empty form must still give an array: BytesOf would turn a null one into "<null>".
    EXPECT_EQ(BytesOf(WWWForm_get_data(webtest::NewForm("", false, {}), nullptr)), "");
}

TEST_F(WWWFormTest, AFormWithFilesIsMultipartTypeLineFirst)
{
    // The four fields cover a plain field, a file with binary content, a name outside ASCII, and
    // ASCII names that still need encoding. A bare quote would end the quoted parameter early, and
    // a leading "=?" would read as the start of an encoded word.
    WWWForm* form = webtest::NewForm("b0undary", true,
                                     {{"greeting", "hello", nullptr, "text/plain; charset=utf-8"},
                                      {"upload", std::string("\x00\x01\r\n", 4), "a.txt", "application/octet-stream"},
                                      {"na\xC3\xAFve", "x", nullptr, "text/plain"},
                                      {"say \"hi\"", "y", "=?odd", "text/plain"}});
    // Every delimiter starts with its own CRLF, the first one included, so the CRLF that ends the
    // upload's data is followed by another. The data goes in unescaped, NUL byte included, hence
    // the explicit length. A null file name leaves out the filename parameter, and "=?odd" becomes
    // "=3D=3Fodd" inside its encoded word.
    const std::string expected = "\r\n--b0undary\r\n"
                                 "Content-Type: text/plain; charset=utf-8\r\n"
                                 "Content-disposition: form-data; name=\"greeting\"\r\n\r\n"
                                 "hello"
                                 "\r\n--b0undary\r\n"
                                 "Content-Type: application/octet-stream\r\n"
                                 "Content-disposition: form-data; name=\"upload\"; filename=\"a.txt\"\r\n\r\n" +
                                 std::string("\x00\x01\r\n", 4) +
                                 "\r\n--b0undary\r\n"
                                 "Content-Type: text/plain\r\n"
                                 "Content-disposition: form-data; name=\"=?utf-8?Q?na=C3=AFve?=\"\r\n\r\n"
                                 "x"
                                 "\r\n--b0undary\r\n"
                                 "Content-Type: text/plain\r\n"
                                 "Content-disposition: form-data; name=\"=?utf-8?Q?say_=22hi=22?=\"; "
                                 "filename=\"=?utf-8?Q?=3D=3Fodd?=\"\r\n\r\n"
                                 "y"
                                 "\r\n--b0undary--\r\n";
    EXPECT_EQ(BytesOf(WWWForm_get_data(form, nullptr)), expected);
    ZarvikArray* headers = WWWForm_FlattenHeaders(nullptr, WWWForm_get_headers(form, nullptr), nullptr);
    ASSERT_EQ(zarvik_array_length(headers), 2u);
    EXPECT_EQ(FromText(zarvik::ArrayAt<ZarvikString*>(headers, 1)), "multipart/form-data; boundary=\"b0undary\"");
}

TEST_F(WWWFormTest, AFormWithMismatchedListsOrNoListsRaises)
{
    // Nothing fills this form's lists the way NewForm does, so reading the data meets null lists.
    WWWForm* bare = reinterpret_cast<WWWForm*>(zarvik_object_new(WWWForm::zarvik_class));
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { WWWForm_get_data(bare, nullptr); }), "NullReferenceException: ");
    WWWForm* form = webtest::NewForm("", false, {{"a", "1", nullptr, "text/plain"}});
    // The lists run in parallel, one entry per field. Now there are two data entries but one name,
    // so index 1 exists in the first list only.
    zarvik::ByteArrayList_Add(form->m_FormData, ByteArray("2"));
    // A result of 0 from rfind with position 0 means the text starts with the exception's name;
    // the rest of the message is left open.
    EXPECT_EQ(
        ManagedExceptionRaisedBy([&] { WWWForm_get_data(form, nullptr); }).rfind("ArgumentOutOfRangeException", 0), 0u);
    auto* www = reinterpret_cast<WWW*>(zarvik_object_new(WWW::zarvik_class));
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { WWW_ctor_form(www, Text("http://127.0.0.1/"), nullptr, nullptr); }),
              "NullReferenceException: ");
    // The null form has to raise before a native request is stored in the object.
    EXPECT_EQ(www->m_Ptr, nullptr) << "no request is made";
}

TEST_F(WWWFormTest, TheDictionaryKeepsFirstInsertionOrderAndFindsEveryKey)
{
    zarvik::StringDictionary* dictionary = zarvik::new_string_dictionary();
    constexpr int kKeys = 1000;
    for (int i = 0; i < kKeys; ++i)
        zarvik::StringDictionary_set_Item(dictionary, Text(("k" + std::to_string(i)).c_str()),
                                          Text(std::to_string(i).c_str()));
    // Setting an existing key replaces its value without adding an entry, so the count below stays
    // at 1000.
    zarvik::StringDictionary_set_Item(dictionary, Text("k7"), Text("seven"));
    EXPECT_EQ(zarvik::StringDictionary_get_Count(dictionary), kKeys);
    for (int i = 0; i < kKeys; ++i)
    {
        ZarvikString* value = nullptr;
        ASSERT_TRUE(zarvik::StringDictionary_TryGetValue(dictionary, Text(("k" + std::to_string(i)).c_str()), &value));
        EXPECT_EQ(FromText(value), i == 7 ? "seven" : std::to_string(i));
    }
    // Starts out non-null to show that a failed lookup overwrites the output with null.
    ZarvikString* missing = Text("x");
    EXPECT_FALSE(zarvik::StringDictionary_TryGetValue(dictionary, Text("K7"), &missing)) << "ordinal keys";
    EXPECT_EQ(missing, nullptr);
    ZarvikArray* flat = WWWForm_FlattenHeaders(nullptr, dictionary, nullptr);
    // Entry i takes slots 2i and 2i + 1, so "k7" is at 14, its value at 15, and the last key,
    // "k999", at 1998.
    ASSERT_EQ(zarvik_array_length(flat), 2u * kKeys);
    EXPECT_EQ(FromText(zarvik::ArrayAt<ZarvikString*>(flat, 0)), "k0");
    EXPECT_EQ(FromText(zarvik::ArrayAt<ZarvikString*>(flat, 14)), "k7") << "a replaced value keeps its place";
    EXPECT_EQ(FromText(zarvik::ArrayAt<ZarvikString*>(flat, 15)), "seven");
    EXPECT_EQ(FromText(zarvik::ArrayAt<ZarvikString*>(flat, 2 * kKeys - 2)), "k999");

    // The enumerator has to be under way before the insertion: its next step must notice the
    // change and raise instead of going on.
    zarvik::StringDictionaryEnumerator entries = zarvik::StringDictionary_GetEnumerator(dictionary);
    ASSERT_TRUE(zarvik::StringDictionaryEnumerator_MoveNext(&entries));
    zarvik::StringDictionary_set_Item(dictionary, Text("late"), Text(""));
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { zarvik::StringDictionaryEnumerator_MoveNext(&entries); }),
              "InvalidOperationException: Collection was modified; enumeration operation may not execute.");
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { zarvik::StringDictionary_set_Item(dictionary, nullptr, Text("v")); }),
              "ArgumentNullException: key");
}

TEST_F(WWWFormTest, ListsGrowAndCheckTheirIndex)
{
    zarvik::StringList* list = zarvik::new_string_list();
    for (int i = 0; i < 100; ++i)
        zarvik::StringList_Add(list, Text(std::to_string(i).c_str()));
    EXPECT_EQ(zarvik::StringList_get_Count(list), 100);
    EXPECT_EQ(FromText(zarvik::StringList_get_Item(list, 99)), "99");
    // Tries the nearest index outside each end; 100 equals the count, so it is one past the last
    // element.
    for (int index : {-1, 100})
        EXPECT_EQ(ManagedExceptionRaisedBy([&] { zarvik::StringList_get_Item(list, index); })
                      .rfind("ArgumentOutOfRangeException: Index was out of range.", 0),
                  0u)
            << index;
    // The managed name of a generic class ends in a backtick and its number of type parameters,
    // here one.
    EXPECT_EQ(zarvik_class_get_name(list->klass), std::string("List`1"));
    zarvik::ByteArrayList* bytes = zarvik::new_byte_array_list();
    // A null element is stored and takes up an index like any other, so "ab" lands at 1.
    zarvik::ByteArrayList_Add(bytes, nullptr);
    zarvik::ByteArrayList_Add(bytes, ByteArray("ab"));
    EXPECT_EQ(zarvik::ByteArrayList_get_Item(bytes, 0), nullptr);
    EXPECT_EQ(BytesOf(zarvik::ByteArrayList_get_Item(bytes, 1)), "ab");
}
}
}
