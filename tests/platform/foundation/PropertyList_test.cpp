/*
 * Checks that property lists are read and written correctly in XML and binary form, partly against
 * the outside tool plistutil and partly against bytes built by hand. Tests send a Value through a
 * writer, read the result back and compare, or feed bad input and expect no value together with an
 * error text. The data functions answer an empty optional on failure, the file functions a null
 * Value. Tests that need plistutil skip themselves when it is absent. Refused writes are aimed at
 * a file that already holds the text old, which must still be there afterwards.
 */
#include "platform/foundation/PropertyList.h"

#include "FoundationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// The keys are not in alphabetical order, so a reader that sorts them fails the key check in
// expectSample.
const char kXml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>zeta</key>
	<string>推荐</string>
	<key>count</key>
	<integer>-42</integer>
	<key>ratio</key>
	<real>2.5</real>
	<key>flag</key>
	<true/>
	<key>blob</key>
	<data>AAEC/w==</data>
	<key>when</key>
	<date>2015-06-01T08:30:00Z</date>
	<key>list</key>
	<array>
		<dict>
			<key>chid</key>
			<string>10</string>
		</dict>
		<integer>7</integer>
	</array>
</dict>
</plist>
)";

// A failed ASSERT_TRUE returns from this helper alone; the calling test then goes on with its next
// line.
void expectSample(const Value& v) {
    ASSERT_TRUE(v.isDictionary());
    // Value equality ignores the order of keys, so the order is compared separately through
    // allKeys.
    EXPECT_EQ(v.allKeys(), (std::vector<std::string>{"zeta", "count", "ratio", "flag", "blob", "when", "list"}));
    EXPECT_EQ(v["zeta"].text(), "推荐");
    EXPECT_TRUE(v["count"].isInteger());
    EXPECT_EQ(v["count"].intValue(), -42);
    EXPECT_TRUE(v["ratio"].isReal());
    EXPECT_DOUBLE_EQ(v["ratio"].doubleValue(), 2.5);
    EXPECT_TRUE(v["flag"].isBool());
    EXPECT_TRUE(v["flag"].boolValue());
    // The base64 text AAEC/w== holds four bytes: AAEC gives 0, 1, 2 and /w== gives 255.
    EXPECT_EQ(v["blob"].bytes(), (Value::Bytes{0, 1, 2, 255}));
    EXPECT_EQ(v["when"], Value::date(1433147400));
    EXPECT_EQ(v["list"][0]["chid"].text(), "10");
    EXPECT_EQ(v["list"][1].intValue(), 7);
}

// The shell returns a non-zero status for a command it cannot find, so a missing tool and a
// failing one both make the caller skip.
bool havePlistutil() { return std::system("plistutil -v >/dev/null 2>&1") == 0; }

}  // namespace

// plistutil makes the binary file from the XML source and the second XML file from that binary, so
// both files read below come from a foreign writer.
TEST(PropertyList, ReadsXmlAndBinaryMadeByPlistutil) {
    if (!havePlistutil()) GTEST_SKIP() << "plistutil (libplist-utils) is not installed";
    TemporaryFolder dir;
    writeFile(dir / "source.xml", kXml);
    ASSERT_EQ(std::system(("plistutil -i " + (dir / "source.xml") + " -o " + (dir / "made.bin") + " -f bin").c_str()),
              0);
    ASSERT_EQ(std::system(("plistutil -i " + (dir / "made.bin") + " -o " + (dir / "made.xml") + " -f xml").c_str()), 0);
    // Without this check, a tool that left XML in made.bin would let the test pass with the binary
    // reader never used.
    ASSERT_EQ(readFile(dir / "made.bin").substr(0, 8), "bplist00");

    expectSample(dictionaryWithContentsOfFile(dir / "made.bin"));
    expectSample(dictionaryWithContentsOfFile(dir / "made.xml"));
    EXPECT_TRUE(arrayWithContentsOfFile(dir / "made.xml").isNull());  // root of the other kind
}

