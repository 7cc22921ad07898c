/*
 * Downloads images by address, sharing one request among the callers who ask for the same address
 * while it is under way. A table maps the address to its download and waiting callers; the entry
 * goes when the last caller cancels or when the result is handed out. Bytes are decoded on a
 * global queue, and the image returns to the main queue for the callers' handlers. The table and
 * downloads have no lock, so requests and cancels belong on the main thread as well. Callbacks
 * hold the state weakly and do nothing once the downloader is gone.
 */
#include "platform/net/ImageDownloader.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/net/HTTPOperation.h"
#include "platform/net/HTTPOperationQueue.h"

#include <map>
#include <vector>

namespace {

struct Caller {
    // Drawn from one counter per downloader, so a token can take out its own caller and no other,
    // even after the address has been asked for again.
    std::uint64_t id;
    unsigned options;
    ImageDownloader::Progress progress;
    ImageDownloader::Completed completed;
};

struct Download {
    std::string URL;
    std::shared_ptr<HTTPOperation> operation;
    std::vector<Caller> callers;
    // True from the moment a partial decode is queued until its result is back on the main queue;
    // progress reports in between start no further decode.
    bool decodingPartial = false;
    // Set by retire() alone. A download whose callers all cancelled is out of the table but not
    // marked finished.
    bool finished = false;

    bool anyProgressive() const {
        for (const auto& caller : callers)
            if (caller.options & ImageDownloaderProgressiveDownload) return true;
        return false;
    }
};

}  // namespace

struct ImageDownloader::State : std::enable_shared_from_this<State> {
    HTTPOperationQueue queue;
    std::map<std::string, std::shared_ptr<Download>> downloads;
    std::uint64_t nextCaller = 1;
    NSTimeInterval timeout = kDefaultDownloadTimeout;
    HTTPRequest prototype;  // header fields for every download

    // Takes one caller off a download and cancels the request only when nobody is left: with two
    // callers, the first cancel leaves the transfer running for the second. An unknown address or
    // id changes nothing, so a late cancel is harmless to other callers.
    void withdraw(const std::string& URL, std::uint64_t id) {
        auto found = downloads.find(URL);
        if (found == downloads.end()) return;
        auto& callers = found->second->callers;
        std::erase_if(callers, [id](const Caller& caller) { return caller.id == id; });
        if (!callers.empty()) return;
        // Keeps the download alive past the erase, which drops the table's own reference.
        std::shared_ptr<Download> download = found->second;
        downloads.erase(found);
        if (!download->finished) download->operation->cancel();
    }

    // The download leaves the table before anyone hears of its end, so that
    // a caller who asks again from its handler starts afresh.
    std::vector<Caller> retire(const std::shared_ptr<Download>& download) {
        download->finished = true;
        auto found = downloads.find(download->URL);
        // The entry may belong to a newer download of the same address. If all callers cancel
        // during the final decode and someone then asks again, the old download still ends here,
        // and comparing pointers keeps the new entry in place.
        if (found != downloads.end() && found->second == download) downloads.erase(found);
        return std::move(download->callers);
    }

    std::shared_ptr<Download> start(const std::string& URL, unsigned options);
    void progressed(const std::shared_ptr<Download>& download, std::int64_t received, std::int64_t expected);
    void ended(const std::shared_ptr<Download>& download, const HTTPOperationResult& result);
};

namespace {

class Token final : public ImageDownloadToken {
public:
    Token(std::weak_ptr<ImageDownloader::State> state, std::string URL, std::uint64_t id)
        : state_(std::move(state)), URL_(std::move(URL)), id_(id) {}
    void cancel() override {
        // The flag matters for an empty address, which has no table entry to withdraw from; the
        // queued error answer checks it instead.
        cancelled_ = true;
        if (auto state = state_.lock()) state->withdraw(URL_, id_);
        state_.reset();
    }
    bool isCancelled() const { return cancelled_; }

private:
    std::weak_ptr<ImageDownloader::State> state_;
    std::string URL_;
    std::uint64_t id_;
    bool cancelled_ = false;
};

dispatch_queue_t decodingQueue() { return dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0); }

}  // namespace

std::shared_ptr<Download> ImageDownloader::State::start(const std::string& URL, unsigned options) {
    auto download = std::make_shared<Download>();
    download->URL = URL;
    // Header fields and timeout are copied here, so later changes to either apply only to
    // downloads started afterwards.
    HTTPRequest request = prototype;
    request.URL = URL;
    request.timeoutInterval = timeout;
    auto operation = HTTPOperation::operationWithRequest(std::move(request));
    // Turns a status outside 200 to 299 into an error, so that ended() never tries to decode an
    // error page: a 404 with an HTML body is reported as a bad response. A transfer error already
    // present is left alone.
    operation->setResultProcessor([](HTTPOperationResult& result) {
        const long status = result.response.statusCode;
        if (!result.error && (status < 200 || status > 299))
            result.error = HTTPError{NSURLErrorBadServerResponse,
                                     "The server answered with status " + std::to_string(status) + ".",
                                     result.response.URL, status};
    });
    std::weak_ptr<State> weakState = weak_from_this();
    operation->setDownloadProgressHandler([weakState, download](std::int64_t received, std::int64_t expected) {
        if (auto state = weakState.lock()) state->progressed(download, received, expected);
    });
    operation->setCompletionHandler([weakState, download](const HTTPOperationResult& result) {
        if (auto state = weakState.lock()) state->ended(download, result);
    });
    download->operation = operation;
    downloads[URL] = download;
    // Priority comes from the caller who starts the download; others who join later do not change
    // it.
    queue.addOperation(operation,
                       (options & ImageDownloaderLowPriority) ? HTTPQueuePriority::low : HTTPQueuePriority::normal);
    return download;
}

