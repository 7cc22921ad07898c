/*
 * Holds a normal and a highlighted image, picks the one to show, and takes its fitting size from
 * that choice.
 */
#include "platform/uikit/UIImageView.h"

#include "platform/uikit/UIImage.h"

UIImageView::UIImageView() : UIImageView(CGRectZero) {}

UIImageView::UIImageView(CGRect frame) : UIView(frame) {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

UIImageView::UIImageView(std::shared_ptr<UIImage> image) : UIImageView(image, nullptr) {}

// The size is read while the delegated constructor runs, before the body moves the image away.
UIImageView::UIImageView(std::shared_ptr<UIImage> image, std::shared_ptr<UIImage> highlightedImage)
    : UIImageView(image ? CGRect{{0, 0}, image->size()} : CGRectZero) {
    image_ = std::move(image);
    highlightedImage_ = std::move(highlightedImage);
}

std::shared_ptr<UIImage> UIImageView::displayedImage() const {
    if (highlighted_ && highlightedImage_) return highlightedImage_;
    return image_;
}

CGSize UIImageView::sizeThatFits(CGSize) const {
    if (auto image = displayedImage()) return image->size();
    return bounds().size;
}

std::string UIImageView::description() const {
    std::string d = UIView::description();
    // Drops the eight characters of "<UIView:" and the closing bracket of the base text.
    return "<UIImageView:" + d.substr(8, d.size() - 9) + (image_ ? "; image" : "; no image") + ">";
}
