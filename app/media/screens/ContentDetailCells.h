// The rows of the content screens: a picture (with the picture-set badge in
// its lower right corner) above its caption, and the "相关内容" heading row
// of the video detail table.
#pragma once

#include "platform/uikit/UITableViewCell.h"

#include <memory>
#include <string>

class UIImageView;
class UILabel;

class DWContentPlayerCellTableViewCell : public UITableViewCell {
public:
    DWContentPlayerCellTableViewCell(UITableViewCellStyle style, const std::string& reuseIdentifier);

    // The picture's height; the owner sets it per row (0 for a text row).
    CGFloat pictureHeight() const { return pictureHeight_; }
    void setPictureHeight(CGFloat height);
    // 5 above the picture, the caption under it, 10 below.
    CGSize sizeThatFits(CGSize size) const override;
    void layoutSubviews() override;

    std::shared_ptr<UILabel> lable;
    std::shared_ptr<UIImageView> imgV;
    std::shared_ptr<UIImageView> badgeImgeView;

private:
    void addAllViews();
    CGFloat captionHeight(CGFloat cellWidth) const;

    CGFloat pictureHeight_ = 0;
};

class RelatedContentTableViewCell : public UITableViewCell {
public:
    RelatedContentTableViewCell(UITableViewCellStyle style, const std::string& reuseIdentifier);
    // The bottom rule, made on first use.
    const std::shared_ptr<UIView>& line();

private:
    std::shared_ptr<UIView> line_;
};
