/*
 * Builds immutable images from bundle names, files, bytes or a plain colour, and encodes them
 * again as PNG or JPEG. The loading calls all end in decode(), which has UIImageDecode produce
 * premultiplied pixels and wraps them with a scale; a name first passes through a process-wide
 * cache and a search of the bundle for the best variant. The cache is guarded by one mutex, held
 * for the lookup and the insert but not while a file is read. Resizable and rendering variants are
 * copies of the object that share its pixel buffer.
 */
#include "platform/uikit/UIImage.h"

#include "platform/foundation/DebugLog.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSString.h"
#include "platform/uikit/DrawingInternal.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImageCodecs.h"
#include "platform/uikit/UIImageContext.h"
#include "platform/uikit/UIScreen.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace {

// A function-local static is built on first use, and thread-safely, so images can be loaded even
// while other files' globals are being initialised.
std::mutex& cacheMutex() {
    static std::mutex m;
    return m;
}

// Hold cacheMutex() for every use. The key is the name exactly as asked for, so "star" and
// "star.png" are two entries even when both lead to one file.
std::map<std::string, std::shared_ptr<UIImage>>& namedCache() {
    static std::map<std::string, std::shared_ptr<UIImage>> cache;
    return cache;
}

std::shared_ptr<UIImage> fromBitmap(UIImageBitmap bitmap, CGFloat scale) {
    return std::make_shared<UIImage>(bitmap.width, bitmap.height, std::move(bitmap.argb), scale);
}

std::shared_ptr<UIImage> decode(const Value::Bytes& data, CGFloat scale, const std::string& source) {
    UIImageBitmap bitmap;
    std::string error;
    if (!UIImageDecode(data.data(), data.size(), &bitmap, &error)) {
        DLog("UIImage: cannot decode " + source + ": " + error);
        return nullptr;
    }
    return fromBitmap(std::move(bitmap), scale);
}

// "name@2x" -> 2; 1 without a scale suffix.
CGFloat scaleOfName(std::string_view base) {
    if (NSString::hasSuffix(base, "@2x")) return 2;
    if (NSString::hasSuffix(base, "@3x")) return 3;
    return 1;
}

void splitExtension(const std::string& name, std::string* base, std::string* ext) {
    // Only a dot after the last slash begins an extension: "icons.v2/star" stays whole with an
    // empty extension. A name whose only dot is its first character also stays whole.
    auto slash = name.find_last_of('/');
    auto dot = name.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash) && dot > 0) {
        *base = name.substr(0, dot);
        *ext = name.substr(dot + 1);
    } else {
        *base = name;
        ext->clear();
    }
}

// Copies the pixel vector, because a UIImageBitmap owns its pixels; each encode therefore costs
// one extra buffer.
UIImageBitmap bitmapOf(const UIImage& image) { return {image.pixelWidth(), image.pixelHeight(), image.argbPixels()}; }

}  // namespace

UIImage::UIImage(int pixelWidth, int pixelHeight, std::vector<std::uint32_t> argb, CGFloat scale)
    : width_(std::max(pixelWidth, 0)), height_(std::max(pixelHeight, 0)), scale_(scale > 0 ? scale : 1) {
    // Keeps the invariant that the buffer holds exactly width × height words, which pixelAt relies
    // on. A 2 × 2 image given 3 words gets a fourth, clear one; surplus words are cut off.
    argb.resize(static_cast<std::size_t>(width_) * height_);
    pixels_ = std::make_shared<const std::vector<std::uint32_t>>(std::move(argb));
}

std::shared_ptr<UIImage> UIImage::imageNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    {
        std::lock_guard lock(cacheMutex());
        auto it = namedCache().find(name);
        // The lock ends with this block, so decoding blocks no other caller. Two threads may thus
        // decode the same name at once, and the later insert replaces the earlier.
        if (it != namedCache().end()) return it->second;
    }
    std::string base, ext;
    splitExtension(name, &base, &ext);
    std::vector<std::string> extensions;
    if (ext.empty()) extensions = {"png", "jpg"};
    else extensions = {ext};

    std::vector<std::string> suffixes;
    // A name that already carries a scale suffix is looked up only as written: "star@2x" never
    // becomes "star@2x@3x".
    if (scaleOfName(base) != 1) {
        suffixes = {""};
    } else {
        int screen = static_cast<int>(std::lround(UIScreen::mainScreen()->scale()));
        if (screen >= 3) suffixes = {"@3x", "@2x", ""};
        else if (screen == 2) suffixes = {"@2x", "@3x", ""};
        else suffixes = {"", "@2x", "@3x"};
    }
    auto bundle = NSBundle::mainBundle();
    for (const auto& e : extensions) {
        for (const auto& suffix : suffixes) {
            std::string path = bundle->pathForResourceOfType(base + suffix, e);
            if (path.empty()) continue;
            auto image = imageWithContentsOfFile(path);
            // Ends the search instead of trying another variant. Failures and misses are not
            // cached, so a later call looks again.
            if (!image) return nullptr;  // found but broken: logged
            std::lock_guard lock(cacheMutex());
            namedCache()[name] = image;
            return image;
        }
    }
    return nullptr;
}

