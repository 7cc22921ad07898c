/*
 * Turns a list of titles into fixed slots along a scrolling bar, then makes buttons from those
 * slots as the offset changes. slots_, btnArray_ and infoArray_ share one index, which is also the
 * button's tag, so they must keep the same length and order. A touch and scrollToIndex() both end
 * in tapEvent(), which updates the selection, moves the bar and then tells the delegate.
 */
#include "app/browse/TitleView.h"

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIFontTextLayout.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"

#include <algorithm>
#include <unordered_map>

// The channel screen measures every title for the bar's content width and
// the bar measures it again for its layout: the second time comes from
// here. Bounded, so that titles seen once in a while do not pile up.
CGFloat TitleView::titleWidth(const std::string& title) {
    // Keyed by the title alone, which is enough because the measuring font and size are constants.
    // If either came to vary, it would have to join the key.
    static std::unordered_map<std::string, CGFloat> measured;
    if (auto known = measured.find(title); known != measured.end()) return known->second;
    static const std::shared_ptr<UIFont> font = UIFont::fontWithNameSize(kMeasureFont, kMeasureSize);
    const CGFloat width = sizeWithFont(title, font).width;
    // Checked before inserting, so the map never exceeds the limit: with 20000 titles held, the
    // next new one empties it and becomes its only entry.
    if (measured.size() >= kMeasuredTitlesKept) measured.clear();
    measured.emplace(title, width);
    return width;
}

std::string TitleView::titleOfEntry(const Value& entry) {
    return entry.isDictionary() ? entry.objectForKey("channelname").stringValue() : entry.stringValue();
}

std::shared_ptr<TitleView>
TitleView::initWithFrameTitlesTitleSetTitleFontContentWidthContentTitle(CGRect frame, const Value& titles, CGSet,
                                                                        const std::shared_ptr<UIFont>& font,
                                                                        CGFloat contentWidth, CGFloat contentTitle) {
    auto bar = std::make_shared<TitleView>(frame);
    const CGFloat W = UIScreen::mainScreen()->bounds().size.width;
    bar->setBackgroundColor(UIColor::whiteColor());
    bar->setShowsHorizontalScrollIndicator(false);
    bar->mTotalWidth_ = static_cast<float>(contentWidth);
    bar->setContentSize(CGSizeMake(contentWidth > W ? contentWidth : W, frame.size.height));

    const CGFloat C = bar->contentSize().width;
    const long n = static_cast<long>(titles.count());
    // Spreads the space the titles leave free. With C = 320, contentTitle = 200 and three titles,
    // gap is 120 / 4 = 30: x starts at 15, each slot is its title plus 30, and the last ends at
    // 305, leaving 15 on the right too. The n + 1 also avoids dividing by zero for an empty list.
    const CGFloat gap = (C - contentTitle) / static_cast<CGFloat>(n + 1);
    bar->font_ = font;
    bar->slots_.reserve(static_cast<std::size_t>(n));
    bar->btnArray_.resize(static_cast<std::size_t>(n));
    CGFloat x = gap / 2;
    for (long i = 0; i < n; ++i) {
        std::string title = titleOfEntry(titles.objectAtIndex(static_cast<std::size_t>(i)));
        const CGFloat width = gap + titleWidth(title);
        bar->slots_.push_back({std::move(title), CGRectMake(x, 0, width, frame.size.height)});
        // Despite its key, "BtnWidth" holds the slot's left edge; moveScrolViewWithIndex() reads
        // it as a position.
        bar->infoArray_.addObject(Value::dict({{"BtnWidth", static_cast<double>(static_cast<float>(x))}}));
        x += width;
    }
    auto line = std::make_shared<UIImageView>(UIImage::imageNamed("line_recom"));
    line->setFrame(CGRectMake(0, frame.size.height - 1, bar->contentSize().width, 1));
    bar->addSubview(line);
    // Must be set before the first buttons are made, since buttonAtIndex() inserts each one below
    // this line to keep it visible on top.
    bar->line_ = line;
    bar->makeButtonsNearView();
    return bar;
}

