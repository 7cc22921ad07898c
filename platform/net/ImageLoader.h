// ImageLoader: an image for an address, from wherever it is nearest: the
// memory cache (answered at once), the disk cache, or a download
// (ImageDownloader), which then goes into both caches. Image views load
// through the shared loader (uikit/UIImageViewImageLoading.h).
//
// Main thread. Answers come on the main queue, except a memory hit, which
// is answered before loadImageWithURL returns. A cancelled load calls
// nothing more.
#pragma once

#include "platform/net/CachedImage.h"
#include "platform/net/HTTPError.h"
#include "platform/net/ImageCache.h"
#include "platform/net/ImageDownloader.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

enum ImageLoadOptions : unsigned {
    ImageLoadLowPriority = 1u << 0,
    ImageLoadProgressiveDownload = 1u << 1,
};

class ImageLoadOperation {
public:
    void cancel();
    bool isCancelled() const { return cancelled_; }

private:
    friend class ImageLoader;
    bool cancelled_ = false;
    std::shared_ptr<ImageDownloadToken> download_;
};

class ImageLoader {
public:
    using Progress = ImageDownloader::Progress;
    // finished false: a partial image of a progressive download (from none).
    using Completed =
        std::function<void(std::shared_ptr<const CachedImage> image, const std::optional<HTTPError>& error,
                           ImageCacheType from, bool finished, const std::string& URL)>;

    // The shared cache and the shared downloader.
    static std::shared_ptr<ImageLoader> sharedLoader();
    ImageLoader(std::shared_ptr<ImageCache> cache, std::shared_ptr<ImageDownloader> downloader);

    const std::shared_ptr<ImageCache>& imageCache() const { return cache_; }
    const std::shared_ptr<ImageDownloader>& imageDownloader() const { return downloader_; }

    std::shared_ptr<ImageLoadOperation> loadImageWithURL(const std::string& URL, unsigned options, Progress progress,
                                                         Completed completed);

private:
    std::shared_ptr<ImageCache> cache_;
    std::shared_ptr<ImageDownloader> downloader_;
};