void UIImage::clearNamedImageCache() {
    std::lock_guard lock(cacheMutex());
    namedCache().clear();
}

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(const std::string& path) {
    auto data = dataWithContentsOfFile(path);
    if (!data) return nullptr;
    std::string base, ext;
    splitExtension(path, &base, &ext);
    return decode(*data, scaleOfName(base), path);
}

std::shared_ptr<UIImage> UIImage::imageWithData(const Value::Bytes& data, CGFloat scale) {
    return decode(data, scale, "data of " + std::to_string(data.size()) + " bytes");
}

std::shared_ptr<UIImage> UIImage::imageWithColor(const std::shared_ptr<UIColor>& color, CGSize size) {
    // Rounds up and keeps at least one pixel: 10.2 × 0 points gives 11 × 1.
    int w = std::max(1, static_cast<int>(std::ceil(size.width)));
    int h = std::max(1, static_cast<int>(std::ceil(size.height)));
    // Stays 0, fully clear, when there is no colour.
    std::uint32_t pixel = 0;
    if (color) {
        double a = color->alpha();
        // Multiplies by alpha before rounding, as the pixel layout needs: red 1 at alpha 0.5 gives
        // 127.5, rounded to 128, the same as the alpha byte, so the word is 0x80800000.
        auto channel = [a](double c) { return static_cast<std::uint32_t>(std::lround(c * a * 255)); };
        pixel = (static_cast<std::uint32_t>(std::lround(a * 255)) << 24) | (channel(color->red()) << 16) |
                (channel(color->green()) << 8) | channel(color->blue());
    }
    return std::make_shared<UIImage>(w, h, std::vector<std::uint32_t>(std::size_t(w) * h, pixel), 1);
}

// The constructor replaces a scale that is not positive by 1, so this never divides by zero. 100
// pixels at scale 2 are 50 points.
CGSize UIImage::size() const { return {width_ / scale_, height_ / scale_}; }

UIImagePixel UIImage::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    std::uint32_t p = (*pixels_)[static_cast<std::size_t>(y) * width_ + x];
    std::uint32_t a = p >> 24;
    // Undoes the premultiplication with rounding: 64 at alpha 128 gives (64 * 255 + 64) / 128 =
    // 128. The cap at 255 covers a channel larger than its alpha, which the constructor does not
    // reject.
    auto un = [a](std::uint32_t c) -> std::uint8_t {
        if (a == 0) return 0;
        return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
    };
    return {un((p >> 16) & 0xFF), un((p >> 8) & 0xFF), un(p & 0xFF), static_cast<std::uint8_t>(a)};
}

std::shared_ptr<UIImage> UIImage::resizableImageWithCapInsets(UIEdgeInsets insets) const {
    return resizableImageWithCapInsetsResizingMode(insets, UIImageResizingModeTile);
}

std::shared_ptr<UIImage> UIImage::resizableImageWithCapInsetsResizingMode(UIEdgeInsets insets,
                                                                          UIImageResizingMode mode) const {
    // Copying the object copies only the pointer to the const pixels, so a variant is cheap and
    // the receiver stays unchanged.
    auto copy = std::make_shared<UIImage>(*this);
    copy->capInsets_ = insets;
    copy->resizingMode_ = mode;
    copy->resizable_ = true;
    return copy;
}

// Sets the caps in whole points and leaves capInsets_ as the source image had it.
std::shared_ptr<UIImage> UIImage::stretchableImageWithLeftCapWidthTopCapHeight(long left, long top) const {
    auto copy = std::make_shared<UIImage>(*this);
    copy->leftCapWidth_ = left;
    copy->topCapHeight_ = top;
    copy->resizable_ = true;
    copy->resizingMode_ = UIImageResizingModeStretch;
    return copy;
}

std::shared_ptr<UIImage> UIImage::imageWithRenderingMode(UIImageRenderingMode mode) const {
    auto copy = std::make_shared<UIImage>(*this);
    copy->renderingMode_ = mode;
    return copy;
}

void UIImage::drawInRect(CGRect rect) const {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    drawing_internal::paintImageInRect(context->cairo(), *this, rect, 1.0);
}

void UIImage::drawAtPoint(CGPoint point) const { drawInRect({point, size()}); }

std::optional<Value::Bytes> UIImagePNGRepresentation(const std::shared_ptr<UIImage>& image) {
    if (!image) return std::nullopt;
    Value::Bytes out;
    std::string error;
    if (!UIImageEncodePNG(bitmapOf(*image), &out, &error)) {
        DLog("UIImagePNGRepresentation: " + error);
        return std::nullopt;
    }
    return out;
}

std::optional<Value::Bytes> UIImageJPEGRepresentation(const std::shared_ptr<UIImage>& image, CGFloat quality) {
    if (!image) return std::nullopt;
    Value::Bytes out;
    std::string error;
    // NaN is replaced here because std::clamp would pass it through, and converting NaN to an int
    // is undefined.
    if (!UIImageEncodeJPEG(bitmapOf(*image), std::isnan(quality) ? 0 : quality, &out, &error)) {
        DLog("UIImageJPEGRepresentation: " + error);
        return std::nullopt;
    }
    return out;
}
