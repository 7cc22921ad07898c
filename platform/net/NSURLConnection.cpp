/*
 * Runs each request as an Exchange on a detached thread around one blocking curl transfer, or a
 * file read, and carries the results to the main thread as queued steps. A step runs only while
 * its exchange is still the connection's current one, so a cancel or a follow-up request silences
 * what the old one left in the queue. Where the delegate must choose, the thread waits inside
 * curl's header callback until the step decides or the exchange is halted. A followed redirect or
 * a credential does not resume the old transfer: send() halts it and starts a new exchange.
 */
#include "platform/net/NSURLConnection.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainLoop.h"
#include "platform/foundation/NSURL.h"
#include "platform/net/CurlErrors.h"
#include "platform/net/CurlMethod.h"
#include "platform/net/HTTPReplyHeaders.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// The length is given because the set itself holds a NUL, at which a plain literal would end.
bool holdsLineBreak(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Bytes read from a local file at a time.
constexpr std::size_t kFileChunk = 64 * 1024;

bool isFileURL(const std::string& url) {
    auto parsed = NSURL::URLWithString(url);
    return parsed && parsed->isFileURL();
}

}  // namespace

void NSURLAuthenticationChallenge::useCredentialForAuthenticationChallenge(const NSURLCredential& credential) {
    if (answer_ != Answer::None) return;
    answer_ = Answer::Credential;
    credential_ = credential;
}

void NSURLAuthenticationChallenge::performDefaultHandlingForAuthenticationChallenge() {
    if (answer_ == Answer::None) answer_ = Answer::Default;
}

void NSURLAuthenticationChallenge::cancelAuthenticationChallenge() {
    if (answer_ == Answer::None) answer_ = Answer::Cancel;
}

// One request on the wire. The thread owns the curl handle; the main thread
// reaches the exchange only through stop, the decision and the window.
struct NSURLConnection::Exchange : std::enable_shared_from_this<Exchange> {
    std::shared_ptr<NSURLConnection> connection;  // kept alive while the thread runs
    HTTPRequest request;
    bool readsFile = false;  // a file URL the connection was started with
    std::optional<NSURLCredential> credential;
    long failures = 0;  // challenges answered before this exchange

    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t undelivered = 0;  // guarded by mutex
    bool decided = false;         // guarded by mutex
    bool carryOn = false;         // the decision: keep reading this response

    // The thread's own.
    HTTPResponse response;
    bool headersDone = false;
    bool digestProbe = false;  // curl answers the first digest 401 itself
    std::int64_t uploaded = 0;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // Queues work for the main thread, run only while this exchange is the
    // connection's current one.
    void post(std::function<void(NSURLConnection&, NSURLConnectionDataDelegate&)> work) {
        auto self = shared_from_this();
        dispatch_async(dispatch_get_main_queue(), [self, conn = connection, work = std::move(work)] {
            // Checked on the main thread when the step runs, not when it is queued, since a cancel
            // or a new send() may come in between. The local copy keeps the delegate alive when
            // the work calls end(), which drops delegate_.
            if (conn->ended_ || conn->exchange_ != self || !conn->delegate_) return;
            auto delegate = conn->delegate_;
            work(*conn, *delegate);
        });
    }

    // Waits for the main thread's decision; false when the exchange stops.
    bool awaitDecision() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return decided || stop.load(); });
        // The flag is cleared for the next wait. A stop wins over a decision to carry on, and
        // false makes onHeader return 0, which aborts the transfer.
        decided = false;
        return !stop.load() && carryOn;
    }

    void decide(bool keepReading) {
        std::lock_guard lock(mutex);
        decided = true;
        carryOn = keepReading;
        changed.notify_all();
    }

    void halt() {
        // stop is atomic, but it is set under the mutex so that a waiter cannot test it, miss the
        // notification and then sleep on.
        std::lock_guard lock(mutex);
        stop = true;
        changed.notify_all();
    }

    // Held by the main-thread step that decides; if that step is dropped
    // unrun (its connection ended, the queue discarded), the exchange stops
    // instead of waiting for ever.
    struct Pending {
        std::shared_ptr<Exchange> exchange;
        bool answered = false;
        explicit Pending(std::shared_ptr<Exchange> e) : exchange(std::move(e)) {}
        Pending(const Pending&) = delete;
        Pending& operator=(const Pending&) = delete;
        // std::function copies its captures, so the copies of a step share one Pending through a
        // shared_ptr, and this runs when the last copy goes. A step that has set answered must
        // itself lead to decide(), end() or send(), or the thread would wait on.
        ~Pending() {
            if (!answered) exchange->halt();
        }
    };

    void run();
    void readFile();
    void fail(const HTTPError& error);
    // Hands one chunk to the main thread, waiting while the window is full;
    // false once the exchange stops.
    bool deliver(const char* data, std::size_t length);
    bool headersEnded();
    static std::size_t onHeader(char* buffer, std::size_t size, std::size_t count, void* user);
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user);
    static int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploadNow);
};

