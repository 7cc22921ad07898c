// The transport's thread: it takes new and cancelled operations, lets curl
// move bytes, and turns finished transfers into results for the main queue.
//
// Time-outs are idle time-outs, as on the device: a request fails when
// neither the connection nor the reply has moved for its time-out, so a
// long download that keeps moving is never cut off. The thread checks them
// itself, on the real clock.
#include "platform/net/HTTPTransport.h"

#include "platform/dispatch/DispatchClock.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainLoop.h"
#include "platform/net/BandwidthMeter.h"
#include "platform/net/CurlErrors.h"
#include "platform/net/CurlMethod.h"
#include "platform/net/HTTPOperation.h"
#include "platform/net/HTTPReplyHeaders.h"
#include "platform/net/HTTPReplyHold.h"
#include "platform/system/ThreadName.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace net_internal {

namespace {

constexpr long kMaxRedirects = 16;
// An error page that comes instead of a downloaded file is kept this far.
constexpr std::size_t kMaxErrorBody = 64 * 1024;
// How often deadlines are looked at while transfers run.
constexpr int kBusyPollMilliseconds = 50;
constexpr int kIdlePollMilliseconds = 60 * 1000;
// A file download reads the socket and writes the file in large steps: curl's
// own 16 KB would cost a read, two writes and a pass of the loop every 16 KB.
constexpr long kFileReceiveBufferBytes = 256 * 1024;
constexpr std::size_t kFileWriteBufferBytes = 1 << 20;

std::int64_t now() { return DispatchClock::realNanoseconds(); }

// Bytes that would end a header line or the request line early.
bool isSendable(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// A header name or a method: one HTTP token.
bool isToken(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum && std::string_view("!#$%&'*+-.^_`|~").find(c) == std::string_view::npos) return false;
    }
    return true;
}

std::string systemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

struct HTTPTransport::Transfer {
    std::shared_ptr<HTTPOperation> operation;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::string range;
    std::int64_t timeout = 0;
    std::int64_t lastActivity = 0;
    curl_off_t lastDown = 0;
    curl_off_t lastUp = 0;

    // File downloads.
    FILE* file = nullptr;
    std::unique_ptr<char[]> fileBuffer;  // the file's, until it is closed
    std::int64_t fileBytes = 0;          // what the file held before this body
    std::int64_t resumeOffset = 0;       // the range asked for
    bool bodyToFile = false;
    bool fileUnflushed = false;       // body bytes in the buffer, not yet in the file
    std::int64_t unflushedBytes = 0;  // how many: counted once they are in the file
    bool restartWithoutRange = false;
    bool restarted = false;
    Value::Bytes errorBody;

    // The header block being read; the final one becomes the response.
    ReplyHeaderBlock block;
    bool haveResponse = false;
    HTTPResponse response;
    std::optional<HTTPError> abortError;

    ~Transfer() {
        if (file) std::fclose(file);
        if (headers) curl_slist_free_all(headers);
        if (easy) curl_easy_cleanup(easy);
    }
};

HTTPTransport& HTTPTransport::shared() {
    // Never destroyed: transfers may still be running while the process exits.
    static auto* transport = new HTTPTransport;
    return *transport;
}

HTTPTransport::HTTPTransport() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    thread_ = std::thread([this] { run(); });
    thread_.detach();
}

void HTTPTransport::submit(std::shared_ptr<HTTPOperation> operation) {
    dispatch_internal::MainLoop::shared().backgroundWorkBegan();
    {
        std::lock_guard lock(mutex_);
        toBegin_.push_back(std::move(operation));
    }
    curl_multi_wakeup(multi_);
}

void HTTPTransport::cancel(const std::shared_ptr<HTTPOperation>& operation) {
    {
        std::lock_guard lock(mutex_);
        toCancel_.push_back(operation);
    }
    curl_multi_wakeup(multi_);
}

void HTTPTransport::run() {
    SetCurrentThreadName("velora.http");
    for (;;) {
        takeRequests();
        int active = 0;
        curl_multi_perform(multi_, &active);
        flushFiles();
        collectFinished();
        checkDeadlines();
        curl_multi_poll(multi_, nullptr, 0, running_.empty() ? kIdlePollMilliseconds : kBusyPollMilliseconds, nullptr);
    }
}

