// Image views and buttons that show an image from an address: the
// placeholder at once, then the image when the loader has it (at once when
// it is in memory; partial images too with ImageLoadProgressiveDownload).
// A new load for the same view (or button state) replaces the one under
// way, so a reused list cell never shows the picture of its previous row.
// A view that is gone when the image comes is left alone.
//
// Main thread. The decoder the loader uses is switched to UIImage on first
// use (installUIImageDecoder).
#pragma once

#include "platform/net/CachedImage.h"
#include "platform/net/HTTPError.h"
#include "platform/net/ImageLoader.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class UIButton;
class UIImage;
class UIImageView;

// A decoded UIImage as the cache holds it.
class UIImageCachedImage final : public CachedImage {
public:
    explicit UIImageCachedImage(std::shared_ptr<UIImage> image) : image_(std::move(image)) {}
    const std::shared_ptr<UIImage>& image() const { return image_; }
    std::size_t memoryCost() const override;

private:
    std::shared_ptr<UIImage> image_;
};

// The UIImage of a cached image; nullptr for none or another kind.
std::shared_ptr<UIImage> UIImageFromCachedImage(const std::shared_ptr<const CachedImage>& image);

// Makes the loader decode PNG and JPEG bytes into UIImages, once per
// process (setImageDecoder afterwards replaces it). Partial bytes are not
// decoded: only the final image is shown.
void installUIImageDecoder();

// The loader the conveniences use; nullptr puts back the shared one.
void setImageLoaderForViews(std::shared_ptr<ImageLoader> loader);

using UIImageLoadCompleted = std::function<void(std::shared_ptr<UIImage> image, const std::optional<HTTPError>& error,
                                                ImageCacheType from, const std::string& URL)>;

void setImageWithURL(const std::shared_ptr<UIImageView>& view, const std::string& URL);
void setImageWithURLPlaceholderImage(const std::shared_ptr<UIImageView>& view, const std::string& URL,
                                     std::shared_ptr<UIImage> placeholder, unsigned options = 0,
                                     UIImageLoadCompleted completed = nullptr);
void cancelCurrentImageLoad(const std::shared_ptr<UIImageView>& view);

// The image of one state of the button (UIControlState).
void setImageWithURLForStatePlaceholderImage(const std::shared_ptr<UIButton>& button, const std::string& URL,
                                             unsigned long state, std::shared_ptr<UIImage> placeholder,
                                             unsigned options = 0, UIImageLoadCompleted completed = nullptr);
void cancelCurrentImageLoad(const std::shared_ptr<UIButton>& button, unsigned long state);