// Called at the blank line after a header block; true lets curl read on, false aborts the
// transfer. Interim answers and a digest probe return early without setting headersDone, so the
// next block is judged afresh.
bool NSURLConnection::Exchange::headersEnded() {
    const long status = response.statusCode;
    if (status >= 100 && status < 200) return true;  // an interim answer; the real one follows
    // Example: the first challenge reports 0 failures and gets a digest credential. In the new
    // exchange the first 401 only brings the nonce and is left to curl; a second 401 finds
    // digestProbe false and becomes a challenge with 1 failure.
    if (status == 401 && credential && digestProbe) {
        digestProbe = false;
        return true;  // curl sends the credential now
    }
    headersDone = true;
    const std::string location = response.valueForHTTPHeaderField("Location");
    if (net_internal::isRedirectStatus(status) && !location.empty()) {
        HTTPRequest next = request;
        next.URL = net_internal::resolveLocation(request.URL, location);
        // A POST answered with 302 goes on as a GET without a body; a PUT answered with 302 keeps
        // both method and body. After 303 it is GET whatever the method was.
        if (status == 303 || ((status == 301 || status == 302) && request.HTTPMethod == "POST")) {
            next.HTTPMethod = "GET";
            next.HTTPBody.clear();
        }
        auto pending = std::make_shared<Pending>(shared_from_this());
        post([self = shared_from_this(), pending, next, redirect = response](NSURLConnection& conn,
                                                                             NSURLConnectionDataDelegate& delegate) {
            pending->answered = true;
            std::optional<HTTPRequest> answer =
                next.URL.empty() ? std::nullopt
                                 : delegate.connectionWillSendRequestRedirectResponse(conn, next, &redirect);
            // The delegate may have cancelled during the call; end() has then halted the exchange
            // and the thread is already released.
            if (conn.ended_ || conn.exchange_ != self) return;
            if (!answer) {
                // The thread may read the redirect's body from here on, yet its chunks are queued
                // behind this step, so the response still arrives first.
                self->decide(true);
                conn.deliverResponse(redirect);
                return;
            }
            // send() halts this exchange, which ends the wait below with false. Credential and
            // failure count start anew, and readsFile stays false, so a redirect to a file URL
            // goes to curl, which refuses the scheme.
            conn.send(*answer, std::nullopt, 0, false);
        });
        return awaitDecision();
    }
    const std::string challengeText = response.valueForHTTPHeaderField("WWW-Authenticate");
    if (status == 401 && !challengeText.empty()) {
        auto url = NSURL::URLWithString(request.URL);
        NSURLProtectionSpace space;
        space.host = url ? url->host() : std::string();
        space.protocol = url ? url->scheme() : std::string();
        space.port = url && url->port() ? *url->port() : (space.protocol == "https" ? 443 : 80);
        space.realm = net_internal::realmOf(challengeText);
        space.authenticationMethod = net_internal::authenticationMethodOf(challengeText);
        auto pending = std::make_shared<Pending>(shared_from_this());
        post([self = shared_from_this(), pending, space, failures = failures,
              failed = response](NSURLConnection& conn, NSURLConnectionDataDelegate& delegate) {
            pending->answered = true;
            NSURLAuthenticationChallenge challenge(space, failures, failed);
            delegate.connectionWillSendRequestForAuthenticationChallenge(conn, challenge);
            if (conn.ended_ || conn.exchange_ != self) return;
            switch (challenge.answer()) {
            case NSURLAuthenticationChallenge::Answer::Credential:
                conn.send(self->request, challenge.credential(), failures + 1,
                          space.authenticationMethod == NSURLAuthenticationMethodHTTPDigest);
                break;
            case NSURLAuthenticationChallenge::Answer::Default:
                self->decide(true);
                conn.deliverResponse(failed);
                break;
            // Cancel and None both land here. end() comes before the callback, so the delegate
            // finds the connection finished and a cancel() from inside does nothing; fail() and
            // the two finishing steps keep the same order.
            default: {
                HTTPError error{NSURLErrorUserCancelledAuthentication, "The operation couldn't be completed.",
                                self->request.URL, 0};
                auto delegateKept = conn.delegate_;
                conn.end();
                delegateKept->connectionDidFailWithError(conn, error);
                break;
            }
            }
        });
        return awaitDecision();
    }
    post([r = response](NSURLConnection& conn, NSURLConnectionDataDelegate&) { conn.deliverResponse(r); });
    return true;
}