void HTTPTransport::takeRequests() {
    std::vector<std::shared_ptr<HTTPOperation>> beginning, cancelling;
    {
        std::lock_guard lock(mutex_);
        beginning.swap(toBegin_);
        cancelling.swap(toCancel_);
    }
    for (auto& operation : beginning) {
        if (operation->isCancelled() || operation->request().ownerIsGone()) end(operation);
        else begin(operation);
    }
    for (auto& operation : cancelling) drop(operation.get());
}

void HTTPTransport::end(const std::shared_ptr<HTTPOperation>& operation) {
    operation->finished_.store(true);
    operation->postEnd();
    dispatch_internal::MainLoop::shared().backgroundWorkEnded();
}

void HTTPTransport::fail(const std::shared_ptr<HTTPOperation>& operation, HTTPError error) {
    HTTPOperationResult result;
    result.error = std::move(error);
    dispatch_async(dispatch_get_main_queue(),
                   [operation, result = std::move(result)] { operation->deliverCompletion(result, false); });
    end(operation);
}

void HTTPTransport::begin(const std::shared_ptr<HTTPOperation>& operation) {
    const HTTPRequest& request = operation->request();
    if (request.URL.empty()) {
        fail(operation, HTTPError{NSURLErrorBadURL, "The request has no address.", "", 0});
        return;
    }
    if (!isToken(request.HTTPMethod)) {
        fail(operation,
             HTTPError{NSURLErrorBadURL, "The method \"" + request.HTTPMethod + "\" cannot be sent.", request.URL, 0});
        return;
    }
    for (const auto& [name, value] : request.headerFields) {
        if (!isToken(name) || !isSendable(value)) {
            fail(operation,
                 HTTPError{NSURLErrorUnknown, "The header field \"" + name + "\" holds characters that cannot be sent.",
                           request.URL, 0});
            return;
        }
    }

    auto transfer = std::make_unique<Transfer>();
    transfer->operation = operation;
    transfer->lastActivity = now();
    transfer->timeout = DispatchClock::toNanoseconds(request.timeoutInterval > 0 ? request.timeoutInterval
                                                                                 : kHTTPDefaultTimeoutInterval);

    if (!operation->downloadPath_.empty()) {
        const std::string& path = operation->downloadPath_;
        struct stat info {};
        const bool resume =
            operation->allowResume_ && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
        // Appending, so that a body the server sends whole after all can
        // still start the file over (startFileOver).
        transfer->file = std::fopen(path.c_str(), resume ? "ab" : "wb");
        if (!transfer->file) {
            fail(operation, HTTPError{NSURLErrorCannotCreateFile, systemError("Cannot open the download file", path),
                                      request.URL, 0});
            return;
        }
        // The buffer is ours: given none, the C library keeps to its 4 KB.
        transfer->fileBuffer = std::make_unique_for_overwrite<char[]>(kFileWriteBufferBytes);
        std::setvbuf(transfer->file, transfer->fileBuffer.get(), _IOFBF, kFileWriteBufferBytes);
        transfer->resumeOffset = resume ? static_cast<std::int64_t>(info.st_size) : 0;
        transfer->fileBytes = transfer->resumeOffset;
    }

    transfer->easy = curl_easy_init();
    if (!transfer->easy || !configure(*transfer) || curl_multi_add_handle(multi_, transfer->easy) != CURLM_OK) {
        fail(operation, HTTPError{NSURLErrorUnknown, "The request could not be set up.", request.URL, 0});
        return;
    }
    running_[operation.get()] = std::move(transfer);
}