std::shared_ptr<UIButton> TitleView::buttonAtIndex(long index) {
    if (index < 0 || index >= static_cast<long>(slots_.size())) return nullptr;
    // A reference into the array, so the assignment at the end fills the entry. It stays valid
    // because btnArray_ is sized once, at creation.
    std::shared_ptr<UIButton>& made = btnArray_[static_cast<std::size_t>(index)];
    if (made) return made;
    const Slot& slot = slots_[static_cast<std::size_t>(index)];
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(slot.frame);
    button->setTag(index);
    button->setTitleForState(slot.title, UIControlStateNormal);
    button->titleLabel()->setFont(font_);
    button->setTitleColorForState(UIColor::blackColor(), UIControlStateNormal);
    button->setTitleColorForState(UIColor::colorWithRedGreenBlueAlpha(6 / 255.0, 131 / 255.0, 240 / 255.0, 1),
                                  UIControlStateSelected);
    button->addTargetActionForControlEvents(sharedAs<TitleView>(), &TitleView::tapEvent, UIControlEventTouchUpInside);
    // A button may be made long after its title was selected, so it takes its state from
    // selectedIndex_. That starts at 0, which shows the first title selected without any delegate
    // call.
    button->setSelected(index == selectedIndex_);
    insertSubviewBelowSubview(button, line_);
    ++madeButtons_;
    made = button;
    return made;
}

void TitleView::makeButtonsNearView() {
    if (slots_.empty()) return;
    const CGFloat W = std::max(bounds().size.width, UIScreen::mainScreen()->bounds().size.width);
    // With W = 320 and an offset of 640, this covers 320 to 1280: the shown screen and one more on
    // either side.
    const CGFloat from = contentOffset().x - W, to = contentOffset().x + 2 * W;
    // The slots lie left to right: the first one ending past `from`, then on.
    auto first = std::partition_point(slots_.begin(), slots_.end(),
                                      [from](const Slot& slot) { return CGRectGetMaxX(slot.frame) <= from; });
    for (auto it = first; it != slots_.end() && it->frame.origin.x < to; ++it)
        buttonAtIndex(static_cast<long>(it - slots_.begin()));
}

void TitleView::contentOffsetDidChange() {
    UIScrollView::contentOffsetDidChange();
    makeButtonsNearView();
}

void TitleView::tapEvent(const std::shared_ptr<UIButton>& button) {
    if (!button) return;
    for (const auto& b : btnArray_)
        if (b) b->setSelected(false);
    selectedIndex_ = button->tag();  // also for the buttons made later
    button->setSelected(true);
    moveScrolViewWithIndex(button->tag());
    if (auto delegate = catedelegate_.lock()) delegate->categoryTitleViewSelect(button->tag());
}

// An index out of range gives a null button, which tapEvent() ignores. A valid one notifies the
// delegate just as a touch does, so the delegate must not call this unconditionally from
// categoryTitleViewSelect().
void TitleView::scrollToIndex(long index) { tapEvent(buttonAtIndex(index)); }

void TitleView::moveScrolViewWithIndex(long index) {
    const CGFloat W = UIScreen::mainScreen()->bounds().size.width;
    // Compares the width given at creation, because contentSize is never less than W. Titles that
    // fit on the screen need no scrolling.
    if (mTotalWidth_ <= W) return;
    if (index < 0 || index >= static_cast<long>(infoArray_.count())) return;
    const CGFloat x = infoArray_.objectAtIndex(static_cast<std::size_t>(index)).objectForKey("BtnWidth").doubleValue();
    const CGFloat y = contentOffset().y;
    const CGFloat content = contentSize().width;
    // With W = 320 and content = 1000, x below 160 goes to the start and x from 780 up goes to the
    // end, offset 680. In between, x = 400 gives offset 180, which puts the title's left edge 220
    // points into the screen.
    if (x < W / 2) {
        setContentOffsetAnimated(CGPointMake(0, y), true);
    } else if (x + W / 2 + 60 >= content) {
        setContentOffsetAnimated(CGPointMake(content - W, y), true);
    } else {
        const float o = static_cast<float>(x - W / 2 - 60);
        if (o > 0) setContentOffsetAnimated(CGPointMake(o, y), true);
    }
}
