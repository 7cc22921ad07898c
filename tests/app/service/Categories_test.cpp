// The array, dictionary, text, data, colour and font helpers.

#include "app/service/DataCoding.h"
#include "app/service/UIKitCategories.h"
#include "app/service/VornDictionary.h"
#include "app/service/VornNSArray.h"
#include "app/service/VornString.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"
#include "tests/app/service/AppServiceTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Pairs inputs with the exact value, text, bytes or colour each helper must give back, mostly in
// small tables walked by a loop. Download is the typed counterpart of the dictionary records, so
// look-up and removal run on both shapes and match through videocode. The font and screen tests
// first set the fixed metrics or the screen kind, because their expected numbers are derived from
// those settings.
struct Download {  // a record keyed by video code, as the download lists keep them
    std::string videocode;
};

TEST(ArrayHelpers, AccessOrderAndLookUps) {
    // The list mixes a whole number, a text and a fraction, so the look-up has to compare values
    // of different types.
    const Value list = Value::array({1, "two", 3.5});
    EXPECT_TRUE(VornNSArray::isObjectHere(list, Value("two")));
    EXPECT_FALSE(VornNSArray::isObjectHere(list, Value("three")));
    // Index 3 is one past the end of three elements and gives null instead of failing; index 2 is
    // the last valid one.
    EXPECT_TRUE(VornNSArray::objectOrNilAtIndex(list, 3).isNull());
    EXPECT_EQ(VornNSArray::objectOrNilAtIndex(list, 2), Value(3.5));
    // An empty array still counts as available. The dictionary helper differs: it turns an empty
    // dictionary down.
    EXPECT_TRUE(VornNSArray::isAvailableNSArray(Value::array()));
    EXPECT_FALSE(VornNSArray::isAvailableNSArray(Value::dict()));

    // Odd, even, single and empty lengths: with three elements the middle one stays put, with none
    // there is nothing to swap.
    const std::pair<Value, Value> reversals[] = {
        {Value::array({1, 2, 3}), Value::array({3, 2, 1})},
        {Value::array({1, 2}), Value::array({2, 1})},
        {Value::array({1}), Value::array({1})},
        {Value::array(), Value::array()},
    };
    // The pair is bound by copy, not by reference, because reverse changes its argument in place
    // and the table is const.
    for (auto [array, reversed] : reversals) {
        VornNSArray::reverse(array);
        EXPECT_EQ(array, reversed);
    }
    // Go by the result, not the name: the order is ascending. Texts are placed by their number, so
    // "10" comes after "2.5", where plain text order would put it before.
    EXPECT_EQ(VornNSArray::sortDesc(Value::array({"2.5", 1, "10", 0.5})), Value::array({0.5, 1, "2.5", "10"}));
    Value grown = Value::array();
    // A null is dropped rather than stored, so the array holds just the "x" added next.
    VornNSArray::addObjectOrNil(grown, Value());
    VornNSArray::addObjectOrNil(grown, Value("x"));
    EXPECT_EQ(grown, Value::array({"x"}));

    // Each row is matched with the keys by position. The row with one value for two keys and the
    // entry that is no array are left out whole, so four entries give two records.
    const Value rows = VornNSArray::arrayWithAllValuesKeyForValue(
        Value::array({Value::array({"1", "a"}), Value::array({"2"}), Value("x"), Value::array({"3", "c"})}),
        Value::array({"id", "name"}));
    EXPECT_EQ(rows,
              Value::array({Value::dict({{"id", "1"}, {"name", "a"}}), Value::dict({{"id", "3"}, {"name", "c"}})}));
    // Null rows and null keys give an empty array, not null, so the result can be walked without a
    // check.
    EXPECT_EQ(VornNSArray::arrayWithAllValuesKeyForValue(Value(), Value()), Value::array());

    // The second entry has no videocode, so the look-up has to cope with records that lack the
    // field.
    const Value held = Value::array({Value::dict({{"videocode", "v1"}}), Value::dict({{"videoname", "no code"}})});
    EXPECT_TRUE(VornNSArray::isHoldObjectHere(held, "v1"));
    EXPECT_FALSE(VornNSArray::isHoldObjectHere(held, ""));
    // The typed form takes a vector of shared pointers and compares the videocode member of each
    // record.
    const std::vector<std::shared_ptr<Download>> records = {std::make_shared<Download>(Download{"v2"})};
    EXPECT_TRUE(VornNSArray::isHoldObjectHere(records, "v2"));
    EXPECT_FALSE(VornNSArray::isHoldObjectHere(records, "v1"));
}

