/*
 * Runs a web request over the platform's URL connection and passes its events to the engine's
 * bridge. KovexStartWWWConnection builds a delegate and its request, KovexSendWWWConnection adds
 * the body and queues the opening on the main thread, and the connection's callbacks then report
 * through tellBridge. The exchange is over when endConnection drops the request and wakes the
 * waiters, so a request that is gone is how callers see the end. One mutex guards the request and
 * its condition, another the calls into the bridge, so a destroyed handle can shut the bridge out
 * while queued work still holds the delegate.
 */
#include "Runtime/Platform/iOS/WWWConnection.h"

#include "Runtime/Core/Log/Log.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/NSRunLoop.h"
#include "platform/net/HTTPStatusText.h"

#include <cctype>
#include <cstdio>
#include <functional>
#include <map>

namespace
{
// Function-local statics are built at first use, so the settings work even when another file's
// static initialiser reads or sets them.
std::mutex& ClassNameMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string& DelegateClassName()
{
    static std::string name = "KovexWWWConnectionDelegate";
    return name;
}

std::string& ProviderClassName()
{
    static std::string name = "KovexWWWRequestDefaultProvider";
    return name;
}

// The classes the settings may name, found by name as the platform's
// run time found them.
using DelegateFactory = std::shared_ptr<KovexWWWConnectionDelegate> (*)();
using RequestProvider = HTTPRequest (*)(const std::string& method, const std::shared_ptr<NSURL>& url,
                                        const Value& headers);

HTTPRequest DefaultProviderAllocRequest(const std::string& method, const std::shared_ptr<NSURL>& url,
                                        const Value& headers)
{
    // A null URL gives an empty address, and a headers value that is not a dictionary adds no
    // fields.
    HTTPRequest request;
    request.URL = url ? url->absoluteString() : std::string();
    request.HTTPMethod = method;
    // Exactly these fields; the platform adds no compressed-reply request.
    request.acceptsCompressedReply = false;
    if (headers.isDictionary())
        for (const auto& [key, value] : headers.dictionaryValue())
            request.headerFields.emplace_back(key, value.stringValue());
    return request;
}

// The whole name must match, case included. Any other name gives null, which newDelegateWithURL
// passes on as no delegate and KovexStartWWWConnection as a null handle.
DelegateFactory FindDelegateClass(const std::string& name)
{
    if (name == "KovexWWWConnectionDelegate")
        return [] { return std::make_shared<KovexWWWConnectionDelegate>(); };
    if (name == "KovexWWWConnectionSelfSignedCertDelegate")
        return []() -> std::shared_ptr<KovexWWWConnectionDelegate>
        { return std::make_shared<KovexWWWConnectionSelfSignedCertDelegate>(); };
    return nullptr;
}

RequestProvider FindProviderClass(const std::string& name)
{
    return name == "KovexWWWRequestDefaultProvider" ? &DefaultProviderAllocRequest : nullptr;
}

bool IsLoopbackHost(const std::string& host)
{
    std::string lower;
    for (char c : host)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "localhost" || lower == "[::1]")
        return true;
    return lower.rfind("127.", 0) == 0 && lower.find_first_not_of("0123456789.") == std::string::npos;
}

// A thread that has a current run loop counts as the main one; cleanup uses this to choose between
// cancelling at once and queuing the cancel.
bool OnMainThread()
{
    return NSRunLoop::currentRunLoop() != nullptr;
}
} // namespace

const char* KovexWWWConnectionDelegateClassName()
{
    std::lock_guard lock(ClassNameMutex());
    return DelegateClassName().c_str();
}

void KovexSetWWWConnectionDelegateClassName(const char* name)
{
    std::lock_guard lock(ClassNameMutex());
    DelegateClassName() = name ? name : "";
}

const char* KovexWWWRequestProviderClassName()
{
    std::lock_guard lock(ClassNameMutex());
    return ProviderClassName().c_str();
}

void KovexSetWWWRequestProviderClassName(const char* name)
{
    std::lock_guard lock(ClassNameMutex());
    ProviderClassName() = name ? name : "";
}

std::shared_ptr<KovexWWWConnectionDelegate>
KovexWWWConnectionDelegate::newDelegateWithURL(const std::shared_ptr<NSURL>& url, WWWConnectionBridge* udata)
{
    // The name is copied under the lock and looked up after it, so the factory and initWithURL run
    // without holding up the setters.
    std::string name;
    {
        std::lock_guard lock(ClassNameMutex());
        name = DelegateClassName();
    }
    DelegateFactory factory = FindDelegateClass(name);
    if (!factory)
        return nullptr;
    auto delegate = factory();
    delegate->initWithURL(url, udata);
    return delegate;
}

