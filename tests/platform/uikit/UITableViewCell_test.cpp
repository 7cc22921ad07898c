// UITableViewCell: the standard styles' views and layout, the accessory
// and the editing control taking room from the content view, the states.
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableViewCell.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Stands in for the table: it gives the cell a row's size, 375 by 44, and forces the layout, so
// frames can be read on return. The default style has no detail label, so its detail text is
// dropped.
std::shared_ptr<UITableViewCell> laidOut(UITableViewCellStyle style, const char* text, const char* detail) {
    auto cell = std::make_shared<UITableViewCell>(style, "Cell");
    cell->setFrame(CGRectMake(0, 0, 375, 44));
    cell->textLabel()->setText(text);
    if (cell->detailTextLabel()) cell->detailTextLabel()->setText(detail);
    cell->layoutIfNeeded();
    return cell;
}

TEST(UITableViewCellTest, StandardStylesPlaceTheirLabels) {
    auto plain = laidOut(UITableViewCellStyleDefault, "设置", "");
    EXPECT_EQ(plain->detailTextLabel(), nullptr);
    // The label keeps a 15-point margin at both ends: 375 - 15 - 15 = 345.
    EXPECT_EQ(plain->textLabel()->frame(), CGRectMake(15, 0, 345, 44));
    EXPECT_EQ(plain->reuseIdentifier(), "Cell");

    auto subtitle = laidOut(UITableViewCellStyleSubtitle, "标题", "详情");
    EXPECT_LT(CGRectGetMaxY(subtitle->textLabel()->frame()), CGRectGetMaxY(subtitle->detailTextLabel()->frame()));
    EXPECT_EQ(subtitle->textLabel()->frame().origin.x, subtitle->detailTextLabel()->frame().origin.x);

    auto value1 = laidOut(UITableViewCellStyleValue1, "清除缓存", "2.5M");
    // The right margin is 15 points too, so the detail text must end at 375 - 15 = 360.
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(value1->detailTextLabel()->frame()), 360) << "right-aligned at the margin";
    EXPECT_LT(CGRectGetMaxX(value1->textLabel()->frame()), value1->detailTextLabel()->frame().origin.x);
}

TEST(UITableViewCellTest, AccessoryImageAndEditingTakeRoomFromTheContent) {
    auto cell = laidOut(UITableViewCellStyleDefault, "我的收藏", "");
    cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
    cell->imageView()->setImage(UIImage::imageWithColor(nullptr, CGSizeMake(25, 25)));
    cell->layoutIfNeeded();
    // The disclosure indicator takes 33 points: 375 - 33 = 342.
    EXPECT_EQ(cell->contentView()->frame(), CGRectMake(0, 0, 342, 44));
    // The image keeps its own size and is centred in the height: (44 - 25) / 2 = 9.5.
    EXPECT_EQ(cell->imageView()->frame(), CGRectMake(15, 9.5, 25, 25));
    // The text starts one more margin after the image: 15 + 25 + 15 = 55.
    EXPECT_EQ(cell->textLabel()->frame().origin.x, 55);

    auto custom = std::make_shared<UIView>(CGRectMake(0, 0, 60, 30));
    cell->setAccessoryView(custom);
    cell->layoutIfNeeded();
    // A custom accessory keeps its size and the right margin: x = 375 - 15 - 60 = 300, y = (44 -
    // 30) / 2 = 7.
    EXPECT_EQ(custom->frame(), CGRectMake(300, 7, 60, 30));

    cell->setSelected(true);
    EXPECT_TRUE(cell->textLabel()->isHighlighted());
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    // The cell is already selected here. The check below runs after both calls, so it does not
    // show which of them removes the highlight.
    cell->setSelected(true);
    EXPECT_FALSE(cell->textLabel()->isHighlighted()) << "no selection style shows no selection";
    cell->setEditing(true);
    cell->layoutIfNeeded();
    EXPECT_TRUE(custom->isHidden()) << "the accessory hides while editing";
}

}  // namespace
