// The engine side of one web connection of the shell: it starts the shell's
// connection for a request, and takes what the connection reports (the
// response, the data, the end or a failure, upload progress) into the
// request's status, response headers and handlers. Every report arrives on
// the main thread, between frames. The callbacks are virtual so that tests
// of the shell's connection can record them.
#pragma once

#include "Runtime/Networking/WebRequest/WebRequestHeaders.h"

#include <cstdint>
#include <string>

class DownloadHandler;
class StatusHelper;
class UploadHandler;
struct KovexWWWConnection;

// Where a response's status and headers go.
struct WWWStatusLink
{
    StatusHelper* status = nullptr;
    ResponseHeaderMap* headers = nullptr;
};

class WWWConnectionBridge
{
public:
    enum Method
    {
        kGet = 0,
        kPost = 1,
        kPut = 2,
        kHead = 3,
        kCustom = 4,
    };
    // What Start answers when it sent nothing.
    static constexpr int kStartFailed = 17;

    WWWConnectionBridge() = default;
    WWWConnectionBridge(const WWWConnectionBridge&) = delete;
    WWWConnectionBridge& operator=(const WWWConnectionBridge&) = delete;
    // Destroys the shell's connection, which cancels it when it still runs.
    virtual ~WWWConnectionBridge();

    // 0, or kStartFailed when already aborted or the body cannot be read.
    // An expected length of -1 means the download handler is told when the
    // content is complete.
    int Start(const std::string& url, int64_t expectedLength, int method, const std::string& customMethod,
              const WWWHeaders& headers, UploadHandler* upload, DownloadHandler* download, WWWStatusLink* statusLink,
              bool wait);
    void Abort();
    // Until the shell has finished with the connection: not on the main
    // thread while it is open (the main thread ends it).
    void Wait();
    // The shell has dropped the request: loaded, failed, stopped at a
    // redirect or aborted.
    bool RequestMissing() const;
    // Cancels the connection now (the shell ends it at once).
    void CancelConnection();

    bool IsAborted() const { return m_Aborted; }
    bool HasConnection() const { return m_Connection != nullptr; }
    const std::string& GetErrorText() const { return m_Error; }
    void SetErrorText(const std::string& error) { m_Error = error; }

    // HTTP status 400 and above with its text, or a connection failure with
    // its (negative) error code and description.
    virtual void OnStatus(int64_t status, const char* message);
    // Every response, after any OnStatus; header is null for a response that
    // is not HTTP.
    virtual void OnResponse(int64_t status, uint64_t expectedLength, const char* header);
    virtual void OnReceiveData(const void* bytes, uint64_t length, uint64_t expectedLength);
    // The whole body has arrived.
    virtual void OnFinished();
    virtual void OnSentBodyData(int64_t totalWritten, int64_t totalExpected);

private:
    UploadHandler* m_Upload = nullptr;
    DownloadHandler* m_Download = nullptr;
    WWWStatusLink* m_StatusLink = nullptr;
    std::string m_Error;
    KovexWWWConnection* m_Connection = nullptr;
    bool m_Aborted = false;
    bool m_CompletionPending = false;
};