std::shared_ptr<KovexWWWConnectionDelegate>
KovexWWWConnectionDelegate::newDelegateWithCStringURL(const char* url, WWWConnectionBridge* udata)
{
    return newDelegateWithURL(url ? NSURL::URLWithString(url) : nullptr, udata);
}

std::optional<HTTPRequest> KovexWWWConnectionDelegate::newRequestForHTTPMethod(const std::string& method,
                                                                               const std::shared_ptr<NSURL>& url,
                                                                               const Value& headers)
{
    std::string name;
    {
        std::lock_guard lock(ClassNameMutex());
        name = ProviderClassName();
    }
    RequestProvider provider = FindProviderClass(name);
    if (!provider)
        return std::nullopt;
    return provider(method, url, headers);
}

bool KovexWWWConnectionDelegate::mayAnswerWithCredentials(const NSURL& url)
{
    return url.scheme() == "https" || IsLoopbackHost(url.host());
}

KovexWWWConnectionDelegate::~KovexWWWConnectionDelegate() = default;

std::shared_ptr<NSURL> KovexWWWConnectionDelegate::extractUserPassFromUrl(const std::shared_ptr<NSURL>& url)
{
    _user = url->user();
    _password = url->password();
    // Only "user:password@" goes: path, query and fragment stay as written
    // (decoding the path would change what is asked for).
    const std::string& text = url->absoluteString();
    const size_t authority = text.find("://") + 3;
    const size_t end = text.find_first_of("/?#", authority);
    const size_t at = text.rfind('@', end == std::string::npos ? std::string::npos : end);
    if (at == std::string::npos || at < authority)
        return url;
    return NSURL::URLWithString(text.substr(0, authority) + text.substr(at + 1));
}

void KovexWWWConnectionDelegate::initWithURL(const std::shared_ptr<NSURL>& url, WWWConnectionBridge* udata)
{
    _retryCount = 0;
    // From here on _url carries no credentials, so the request built from url() does not either;
    // they stay in _user and _password until a challenge asks for them.
    _url = url && url->hasUser() ? extractUserPassFromUrl(url) : url;
    _udata = udata;
    if (_url && _url->scheme() == "http")
        ConsolePrint("You are using download over http. Currently kovex adds NSAllowsArbitraryLoads to Info.plist "
                     "to simplify transition, but it will be removed soon. Please consider updating to https.\n");
}

template <typename Call>
void KovexWWWConnectionDelegate::tellBridge(Call call)
{
    // The lock is held for the whole call, so forgetBridge on another thread waits for a running
    // callback to return. It is recursive because a callback may itself destroy the connection,
    // which takes the same lock again on the same thread.
    std::lock_guard lock(_bridgeMutex);
    if (!_bridgeGone && _udata)
        call(*_udata);
}

void KovexWWWConnectionDelegate::forgetBridge()
{
    std::lock_guard lock(_bridgeMutex);
    _bridgeGone = true;
}

std::optional<HTTPRequest> KovexWWWConnectionDelegate::request() const
{
    std::lock_guard lock(_mutex);
    return _request;
}

bool KovexWWWConnectionDelegate::requestMissing() const
{
    std::lock_guard lock(_mutex);
    return !_request.has_value();
}

void KovexWWWConnectionDelegate::attachRequest(std::optional<HTTPRequest> request)
{
    std::lock_guard lock(_mutex);
    _request = std::move(request);
    // Each request gets its own condition, with ended still false; waitUntilEnded returns at once
    // when there is none.
    _condition = std::make_shared<Condition>();
}

void KovexWWWConnectionDelegate::setBody(const void* data, uint32_t length)
{
    if (!data || length == 0)
        return;
    std::lock_guard lock(_mutex);
    if (!_request)
        return;
    // The bytes are copied by length, so zero bytes survive and the caller may free its buffer on
    // return. The length header follows the copy: 5 bytes give "Content-Length: 5". An empty body
    // returns earlier and sets neither.
    _request->HTTPBody.assign(static_cast<const char*>(data), length);
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(length));
    _request->setValueForHTTPHeaderField(text, "Content-Length");
}

void KovexWWWConnectionDelegate::scheduleConnection()
{
    dispatch_async(dispatch_get_main_queue(),
                   [self = shared_from_this()]
                   {
                       // The request is read when the main thread gets here, not when the work was
                       // queued. A connection destroyed in between has had its request dropped by
                       // endConnection, so nothing is opened. The captured pointer keeps the
                       // delegate alive until then, even after its handle is deleted.
                       std::optional<HTTPRequest> request = self->request();
                       if (!request)
                           return;
                       self->_connection = NSURLConnection::connectionWithRequestDelegate(*request, self);
                   });
}