std::size_t NSURLConnection::Exchange::onHeader(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto& self = *static_cast<Exchange*>(user);
    // curl calls this once per header line, and returning anything but the full length makes it
    // give up the transfer.
    const std::size_t length = size * count;
    if (self.stop.load()) return 0;
    switch (net_internal::readConnectionHeaderLine(self.response, std::string_view(buffer, length))) {
    case net_internal::ConnectionHeaderLine::StatusLine: self.response.URL = self.request.URL; return length;
    case net_internal::ConnectionHeaderLine::BlankLine: return self.headersEnded() ? length : 0;
    default: return length;
    }
}

std::size_t NSURLConnection::Exchange::onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& self = *static_cast<Exchange*>(user);
    const std::size_t length = size * count;
    // Bytes before headersDone belong to an answer curl deals with itself, such as the body of the
    // first digest 401. They are reported as taken so that the transfer goes on.
    if (self.stop.load() || !self.headersDone) return self.stop.load() ? 0 : length;
    return self.deliver(data, length) ? length : 0;
}

bool NSURLConnection::Exchange::deliver(const char* data, std::size_t length) {
    {
        std::unique_lock lock(mutex);
        undelivered += length;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
    Value::Bytes chunk(bytes, bytes + length);
    auto exchange = shared_from_this();
    // Delivered or dropped, the window is given back.
    struct Release {
        std::shared_ptr<Exchange> exchange;
        std::size_t length;
        Release(std::shared_ptr<Exchange> e, std::size_t n) : exchange(std::move(e)), length(n) {}
        Release(const Release&) = delete;
        Release& operator=(const Release&) = delete;
        // Runs when the last holder lets go. deliver() itself is one, so a chunk counts against
        // the window until its step is over and deliver() has returned.
        ~Release() {
            std::lock_guard lock(exchange->mutex);
            exchange->undelivered -= length;
            exchange->changed.notify_all();
        }
    };
    auto release = std::make_shared<Release>(exchange, length);
    post([chunk = std::move(chunk), release](NSURLConnection& conn, NSURLConnectionDataDelegate& delegate) {
        delegate.connectionDidReceiveData(conn, chunk);
    });
    // This lock is declared after release and so is unlocked first; ~Release takes the same mutex.
    // The window is 4 MiB: exactly 4194304 undelivered bytes pass, one more makes the thread wait,
    // which in turn stops curl from reading.
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return undelivered <= kStreamWindow || stop.load(); });
    return !stop.load();
}

void NSURLConnection::Exchange::fail(const HTTPError& error) {
    post([error](NSURLConnection& conn, NSURLConnectionDataDelegate& delegate) {
        auto kept = conn.delegate_;
        conn.end();
        delegate.connectionDidFailWithError(conn, error);
    });
}

