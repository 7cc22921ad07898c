/*
 * Lays out two table rows by hand: a picture with a badge in its corner and a caption below, and a
 * heading row with an arrow and a thin bottom line. In the picture row, measuring and layout work
 * from the same stored picture height and the same caption measure, so the row's height and its
 * contents agree. The heading row is placed once, in its constructor.
 */
#include "app/media/screens/ContentDetailCells.h"

#include "app/service/UIKitCategories.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"

#include <algorithm>

namespace {

constexpr CGFloat kPictureTop = 5, kCaptionBottom = 10, kRowSideMargin = 10, kBadgeSide = 40;

}  // namespace

DWContentPlayerCellTableViewCell::DWContentPlayerCellTableViewCell(UITableViewCellStyle style,
                                                                   const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
    addAllViews();
}

void DWContentPlayerCellTableViewCell::addAllViews() {
    const bool pad = UIScreen::mainScreen()->isPad();
    lable = std::make_shared<UILabel>(CGRectZero);
    lable->setNumberOfLines(0);
    lable->setFont(pad ? UIFont::fontWithNameSize("FZLanTingHeiS-R-GB", 17) : UIFont::systemFontOfSize(13));
    addSubview(lable);
    imgV = std::make_shared<UIImageView>(CGRectZero);
    addSubview(imgV);
    badgeImgeView = std::make_shared<UIImageView>(UIImage::imageNamed("img_badge_Images"));
    // A child of the picture, so its frame is in the picture's own coordinates.
    imgV->addSubview(badgeImgeView);
    // Until the owner sets it: a 16:9 picture across the cell.
    const float width = static_cast<float>(bounds().size.width) - 20.0f;
    // A cell 320 wide gives 300 * 9 / 16 = 168.75; one narrower than 20 gives 0 rather than a
    // negative height.
    pictureHeight_ = std::max(0.0f, width * 9.0f / 16.0f);
    // Places all three views, so it comes after they are made.
    layoutSubviews();
}

void DWContentPlayerCellTableViewCell::setPictureHeight(CGFloat height) {
    pictureHeight_ = std::max<CGFloat>(0, height);
    setNeedsLayout();
    // Lays out at once as well, so the frames are right on return.
    layoutSubviews();
}

CGFloat DWContentPlayerCellTableViewCell::captionHeight(CGFloat cellWidth) const {
    const CGFloat width = std::max<CGFloat>(0, cellWidth - 2 * kRowSideMargin);
    if (lable->text().empty()) return 0;
    // Rounded up, so a height such as 31.2 becomes 32 and the last line is not cut.
    return std::ceil(lable->sizeThatFits(CGSizeMake(width, 0)).height);
}

CGSize DWContentPlayerCellTableViewCell::sizeThatFits(CGSize size) const {
    // The offered height is ignored, and a width of 0 or less falls back to the cell's own.
    const CGFloat width = size.width > 0 ? size.width : bounds().size.width;
    // A picture of 168.75 and a caption of 32 give 5 + 168.75 + 32 + 10 = 215.75.
    return CGSizeMake(width, kPictureTop + pictureHeight_ + captionHeight(width) + kCaptionBottom);
}

void DWContentPlayerCellTableViewCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGFloat width = bounds().size.width;
    const CGFloat inner = std::max<CGFloat>(0, width - 2 * kRowSideMargin);
    imgV->setFrame(CGRectMake(kRowSideMargin, kPictureTop, inner, pictureHeight_));
    // Bottom right corner: in a picture 300 by 168.75 the badge starts at 260, 128.75.
    badgeImgeView->setFrame(CGRectMake(inner - kBadgeSide, pictureHeight_ - kBadgeSide, kBadgeSide, kBadgeSide));
    lable->setFrame(CGRectMake(kRowSideMargin, kPictureTop + pictureHeight_, inner, captionHeight(width)));
}

RelatedContentTableViewCell::RelatedContentTableViewCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
    CGRect frame = this->frame();
    // Set before the line is made, since line() places itself by the frame's height: 40 - 0.5 =
    // 39.5.
    frame.size.height = 40;
    setFrame(frame);
    const CGFloat height = frame.size.height;
    auto label = std::make_shared<UILabel>(CGRectMake(20, 10, 0, 0));
    label->setFont(TextFont::fontNameSize("FZLanTingHeiS-R-GB", 11));
    label->setText("相关内容");
    // The label is sized first because the arrow's place is reckoned from its right edge.
    label->sizeToFit();
    label->setCenter(CGPointMake(label->center().x, height / 2));
    auto arrowImage = UIImage::imageNamed("arrow_right");
    const CGSize arrowSize = arrowImage ? arrowImage->size() : CGSizeMake(0, 0);
    auto arrow = std::make_shared<UIImageView>(arrowImage);
    arrow->setFrame(CGRectMake(CGRectGetMaxX(label->frame()) + 20, 0, arrowSize.width, arrowSize.height));
    arrow->setCenter(CGPointMake(arrow->center().x, height / 2));
    contentView()->addSubview(label);
    contentView()->addSubview(arrow);
    contentView()->addSubview(line());
}

const std::shared_ptr<UIView>& RelatedContentTableViewCell::line() {
    // Made on the first call and kept; its frame is not reckoned again here if the cell's height
    // changes later.
    if (!line_) {
        line_ = std::make_shared<UIView>(
            CGRectMake(0, frame().size.height - 0.5, UIScreen::mainScreen()->bounds().size.width, 0.5));
        line_->setBackgroundColor(UIColor::colorWithRedGreenBlueAlpha(221 / 255.0, 221 / 255.0, 221 / 255.0, 1));
    }
    return line_;
}
