// UIImageView: shows an image in its bounds by its content mode. Takes no
// touches by default. Animation images are recorded (the frames are not
// cycled: the headless screen shows the still image).
#pragma once

#include "platform/uikit/UIView.h"

#include <memory>
#include <vector>

class UIImage;

class UIImageView : public UIView {
public:
    UIImageView();
    explicit UIImageView(CGRect frame);
    // The frame is the image's size at the origin.
    explicit UIImageView(std::shared_ptr<UIImage> image);
    UIImageView(std::shared_ptr<UIImage> image, std::shared_ptr<UIImage> highlightedImage);

    const std::shared_ptr<UIImage>& image() const { return image_; }
    void setImage(std::shared_ptr<UIImage> image) { image_ = std::move(image); }
    const std::shared_ptr<UIImage>& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::shared_ptr<UIImage> image) { highlightedImage_ = std::move(image); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    // What is drawn: the highlighted image while highlighted and one is set.
    std::shared_ptr<UIImage> displayedImage() const;

    const std::vector<std::shared_ptr<UIImage>>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<std::shared_ptr<UIImage>> images) { animationImages_ = std::move(images); }
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double duration) { animationDuration_ = duration; }
    long animationRepeatCount() const { return animationRepeatCount_; }
    void setAnimationRepeatCount(long count) { animationRepeatCount_ = count; }
    void startAnimating() { animating_ = !animationImages_.empty(); }
    void stopAnimating() { animating_ = false; }
    bool isAnimating() const { return animating_; }

    // The image's size in points; the current size without an image.
    CGSize sizeThatFits(CGSize size) const override;
    std::string description() const override;

private:
    std::shared_ptr<UIImage> image_;
    std::shared_ptr<UIImage> highlightedImage_;
    bool highlighted_ = false;
    std::vector<std::shared_ptr<UIImage>> animationImages_;
    double animationDuration_ = 0;
    long animationRepeatCount_ = 0;
    bool animating_ = false;
};