// The opposite direction: our XML must be understood by plistutil, whose binary output is then
// read back here. expectSample checks key order and number kinds, which the final equality does
// not see, since Value(1) equals Value(1.0).
TEST(PropertyList, WritesXmlThatPlistutilReadsBack) {
    if (!havePlistutil()) GTEST_SKIP() << "plistutil (libplist-utils) is not installed";
    TemporaryFolder dir;
    Value original = *NSPropertyListSerialization::propertyListWithData(std::string_view(kXml));
    ASSERT_TRUE(writeToFileAtomically(original, dir / "ours.plist", true));
    ASSERT_EQ(std::system(("plistutil -i " + (dir / "ours.plist") + " -o " + (dir / "theirs.bin") + " -f bin").c_str()),
              0);
    Value back = dictionaryWithContentsOfFile(dir / "theirs.bin");
    expectSample(back);
    EXPECT_EQ(back, original);
}

TEST(PropertyList, ArrayRootRoundTrip) {
    TemporaryFolder dir;
    Value list = Value::array({Value::dict({{"title", "a"}}), Value::dict({{"title", "b"}})});
    ASSERT_TRUE(writeToFileAtomically(list, dir / "titles.plist", true));
    EXPECT_EQ(arrayWithContentsOfFile(dir / "titles.plist"), list);
    // The file holds a valid list, but its root is an array, so the dictionary reader answers null
    // instead of converting it.
    EXPECT_TRUE(dictionaryWithContentsOfFile(dir / "titles.plist").isNull());
}

TEST(PropertyList, TruncatedOrForeignFilesReadAsNothing) {
    TemporaryFolder dir;
    Value v = Value::dict({{"a", Value::array({1, 2, 3})}, {"b", "text"}});
    std::string xml = *NSPropertyListSerialization::dataWithPropertyList(v);
    std::string bin = *NSPropertyListSerialization::dataWithPropertyList(v, NSPropertyListFormat::Binary);
    // The second case ends where the value of b would start, leaving a key without a value. In the
    // binary format the trailer is the last 32 bytes, so dropping one byte already shifts every
    // field in it. The length 11 of the random bytes counts the closing NUL of the literal.
    const std::pair<const char*, std::string> cases[] = {
        {"xml cut in half", xml.substr(0, xml.size() / 2)},
        {"xml cut inside the dictionary", xml.substr(0, xml.find("<string>"))},
        {"binary cut in half", bin.substr(0, bin.size() / 2)},
        {"binary without its trailer", bin.substr(0, bin.size() - 1)},
        {"binary signature only", "bplist00"},
        {"empty", ""},
        {"JSON", R"({"a": 1})"},
        {"random bytes", std::string("\x01\x02garbage\xff", 11)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(NSPropertyListSerialization::propertyListWithData(bytes, &error));
        EXPECT_FALSE(error.empty());
        // The same bytes go through the file function as well, which reports the failure by a null
        // Value. Each pass overwrites the one file.
        writeFile(dir / "cut.plist", bytes);
        EXPECT_TRUE(dictionaryWithContentsOfFile(dir / "cut.plist").isNull());
    }
    EXPECT_TRUE(dictionaryWithContentsOfFile(dir / "missing.plist").isNull());
}

// The tags are balanced, so depth is the one thing wrong with this input. A parser that recurses
// for each level without a limit would run out of stack; looking for "deep" in the error shows
// that the limit refused it, not some other parse failure.
TEST(PropertyList, HostileXmlNestingIsRefused) {
    std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < 200000; ++i) xml += "<array>";
    for (int i = 0; i < 200000; ++i) xml += "</array>";
    xml += "</plist>";
    std::string error;
    EXPECT_FALSE(NSPropertyListSerialization::propertyListWithData(xml, &error));
    EXPECT_NE(error.find("deep"), std::string::npos);
}

