// The shell side of the engine's web requests: one HTTP exchange per
// request over the platform's URL connection, reported to the engine's
// request (its WWWConnectionBridge) through five callbacks on the main
// thread. Redirects are not followed here: the redirect response, with the
// new address in its Location, reaches the engine and the connection ends.
// A file URL reads the local file, as the platform's URL loading does: a
// response with status 200 and no header text, then the file's bytes; a
// file that cannot be read fails with the platform's file error.
//
// The engine may call the entry points from any thread; Wait (and a
// blocking Send) must not be called on the main thread, which ends the
// connection. Credentials carried in a URL answer the first authentication
// challenge, and only over https or to this machine (never in clear over
// the network).
#pragma once

#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Platform/iOS/WWWConnectionBridge.h"

#include "platform/foundation/NSURL.h"
#include "platform/foundation/Value.h"
#include "platform/net/NSURLConnection.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// The class-name settings, read at every request; the names known are
// "KovexWWWConnectionDelegate", "KovexWWWConnectionSelfSignedCertDelegate"
// and "KovexWWWRequestDefaultProvider".
const char* KovexWWWConnectionDelegateClassName();
void KovexSetWWWConnectionDelegateClassName(const char* name);
const char* KovexWWWRequestProviderClassName();
void KovexSetWWWRequestProviderClassName(const char* name);

class KovexWWWConnectionDelegate : public NSURLConnectionDataDelegate,
                                   public std::enable_shared_from_this<KovexWWWConnectionDelegate>
{
public:
    static std::shared_ptr<KovexWWWConnectionDelegate> newDelegateWithURL(const std::shared_ptr<NSURL>& url,
                                                                          WWWConnectionBridge* udata);
    static std::shared_ptr<KovexWWWConnectionDelegate> newDelegateWithCStringURL(const char* url,
                                                                                 WWWConnectionBridge* udata);
    // Nothing when the provider class is not found.
    static std::optional<HTTPRequest> newRequestForHTTPMethod(const std::string& method,
                                                              const std::shared_ptr<NSURL>& url, const Value& headers);
    // Whether the URL's credentials may answer a challenge for it.
    static bool mayAnswerWithCredentials(const NSURL& url);

    // The URL rebuilt without user and password; user and password kept.
    std::shared_ptr<NSURL> extractUserPassFromUrl(const std::shared_ptr<NSURL>& url);
    void initWithURL(const std::shared_ptr<NSURL>& url, WWWConnectionBridge* udata);
    // Cancels the connection and drops it, the condition and the request.
    void cleanup();

    std::optional<HTTPRequest> connectionWillSendRequestRedirectResponse(NSURLConnection& connection,
                                                                         const HTTPRequest& request,
                                                                         const HTTPResponse* redirect) override;
    void connectionDidReceiveResponse(NSURLConnection& connection, const HTTPResponse& response) override;
    void handleResponse(const HTTPResponse& response);
    void connectionDidReceiveData(NSURLConnection& connection, const Value::Bytes& data) override;
    void connectionDidFailWithError(NSURLConnection& connection, const HTTPError& error) override;
    void connectionDidFinishLoading(NSURLConnection& connection) override;
    void connectionDidSendBodyDataTotalBytesWrittenTotalBytesExpectedToWrite(NSURLConnection& connection,
                                                                             int64_t bytesWritten, int64_t totalWritten,
                                                                             int64_t totalExpected) override;
    // True when it has answered the challenge itself.
    virtual bool connectionHandleAuthenticationChallenge(NSURLConnection& connection,
                                                         NSURLAuthenticationChallenge& challenge);
    void connectionWillSendRequestForAuthenticationChallenge(NSURLConnection& connection,
                                                             NSURLAuthenticationChallenge& challenge) override;

    WWWConnectionBridge* udata() const { return _udata; }
    const std::shared_ptr<NSURL>& url() const { return _url; }
    const std::optional<std::string>& user() const { return _user; }
    const std::optional<std::string>& password() const { return _password; }
    int64_t status() const { return _status; }
    int retryCount() const { return _retryCount; }
    bool shouldAbort() const { return _shouldAbort.load(); }
    void setShouldAbort(bool abort) { _shouldAbort = abort; }
    // A copy of the request; nothing once the connection has ended.
    std::optional<HTTPRequest> request() const;
    bool requestMissing() const;

    // The entry points' work.
    void attachRequest(std::optional<HTTPRequest> request);
    void setBody(const void* data, uint32_t length);
    void scheduleConnection();
    void waitUntilEnded();
    // No callback reaches the bridge after this returns.
    void forgetBridge();

    KovexWWWConnectionDelegate() = default;
    ~KovexWWWConnectionDelegate() override;

private:
    struct Condition
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool ended = false;
    };
    void endConnection();
    template <typename Call>
    void tellBridge(Call call);

    WWWConnectionBridge* _udata = nullptr;
    std::shared_ptr<NSURL> _url;
    std::optional<std::string> _user;
    std::optional<std::string> _password;
    std::string _responseHeader;
    bool _hasResponseHeader = false;
    int64_t _status = 0;
    uint64_t _estimatedLength = 0;
    uint64_t _dataRecievd = 0;
    int _retryCount = 0;
    std::atomic<bool> _shouldAbort{false};
    std::shared_ptr<NSURLConnection> _connection; // main thread only

    mutable std::mutex _mutex; // guards the request and the condition
    std::optional<HTTPRequest> _request;
    std::shared_ptr<Condition> _condition;
    std::recursive_mutex _bridgeMutex; // held while the bridge is called
    bool _bridgeGone = false;
};

class KovexWWWConnectionSelfSignedCertDelegate : public KovexWWWConnectionDelegate
{
public:
    bool connectionHandleAuthenticationChallenge(NSURLConnection& connection,
                                                 NSURLAuthenticationChallenge& challenge) override;
};

// The engine's handle on one connection.
struct KovexWWWConnection
{
    std::shared_ptr<KovexWWWConnectionDelegate> delegate;
};

KovexWWWConnection* KovexStartWWWConnection(WWWConnectionBridge* bridge, const char* method, const Value* headers,
                                            const char* url);
void KovexSendWWWConnection(KovexWWWConnection* connection, const void* data, uint32_t length, bool block);
void KovexWWWConnectionWait(KovexWWWConnection* connection);
bool KovexWWWRequestMissing(KovexWWWConnection* connection);
void KovexAbortWWWConnection(KovexWWWConnection* connection);
void KovexDestroyWWWConnection(KovexWWWConnection* connection);

// The header dictionary the engine builds for a request (a later value for
// a key replaces the earlier one). The caller deletes it.
Value* NewHeaderDictionary(unsigned expectedCount);
void AddHeaderToDictionary(Value* dictionary, const EngineString& key, const EngineString& value);
