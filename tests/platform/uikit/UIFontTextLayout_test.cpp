// Text measuring and layout in fixed-metric mode (each character advances
// half the font size), so the figures do not depend on the font file; and
// one look at the real CJK font's metrics.
#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIFontTextLayout.h"
#include "platform/uikit/UILabel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class FixedMetrics : public ::testing::Test {
protected:
    void SetUp() override { UIFont::setFixedMetrics(0.5); }
    void TearDown() override { UIFont::setFixedMetrics(std::nullopt); }
};

std::string lineText(const UITextLayoutLine& line) {
    std::u32string s;
    for (const auto& g : line.glyphs) s.push_back(g.character);
    std::string out;
    for (char32_t c : s) {
        if (c == 0x2026) out += "…";
        else if (c < 0x80) out.push_back(static_cast<char>(c));
        else out += "#";  // a CJK character
    }
    return out;
}

TEST_F(FixedMetrics, FontMetricsAndSingleLineSizes) {
    auto font = UIFont::systemFontOfSize(20);
    EXPECT_EQ(font->ascender(), 16);
    EXPECT_EQ(font->descender(), -4);
    EXPECT_EQ(font->lineHeight(), 20);
    struct Case {
        const char* text;
        CGSize size;
    };
    const Case cases[] = {
        {"abcd", {40, 20}},
        {"中文字", {30, 20}},
        {"", {0, 0}},
        {"two\nlines", {50, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sizeWithFont(c.text, font), c.size);
    }
    // An unknown name, such as the application's own font, is the system font.
    auto fallback = UIFont::fontWithNameSize("FZLanTingHeiS-R-GB", 12);
    EXPECT_EQ(fallback->fontName(), kUISystemFontName);
    EXPECT_EQ(fallback->pointSize(), 12);
    EXPECT_TRUE(UIFont::fontWithNameSize("Helvetica-Bold", 12)->isBold());
}

TEST_F(FixedMetrics, WrappingBreaksAtSpacesAndBetweenCJKCharacters) {
    auto font = UIFont::systemFontOfSize(10);  // 5 points a character
    struct Case {
        const char* text;
        CGFloat width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"hello world", 30, {"hello ", "world"}}, {"abcdefghij", 25, {"abcde", "fghij"}},  // no space: by character
        {"中文中文中文", 20, {"####", "##"}},     {"ab 中文中文", 30, {"ab ###", "#"}},
        {"a\n\nb", 100, {"a", "", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        NSTextAttributes a;
        a.font = font;
        auto layout = UITextLayoutMake(NSAttributedString(c.text, a), c.width, 0, NSLineBreakByWordWrapping, font);
        std::vector<std::string> lines;
        for (const auto& l : layout.lines) lines.push_back(lineText(l));
        EXPECT_EQ(lines, c.lines);
        EXPECT_LE(layout.size.width, c.width);
    }
    // Multi-line measuring: lines are a line height apart, plus the spacing.
    auto paragraph = std::make_shared<NSParagraphStyle>();
    paragraph->lineSpacing = 3;
    NSTextAttributes spaced{font, nullptr, paragraph};
    EXPECT_EQ(boundingRectWithSize("hello world", {30, 1000}, NSStringDrawingUsesLineFragmentOrigin, spaced).size,
              CGSizeMake(25, 23));
    EXPECT_EQ(boundingRectWithSize("hello world", {30, 1000}, 0, spaced).size, CGSizeMake(55, 10));
    EXPECT_EQ(sizeWithFontConstrainedToSize("hello world again", font, {30, 25}), CGSizeMake(25, 20));
}

TEST_F(FixedMetrics, LabelsTruncateFitAndShrink) {
    auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 50, 20));
    label->setFont(UIFont::systemFontOfSize(10));
    label->setText("abcdefghijklmnop");
    // One line, tail truncation: as many characters as fit with the ellipsis.
    auto layout = label->currentLayout();
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(lineText(layout.lines[0]), "abcdefghi…");
    EXPECT_TRUE(layout.truncated);

    // sizeToFit measures the whole text, wrapping only multi-line labels.
    label->sizeToFit();
    EXPECT_EQ(label->frame().size, CGSizeMake(80, 10));
    label->setNumberOfLines(0);
    EXPECT_EQ(label->sizeThatFits({30, 0}), CGSizeMake(30, 30));
    label->setNumberOfLines(2);
    label->setFrame(CGRectMake(0, 0, 30, 100));
    layout = label->currentLayout();
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(lineText(layout.lines[1]), "ghijk…");

    // Attributed text with its own font and line spacing.
    auto paragraph = std::make_shared<NSParagraphStyle>();
    paragraph->lineSpacing = 4;
    NSMutableAttributedString text("ab cd", NSTextAttributes{UIFont::systemFontOfSize(20), nullptr, paragraph});
    label->setAttributedText(text);
    label->setNumberOfLines(0);
    EXPECT_EQ(label->sizeThatFits({40, 0}), CGSizeMake(20, 44));

    // Shrinking to fit, down to the minimum scale.
    auto title = std::make_shared<UILabel>(CGRectMake(0, 0, 40, 20));
    title->setFont(UIFont::systemFontOfSize(20));
    title->setText("abcdefgh");  // 80 points at 20
    title->setAdjustsFontSizeToFitWidth(true);
    EXPECT_EQ(title->drawnPointSize(), 20);  // nothing to shrink without a minimum
    title->setMinimumScaleFactor(0.25);
    EXPECT_EQ(title->drawnPointSize(), 10);
    title->setMinimumScaleFactor(0.75);
    EXPECT_EQ(title->drawnPointSize(), 15);
}

