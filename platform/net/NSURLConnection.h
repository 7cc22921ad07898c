// NSURLConnection: one HTTP exchange whose every step reaches a delegate on
// the main thread, as it happens (a file URL it is started with is read from
// this machine's disk instead, as a response that is not HTTP; a redirect
// never leads to a file, whatever the delegate answers): the response, each chunk of the body as
// it arrives (so a long or endless body streams), upload progress, then the
// finish or the failure. The connection does not follow redirects by
// itself: the delegate is asked, and a refused redirect ends as the
// redirect response. An authentication request from the server (401 with
// WWW-Authenticate) becomes a challenge the delegate answers with a
// credential, default handling (the 401 arrives as the response) or
// cancellation (the connection fails). Server certificates are always
// verified; that is the default handling of server trust, done before the
// delegate hears anything.
//
// Each connection moves its bytes with libcurl on a thread of its own,
// counted as background work of the main run loop, so a test on the
// virtual clock that settles waits for it. The thread waits for the main
// thread when it has handed over more than kStreamWindow bytes not yet
// delivered, and while the delegate decides a redirect or a challenge.
//
// Cancelling on the main thread: no delegate call runs after cancel()
// returns. A running connection holds its delegate strongly until it ends.
#pragma once

#include "platform/foundation/Value.h"
#include "platform/net/HTTPError.h"
#include "platform/net/HTTPRequest.h"
#include "platform/net/HTTPResponse.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class NSURLConnection;

inline constexpr long NSURLErrorUserCancelledAuthentication = -1012;
inline constexpr const char* NSURLAuthenticationMethodDefault = "NSURLAuthenticationMethodDefault";
inline constexpr const char* NSURLAuthenticationMethodHTTPBasic = "NSURLAuthenticationMethodHTTPBasic";
inline constexpr const char* NSURLAuthenticationMethodHTTPDigest = "NSURLAuthenticationMethodHTTPDigest";
inline constexpr const char* NSURLAuthenticationMethodServerTrust = "NSURLAuthenticationMethodServerTrust";

enum NSURLCredentialPersistence : long {
    NSURLCredentialPersistenceNone = 0,
    NSURLCredentialPersistenceForSession = 1,
};

struct NSURLCredential {
    std::string user;
    std::string password;
    NSURLCredentialPersistence persistence = NSURLCredentialPersistenceNone;
};

struct NSURLProtectionSpace {
    std::string host;
    long port = 0;
    std::string protocol;  // "http" or "https"
    std::string realm;
    std::string authenticationMethod;
};

// A challenge is answered once; later answers are ignored. One left
// unanswered when the delegate returns is cancelled.
class NSURLAuthenticationChallenge {
public:
    const NSURLProtectionSpace& protectionSpace() const { return space_; }
    long previousFailureCount() const { return previousFailures_; }
    const HTTPResponse& failureResponse() const { return response_; }

    void useCredentialForAuthenticationChallenge(const NSURLCredential& credential);
    void performDefaultHandlingForAuthenticationChallenge();
    void cancelAuthenticationChallenge();

    enum class Answer { None, Credential, Default, Cancel };
    Answer answer() const { return answer_; }
    const NSURLCredential& credential() const { return credential_; }

    NSURLAuthenticationChallenge(NSURLProtectionSpace space, long previousFailures, HTTPResponse response)
        : space_(std::move(space)), previousFailures_(previousFailures), response_(std::move(response)) {}

private:
    NSURLProtectionSpace space_;
    long previousFailures_;
    HTTPResponse response_;
    Answer answer_ = Answer::None;
    NSURLCredential credential_;
};

class NSURLConnectionDataDelegate {
public:
    virtual ~NSURLConnectionDataDelegate() = default;
    // Before the first request (redirect null) and before each redirect;
    // the request to send, or nothing to refuse it. Default: send it.
    virtual std::optional<HTTPRequest> connectionWillSendRequestRedirectResponse(NSURLConnection&,
                                                                                 const HTTPRequest& request,
                                                                                 const HTTPResponse* redirect) {
        (void)redirect;
        return request;
    }
    virtual void connectionDidReceiveResponse(NSURLConnection&, const HTTPResponse&) {}
    virtual void connectionDidReceiveData(NSURLConnection&, const Value::Bytes&) {}
    virtual void connectionDidFailWithError(NSURLConnection&, const HTTPError&) {}
    virtual void connectionDidFinishLoading(NSURLConnection&) {}
    virtual void connectionDidSendBodyDataTotalBytesWrittenTotalBytesExpectedToWrite(NSURLConnection&,
                                                                                     std::int64_t bytesWritten,
                                                                                     std::int64_t totalWritten,
                                                                                     std::int64_t totalExpected) {
        (void)bytesWritten, (void)totalWritten, (void)totalExpected;
    }
    // Default: default handling.
    virtual void connectionWillSendRequestForAuthenticationChallenge(NSURLConnection&,
                                                                     NSURLAuthenticationChallenge& challenge) {
        challenge.performDefaultHandlingForAuthenticationChallenge();
    }
};

class NSURLConnection : public std::enable_shared_from_this<NSURLConnection> {
public:
    // Bytes handed to the main thread and not yet delivered before the
    // connection's thread waits.
    static constexpr std::size_t kStreamWindow = 4 << 20;

    // Main thread. Starts at once; nullptr for a null delegate.
    static std::shared_ptr<NSURLConnection>
    connectionWithRequestDelegate(const HTTPRequest& request,
                                  const std::shared_ptr<NSURLConnectionDataDelegate>& delegate);
    ~NSURLConnection();

    // Main thread; ending an ended connection does nothing.
    void cancel();
    const HTTPRequest& currentRequest() const { return request_; }
    bool isFinished() const;

    struct Exchange;  // the thread's side of one request
    NSURLConnection(HTTPRequest request, std::shared_ptr<NSURLConnectionDataDelegate> delegate)
        : request_(std::move(request)), delegate_(std::move(delegate)) {}

private:
    friend struct Exchange;
    // readsFile: the request's file URL is read from the disk (only for the
    // request the connection starts with).
    void send(HTTPRequest request, std::optional<NSURLCredential> credential, long failures, bool digest,
              bool readsFile = false);
    void deliverResponse(const HTTPResponse& response);
    void end();

    HTTPRequest request_;
    std::shared_ptr<NSURLConnectionDataDelegate> delegate_;  // dropped at the end
    std::shared_ptr<Exchange> exchange_;
    bool ended_ = false;
};