TEST(PropertyList, ValuesWithoutAPlistFormAreRefused) {
    TemporaryFolder dir;
    writeFile(dir / "keep.plist", "old");
    // The date limit holds for writing only: a later test reads 4102444800, which lies beyond 4e9,
    // from both forms. The third text needs its length of 3, because construction from the bare
    // literal would stop at the NUL and leave a valid "x".
    const Value bad[] = {
        Value::dict({{"a", Value()}}),     // plists have no null
        Value::array({Value::date(4e9)}),  // beyond what the format's dates hold
        Value::dict({{"a", std::string("x\0y", 3)}}),
    };
    for (const Value& v : bad) {
        std::string error;
        EXPECT_FALSE(writeToFileAtomically(v, dir / "keep.plist", true, &error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(writeToFileAtomically(Value("a text root"), dir / "keep.plist", true));
    // One look after all four refusals is enough, since any of them that had touched the file
    // would have replaced the text.
    EXPECT_EQ(readFile(dir / "keep.plist"), "old");
}

namespace {

// Seconds from 1970-01-01 to 2001-01-01, the moment binary property lists count their dates from:
// 11323 days of 86400 seconds.
constexpr double k2001 = 978307200.0;

std::optional<Value> readPlist(const std::string& bytes, std::string* error = nullptr) {
    return NSPropertyListSerialization::propertyListWithData(std::string_view(bytes), error);
}

// A refused write becomes an empty string, which readPlist refuses in turn, so a failing writer
// shows up as a failed read in the tests below.
std::string written(const Value& v, NSPropertyListFormat format) {
    return NSPropertyListSerialization::dataWithPropertyList(v, format).value_or("");
}

}  // namespace

// Before 2001 the stored offset is negative, and there rounding toward zero goes the wrong way. A
// quarter second before 2001 has the offset -0.25: cut to 0 it would be written as
// 2001-01-01T00:00:00Z, while rounding down gives -1 and the expected 2000-12-31T23:59:59Z.
TEST(PropertyList, DatesKeepTheirMomentOnBothSidesOf2001) {
    struct Case {
        const char* name;
        double since1970;
        const char* xmlText;  // XML keeps the second the moment falls in
    };
    const Case cases[] = {
        {"1990-01-01 00:00:00.25", 631152000.25, "1990-01-01T00:00:00Z"},
        {"1999-12-31 23:59:58.5", 946684798.5, "1999-12-31T23:59:58Z"},
        {"a quarter second before 2001", k2001 - 0.25, "2000-12-31T23:59:59Z"},
        {"a whole second before 2001", k2001 - 1, "2000-12-31T23:59:59Z"},
        {"2015-06-01 08:30:00.75", 1433147400.75, "2015-06-01T08:30:00Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Value list = Value::array({Value::date(c.since1970)});
        std::optional<Value> binary = readPlist(written(list, NSPropertyListFormat::Binary));
        ASSERT_TRUE(binary);
        // The binary form keeps the fraction. The tolerance leaves room for rounding when the
        // double is moved between the 1970 and 2001 starting points.
        EXPECT_NEAR((*binary)[0].dateValue().timeIntervalSince1970, c.since1970, 1e-6);

        const std::string xml = written(list, NSPropertyListFormat::XML);
        EXPECT_NE(xml.find(std::string("<date>") + c.xmlText + "</date>"), std::string::npos) << xml;
        std::optional<Value> back = readPlist(xml);
        ASSERT_TRUE(back);
        // XML has dropped the fraction by now, and whole seconds of this size are exact in a
        // double, so plain equality will do.
        EXPECT_EQ((*back)[0].dateValue().timeIntervalSince1970, std::floor(c.since1970));
    }
}

TEST(PropertyList, DatesBeyondThe32BitSecondsReadAsWhatTheFileSays) {
    // -2177452800 s since 1970 is 1901-01-01; 4102444800 is 2100-01-01.
    for (double since1970 : {-2177452800.0, 4102444800.0, -62135596800.0 /* year 1 */}) {
        SCOPED_TRACE(since1970);
        // Object 0 is the root: \xA1 marks an array of one element and \x01 refers to object 1,
        // the date. Its offset counts from 2001, so 1901-01-01 is stored as -2177452800 -
        // 978307200 = -3155760000.
        std::optional<Value> binary = readPlist(binaryPropertyList({"\xA1\x01", binaryDateObject(since1970 - k2001)}));
        ASSERT_TRUE(binary);
        EXPECT_EQ((*binary)[0], Value::date(since1970));
    }
    // The last entry is exactly 2^31 seconds before 2001: -1169176448 - 978307200 = -2147483648,
    // the lowest offset that fits in signed 32 bits.
    const std::pair<const char*, double> xmlDates[] = {
        {"1901-01-01T00:00:00Z", -2177452800.0},
        {"2100-01-01T00:00:00Z", 4102444800.0},
        {"1932-12-13T20:45:52Z", -1169176448.0},
    };
    for (const auto& [text, since1970] : xmlDates) {
        SCOPED_TRACE(text);
        std::optional<Value> xml = readPlist(std::string("<plist><array><date>") + text + "</date></array></plist>");
        ASSERT_TRUE(xml);
        EXPECT_EQ((*xml)[0], Value::date(since1970));
    }
    // The first has the right shape but names a day that does not exist, the second lacks the
    // time, the third the closing Z.
    for (const char* bad : {"2015-02-30T00:00:00Z", "2015-06-01", "2015-06-01T08:30:00", "yesterday"}) {
        std::string error;
        EXPECT_FALSE(readPlist(std::string("<plist><date>") + bad + "</date></plist>", &error)) << bad;
        EXPECT_NE(error.find("date"), std::string::npos) << error;
    }
}

TEST(PropertyList, LargeIntegersKeepTheirSign) {
    // The low half of an integer marker gives the size as a power of two: \x14 means 16 bytes,
    // \x13 means 8. Eight bytes are read as signed, so values from 2^63 up need the 16-byte form
    // with a zero upper half; with all bits set, both sizes mean -1.
    const std::string sixteenBytes = "\x14" + bigEndian(0, 8) + bigEndian(~0ull, 8);
    const std::string twoToThe63 = "\x14" + bigEndian(0, 8) + bigEndian(1ull << 63, 8);
    const std::string minusOneIn16 = "\x14" + bigEndian(~0ull, 8) + bigEndian(~0ull, 8);
    const std::string minusOneIn8 = "\x13" + bigEndian(~0ull, 8);
    std::optional<Value> binary =
        readPlist(binaryPropertyList({"\xA4\x01\x02\x03\x04", sixteenBytes, twoToThe63, minusOneIn16, minusOneIn8}));
    ASSERT_TRUE(binary);
    // Unsigned 64-bit values are integers, every digit kept.
    EXPECT_TRUE((*binary)[0].isUnsignedInteger());
    EXPECT_EQ((*binary)[0].unsignedLongLongValue(), 18446744073709551615ull);
    EXPECT_EQ((*binary)[1].unsignedLongLongValue(), 9223372036854775808ull);
    EXPECT_EQ((*binary)[2], Value(-1));
    EXPECT_EQ((*binary)[3], Value(-1));

    // The four numbers sit on the edges: 2^64 - 1, 2^63, -2^63 and 2^63 - 1. The first two do not
    // fit in a signed 64-bit integer.
    std::optional<Value> xml =
        readPlist("<plist><array><integer>18446744073709551615</integer><integer>9223372036854775808</integer>"
                  "<integer>-9223372036854775808</integer><integer>9223372036854775807</integer></array></plist>");
    ASSERT_TRUE(xml);
    EXPECT_EQ((*xml)[0], Value(18446744073709551615ull));
    EXPECT_TRUE((*xml)[1].isInteger());
    EXPECT_EQ((*xml)[1].unsignedLongLongValue(), 9223372036854775808ull);
    EXPECT_EQ((*xml)[2], Value(std::numeric_limits<long long>::min()));
    EXPECT_EQ((*xml)[3], Value(std::numeric_limits<long long>::max()));
    // Beyond 64 bits there is no value to give.
    EXPECT_FALSE(readPlist(binaryPropertyList({"\x14" + bigEndian(1, 8) + bigEndian(0, 8)})));
    // This is 2^64, one more than the largest accepted value; it must be refused and not wrap
    // round to 0.
    EXPECT_FALSE(readPlist("<plist><integer>18446744073709551616</integer></plist>"));
}

// Written and read back in both formats, as plistlib has them: unsigned
// 64-bit integers whole, the sign of -0.0, hexadecimal XML integers.
TEST(PropertyList, UnsignedIntegersNegativeZeroAndHexadecimalIntegers) {
    const Value list = Value::array({Value(18446744073709551615ull), Value(9223372036854775808ull),
                                     Value(std::numeric_limits<long long>::max()), Value(-5), Value(-0.0), Value(0.0),
                                     Value(1.2345678901234567e-300)});
    for (NSPropertyListFormat format : {NSPropertyListFormat::XML, NSPropertyListFormat::Binary}) {
        SCOPED_TRACE(format == NSPropertyListFormat::XML ? "XML" : "binary");
        const std::string bytes = written(list, format);
        std::optional<Value> back = readPlist(bytes);
        ASSERT_TRUE(back);
        // Equality is not enough for this list: it holds between integers and reals, and -0.0 ==
        // 0.0 for doubles. The kind and sign checks below cover that gap.
        EXPECT_EQ(*back, list);
        EXPECT_TRUE((*back)[0].isUnsignedInteger());
        EXPECT_EQ((*back)[0].unsignedLongLongValue(), 18446744073709551615ull);
        EXPECT_TRUE((*back)[4].isReal());
        EXPECT_TRUE(std::signbit((*back)[4].doubleValue()));
        EXPECT_FALSE(std::signbit((*back)[5].doubleValue()));
        // All 17 significant digits must survive, since a double written with fewer can come back
        // as a neighbouring number.
        EXPECT_EQ((*back)[6].doubleValue(), 1.2345678901234567e-300);
        if (format == NSPropertyListFormat::XML) {
            EXPECT_NE(bytes.find("<integer>18446744073709551615</integer>"), std::string::npos) << bytes;
            EXPECT_NE(bytes.find("<real>-0.0</real>"), std::string::npos) << bytes;
        }
    }

    // Either case of the prefix and digits is taken, a minus sign may stand before the prefix, and
    // blanks around the number are ignored.
    std::optional<Value> hex = readPlist("<plist><array><integer>0x1F</integer><integer>0XfF</integer>"
                                         "<integer>0xFFFFFFFFFFFFFFFF</integer><integer>-0x10</integer>"
                                         "<integer> 0x7 </integer></array></plist>");
    ASSERT_TRUE(hex);
    EXPECT_EQ(*hex, Value::array({31, 255, Value(18446744073709551615ull), -16, 7}));
    // In order: no digits, a digit that is not hexadecimal, 2^64, one below -2^63, and hexadecimal
    // digits without the prefix.
    for (const char* bad : {"0x", "0xG1", "0x10000000000000000", "-0x8000000000000001", "1F"})
        EXPECT_FALSE(readPlist(std::string("<plist><integer>") + bad + "</integer></plist>")) << bad;
}

TEST(PropertyList, BinaryTextsKeepANulCharacter) {
    using namespace std::string_literals;
    // \x53 is an ASCII text of 3 bytes, \x62 a UTF-16 text of 2 units. The marker stands in a
    // literal of its own because \x53a would be read as one escape, and the s suffix keeps the
    // NULs that a plain C string would end at.
    std::optional<Value> v = readPlist(binaryPropertyList({"\xA2\x01\x02",
                                                           "\x53"
                                                           "a\0b"s,
                                                           "\x62"s + "\0N\0\0"s /* UTF-16 */}));
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)[0].text(), "a\0b"s);
    EXPECT_EQ((*v)[1].text(), "N\0"s);
}

TEST(PropertyList, ControlCharactersAreRefusedInXmlAndKeptInBinary) {
    TemporaryFolder dir;
    writeFile(dir / "keep.plist", "old");
    for (const char* text : {"a\x01z", "\x1f",
                             "line\x0b"
                             "feed"}) {
        // The label is the code of the second character: 1 for the first text, 0 (the terminator)
        // for the second, 105 for the third.
        SCOPED_TRACE(static_cast<int>(text[1]));
        std::string error;
        EXPECT_FALSE(writeToFileAtomically(Value::dict({{"t", text}}), dir / "keep.plist", true, &error));
        EXPECT_NE(error.find("control character"), std::string::npos) << error;
        EXPECT_FALSE(writeToFileAtomically(Value::dict({{text, "key"}}), dir / "keep.plist", true));
        EXPECT_EQ(readFile(dir / "keep.plist"), "old");
        const Value list = Value::array({text});
        // The same text goes through the binary form unchanged, because there the length is stored
        // and no character needs escaping.
        EXPECT_EQ(readPlist(written(list, NSPropertyListFormat::Binary)), list);
    }
    // Tab, line feed and carriage return are the three control characters XML 1.0 permits. XML
    // readers turn a raw carriage return into a line feed, so the equality also shows that it is
    // not lost on the way.
    const Value allowed = Value::array({"tab\tline\ncarriage\r"});
    EXPECT_EQ(readPlist(written(allowed, NSPropertyListFormat::XML)), allowed);
}

// Bytes that are not UTF-8 (from outside) would make a file that reads back
// as other text: an XML file, or a binary one whose text objects are ASCII or
// UTF-16. Both forms refuse them, keys too, and leave the stored file alone.
TEST(PropertyList, TextsThatAreNotUTF8AreRefusedInEitherForm) {
    TemporaryFolder dir;
    writeFile(dir / "keep.plist", "old");
    const std::string damaged = "neste" + std::string(25, '\xde') + "d";
    // In order: a byte that UTF-8 never uses, a three-byte character cut after two, half of a
    // surrogate pair (U+D83D), a slash in an overlong form, U+110000 just past the last code
    // point, and lead bytes with no continuation.
    for (const std::string& text : {std::string("a\xffz"), std::string("cut \xe6\x9e"), std::string("\xed\xa0\xbd"),
                                    std::string("\xc0\xaf"), std::string("\xf4\x90\x80\x80"), damaged}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(writeToFileAtomically(Value::dict({{"t", text}}), dir / "keep.plist", true));
        EXPECT_EQ(readFile(dir / "keep.plist"), "old");
        for (const auto format : {NSPropertyListFormat::XML, NSPropertyListFormat::Binary}) {
            SCOPED_TRACE(format == NSPropertyListFormat::XML ? "XML" : "binary");
            std::string error;
            EXPECT_FALSE(NSPropertyListSerialization::dataWithPropertyList(Value::array({text}), format, &error));
            EXPECT_NE(error.find("not UTF-8"), std::string::npos) << error;
            EXPECT_FALSE(NSPropertyListSerialization::dataWithPropertyList(Value::dict({{text, "v"}}), format));
        }
    }
    for (const auto format : {NSPropertyListFormat::XML, NSPropertyListFormat::Binary}) {
        // Valid neighbours of the refused texts: a four-byte character, which takes a surrogate
        // pair in UTF-16, and \xde followed by a proper continuation byte. The literal is split so
        // that the d does not join the escape.
        const Value utf8 = Value::array({"林夏 \xf0\x9f\x8e\xa4", "neste\xde\x9e"
                                                                  "d"});
        EXPECT_EQ(readPlist(written(utf8, format)), utf8);
    }
}

TEST(PropertyList, DamagedBinaryStructuresAreRefused) {
    // \xA1\x00 is an array whose one element is object 0, itself. \x5F\x10\xF0 announces a text of
    // 240 bytes where 3 follow. \xD1\x01\x01 uses object 1, the integer 5, as key and value at
    // once.
    const std::pair<const char*, std::string> cases[] = {
        {"an array that holds itself", binaryPropertyList({"\xA1\x00"})},
        {"a reference past the objects", binaryPropertyList({"\xA1\x07"})},
        {"a text longer than the file", binaryPropertyList({"\x5F\x10\xF0"
                                                            "abc"})},
        {"a key that is no text", binaryPropertyList({"\xD1\x01\x01", "\x10\x05"})},
        {"a plain null", binaryPropertyList({std::string(1, '\0')})},
        {"arrays sharing arrays 2^40 times over",
         [] {
             std::vector<std::string> objects;
             // Object i - 1 is an array that refers twice to object i, ending at object 40, the
             // integer 1. The file holds 41 small objects, but a reader that expands each
             // reference would build 2^40 leaves.
             for (char i = 1; i <= 40; ++i) objects.push_back(std::string("\xA2") + i + i);
             objects.push_back("\x10\x01");
             return binaryPropertyList(objects);
         }()},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(readPlist(bytes, &error));
        EXPECT_FALSE(error.empty());
    }
}
