// UIImage: a decoded bitmap with a scale (pixels per point), read from the
// bundle, a file or bytes, or drawn into an image context.
//
// Pixels are kept premultiplied in the native 32-bit ARGB layout that Cairo
// draws from and into, so drawing an image never converts it. An image is
// immutable once made; the variants (resizable, rendering mode) share the
// pixels.
//
// Loading never throws: bytes that are no PNG or JPEG, or a broken file,
// give a null image and a line in the debug log naming the source.
#pragma once

#include "platform/foundation/Value.h"
#include "platform/uikit/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIColor;

enum UIImageResizingMode : long {
    UIImageResizingModeTile = 0,
    UIImageResizingModeStretch = 1,
};

enum UIImageRenderingMode : long {
    UIImageRenderingModeAutomatic = 0,
    UIImageRenderingModeAlwaysOriginal = 1,
    UIImageRenderingModeAlwaysTemplate = 2,
};

// One pixel, not premultiplied.
struct UIImagePixel {
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;
    friend bool operator==(const UIImagePixel&, const UIImagePixel&) = default;
};

class UIImage {
public:
    // argb: width × height premultiplied native ARGB words, row after row.
    UIImage(int pixelWidth, int pixelHeight, std::vector<std::uint32_t> argb, CGFloat scale = 1);

    // From the main bundle (NSBundle), cached by name. Without an extension
    // ".png" is tried, then ".jpg"; for each, the variant for the main
    // screen's scale first ("name@2x.png" on a 2× screen, "@3x" on 3×), then
    // the other variants and the plain name. The scale is the variant's.
    static std::shared_ptr<UIImage> imageNamed(const std::string& name);
    // Forgets the images imageNamed has cached (tests that rewrite a bundle).
    static void clearNamedImageCache();
    // A path ending in "@2x.xxx" or "@3x.xxx" gives that scale.
    static std::shared_ptr<UIImage> imageWithContentsOfFile(const std::string& path);
    static std::shared_ptr<UIImage> imageWithData(const Value::Bytes& data, CGFloat scale = 1);
    // An image of size points (1 × 1 by default) filled with the colour,
    // at scale 1.
    static std::shared_ptr<UIImage> imageWithColor(const std::shared_ptr<UIColor>& color, CGSize size = {1, 1});

    // In points.
    CGSize size() const;
    CGFloat scale() const { return scale_; }
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    const std::vector<std::uint32_t>& argbPixels() const { return *pixels_; }
    // Out of bounds: a clear pixel.
    UIImagePixel pixelAt(int x, int y) const;

    // Records of how the image is to be stretched; drawing stretches the
    // whole image.
    std::shared_ptr<UIImage> resizableImageWithCapInsets(UIEdgeInsets insets) const;
    std::shared_ptr<UIImage> resizableImageWithCapInsetsResizingMode(UIEdgeInsets insets,
                                                                     UIImageResizingMode mode) const;
    std::shared_ptr<UIImage> stretchableImageWithLeftCapWidthTopCapHeight(long left, long top) const;
    UIEdgeInsets capInsets() const { return capInsets_; }
    UIImageResizingMode resizingMode() const { return resizingMode_; }
    long leftCapWidth() const { return leftCapWidth_; }
    long topCapHeight() const { return topCapHeight_; }
    bool isResizable() const { return resizable_; }

    std::shared_ptr<UIImage> imageWithRenderingMode(UIImageRenderingMode mode) const;
    UIImageRenderingMode renderingMode() const { return renderingMode_; }

    // Into the current graphics context (UIImageContext.h); nothing without one.
    void drawInRect(CGRect rect) const;
    void drawAtPoint(CGPoint point) const;

private:
    int width_;
    int height_;
    CGFloat scale_;
    std::shared_ptr<const std::vector<std::uint32_t>> pixels_;
    UIEdgeInsets capInsets_{};
    UIImageResizingMode resizingMode_ = UIImageResizingModeTile;
    long leftCapWidth_ = 0;
    long topCapHeight_ = 0;
    bool resizable_ = false;
    UIImageRenderingMode renderingMode_ = UIImageRenderingModeAutomatic;
};

// Encoded forms; nullopt for a null image or when encoding fails.
std::optional<Value::Bytes> UIImagePNGRepresentation(const std::shared_ptr<UIImage>& image);
// Quality 0...1 (clamped).
std::optional<Value::Bytes> UIImageJPEGRepresentation(const std::shared_ptr<UIImage>& image, CGFloat quality);