bool HTTPTransport::configure(Transfer& transfer) {
    CURL* easy = transfer.easy;
    const HTTPRequest& request = transfer.operation->request();
    const long timeoutMs = static_cast<long>(transfer.timeout / 1000000);
    bool ok = true;
    auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK; };

    set(CURLOPT_URL, request.URL.c_str());
    set(CURLOPT_PRIVATE, static_cast<void*>(&transfer));
    set(CURLOPT_NOSIGNAL, 1L);
    // Addresses come from outside (replies, records): only the web's schemes.
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, kMaxRedirects);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    set(CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, timeoutMs));
    set(CURLOPT_ERRORBUFFER, transfer.errorBuffer);
    if (request.acceptsCompressedReply && !transfer.file) set(CURLOPT_ACCEPT_ENCODING, "");

    // The body is not copied: the operation, and so its request, outlives the transfer.
    ok = ok && net_internal::setCurlMethod(easy, request.HTTPMethod, request.HTTPBody);

    for (const auto& [name, value] : request.headerFields) {
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        transfer.headers = curl_slist_append(transfer.headers, line.c_str());
    }
    // No waiting a second for "100 Continue" before a large body.
    transfer.headers = curl_slist_append(transfer.headers, "Expect:");
    set(CURLOPT_HTTPHEADER, transfer.headers);

    if (transfer.file) set(CURLOPT_BUFFERSIZE, kFileReceiveBufferBytes);
    if (transfer.resumeOffset > 0) {
        transfer.range = std::to_string(transfer.resumeOffset) + "-";
        set(CURLOPT_RANGE, transfer.range.c_str());
    }

    set(CURLOPT_HEADERFUNCTION, &HTTPTransport::onHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&transfer));
    set(CURLOPT_WRITEFUNCTION, &HTTPTransport::onBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
    set(CURLOPT_XFERINFOFUNCTION, &HTTPTransport::onTransferInfo);
    set(CURLOPT_XFERINFODATA, static_cast<void*>(&transfer));
    set(CURLOPT_NOPROGRESS, 0L);
    return ok;
}

size_t HTTPTransport::onHeader(char* buffer, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    transfer.lastActivity = now();
    if (readReplyHeaderLine(transfer.block, std::string_view(buffer, length)) && !headersEnded(transfer)) return 0;
    return length;
}

// The blank line after a header block. False aborts the transfer.
bool HTTPTransport::headersEnded(Transfer& transfer) {
    const long status = transfer.block.status;
    if (status < 200) return true;  // an interim reply; the real one follows
    HTTPResponse block;
    block.statusCode = status;
    block.headerFields = transfer.block.fields;
    if (status >= 300 && status < 400 && !block.valueForHTTPHeaderField("Location").empty())
        return true;  // curl follows it
    HTTPOperation& operation = *transfer.operation;
    char* effective = nullptr;
    curl_easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &effective);
    block.URL = effective ? effective : operation.request().URL;
    transfer.response = block;
    transfer.haveResponse = true;

    const std::int64_t length = block.expectedContentLength();
    if (transfer.file) {
        const bool success = status >= 200 && status < 300;
        if (status == 416 && transfer.resumeOffset > 0 && !transfer.restarted) {
            // What we hold is no prefix of what the server has.
            transfer.restartWithoutRange = true;
            return false;
        }
        const bool continues = success && status == 206 && transfer.resumeOffset > 0;
        if (continues) {
            if (block.contentRange().first != transfer.resumeOffset) {
                if (!transfer.restarted) {
                    transfer.restartWithoutRange = true;
                } else {
                    transfer.abortError = HTTPError{NSURLErrorBadServerResponse,
                                                    "The server sent another part of the file than was asked for.",
                                                    operation.request().URL, status};
                }
                return false;
            }
        }
        // A whole body (the range ignored, or asked again without one)
        // starts the file over; until then what it holds stays for a retry.
        if (success && !continues && transfer.fileBytes > 0 && !startFileOver(transfer)) return false;
        transfer.bodyToFile = success;
        const std::int64_t base = continues ? transfer.resumeOffset : 0;
        operation.received_.store(base);
        transfer.unflushedBytes = 0;
        operation.expected_.store(length < 0 ? -1 : base + length);
    } else {
        operation.expected_.store(length);
    }
    dispatch_async(dispatch_get_main_queue(),
                   [operation = transfer.operation, block] { operation->deliverResponse(block); });
    return true;
}

