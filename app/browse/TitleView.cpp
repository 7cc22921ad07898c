#include "app/browse/TitleView.h"

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIFontTextLayout.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"

CGFloat TitleView::titleWidth(const std::string& title) {
    return sizeWithFont(title, UIFont::fontWithNameSize(kMeasureFont, kMeasureSize)).width;
}

std::string TitleView::titleOfEntry(const Value& entry) {
    return entry.isDictionary() ? entry.objectForKey("channelname").stringValue() : entry.stringValue();
}

std::shared_ptr<TitleView> TitleView::initWithFrameTitlesTitleSetTitleFontContentWidthContentTitle(
    CGRect frame, const Value& titles, CGSet, const std::shared_ptr<UIFont>& font, CGFloat contentWidth,
    CGFloat contentTitle) {
    auto bar = std::make_shared<TitleView>(frame);
    const CGFloat W = UIScreen::mainScreen()->bounds().size.width;
    bar->setBackgroundColor(UIColor::whiteColor());
    bar->setShowsHorizontalScrollIndicator(false);
    bar->mTotalWidth_ = static_cast<float>(contentWidth);
    bar->setContentSize(CGSizeMake(contentWidth > W ? contentWidth : W, frame.size.height));

    const CGFloat C = bar->contentSize().width;
    const long n = static_cast<long>(titles.count());
    const CGFloat gap = (C - contentTitle) / static_cast<CGFloat>(n + 1);
    CGFloat x = gap / 2;
    for (long i = 0; i < n; ++i) {
        const std::string title = titleOfEntry(titles.objectAtIndex(static_cast<std::size_t>(i)));
        const CGFloat width = gap + titleWidth(title);
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(CGRectMake(x, 0, width, frame.size.height));
        button->setTag(i);
        button->setTitleForState(title, UIControlStateNormal);
        button->titleLabel()->setFont(font);
        button->setTitleColorForState(UIColor::blackColor(), UIControlStateNormal);
        button->setTitleColorForState(UIColor::colorWithRedGreenBlueAlpha(6 / 255.0, 131 / 255.0, 240 / 255.0, 1),
                                      UIControlStateSelected);
        button->addTargetActionForControlEvents(bar, &TitleView::tapEvent, UIControlEventTouchUpInside);
        button->setSelected(i == 0);
        bar->addSubview(button);
        bar->btnArray_.push_back(button);
        bar->infoArray_.addObject(Value::dict({{"BtnWidth", static_cast<double>(static_cast<float>(x))}}));
        x += width;
    }
    auto line = std::make_shared<UIImageView>(UIImage::imageNamed("line_recom"));
    line->setFrame(CGRectMake(0, frame.size.height - 1, bar->contentSize().width, 1));
    bar->addSubview(line);
    return bar;
}

void TitleView::tapEvent(const std::shared_ptr<UIButton>& button) {
    for (const auto& b : btnArray_) b->setSelected(false);
    button->setSelected(true);
    moveScrolViewWithIndex(button->tag());
    if (auto delegate = catedelegate_.lock()) delegate->categoryTitleViewSelect(button->tag());
}

void TitleView::scrollToIndex(long index) {
    if (index < 0 || index >= static_cast<long>(btnArray_.size())) return;
    tapEvent(btnArray_[static_cast<std::size_t>(index)]);
}

void TitleView::moveScrolViewWithIndex(long index) {
    const CGFloat W = UIScreen::mainScreen()->bounds().size.width;
    if (mTotalWidth_ <= W) return;
    if (index < 0 || index >= static_cast<long>(infoArray_.count())) return;
    const CGFloat x = infoArray_.objectAtIndex(static_cast<std::size_t>(index)).objectForKey("BtnWidth").doubleValue();
    const CGFloat y = contentOffset().y;
    const CGFloat content = contentSize().width;
    if (x < W / 2) {
        setContentOffsetAnimated(CGPointMake(0, y), true);
    } else if (x + W / 2 + 60 >= content) {
        setContentOffsetAnimated(CGPointMake(content - W, y), true);
    } else {
        const float o = static_cast<float>(x - W / 2 - 60);
        if (o > 0) setContentOffsetAnimated(CGPointMake(o, y), true);
    }
}
