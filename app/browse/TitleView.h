// TitleView: the horizontal bar of titles over paged tables. One button per
// title, spread over the content width; selecting a title scrolls the bar so
// the title stays in view and tells the bar's delegate.
#pragma once

#include "app/browse/CategoryTableVIew.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/UIScrollView.h"

#include <memory>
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
    // The width of a title as the bar measures it, whatever font it shows.
    static CGFloat titleWidth(const std::string& title);
    // The title of a channel entry: its "channelname", or the entry itself.
    static std::string titleOfEntry(const Value& entry);

    static std::shared_ptr<TitleView> initWithFrameTitlesTitleSetTitleFontContentWidthContentTitle(
        CGRect frame, const Value& titles, CGSet titleSet, const std::shared_ptr<UIFont>& font, CGFloat contentWidth,
        CGFloat contentTitle);
    explicit TitleView(CGRect frame) : UIScrollView(frame) {}

    const std::vector<std::shared_ptr<UIButton>>& btnArray() const { return btnArray_; }
    const Value& infoArray() const { return infoArray_; }
    float mTotalWidth() const { return mTotalWidth_; }
    void setCatedelegate(const std::shared_ptr<CategoryTitleViewDelegate>& delegate) { catedelegate_ = delegate; }

    void tapEvent(const std::shared_ptr<UIButton>& button);
    void scrollToIndex(long index);
    void moveScrolViewWithIndex(long index);

private:
    std::vector<std::shared_ptr<UIButton>> btnArray_;
    Value infoArray_ = Value::array();
    float mTotalWidth_ = 0;
    std::weak_ptr<CategoryTitleViewDelegate> catedelegate_;
};