// The file a file URL names on this machine: a response that is not HTTP,
// then the bytes as they are read, then the finish.
void NSURLConnection::Exchange::readFile() {
    auto url = NSURL::URLWithString(request.URL);
    const std::string host = url ? url->host() : std::string();
    if (!url || !(host.empty() || host == "localhost")) {
        return fail(HTTPError{NSURLErrorUnsupportedURL, "unsupported URL", request.URL, 0});
    }
    const std::string path = url->path();
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        return fail(
            HTTPError{NSURLErrorFileDoesNotExist, "The requested URL was not found on this server.", request.URL, 0});
    }
    if (std::filesystem::is_directory(status)) {
        return fail(HTTPError{NSURLErrorFileIsDirectory, "The requested URL is a directory.", request.URL, 0});
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return fail(HTTPError{NSURLErrorNoPermissionsToReadFile,
                              "You do not have permission to access the requested resource.", request.URL, 0});
    }
    HTTPResponse local;
    local.isHTTP = false;
    local.URL = request.URL;
    post([local](NSURLConnection& conn, NSURLConnectionDataDelegate&) { conn.deliverResponse(local); });
    std::vector<char> buffer(kFileChunk);
    bool readFailed = false;
    while (!stop.load()) {
        // A short read means the end or an error, and ferror tells which. A file of 150000 bytes
        // comes as 65536, 65536 and 18928; one of exactly 65536 needs a second read of 0 bytes,
        // which is not delivered.
        const std::size_t length = std::fread(buffer.data(), 1, buffer.size(), file);
        if (length > 0 && !deliver(buffer.data(), length)) break;
        if (length < buffer.size()) {
            readFailed = std::ferror(file) != 0;
            break;
        }
    }
    std::fclose(file);
    if (stop.load()) return;
    if (readFailed) return fail(HTTPError{NSURLErrorUnknown, "The file could not be read.", request.URL, 0});
    post([](NSURLConnection& conn, NSURLConnectionDataDelegate& delegate) {
        auto kept = conn.delegate_;
        conn.end();
        delegate.connectionDidFinishLoading(conn);
    });
}

int NSURLConnection::Exchange::onProgress(void* user, curl_off_t, curl_off_t, curl_off_t uploadTotal,
                                          curl_off_t uploadNow) {
    auto& self = *static_cast<Exchange*>(user);
    // curl also calls this while no bytes move, so a halt is noticed even when the server is
    // silent; a nonzero result aborts.
    if (self.stop.load()) return 1;
    // Counts of 1000 and then 1500 are reported as 1000 and 500 written. A count that falls back,
    // as when curl sends the body again, stays unreported until it passes the old mark.
    if (uploadNow > self.uploaded) {
        const std::int64_t written = uploadNow - self.uploaded;
        self.uploaded = uploadNow;
        self.post([written, total = std::int64_t(uploadNow),
                   expected = std::int64_t(uploadTotal)](NSURLConnection& conn, NSURLConnectionDataDelegate& delegate) {
            delegate.connectionDidSendBodyDataTotalBytesWrittenTotalBytesExpectedToWrite(conn, written, total,
                                                                                         expected);
        });
    }
    return 0;
}

void NSURLConnection::Exchange::run() {
    if (readsFile) return readFile();
    CURL* easy = curl_easy_init();
    curl_slist* fields = nullptr;
    bool ok = easy != nullptr;
    // After the first failure the remaining options are skipped, and the transfer below is not
    // started but treated as CURLE_URL_MALFORMAT.
    auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK; };
    for (const auto& [name, value] : request.headerFields) {
        if (holdsLineBreak(name) || holdsLineBreak(value)) ok = false;
        fields = curl_slist_append(fields, (name + ": " + value).c_str());
    }
    // Whole seconds, at least 1: 0.5 would be cut to 0, which curl takes as its own default or as
    // no limit. The value bounds connecting and a stall under 1 byte a second, not the whole
    // transfer, so a long stream may go on.
    const long timeoutSeconds = std::max(1L, static_cast<long>(request.timeoutInterval));
    set(CURLOPT_URL, request.URL.c_str());
    set(CURLOPT_NOSIGNAL, 1L);
    // Only the web's schemes go on the wire; a file is read above, and only
    // for the URL the connection was started with, never after a redirect.
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    set(CURLOPT_CONNECTTIMEOUT, timeoutSeconds);
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, timeoutSeconds);
    set(CURLOPT_ERRORBUFFER, errorBuffer);
    static const std::string get = "GET";
    ok = ok &&
         net_internal::setCurlMethod(easy, request.HTTPMethod.empty() ? get : request.HTTPMethod, request.HTTPBody);
    // An empty "Expect:" keeps curl from waiting on a 100 Continue.
    fields = curl_slist_append(fields, "Expect:");
    set(CURLOPT_HTTPHEADER, fields);
    if (credential) {
        set(CURLOPT_USERNAME, credential->user.c_str());
        set(CURLOPT_PASSWORD, credential->password.c_str());
        set(CURLOPT_HTTPAUTH, digestProbe ? CURLAUTH_DIGEST : CURLAUTH_BASIC);
    }
    set(CURLOPT_HEADERFUNCTION, &Exchange::onHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(this));
    set(CURLOPT_WRITEFUNCTION, &Exchange::onBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(this));
    set(CURLOPT_XFERINFOFUNCTION, &Exchange::onProgress);
    set(CURLOPT_XFERINFODATA, static_cast<void*>(this));
    set(CURLOPT_NOPROGRESS, 0L);
    const CURLcode code = ok ? curl_easy_perform(easy) : CURLE_URL_MALFORMAT;
    if (!stop.load()) {
        if (code == CURLE_OK && headersDone) {
            post([](NSURLConnection& conn, NSURLConnectionDataDelegate& delegate) {
                auto kept = conn.delegate_;
                conn.end();
                delegate.connectionDidFinishLoading(conn);
            });
        } else {
            fail(code == CURLE_OK ? HTTPError{NSURLErrorBadServerResponse, "bad server response", request.URL, 0}
                                  : net_internal::errorForCurl(code, errorBuffer, request.URL));
        }
    }
    // curl does not copy the header list, so it must outlive the transfer.
    curl_slist_free_all(fields);
    if (easy) curl_easy_cleanup(easy);
}