TEST(DictionaryHelpers, DisplayTextsPositionsAndRecords) {
    const Value dictionary =
        Value::dict({{"n", 12}, {"space", " "}, {"null", Value()}, {"text", "x"}, {"list", Value::array({1})}});
    // A number is shown as its text; a lone space, a null and a missing key all show as the same
    // blank. A list is not turned into text but handed back as it is.
    const std::pair<const char*, Value> shown[] = {{"n", Value("12")},   {"space", Value("")},
                                                   {"null", Value("")},  {"missing", Value("")},
                                                   {"text", Value("x")}, {"list", Value::array({1})}};
    for (const auto& [key, text] : shown) EXPECT_EQ(VornDictionary::objectByKey(dictionary, key), text) << key;
    EXPECT_EQ(VornDictionary::size(dictionary), 5u);
    // Positions follow the order of insertion. Sorted by name, index 1 would be "n" instead of
    // "space".
    EXPECT_EQ(VornDictionary::getKeyAtIndex(dictionary, 1), "space");
    EXPECT_EQ(VornDictionary::objectAtIndex(dictionary, 3), Value("x"));
    EXPECT_TRUE(VornDictionary::objectAtIndex(dictionary, 9).isNull());
    EXPECT_TRUE(VornDictionary::isAvailableNSDictionary(dictionary));
    EXPECT_FALSE(VornDictionary::isAvailableNSDictionary(Value::dict()));

    // The capture has to exist before the get. Asking for "a" logs the password entry too, not
    // just the key asked for, which is why the masking matters even on an unrelated read.
    LogCapture log;
    EXPECT_EQ(VornDictionary::get(Value::dict({{"password", "hunter22"}, {"a", 1}}), "a"), Value(1));
    ASSERT_EQ(log.DebugLogLines().size(), 1u);
    EXPECT_NE(log.DebugLogLines()[0].find("Key: password for value: ******"), std::string::npos)
        << log.DebugLogLines()[0];

    // Two records with one code: only the first goes.
    Value downloads = Value::dict({{"k1", Value::dict({{"videocode", "v"}})},
                                   {"k2", Value::dict({{"videocode", "v"}})},
                                   {"k3", Value::dict({{"videocode", "w"}})}});
    // The record carries no dictionary key, so it is found by its code: k1 matches first and goes,
    // k2 and k3 stay in their order.
    const Value record = Value::dict({{"videocode", "v"}});
    EXPECT_TRUE(VornDictionary::visibleObject(downloads, record));
    VornDictionary::removeObject(downloads, record);
    EXPECT_EQ(downloads.allKeys(), (std::vector<std::string>{"k2", "k3"}));

    // The typed collection keeps its order, so "first" has a meaning here as well. The Download
    // passed in is a new object, so the match rests on the code and not on the pointer.
    VornDictionary::RecordsByKey<Download> byKey = {{"a", std::make_shared<Download>(Download{"v"})},
                                                    {"b", std::make_shared<Download>(Download{"v"})}};
    EXPECT_TRUE(VornDictionary::visibleObject(byKey, Download{"v"}));
    VornDictionary::removeObject(byKey, Download{"v"});
    ASSERT_EQ(byKey.size(), 1u);
    EXPECT_EQ(byKey[0].first, "b");
}