void ImageDownloader::State::progressed(const std::shared_ptr<Download>& download, std::int64_t received,
                                        std::int64_t expected) {
    // Walks a copy, because a handler may cancel or ask for the same address and so change the
    // list. The flags below are read after the handlers for the same reason.
    for (const auto& caller : std::vector<Caller>(download->callers))
        if (caller.progress) caller.progress(received, expected);
    if (download->decodingPartial || download->finished || !download->anyProgressive()) return;
    // One partial decode at a time, off the main thread, of the bytes so far.
    download->decodingPartial = true;
    std::weak_ptr<State> weakState = weak_from_this();
    dispatch_async(decodingQueue(), [weakState, download, bytes = download->operation->receivedData()] {
        auto image = decodeImage(bytes, true);
        dispatch_async(dispatch_get_main_queue(), [weakState, download, image, bytes] {
            // Cleared before the checks, so a partial decode that gave no image still lets the
            // next progress report try again. The global queue is concurrent, so this block can
            // arrive after the final image; the finished test then drops it.
            download->decodingPartial = false;
            if (!weakState.lock() || download->finished || !image) return;
            for (const auto& caller : std::vector<Caller>(download->callers))
                if ((caller.options & ImageDownloaderProgressiveDownload) && caller.completed)
                    caller.completed(image, bytes, std::nullopt, false);
        });
    });
}

void ImageDownloader::State::ended(const std::shared_ptr<Download>& download, const HTTPOperationResult& result) {
    if (result.error) {
        for (const auto& caller : retire(download))
            if (caller.completed) caller.completed(nullptr, result.response.body, result.error, true);
        return;
    }
    std::weak_ptr<State> weakState = weak_from_this();
    // The download stays in the table during the final decode, so a caller who asks meanwhile
    // joins it and gets this result without a new request.
    dispatch_async(decodingQueue(), [weakState, download, body = result.response.body, URL = result.response.URL] {
        auto image = decodeImage(body, false);
        dispatch_async(dispatch_get_main_queue(), [weakState, download, image, body, URL] {
            auto state = weakState.lock();
            if (!state || download->finished) return;
            std::optional<HTTPError> error;
            if (!image)
                error = HTTPError{NSURLErrorCannotDecodeContentData, "The downloaded data is not an image.", URL, 200};
            for (const auto& caller : state->retire(download))
                if (caller.completed) caller.completed(image, body, error, true);
        });
    });
}

std::shared_ptr<ImageDownloader> ImageDownloader::sharedDownloader() {
    static const std::shared_ptr<ImageDownloader> downloader = std::make_shared<ImageDownloader>();
    return downloader;
}

ImageDownloader::ImageDownloader() : state_(std::make_shared<State>()) {
    state_->queue.setMaxConcurrentOperationCount(kDefaultMaxConcurrentDownloads);
    state_->prototype.setValueForHTTPHeaderField("image/*,*/*;q=0.8", "Accept");
}

ImageDownloader::~ImageDownloader() {
    // Cancels what is still running. Waiting callers hear nothing more, since the callbacks can no
    // longer lock the state once it is released.
    for (auto& [URL, download] : state_->downloads) download->operation->cancel();
}

void ImageDownloader::setMaxConcurrentDownloads(long count) { state_->queue.setMaxConcurrentOperationCount(count); }

NSTimeInterval ImageDownloader::downloadTimeout() const { return state_->timeout; }

void ImageDownloader::setDownloadTimeout(NSTimeInterval seconds) { state_->timeout = seconds; }

void ImageDownloader::setValueForHTTPHeaderField(std::string value, std::string_view field) {
    state_->prototype.setValueForHTTPHeaderField(std::move(value), field);
}

std::shared_ptr<ImageDownloadToken> ImageDownloader::downloadImageWithURL(const std::string& URL, unsigned options,
                                                                          Progress progress, Completed completed) {
    const std::uint64_t id = state_->nextCaller++;
    auto token = std::make_shared<Token>(state_, URL, id);
    if (URL.empty()) {
        // Answered through the main queue, so the caller holds the token before the handler runs
        // and can still cancel.
        dispatch_async(dispatch_get_main_queue(), [token, completed = std::move(completed)] {
            if (completed && !token->isCancelled())
                completed(nullptr, {}, HTTPError{NSURLErrorBadURL, "The image has no address.", "", 0}, true);
        });
        return token;
    }
    std::shared_ptr<Download> download;
    if (auto found = state_->downloads.find(URL); found != state_->downloads.end()) download = found->second;
    else download = state_->start(URL, options);
    // Listed only after start() has returned, so this relies on the operation reporting later and
    // not from within addOperation(). A caller who joins gets progress from the next report on.
    // The options are kept per caller, so partial images reach only those who asked for them.
    download->callers.push_back(Caller{id, options, std::move(progress), std::move(completed)});
    return token;
}

std::size_t ImageDownloader::currentDownloadCount() const { return state_->downloads.size(); }
