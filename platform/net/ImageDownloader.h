// ImageDownloader: fetches images by address, a few at a time. Asking again
// for an address already under way joins that download instead of starting
// another; each caller hears the result and can withdraw on its own, and
// the download stops when the last one has. Low-priority asks wait behind
// the others.
//
// With the progressive option a caller also gets the partial image each
// time the bytes so far decode (the decoder decides, CachedImage.h); the
// final image comes in any case. Everything is reported on the main queue;
// ask and withdraw on the main thread.
#pragma once

#include "platform/net/CachedImage.h"
#include "platform/net/HTTPError.h"
#include "platform/net/HTTPRequest.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

enum ImageDownloaderOptions : unsigned {
    ImageDownloaderLowPriority = 1u << 0,
    ImageDownloaderProgressiveDownload = 1u << 1,
};

// One caller's place in a download.
class ImageDownloadToken {
public:
    // This caller hears nothing more.
    virtual void cancel() = 0;
    virtual ~ImageDownloadToken() = default;
};

class ImageDownloader {
public:
    using Progress = std::function<void(std::int64_t received, std::int64_t expected)>;
    // finished false: a partial image of a progressive download. finished
    // true: the end; image is nullptr with an error, or with an error when
    // the bytes are no image (data then holds them).
    using Completed = std::function<void(std::shared_ptr<const CachedImage> image, const Value::Bytes& data,
                                         const std::optional<HTTPError>& error, bool finished)>;

    static constexpr long kDefaultMaxConcurrentDownloads = 6;
    static constexpr NSTimeInterval kDefaultDownloadTimeout = 15;

    static std::shared_ptr<ImageDownloader> sharedDownloader();
    ImageDownloader();
    ~ImageDownloader();
    ImageDownloader(const ImageDownloader&) = delete;
    ImageDownloader& operator=(const ImageDownloader&) = delete;

    void setMaxConcurrentDownloads(long count);
    NSTimeInterval downloadTimeout() const;
    void setDownloadTimeout(NSTimeInterval seconds);
    void setValueForHTTPHeaderField(std::string value, std::string_view field);

    std::shared_ptr<ImageDownloadToken> downloadImageWithURL(const std::string& URL, unsigned options,
                                                             Progress progress, Completed completed);
    // Addresses being downloaded or waiting.
    std::size_t currentDownloadCount() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};
