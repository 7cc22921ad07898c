// A custom button that keeps the image it shows; made by name with button().
#pragma once

#include "platform/uikit/UIButton.h"

#include <memory>
#include <string>

class BarButton : public UIButton {
public:
    // A custom-type button showing the named image for the normal state
    // (no image when the bundle has none of that name).
    static std::shared_ptr<BarButton> button(const std::string& imageName);

    const std::shared_ptr<UIImage>& btnImage() const { return btnImage_; }
    void setBtnImage(std::shared_ptr<UIImage> image);

private:
    std::shared_ptr<UIImage> btnImage_;
};