TEST_F(FixedMetrics, AttributedRunsSplitAndMerge) {
    NSMutableAttributedString s("你好world");
    auto big = UIFont::systemFontOfSize(30);
    s.addAttributes(NSTextAttributes{big, nullptr, nullptr}, {1, 3});
    ASSERT_EQ(s.runs().size(), 3u);
    EXPECT_EQ(s.runs()[1].range, (NSRange{1, 3}));
    EXPECT_EQ(s.attributesAtIndex(2).font, big);
    EXPECT_EQ(s.attributesAtIndex(5).font, nullptr);
    s.addAttributes(NSTextAttributes{big, nullptr, nullptr}, {0, 7});
    EXPECT_EQ(s.runs().size(), 1u);
    s.addAttributes(NSTextAttributes{big, nullptr, nullptr}, {5, 10});  // cut to the text
    EXPECT_EQ(s.length(), 7u);
    s.replaceCharactersInRange({0, 2}, "hi");
    EXPECT_EQ(s.string(), "hiworld");
    EXPECT_EQ(s.runs().back().range.location + s.runs().back().range.length, 7u);
    // One line of mixed sizes is as tall as its tallest font.
    EXPECT_EQ(s.boundingRectWithSize({1000, 1000}, NSStringDrawingUsesLineFragmentOrigin).size, CGSizeMake(105, 30));
}

TEST_F(FixedMetrics, ButtonsLayOutImageAndTitleAsAGroup) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(0, 0, 100, 40));
    button->titleLabel()->setFont(UIFont::systemFontOfSize(10));
    button->setTitleForState("abcd", UIControlStateNormal);  // 20 x 10
    button->setTitleForState("on", UIControlStateSelected);
    button->layoutSubviews();
    EXPECT_EQ(button->titleLabel()->frame(), CGRectMake(40, 15, 20, 10));
    button->setContentHorizontalAlignment(UIControlContentHorizontalAlignmentLeft);
    button->setContentEdgeInsets(UIEdgeInsetsMake(0, 5, 0, 0));
    button->setTitleEdgeInsets(UIEdgeInsetsMake(0, 10, 0, -10));
    button->layoutSubviews();
    EXPECT_EQ(button->titleLabel()->frame(), CGRectMake(15, 15, 20, 10));
    EXPECT_EQ(button->sizeThatFits({0, 0}), CGSizeMake(25, 10));
    button->setSelected(true);
    EXPECT_EQ(button->titleLabel()->text(), "on");
    button->setHighlighted(true);  // highlighted and selected falls back to selected
    EXPECT_EQ(button->currentTitle(), "on");
    EXPECT_EQ(button->titleForState(UIControlStateDisabled), "abcd");
}

TEST(RealFontMetrics, TheCJKFontMeasuresItsOwnAdvances) {
    auto font = UIFont::systemFontOfSize(20);
    // WenQuanYi Micro Hei: CJK characters are one em wide, Latin narrower.
    EXPECT_DOUBLE_EQ(font->advanceOfCharacter(U'中'), 20);
    EXPECT_GT(font->advanceOfCharacter(U'A'), 5);
    EXPECT_LT(font->advanceOfCharacter(U'A'), 20);
    EXPECT_GT(font->ascender(), 15);
    EXPECT_LT(font->descender(), 0);
    EXPECT_NEAR(font->lineHeight(), font->ascender() - font->descender(), 1e-9);
    EXPECT_EQ(UIFont::familyNames().front(), "WenQuanYi Micro Hei");
}

}  // namespace
