/*
 * Keeps a UTF-8 text together with attribute runs counted in UTF-16 units, and edits both in step.
 * The runs lie in order, without gaps, and cover the text; an empty text has none. Edits build new
 * run lists or extend the present one, then finish in mergeAdjacentRuns, which joins equal
 * neighbours. Lengths and byte positions come from NSString, and measuring is left to
 * UITextLayoutMake.
 */
#include "platform/uikit/NSAttributedString.h"

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIFontTextLayout.h"

#include <algorithm>
#include <cstdio>

namespace {

// Compares by content, not by pointer: fonts by name and size, styles by their three fields. A
// missing font or style equals only another missing one, since absent means the label's own
// applies.
bool sameAttributes(const NSTextAttributes& a, const NSTextAttributes& b) {
    auto sameFont = [](const std::shared_ptr<UIFont>& x, const std::shared_ptr<UIFont>& y) {
        if (!x || !y) return x == y;
        return x->fontName() == y->fontName() && x->pointSize() == y->pointSize();
    };
    auto sameStyle = [](const std::shared_ptr<NSParagraphStyle>& x, const std::shared_ptr<NSParagraphStyle>& y) {
        if (!x || !y) return x == y;
        return x->lineSpacing == y->lineSpacing && x->alignment == y->alignment && x->lineBreakMode == y->lineBreakMode;
    };
    return sameFont(a.font, b.font) && UIColorEqual(a.foregroundColor, b.foregroundColor) &&
           sameStyle(a.paragraphStyle, b.paragraphStyle);
}

}  // namespace

// Makes a new object on each call, because the fields are public and a shared one would carry a
// caller's changes to others.
std::shared_ptr<NSParagraphStyle> NSParagraphStyle::defaultParagraphStyle() {
    return std::make_shared<NSParagraphStyle>();
}

NSAttributedString::NSAttributedString(std::string text, NSTextAttributes attributes) : text_(std::move(text)) {
    // Measures the member, as the parameter has already been moved from.
    std::size_t n = NSString::length(text_);
    if (n > 0) runs_.push_back({{0, n}, std::move(attributes)});
}

std::size_t NSAttributedString::length() const { return NSString::length(text_); }

// Ranges are half-open: with runs {0, 3} and {3, 2}, index 3 belongs to the second.
NSTextAttributes NSAttributedString::attributesAtIndex(std::size_t index) const {
    for (const auto& run : runs_)
        if (index >= run.range.location && index < run.range.location + run.range.length) return run.attributes;
    return {};
}

bool NSAttributedString::isEqualToAttributedString(const NSAttributedString& other) const {
    // Runs are compared one by one, so the same look split at different places counts as
    // different. Merging after edits keeps such splits from arising there.
    if (text_ != other.text_ || runs_.size() != other.runs_.size()) return false;
    for (std::size_t i = 0; i < runs_.size(); ++i)
        if (!(runs_[i].range == other.runs_[i].range) ||
            !sameAttributes(runs_[i].attributes, other.runs_[i].attributes))
            return false;
    return true;
}

CGRect NSAttributedString::boundingRectWithSize(CGSize size, unsigned options) const {
    // Without this option, size plays no part: the layout gets 0 for the width and 1 in place of 0
    // for the next argument.
    bool multiLine = (options & NSStringDrawingUsesLineFragmentOrigin) != 0;
    UITextLayout layout =
        UITextLayoutMake(*this, multiLine ? size.width : 0, multiLine ? 0 : 1, NSLineBreakByWordWrapping, nullptr);
    CGSize s = layout.size;
    // Cuts the height to the limit, so 60 in 40 answers 40; a limit of 0 or less means none.
    if (multiLine && size.height > 0 && s.height > size.height) s.height = size.height;
    return {{0, 0}, s};
}

void NSMutableAttributedString::addAttributes(const NSTextAttributes& attributes, NSRange range) {
    applyToRange(range, attributes, true);
}

void NSMutableAttributedString::setAttributes(const NSTextAttributes& attributes, NSRange range) {
    applyToRange(range, attributes, false);
}

