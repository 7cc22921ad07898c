/*
 * Carries one web request between the engine's handlers and the shell's connection. Start turns
 * the headers, method and upload body into a shell connection and sends it; the On... callbacks
 * then feed the status link, the download handler and the upload progress. The handlers and the
 * status link are borrowed pointers and must outlive the callbacks that use them. The connection
 * handle is owned here and released by CancelConnection or the destructor.
 */
#include "Runtime/Platform/iOS/WWWConnectionBridge.h"

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Networking/WebRequest/DownloadHandler.h"
#include "Runtime/Networking/WebRequest/StatusHelper.h"
#include "Runtime/Networking/WebRequest/UploadHandler.h"
#include "Runtime/Platform/iOS/WWWConnection.h"

#include <memory>

namespace
{
const char* MethodText(int method, const std::string& customMethod)
{
    switch (method)
    {
    case WWWConnectionBridge::kGet:
        return "GET";
    case WWWConnectionBridge::kPost:
        return "POST";
    case WWWConnectionBridge::kPut:
        return "PUT";
    case WWWConnectionBridge::kHead:
        return "HEAD";
    case WWWConnectionBridge::kCustom:
        // Points into the caller's string, so the result is good only as long as that string is.
        return customMethod.c_str();
    default:
        return "unknown";
    }
}

// The whole body, read through the handler; false when it cannot be read.
bool ReadWholeBody(UploadHandler& upload, dynamic_array<uint8_t>& body)
{
    const uint64_t wanted = upload.GetRemaining();
    if (!body.resize_uninitialized(static_cast<size_t>(wanted)))
        return false;
    // Reads may come back short, so they are added up until the wanted size or a zero read. With
    // 10 bytes wanted and reads of 4, 3 and 0, the body is cut to 7. The failure value is tested
    // before it could be added to the total.
    uint64_t read = 0;
    while (read < wanted)
    {
        const uint64_t count = upload.Read(body.data() + read, 1, static_cast<size_t>(wanted - read));
        if (count == UploadHandler::kReadFailed)
            return false;
        if (count == 0)
            break; // the body ends here
        read += count;
    }
    body.resize_uninitialized(static_cast<size_t>(read));
    return true;
}
} // namespace

WWWConnectionBridge::~WWWConnectionBridge()
{
    if (m_Connection != nullptr)
        KovexDestroyWWWConnection(m_Connection);
}

int WWWConnectionBridge::Start(const std::string& url, int64_t expectedLength, int method,
                               const std::string& customMethod, const WWWHeaders& headers, UploadHandler* upload,
                               DownloadHandler* download, WWWStatusLink* statusLink, bool wait)
{
    // The aborted flag is not cleared, so an aborted bridge cannot be started again.
    if (m_Aborted)
        return kStartFailed;
    std::unique_ptr<Value> dictionary(NewHeaderDictionary(static_cast<unsigned>(headers.size())));
    for (const auto& [name, value] : headers)
        AddHeaderToDictionary(dictionary.get(), EngineString(name.data(), name.size()),
                              EngineString(value.data(), value.size()));
    m_Upload = upload;
    m_Download = download;
    m_StatusLink = statusLink;
    m_CompletionPending = expectedLength == -1 && download != nullptr;
    m_Connection = KovexStartWWWConnection(this, MethodText(method, customMethod), dictionary.get(), url.c_str());

    dynamic_array<uint8_t> body(MemLabel::TempAlloc);
    if (upload != nullptr && !ReadWholeBody(*upload, body))
        return kStartFailed;
    // The shell copies the body into its request, so this temporary buffer may go when Start
    // returns, even without waiting.
    KovexSendWWWConnection(m_Connection, body.empty() ? nullptr : body.data(), static_cast<uint32_t>(body.size()),
                           wait);
    return 0;
}

void WWWConnectionBridge::Abort()
{
    if (m_Connection == nullptr)
        return;
    KovexAbortWWWConnection(m_Connection);
    // From now on OnReceiveData drops what arrives, though the shell keeps the connection open
    // until it notices its own flag.
    m_Aborted = true;
}

void WWWConnectionBridge::Wait()
{
    KovexWWWConnectionWait(m_Connection);
}

bool WWWConnectionBridge::RequestMissing() const
{
    return KovexWWWRequestMissing(m_Connection);
}

void WWWConnectionBridge::CancelConnection()
{
    if (m_Connection == nullptr)
        return;
    // Once this returns no callback reaches the bridge, so clearing the handle cannot race with a
    // report.
    KovexDestroyWWWConnection(m_Connection);
    m_Connection = nullptr;
    m_Aborted = true;
}

void WWWConnectionBridge::OnResponse(int64_t status, uint64_t expectedLength, const char* header)
{
    if (m_StatusLink != nullptr)
    {
        m_StatusLink->status->SetStatusCode(status);
        if (header != nullptr)
            ParseResponseHeaders(*m_StatusLink->headers, header);
    }
    if (expectedLength != 0 && m_Download != nullptr)
        m_Download->OnReceiveContentLength(expectedLength);
}

void WWWConnectionBridge::OnStatus(int64_t status, const char* message)
{
    if (m_StatusLink != nullptr)
        m_StatusLink->status->SetStatusCode(status);
    if (message != nullptr)
        m_Error = message;
}

void WWWConnectionBridge::OnReceiveData(const void* bytes, uint64_t length, uint64_t expectedLength)
{
    if (m_Aborted)
        return;
    // Without a status link the status is unknown and taken as -1. The body of a redirect is
    // dropped so that it does not end up in the download.
    const int64_t status = m_StatusLink != nullptr ? m_StatusLink->status->GetStatusCode() : -1;
    if (StatusHelper::IsRedirectStatus(status) || m_Download == nullptr)
        return;
    m_Download->OnReceiveContentLength(expectedLength);
    // Taking fewer bytes than offered means the handler is full. Abort only sets flags here; the
    // shell cancels as soon as this callback returns.
    if (m_Download->OnReceiveData(bytes, static_cast<size_t>(length)) < length)
    {
        // The handler holds no more: the request ends here, with the reason.
        m_Error = "The download is larger than a web request may hold in memory.";
        Abort();
    }
}

void WWWConnectionBridge::OnFinished()
{
    if (m_CompletionPending)
    {
        // The flag is cleared before the call, so the handler is told of completion once at most.
        m_CompletionPending = false;
        m_Download->OnCompleteContent();
    }
    m_Download = nullptr;
}

void WWWConnectionBridge::OnSentBodyData(int64_t totalWritten, int64_t)
{
    // A negative total would become a huge count once made unsigned, so it is ignored.
    if (m_Upload != nullptr && totalWritten >= 0)
        m_Upload->OnBytesSent(static_cast<uint64_t>(totalWritten));
}
