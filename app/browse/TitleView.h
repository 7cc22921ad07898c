// TitleView: the horizontal bar of titles over paged tables. One button per
// title, spread over the content width; selecting a title scrolls the bar so
// the title stays in view and tells the bar's delegate.
//
// Every button's place is worked out at creation, but a button is made only
// once it comes within a screen's width of the shown part of the bar: a
// list of thousands of channels makes a few dozen buttons, not thousands.
#pragma once

#include "app/browse/CategoryTableVIew.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/UIScrollView.h"

#include <memory>
#include <string>
#include <vector>

class UIButton;
class UIFont;

// Two values the bar is given and does not use.
struct CGSet {
    int count = 0;
    double value = 0;
};

class TitleView : public UIScrollView {
public:
    static constexpr const char* kMeasureFont = "FZLanTingHeiS-R-GB";
    static constexpr CGFloat kMeasureSize = 13;
    static constexpr std::size_t kMeasuredTitlesKept = 20000;
    // The width of a title as the bar measures it, whatever font it shows.
    static CGFloat titleWidth(const std::string& title);
    // The title of a channel entry: its "channelname", or the entry itself.
    static std::string titleOfEntry(const Value& entry);

    static std::shared_ptr<TitleView>
    initWithFrameTitlesTitleSetTitleFontContentWidthContentTitle(CGRect frame, const Value& titles, CGSet titleSet,
                                                                 const std::shared_ptr<UIFont>& font,
                                                                 CGFloat contentWidth, CGFloat contentTitle);
    explicit TitleView(CGRect frame) : UIScrollView(frame) {}

    // One entry per title, in order; null until the button has been made.
    const std::vector<std::shared_ptr<UIButton>>& btnArray() const { return btnArray_; }
    // Button i, made now if it was not yet; null for an index out of range.
    std::shared_ptr<UIButton> buttonAtIndex(long index);
    std::size_t madeButtonCount() const { return madeButtons_; }
    const Value& infoArray() const { return infoArray_; }
    float mTotalWidth() const { return mTotalWidth_; }
    void setCatedelegate(const std::shared_ptr<CategoryTitleViewDelegate>& delegate) { catedelegate_ = delegate; }

    void tapEvent(const std::shared_ptr<UIButton>& button);
    void scrollToIndex(long index);
    void moveScrolViewWithIndex(long index);

protected:
    void contentOffsetDidChange() override;

private:
    struct Slot {
        std::string title;
        CGRect frame;
    };
    // Makes the buttons within a screen's width of the shown part.
    void makeButtonsNearView();

    std::vector<Slot> slots_;
    std::shared_ptr<UIFont> font_;
    std::shared_ptr<UIView> line_;
    long selectedIndex_ = 0;
    std::size_t madeButtons_ = 0;
    std::vector<std::shared_ptr<UIButton>> btnArray_;
    Value infoArray_ = Value::array();
    float mTotalWidth_ = 0;
    std::weak_ptr<CategoryTitleViewDelegate> catedelegate_;
};