std::shared_ptr<NSURLConnection>
NSURLConnection::connectionWithRequestDelegate(const HTTPRequest& request,
                                               const std::shared_ptr<NSURLConnectionDataDelegate>& delegate) {
    if (!delegate) return nullptr;
    auto connection = std::make_shared<NSURLConnection>(request, delegate);
    // Asked before anything is sent and before the caller has the connection. The delegate may
    // cancel in here, or refuse; either way the caller gets an ended connection and the delegate
    // hears no finish or failure.
    std::optional<HTTPRequest> first =
        delegate->connectionWillSendRequestRedirectResponse(*connection, request, nullptr);
    if (connection->ended_) return connection;
    if (!first) {
        connection->end();
        return connection;
    }
    connection->send(*first, std::nullopt, 0, false, isFileURL(first->URL));
    return connection;
}

NSURLConnection::~NSURLConnection() {
    if (exchange_) exchange_->halt();
}

void NSURLConnection::send(HTTPRequest request, std::optional<NSURLCredential> credential, long failures, bool digest,
                           bool readsFile) {
    if (exchange_) exchange_->halt();
    request_ = request;
    auto exchange = std::make_shared<Exchange>();
    exchange->connection = shared_from_this();
    exchange->request = std::move(request);
    exchange->readsFile = readsFile;
    exchange->failures = failures;
    if (credential) {
        exchange->credential = std::move(credential);
        // Digest needs the server's nonce: curl asks once more by itself.
        exchange->digestProbe = digest;
    }
    exchange_ = exchange;
    // Announced before the thread exists and withdrawn as its last act, so the main loop sees no
    // gap in which work looks finished.
    dispatch_internal::MainLoop::shared().backgroundWorkBegan();
    std::thread([exchange]() mutable {
        exchange->run();
        // The connection and its delegate go on the main thread, where they live.
        dispatch_async(dispatch_get_main_queue(), [conn = std::move(exchange->connection)] {});
        // The connection has been moved out above, which breaks the ring between it and its
        // exchange, and the thread's own reference goes before the loop hears that the work is
        // over.
        exchange.reset();
        dispatch_internal::MainLoop::shared().backgroundWorkEnded();
    }).detach();
}

void NSURLConnection::deliverResponse(const HTTPResponse& response) {
    if (ended_ || !delegate_) return;
    auto delegate = delegate_;
    delegate->connectionDidReceiveResponse(*this, response);
}

void NSURLConnection::end() {
    if (ended_) return;
    // Set first, so that a cancel() made while the delegate is being released finds the connection
    // already ended. halt() wakes a waiting thread; one busy in curl stops at its next callback.
    ended_ = true;
    if (exchange_) exchange_->halt();
    exchange_.reset();
    delegate_.reset();
}

void NSURLConnection::cancel() { end(); }

bool NSURLConnection::isFinished() const { return ended_; }