TEST(TextHelpers, EncodingsDigestsAndPatterns) {
    // Each character becomes a syllable without tone marks, with a space between them; Latin
    // letters pass through unchanged.
    EXPECT_EQ(VornString::chineseCharactersTurnEnglish("中国"), "zhong guo");
    EXPECT_EQ(VornString::chineseCharactersTurnEnglish("abc"), "abc");
    EXPECT_EQ(VornString::stringByTrim(" \n 中 \t"), "中");
    EXPECT_FALSE(VornString::containsString("abc", ""));
    EXPECT_TRUE(VornString::containsString("abc", "bc"));
    EXPECT_EQ(VornString::md5String("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // The character is three bytes in UTF-8, E4 B8 AD, which fill exactly four Base64 characters,
    // so no padding follows.
    EXPECT_EQ(VornString::base64Encoding("中"), "5Lit");
    EXPECT_EQ(VornString::stringWithBase64Encoding("5Lit"), "中");
    EXPECT_EQ(VornString::stringWithBase64Encoding("@@@@"), std::nullopt);
    EXPECT_EQ(VornString::stringWithBase64Encoding("/w=="), std::nullopt);  // a lone 0xFF is no text

    // This reader is lenient: an unpaired last character is dropped, and a pair without
    // hexadecimal digits counts as a zero byte. DataCoding::dataFromHexString, by contrast,
    // refuses an odd number of digits.
    EXPECT_EQ(VornString::hexToBytes("0a1Bz"), (Value::Bytes{0x0A, 0x1B}));
    EXPECT_EQ(VornString::hexToBytes("zz11"), (Value::Bytes{0x00, 0x11}));
    EXPECT_EQ(VornString::hexToBytes("a"), Value::Bytes{});
    // Bytes are written as two lower-case digits with the leading zero kept, so 0x0A is "0a" and
    // not "a".
    EXPECT_EQ(VornString::stringFromByte(0x0A), "0a");
    EXPECT_EQ(VornString::hexStringfromData({0x00, 0xFF}), "00ff");

    // Reserved characters are escaped too, and a space becomes %20, not a plus sign. The Chinese
    // character is escaped byte by byte.
    EXPECT_EQ(VornString::URLEncodedString("a b!*'();:@&=+$,/?%#[]中"),
              "a%20b%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D%E4%B8%AD");
    // A plus sign stays a plus sign, which fits the encoder's %20 for a space. A malformed escape
    // makes the whole result empty-handed (nullopt), not partly decoded.
    EXPECT_EQ(VornString::URLDecodedString("%E4%B8%AD+"), "中+");
    EXPECT_EQ(VornString::URLDecodedString("%zz"), std::nullopt);

    // The refused numbers fail for different reasons: the prefix 145 is not accepted, the next has
    // ten digits instead of eleven, and the last does not start with 1.
    const std::pair<const char*, bool> mobiles[] = {{"13912345678", true}, {"15012345678", true},
                                                    {"18812345678", true}, {"14512345678", false},
                                                    {"1391234567", false}, {"23912345678", false}};
    for (const auto& [number, valid] : mobiles) EXPECT_EQ(VornString::isMobileNumber(number), valid) << number;

    TemporaryFolder folder;
    const std::string file = folder.path() + "/f";
    // The unnamed stream is closed at the end of the statement, so all 20000 bytes are written
    // before the file is hashed.
    std::ofstream(file, std::ios::binary) << std::string(20000, 'x');
    EXPECT_EQ(VornString::getFileMD5WithPath(file), VornString::md5String(std::string(20000, 'x')));
    EXPECT_EQ(VornString::getFileMD5WithPath(folder.path() + "/missing"), std::nullopt);
    // A folder exists but has no content to hash, so it gives nothing, just like a missing file.
    EXPECT_EQ(VornString::getFileMD5WithPath(folder.path()), std::nullopt);
}

TEST(TextHelpers, ParagraphHeightInTheSystemFont) {
    UIFont::setFixedMetrics(0.5);  // every character 8.5 points wide, lines 17 high
    // Three characters take 3 * 8.5 = 25.5 points, well within 300, so the height is one line.
    EXPECT_EQ(VornString::calculateHeightWithWidth("abc", 300), 17);
    // At 40 points a line holds four characters (34 points), so no two of the words fit side by
    // side. The check asks for at least three lines, 51 points.
    EXPECT_GE(VornString::calculateHeightWithWidth("abc def ghi jkl", 40), 3 * 17);
    // The metrics are shared by later tests, so the fixed ones are taken off again.
    UIFont::setFixedMetrics(std::nullopt);
}

TEST(DataHelpers, Base64AndHexadecimal) {
    EXPECT_EQ(DataCoding::base64Encoding({}), "");
    EXPECT_EQ(DataCoding::base64Encoding({'A', 'B'}), "QUI=");
    // Surplus padding after a complete group is tolerated. A single character holds only six bits,
    // too few for a byte, and "!" is outside the alphabet, so both give nothing.
    const std::pair<const char*, std::optional<Value::Bytes>> decodings[] = {
        {"QQ==", Value::Bytes{'A'}},
        {"QUI=", Value::Bytes{'A', 'B'}},
        {"QUJD", Value::Bytes{'A', 'B', 'C'}},
        {"QUJD==", Value::Bytes{'A', 'B', 'C'}},
        {"Q", std::nullopt},
        {"Q!==", std::nullopt},
    };
    for (const auto& [text, bytes] : decodings) EXPECT_EQ(DataCoding::dataWithBase64Encoding(text), bytes) << text;
    EXPECT_EQ(DataCoding::md5String({'a', 'b', 'c'}), "900150983cd24fb0d6963f7d28e17f72");

    // Letters count on past F up to Z = 35, in either case; 255 marks a character that is no
    // digit.
    const std::pair<char, unsigned> digits[] = {{'0', 0},  {'9', 9},  {'A', 10}, {'Z', 35},
                                                {'a', 10}, {'z', 35}, {'-', 255}};
    for (const auto& [c, value] : digits) EXPECT_EQ(DataCoding::numFromChar(c), value) << c;
    // The space between the pairs is skipped; three digits cannot form whole bytes and are
    // refused.
    EXPECT_EQ(DataCoding::dataFromHexString("0a 1B"), (Value::Bytes{0x0A, 0x1B}));
    EXPECT_EQ(DataCoding::dataFromHexString("abc"), std::nullopt);
}

TEST(ColourAndFontHelpers, HexColoursScaledFontsAndFrames) {
    struct Case {
        const char* text;
        std::optional<std::array<double, 4>> rgba;
    };
    // Short forms are not doubled: in "F80" the red digit F gives 15/255, not 1. Four and eight
    // digits carry alpha last, otherwise it is 1. Outer spaces, "#" and "0x" are ignored.
    const Case cases[] = {
        {"#FF8800", std::array<double, 4>{1, 136 / 255.0, 0, 1}},
        {"F80", std::array<double, 4>{15 / 255.0, 8 / 255.0, 0, 1}},
        {" 0xff880080 ", std::array<double, 4>{1, 136 / 255.0, 0, 128 / 255.0}},
        {"f80c", std::array<double, 4>{15 / 255.0, 8 / 255.0, 0, 12 / 255.0}},
        {"12345", std::nullopt},
        {"#GGGGGG", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto color = VornColor::colorWithHexString(c.text);
        // Stops the test when colour and expectation disagree, so the reads of c.rgba below happen
        // only where it holds a value.
        ASSERT_EQ(color != nullptr, c.rgba.has_value()) << c.text;
        if (!color) continue;
        EXPECT_NEAR(color->red(), (*c.rgba)[0], 1e-9) << c.text;
        EXPECT_NEAR(color->green(), (*c.rgba)[1], 1e-9) << c.text;
        EXPECT_NEAR(color->blue(), (*c.rgba)[2], 1e-9) << c.text;
        EXPECT_NEAR(color->alpha(), (*c.rgba)[3], 1e-9) << c.text;
    }
    EXPECT_EQ(VornColor::imageWithColor(UIColor::redColor())->size(), CGSizeMake(1, 1));

    // The screen kind comes first because font sizes scale with the screen width over 320: on the
    // 375-point phone, size 11 becomes 12.890625 and 16 becomes 18.75.
    UIScreen::setMainScreenKind(UIScreenKind::iPhone6);
    EXPECT_DOUBLE_EQ(TextFont::fontNameSize("FZLanTingHeiS-R-GB", 11)->pointSize(), 11 * 375 / 320.0);
    EXPECT_DOUBLE_EQ(TextFont::fontNameSize("", 16)->pointSize(), 16 * 375 / 320.0);

    // The frame starts at (10, 20) and measures 30 by 40, so maxX is 10 + 30, maxY is 20 + 40 and
    // centerY is 20 + 40 / 2.
    auto view = std::make_shared<UIView>(CGRectMake(10, 20, 30, 40));
    EXPECT_EQ(VornView::x(view), 10);
    EXPECT_EQ(VornView::maxX(view), 40);
    EXPECT_EQ(VornView::maxY(view), 60);
    EXPECT_EQ(VornView::centerY(view), 40);
    EXPECT_EQ(VornView::height(view), 40);
}

}  // namespace