// Shared by add and set: with merge, unset fields keep the run's value; without it, they are
// cleared.
void NSMutableAttributedString::applyToRange(NSRange range, const NSTextAttributes& attributes, bool merge) {
    std::size_t n = length();
    // Written as a subtraction because location + length could wrap around. The first test keeps n
    // - location from wrapping too. With 10 units, {8, 5} is cut to {8, 2}.
    if (range.location > n || range.length > n - range.location) {
        std::fprintf(stderr, "NSMutableAttributedString: range {%zu, %zu} past the end (%zu)\n", range.location,
                     range.length, n);
        if (range.location > n) return;
        range.length = n - range.location;
    }
    if (range.length == 0) return;
    std::size_t start = range.location, end = range.location + range.length;
    std::vector<NSAttributedRun> out;
    // Splits each run at the range's borders: a run {0, 10} with range {3, 4} becomes {0, 3}, {3,
    // 4} and {7, 3}. Runs wholly outside pass through unchanged.
    for (const auto& run : runs_) {
        std::size_t rs = run.range.location, re = rs + run.range.length;
        // The part before, inside and after the range.
        if (rs < start) out.push_back({{rs, std::min(re, start) - rs}, run.attributes});
        std::size_t is = std::max(rs, start), ie = std::min(re, end);
        if (is < ie) {
            NSTextAttributes a = merge ? run.attributes : NSTextAttributes{};
            if (attributes.font || !merge) a.font = attributes.font;
            if (attributes.foregroundColor || !merge) a.foregroundColor = attributes.foregroundColor;
            if (attributes.paragraphStyle || !merge) a.paragraphStyle = attributes.paragraphStyle;
            out.push_back({{is, ie - is}, a});
        }
        if (re > end) {
            std::size_t as = std::max(rs, end);
            out.push_back({{as, re - as}, run.attributes});
        }
    }
    runs_ = std::move(out);
    mergeAdjacentRuns();
}

void NSMutableAttributedString::mergeAdjacentRuns() {
    std::vector<NSAttributedRun> out;
    for (auto& run : runs_) {
        if (run.range.length == 0) continue;
        // Adding the length is enough because the runs follow one another without gaps.
        if (!out.empty() && sameAttributes(out.back().attributes, run.attributes))
            out.back().range.length += run.range.length;
        else out.push_back(run);
    }
    runs_ = std::move(out);
}

void NSMutableAttributedString::appendAttributedString(const NSAttributedString& other) {
    // Taken before the text grows, in UTF-16 units, to shift the added runs: after 5 units, {0, 3}
    // becomes {5, 3}.
    std::size_t offset = length();
    text_ += other.string();
    for (auto run : other.runs()) {
        run.range.location += offset;
        runs_.push_back(run);
    }
    mergeAdjacentRuns();
}

void NSMutableAttributedString::replaceCharactersInRange(NSRange range, const std::string& text) {
    // The text is cut by bytes and the runs by UTF-16 units, as the two differ: "é" is two bytes
    // but one unit. If the range has no byte equivalent, nothing changes.
    auto bytes = NSString::byteRangeForRange(text_, range);
    if (!bytes) {
        std::fprintf(stderr, "NSMutableAttributedString: cannot replace range {%zu, %zu}\n", range.location,
                     range.length);
        return;
    }
    // The new text takes the attributes of the first replaced character (or
    // of the one before an insertion).
    NSTextAttributes attributes =
        attributesAtIndex(range.length > 0 || range.location == 0 ? range.location : range.location - 1);
    // A scratch copy, so the old text and runs stay readable until both new ones are complete.
    NSMutableAttributedString result;
    result.text_ = text_.substr(0, bytes->offset);
    std::size_t insertedLength = NSString::length(text);
    std::size_t end = range.location + range.length;
    for (const auto& run : runs_) {
        std::size_t rs = run.range.location, re = rs + run.range.length;
        if (rs < range.location) result.runs_.push_back({{rs, std::min(re, range.location) - rs}, run.attributes});
    }
    if (insertedLength > 0) result.runs_.push_back({{range.location, insertedLength}, attributes});
    // A second pass, so that the inserted run stands between the parts before and after it. A run
    // around the range gives a piece in both passes.
    for (const auto& run : runs_) {
        std::size_t rs = run.range.location, re = rs + run.range.length;
        if (re > end) {
            std::size_t as = std::max(rs, end);
            // Subtracting first cannot wrap, as the start is at least the range's end. Replacing
            // {3, 4} in a run {0, 10} with 2 units moves the rest from 7 to 5, giving {5, 3}.
            result.runs_.push_back({{as - range.length + insertedLength, re - as}, run.attributes});
        }
    }
    result.text_ += text + text_.substr(bytes->offset + bytes->length);
    text_ = std::move(result.text_);
    runs_ = std::move(result.runs_);
    mergeAdjacentRuns();
}
