// UIColor: an RGBA colour with components 0...1 (out-of-range components are
// clamped), or a pattern of an image. Colours are immutable and shared.
//
// CGColorRef is the colour itself: layers and drawing calls take the same
// object a view does (`color->CGColor()`).
#pragma once

#include <memory>
#include <string>

class UIImage;
class UIColor;
using CGColorRef = std::shared_ptr<UIColor>;

class UIColor : public std::enable_shared_from_this<UIColor> {
public:
    UIColor(double red, double green, double blue, double alpha);

    static std::shared_ptr<UIColor> colorWithRedGreenBlueAlpha(double red, double green, double blue, double alpha);
    static std::shared_ptr<UIColor> colorWithWhiteAlpha(double white, double alpha);
    // Hue, saturation and brightness 0...1.
    static std::shared_ptr<UIColor> colorWithHueSaturationBrightnessAlpha(double hue, double saturation,
                                                                          double brightness, double alpha);
    // Drawn as the image tiled from the view's origin; its components read as
    // the image's mean colour is not needed anywhere, so they are 0 and alpha 1.
    static std::shared_ptr<UIColor> colorWithPatternImage(std::shared_ptr<UIImage> image);

    static std::shared_ptr<UIColor> clearColor();
    static std::shared_ptr<UIColor> blackColor();
    static std::shared_ptr<UIColor> whiteColor();
    static std::shared_ptr<UIColor> darkGrayColor();   // white 1/3
    static std::shared_ptr<UIColor> grayColor();       // white 0.5
    static std::shared_ptr<UIColor> lightGrayColor();  // white 2/3
    static std::shared_ptr<UIColor> redColor();
    static std::shared_ptr<UIColor> greenColor();
    static std::shared_ptr<UIColor> blueColor();
    static std::shared_ptr<UIColor> cyanColor();
    static std::shared_ptr<UIColor> yellowColor();
    static std::shared_ptr<UIColor> magentaColor();
    static std::shared_ptr<UIColor> orangeColor();  // 1, 0.5, 0
    static std::shared_ptr<UIColor> purpleColor();  // 0.5, 0, 0.5
    static std::shared_ptr<UIColor> brownColor();   // 0.6, 0.4, 0.2
    // The grouped-table background: RGB (239, 239, 244).
    static std::shared_ptr<UIColor> groupTableViewBackgroundColor();

    std::shared_ptr<UIColor> colorWithAlphaComponent(double alpha) const;
    CGColorRef CGColor() const;

    double red() const { return red_; }
    double green() const { return green_; }
    double blue() const { return blue_; }
    double alpha() const { return alpha_; }
    // Writes the components; answers false for a pattern colour.
    bool getRedGreenBlueAlpha(double* red, double* green, double* blue, double* alpha) const;
    const std::shared_ptr<UIImage>& patternImage() const { return pattern_; }

    // Same components (within 1/512) and the same pattern image.
    bool isEqual(const UIColor& other) const;
    // "UIDeviceRGBColorSpace 1 0 0 1"
    std::string description() const;

private:
    double red_, green_, blue_, alpha_;
    std::shared_ptr<UIImage> pattern_;
};

// Null-safe comparison of two colours.
bool UIColorEqual(const std::shared_ptr<UIColor>& a, const std::shared_ptr<UIColor>& b);