// Empties the download file so that a whole new body goes into it.
bool HTTPTransport::startFileOver(Transfer& transfer) {
    if (std::fflush(transfer.file) != 0 || ::ftruncate(::fileno(transfer.file), 0) != 0) {
        transfer.abortError =
            HTTPError{NSURLErrorCannotWriteToFile,
                      systemError("Cannot empty the download file", transfer.operation->downloadPath_),
                      transfer.operation->request().URL, 0};
        return false;
    }
    transfer.fileBytes = 0;
    transfer.resumeOffset = 0;
    transfer.unflushedBytes = 0;
    return true;
}

size_t HTTPTransport::onBody(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    HTTPOperation& operation = *transfer.operation;
    const std::int64_t at = now();
    transfer.lastActivity = at;
    if (transfer.file && !transfer.bodyToFile) {
        // An error page instead of the file: kept for the error, not written.
        const size_t room = kMaxErrorBody - std::min(kMaxErrorBody, transfer.errorBody.size());
        transfer.errorBody.insert(transfer.errorBody.end(), data, data + std::min(room, length));
        return length;
    }
    if (transfer.file) {
        if (transfer.abortError) return 0;  // the file could not take an earlier piece
        const size_t written = std::fwrite(data, 1, length, transfer.file);
        // Counted and reported once the pass's pieces are in the file (flushFiles).
        transfer.unflushedBytes += static_cast<std::int64_t>(written);
        transfer.fileUnflushed = true;
        if (written != length) {
            transfer.abortError = HTTPError{NSURLErrorCannotWriteToFile,
                                            systemError("Cannot write the download file", operation.downloadPath_),
                                            operation.request().URL, transfer.block.status};
            return 0;
        }
    } else {
        std::lock_guard lock(operation.dataMutex_);
        operation.data_.insert(operation.data_.end(), data, data + length);
        operation.received_.fetch_add(static_cast<std::int64_t>(length));
    }
    BandwidthMeter::shared().addBytes(length, at);
    if (!transfer.file) queueProgress(transfer.operation);
    return length;
}

// A progress report tells that the file holds the bytes counted: readers of
// a download still arriving (a bundle streamed as it comes) read the file
// then. The pieces of one pass are written through the buffer and flushed
// together before their report.
void HTTPTransport::flushFiles() {
    for (auto& [operation, transfer] : running_) {
        if (!transfer->fileUnflushed) continue;
        transfer->fileUnflushed = false;
        const bool flushed = std::fflush(transfer->file) == 0 && !transfer->abortError;
        if (!flushed && !transfer->abortError)
            transfer->abortError = HTTPError{NSURLErrorCannotWriteToFile,
                                             systemError("Cannot write the download file", operation->downloadPath_),
                                             operation->request().URL, transfer->block.status};
        countFileBytes(*transfer, flushed);
        queueProgress(transfer->operation);
    }
}

// The count of a file download is the file's length (what it held before
// this body plus the body's bytes in it). A failed write leaves an unknown
// part of what the buffer took in the file: the file itself says how much.
void HTTPTransport::countFileBytes(Transfer& transfer, bool flushed) {
    HTTPOperation& operation = *transfer.operation;
    std::int64_t counted = operation.received_.load() + transfer.unflushedBytes;
    transfer.unflushedBytes = 0;
    if (!flushed) {
        struct stat info {};
        counted = ::fstat(::fileno(transfer.file), &info) == 0
                      ? std::min(counted, static_cast<std::int64_t>(info.st_size))
                      : operation.received_.load();
    }
    operation.received_.store(counted);
}

int HTTPTransport::onTransferInfo(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto& transfer = *static_cast<Transfer*>(user);
    if (downloaded != transfer.lastDown || uploaded != transfer.lastUp) {
        transfer.lastDown = downloaded;
        transfer.lastUp = uploaded;
        transfer.lastActivity = now();
    }
    const HTTPOperation& operation = *transfer.operation;
    return operation.isCancelled() || operation.request().ownerIsGone() ? 1 : 0;
}

void HTTPTransport::queueProgress(const std::shared_ptr<HTTPOperation>& operation) {
    if (operation->progressPending_.exchange(true)) return;  // the waiting report reads the latest
    dispatch_async(dispatch_get_main_queue(), [operation] { operation->deliverProgress(); });
}

