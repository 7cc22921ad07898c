/*
 * Stores the image pointer before showing it, because the parameter has been moved from and is
 * empty by then.
 */
#include "app/frame/BarButton.h"

#include "platform/uikit/UIImage.h"

std::shared_ptr<BarButton> BarButton::button(const std::string& imageName) {
    auto button = std::make_shared<BarButton>();
    button->setBtnImage(UIImage::imageNamed(imageName));
    return button;
}

void BarButton::setBtnImage(std::shared_ptr<UIImage> image) {
    btnImage_ = std::move(image);
    setImageForState(btnImage_, UIControlStateNormal);
}
