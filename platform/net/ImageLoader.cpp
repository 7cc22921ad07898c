/*
 * Looks an address up in the cache first and goes to the downloader only on a miss, then stores
 * the finished image under the same address. The operation handed back is shared by the caller and
 * both callbacks: each callback checks its cancelled flag before acting, so a cancel takes effect
 * at whatever stage the load has reached.
 */
#include "platform/net/ImageLoader.h"

#include "platform/dispatch/DispatchQueue.h"

// During the cache lookup there is no token yet, so the flag alone stops the load; once a download
// runs, its token is withdrawn too.
void ImageLoadOperation::cancel() {
    cancelled_ = true;
    if (download_) download_->cancel();
    download_.reset();
}

std::shared_ptr<ImageLoader> ImageLoader::sharedLoader() {
    static const std::shared_ptr<ImageLoader> loader =
        std::make_shared<ImageLoader>(ImageCache::sharedImageCache(), ImageDownloader::sharedDownloader());
    return loader;
}

ImageLoader::ImageLoader(std::shared_ptr<ImageCache> cache, std::shared_ptr<ImageDownloader> downloader)
    : cache_(std::move(cache)), downloader_(std::move(downloader)) {}

std::shared_ptr<ImageLoadOperation> ImageLoader::loadImageWithURL(const std::string& URL, unsigned options,
                                                                  Progress progress, Completed completed) {
    auto operation = std::make_shared<ImageLoadOperation>();
    if (URL.empty()) {
        // Answered through the queue so that the caller already holds the operation and can still
        // cancel before the error comes.
        dispatch_async(dispatch_get_main_queue(), [operation, completed = std::move(completed)] {
            if (!operation->isCancelled() && completed)
                completed(nullptr, HTTPError{NSURLErrorBadURL, "The image has no address.", "", 0},
                          ImageCacheType::none, true, "");
        });
        return operation;
    }
    unsigned downloadOptions = 0;
    if (options & ImageLoadLowPriority) downloadOptions |= ImageDownloaderLowPriority;
    if (options & ImageLoadProgressiveDownload) downloadOptions |= ImageDownloaderProgressiveDownload;

    // The load holds its operation until it is over: a caller may drop it.
    cache_->queryDiskCacheForKey(
        URL, [operation, URL, downloadOptions, cache = cache_, downloader = downloader_, progress = std::move(progress),
              completed](std::shared_ptr<const CachedImage> image, ImageCacheType from) mutable {
            if (operation->isCancelled()) return;
            if (image) {
                if (completed) completed(std::move(image), std::nullopt, from, true, URL);
                return;
            }
            operation->download_ = downloader->downloadImageWithURL(
                URL, downloadOptions, std::move(progress),
                [operation, URL, cache, completed](std::shared_ptr<const CachedImage> image, const Value::Bytes& data,
                                                   const std::optional<HTTPError>& error, bool finished) {
                    if (operation->isCancelled()) return;
                    if (finished) {
                        // Only the final call drops the token, so a later cancel() just sets the
                        // flag. Partial images and results with an error never reach the cache.
                        operation->download_.reset();
                        if (image && !error) cache->storeImage(image, data, URL);
                    }
                    if (completed) completed(image, error, ImageCacheType::none, finished, URL);
                });
        });
    return operation;
}