void HTTPTransport::collectFinished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        Transfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        if (transfer) finish(*transfer, message->data.result);
    }
}

void HTTPTransport::checkDeadlines() {
    const std::int64_t at = now();
    std::vector<HTTPOperation*> gone, late;
    for (auto& [operation, transfer] : running_) {
        if (operation->isCancelled() || operation->request().ownerIsGone()) gone.push_back(operation);
        else if (at - transfer->lastActivity > transfer->timeout) late.push_back(operation);
    }
    for (HTTPOperation* operation : gone) drop(operation);
    for (HTTPOperation* operation : late) {
        Transfer& transfer = *running_[operation];
        transfer.abortError = HTTPError{NSURLErrorTimedOut, "The request timed out.", operation->request().URL, 0};
        finish(transfer, CURLE_OPERATION_TIMEDOUT);
    }
}

void HTTPTransport::drop(HTTPOperation* operation) {
    auto found = running_.find(operation);
    if (found == running_.end()) return;
    std::unique_ptr<Transfer> transfer = std::move(found->second);
    running_.erase(found);
    curl_multi_remove_handle(multi_, transfer->easy);
    // A partial download stays in its file, ready to resume.
    std::shared_ptr<HTTPOperation> owned = transfer->operation;
    transfer.reset();
    end(owned);
}

bool HTTPTransport::restartWithoutRange(Transfer& transfer) {
    curl_multi_remove_handle(multi_, transfer.easy);
    transfer.resumeOffset = 0;
    transfer.restarted = true;
    transfer.restartWithoutRange = false;
    transfer.block = ReplyHeaderBlock{};
    transfer.haveResponse = false;
    transfer.errorBody.clear();
    transfer.errorBuffer[0] = '\0';
    transfer.lastActivity = now();
    transfer.operation->received_.store(0);
    curl_easy_setopt(transfer.easy, CURLOPT_RANGE, static_cast<char*>(nullptr));
    return curl_multi_add_handle(multi_, transfer.easy) == CURLM_OK;
}

void HTTPTransport::finish(Transfer& finished, CURLcode code) {
    if (finished.restartWithoutRange && restartWithoutRange(finished)) return;

    auto found = running_.find(finished.operation.get());
    if (found == running_.end()) return;
    std::unique_ptr<Transfer> transfer = std::move(found->second);
    running_.erase(found);
    curl_multi_remove_handle(multi_, transfer->easy);
    std::shared_ptr<HTTPOperation> operation = transfer->operation;

    HTTPOperationResult result;
    if (transfer->haveResponse) {
        result.response = std::move(transfer->response);
    } else {
        char* effective = nullptr;
        curl_easy_getinfo(transfer->easy, CURLINFO_EFFECTIVE_URL, &effective);
        result.response.URL = effective ? effective : operation->request().URL;
    }
    if (transfer->file) {
        const bool closed = std::fclose(transfer->file) == 0;
        transfer->file = nullptr;
        if (!closed && !transfer->abortError && code == CURLE_OK)
            transfer->abortError = HTTPError{NSURLErrorCannotWriteToFile,
                                             systemError("Cannot finish the download file", operation->downloadPath_),
                                             operation->request().URL, 0};
        if (!transfer->bodyToFile) result.response.body = std::move(transfer->errorBody);
    } else {
        std::lock_guard lock(operation->dataMutex_);
        result.response.body = std::move(operation->data_);
        operation->data_.clear();
    }
    if (transfer->abortError) result.error = transfer->abortError;
    else if (code != CURLE_OK) result.error = errorForCurl(code, transfer->errorBuffer, operation->request().URL);
    if (result.error) result.error->statusCode = result.response.statusCode;
    transfer.reset();

    if (operation->resultProcessor_) operation->resultProcessor_(result);
    std::function<void()> answer = [operation, result = std::move(result)] {
        queueProgress(operation);  // the last counts reach the caller before the completion
        dispatch_async(dispatch_get_main_queue(), [operation, result] { operation->deliverCompletion(result, false); });
        end(operation);
    };
    if (holdReply(operation->request().URL, answer)) return;  // a test answers it later
    answer();
}

}  // namespace net_internal