void KovexWWWConnectionDelegate::waitUntilEnded()
{
    // The waiter holds its own reference, because endConnection drops the member before
    // signalling. The ended flag covers a signal that comes between the copy and the wait, as well
    // as spurious wake-ups.
    std::shared_ptr<Condition> condition;
    {
        std::lock_guard lock(_mutex);
        condition = _condition;
    }
    if (!condition)
        return;
    std::unique_lock lock(condition->mutex);
    condition->changed.wait(lock, [&] { return condition->ended; });
}

void KovexWWWConnectionDelegate::endConnection()
{
    std::shared_ptr<Condition> condition;
    {
        std::lock_guard lock(_mutex);
        // Taking the condition out under the lock makes a second call harmless: it finds none and
        // returns. That matters because several paths can end the same connection, such as an
        // abort followed by cleanup. The two mutexes are not held together, so a waiter cannot
        // deadlock with this.
        condition = std::move(_condition);
        _condition.reset();
        _request.reset();
    }
    if (!condition)
        return;
    std::lock_guard lock(condition->mutex);
    condition->ended = true;
    condition->changed.notify_all();
}

void KovexWWWConnectionDelegate::cleanup()
{
    auto connection = std::move(_connection);
    _connection.reset();
    if (connection)
    {
        // The cancel belongs on the main thread, where the connection was opened; off it, the
        // queued block owns a reference so that the connection lives until it is cancelled.
        if (OnMainThread())
            connection->cancel();
        else
            dispatch_async(dispatch_get_main_queue(), [connection] { connection->cancel(); });
    }
    // Whoever still waits is woken: the connection will not end by itself now.
    endConnection();
}

std::optional<HTTPRequest> KovexWWWConnectionDelegate::connectionWillSendRequestRedirectResponse(
    NSURLConnection& connection, const HTTPRequest& request, const HTTPResponse* redirect)
{
    // Without a redirect response this is the ordinary first send, and the request goes out
    // unchanged.
    if (!redirect)
        return request;
    HTTPResponse response = *redirect;
    bool replaced = false;
    for (auto& [name, value] : response.headerFields)
        if (name.size() == 8 && strncasecmp(name.c_str(), "Location", 8) == 0)
        {
            // A Location may be relative, such as "/new"; the engine gets the address of the
            // request the platform has prepared instead. The length test comes first so that a
            // longer name starting with "Location" is not taken for it.
            value = request.URL;
            replaced = true;
        }
    if (!replaced)
        response.headerFields.emplace_back("Location", request.URL);
    // The response is reported before the connection ends, so a thread woken from a wait already
    // finds the status and the new address with the engine.
    handleResponse(response);
    endConnection();
    connection.cancel();
    return std::nullopt;
}

void KovexWWWConnectionDelegate::connectionDidReceiveResponse(NSURLConnection&, const HTTPResponse& response)
{
    handleResponse(response);
}

void KovexWWWConnectionDelegate::handleResponse(const HTTPResponse& response)
{
    // A local file's response is not HTTP: it counts as 200 and carries no
    // header text.
    _status = 200;
    if (response.isHTTP)
    {
        _status = response.statusCode;
        const std::string statusText = NSHTTPURLResponseLocalizedStringForStatusCode(response.statusCode);
        std::string header;
        header.reserve(1024);
        header += "Status: HTTP/1.1 " + std::to_string(static_cast<int>(response.statusCode)) + " " + statusText + "\n";
        const Value fields = response.allHeaderFields();
        for (const auto& [name, value] : fields.dictionaryValue())
            header += name + ": " + value.stringValue() + "\n";
        _responseHeader = std::move(header);
        _hasResponseHeader = true;
        const int64_t expected = response.expectedContentLength();
        // Zero stands for an unknown length. A redirect counts as unknown too, since its length
        // describes the redirect's own body: a 302 announcing 154 bytes gives 0, a 200 announcing
        // 154 gives 154.
        _estimatedLength = expected > 0 && !(_status >= 300 && _status < 400) ? static_cast<uint64_t>(expected) : 0;
        _dataRecievd = 0;
        if (_status >= 400)
            tellBridge([&](WWWConnectionBridge& bridge) { bridge.OnStatus(_status, statusText.c_str()); });
    }
    // The texts are lent for the duration of the call; a bridge that wants to keep them must copy
    // them.
    tellBridge(
        [&](WWWConnectionBridge& bridge)
        { bridge.OnResponse(_status, _estimatedLength, _hasResponseHeader ? _responseHeader.c_str() : nullptr); });
}

void KovexWWWConnectionDelegate::connectionDidReceiveData(NSURLConnection& connection, const Value::Bytes& data)
{
    tellBridge([&](WWWConnectionBridge& bridge) { bridge.OnReceiveData(data.data(), data.size(), _estimatedLength); });
    // Checked after the report, so an abort raised inside OnReceiveData stops the connection at
    // this very piece. An abort from elsewhere is noticed when the next piece arrives.
    if (_shouldAbort.load())
    {
        connection.cancel();
        endConnection();
    }
}

