#include "platform/foundation/PropertyList.h"

#include "FoundationTestSupport.h"

#include <gtest/gtest.h>

namespace {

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

void expectSample(const Value& v) {
    ASSERT_TRUE(v.isDictionary());
    EXPECT_EQ(v.allKeys(),
              (std::vector<std::string>{"zeta", "count", "ratio", "flag", "blob", "when", "list"}));
    EXPECT_EQ(v["zeta"].text(), "推荐");
    EXPECT_TRUE(v["count"].isInteger());
    EXPECT_EQ(v["count"].intValue(), -42);
    EXPECT_TRUE(v["ratio"].isReal());
    EXPECT_DOUBLE_EQ(v["ratio"].doubleValue(), 2.5);
    EXPECT_TRUE(v["flag"].isBool());
    EXPECT_TRUE(v["flag"].boolValue());
    EXPECT_EQ(v["blob"].bytes(), (Value::Bytes{0, 1, 2, 255}));
    EXPECT_EQ(v["when"], Value::date(1433147400));
    EXPECT_EQ(v["list"][0]["chid"].text(), "10");
    EXPECT_EQ(v["list"][1].intValue(), 7);
}

bool havePlistutil() { return std::system("plistutil -v >/dev/null 2>&1") == 0; }

} // namespace

TEST(PropertyList, ReadsXmlAndBinaryMadeByPlistutil) {
    if (!havePlistutil()) GTEST_SKIP() << "plistutil (libplist-utils) is not installed";
    TemporaryFolder dir;
    writeFile(dir / "source.xml", kXml);
    ASSERT_EQ(std::system(("plistutil -i " + (dir / "source.xml") + " -o " + (dir / "made.bin") +
                           " -f bin").c_str()), 0);
    ASSERT_EQ(std::system(("plistutil -i " + (dir / "made.bin") + " -o " + (dir / "made.xml") +
                           " -f xml").c_str()), 0);
    ASSERT_EQ(readFile(dir / "made.bin").substr(0, 8), "bplist00");

    expectSample(dictionaryWithContentsOfFile(dir / "made.bin"));
    expectSample(dictionaryWithContentsOfFile(dir / "made.xml"));
    EXPECT_TRUE(arrayWithContentsOfFile(dir / "made.xml").isNull()); // root of the other kind
}

TEST(PropertyList, WritesXmlThatPlistutilReadsBack) {
    if (!havePlistutil()) GTEST_SKIP() << "plistutil (libplist-utils) is not installed";
    TemporaryFolder dir;
    Value original = *NSPropertyListSerialization::propertyListWithData(std::string_view(kXml));
    ASSERT_TRUE(writeToFileAtomically(original, dir / "ours.plist", true));
    ASSERT_EQ(std::system(("plistutil -i " + (dir / "ours.plist") + " -o " + (dir / "theirs.bin") +
                           " -f bin").c_str()), 0);
    Value back = dictionaryWithContentsOfFile(dir / "theirs.bin");
    expectSample(back);
    EXPECT_EQ(back, original);
}

TEST(PropertyList, ArrayRootRoundTrip) {
    TemporaryFolder dir;
    Value list = Value::array({Value::dict({{"title", "a"}}), Value::dict({{"title", "b"}})});
    ASSERT_TRUE(writeToFileAtomically(list, dir / "titles.plist", true));
    EXPECT_EQ(arrayWithContentsOfFile(dir / "titles.plist"), list);
    EXPECT_TRUE(dictionaryWithContentsOfFile(dir / "titles.plist").isNull());
}

TEST(PropertyList, TruncatedOrForeignFilesReadAsNothing) {
    TemporaryFolder dir;
    Value v = Value::dict({{"a", Value::array({1, 2, 3})}, {"b", "text"}});
    std::string xml = *NSPropertyListSerialization::dataWithPropertyList(v);
    std::string bin = *NSPropertyListSerialization::dataWithPropertyList(v, NSPropertyListFormat::Binary);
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
        writeFile(dir / "cut.plist", bytes);
        EXPECT_TRUE(dictionaryWithContentsOfFile(dir / "cut.plist").isNull());
    }
    EXPECT_TRUE(dictionaryWithContentsOfFile(dir / "missing.plist").isNull());
}

TEST(PropertyList, ABinaryStringWithANulInsideIsReadNotAborted) {
    // One ASCII string object "a\0b": signature, the object, a one-entry
    // offset table, the trailer (sizes 1, one object, root 0, table at 12).
    std::string bin = std::string("bplist00") + std::string("\x53" "a\0b", 4) + std::string("\x08", 1);
    bin += std::string(6, '\0') + "\x01\x01" + std::string(7, '\0') + "\x01" + std::string(8, '\0') +
           std::string(7, '\0') + "\x0c";
    std::string error;
    std::optional<Value> value = NSPropertyListSerialization::propertyListWithData(bin, &error);
    ASSERT_TRUE(value) << error;
    EXPECT_EQ(value->stringValue().substr(0, 1), "a");
}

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
    const Value bad[] = {
        Value::dict({{"a", Value()}}),      // plists have no null
        Value::array({Value::date(4e9)}),   // beyond what the format's dates hold
        Value::dict({{"a", std::string("x\0y", 3)}}),
    };
    for (const Value& v : bad) {
        std::string error;
        EXPECT_FALSE(writeToFileAtomically(v, dir / "keep.plist", true, &error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(writeToFileAtomically(Value("a text root"), dir / "keep.plist", true));
    EXPECT_EQ(readFile(dir / "keep.plist"), "old");
}