void KovexWWWConnectionDelegate::connectionDidFailWithError(NSURLConnection&, const HTTPError& error)
{
    tellBridge([&](WWWConnectionBridge& bridge) { bridge.OnStatus(error.code, error.localizedDescription.c_str()); });
    endConnection();
}

void KovexWWWConnectionDelegate::connectionDidFinishLoading(NSURLConnection&)
{
    _connection.reset();
    // OnFinished comes before endConnection, so a waiter does not wake until the bridge has
    // completed its download.
    tellBridge([&](WWWConnectionBridge& bridge) { bridge.OnFinished(); });
    endConnection();
}

void KovexWWWConnectionDelegate::connectionDidSendBodyDataTotalBytesWrittenTotalBytesExpectedToWrite(
    NSURLConnection&, int64_t, int64_t totalWritten, int64_t totalExpected)
{
    tellBridge([&](WWWConnectionBridge& bridge) { bridge.OnSentBodyData(totalWritten, totalExpected); });
}

bool KovexWWWConnectionDelegate::connectionHandleAuthenticationChallenge(NSURLConnection&,
                                                                         NSURLAuthenticationChallenge&)
{
    return false;
}

void KovexWWWConnectionDelegate::connectionWillSendRequestForAuthenticationChallenge(
    NSURLConnection& connection, NSURLAuthenticationChallenge& challenge)
{
    if (challenge.protectionSpace().authenticationMethod == NSURLAuthenticationMethodServerTrust)
        return challenge.performDefaultHandlingForAuthenticationChallenge();
    if (connectionHandleAuthenticationChallenge(connection, challenge))
        return;
    // Server trust does not count towards the tries. The first other challenge gets the URL's
    // credentials if both parts are non-empty and the address allows it; a second one means they
    // were refused, and sending them again would only repeat that, so it is cancelled.
    ++_retryCount;
    if (_retryCount == 1 && _user && _password && !_user->empty() && !_password->empty() && _url &&
        mayAnswerWithCredentials(*_url))
        return challenge.useCredentialForAuthenticationChallenge({*_user, *_password, NSURLCredentialPersistenceNone});
    challenge.cancelAuthenticationChallenge();
}

bool KovexWWWConnectionSelfSignedCertDelegate::connectionHandleAuthenticationChallenge(
    NSURLConnection& connection, NSURLAuthenticationChallenge& challenge)
{
    // Server trust never reaches here: the base class hands it to the
    // platform, which verifies the certificate.
    return KovexWWWConnectionDelegate::connectionHandleAuthenticationChallenge(connection, challenge);
}

KovexWWWConnection* KovexStartWWWConnection(WWWConnectionBridge* bridge, const char* method, const Value* headers,
                                            const char* url)
{
    auto delegate = KovexWWWConnectionDelegate::newDelegateWithCStringURL(url, bridge);
    if (!delegate)
        return nullptr;
    // An unknown provider leaves the delegate without a request but still returns a handle, which
    // KovexWWWRequestMissing then reports. The caller owns the handle and gives it back through
    // KovexDestroyWWWConnection.
    delegate->attachRequest(KovexWWWConnectionDelegate::newRequestForHTTPMethod(
        method ? method : "GET", delegate->url(), headers ? *headers : Value()));
    return new KovexWWWConnection{std::move(delegate)};
}

void KovexSendWWWConnection(KovexWWWConnection* connection, const void* data, uint32_t length, bool block)
{
    if (!connection)
        return;
    // The body must be in place before scheduling, because the queued work copies the request and
    // later changes would not be sent.
    connection->delegate->setBody(data, length);
    connection->delegate->scheduleConnection();
    if (block)
        KovexWWWConnectionWait(connection);
}

void KovexWWWConnectionWait(KovexWWWConnection* connection)
{
    if (connection)
        connection->delegate->waitUntilEnded();
}

bool KovexWWWRequestMissing(KovexWWWConnection* connection)
{
    return !connection || connection->delegate->requestMissing();
}

void KovexAbortWWWConnection(KovexWWWConnection* connection)
{
    if (connection)
        connection->delegate->setShouldAbort(true);
}

void KovexDestroyWWWConnection(KovexWWWConnection* connection)
{
    if (!connection)
        return;
    // The bridge is shut out first, since it may be in the middle of its own destruction; cleanup
    // and any late callback then find it gone.
    connection->delegate->forgetBridge();
    connection->delegate->cleanup();
    delete connection;
}

Value* NewHeaderDictionary(unsigned)
{
    return new Value(Value::dict());
}

void AddHeaderToDictionary(Value* dictionary, const EngineString& key, const EngineString& value)
{
    if (!dictionary || !dictionary->isDictionary())
        return;
    dictionary->setObjectForKey(Value(std::string(value.data(), value.size())), std::string(key.data(), key.size()));
}
