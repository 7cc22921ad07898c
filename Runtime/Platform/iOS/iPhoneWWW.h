// The platform's web request: a WWW whose transfer is one connection of the
// shell (WWWConnectionBridge), started in the constructor. Its body is an
// iPhoneWWWUploadHandler, its response an iPhoneWWWDownloadBuffer.
//
// The audio kit's threads read a streaming clip's bytes while they arrive,
// so the received bytes are appended and read under the request's partial
// data lock (LockPartialData), not only on the main thread.
//
// Destroying a request whose connection is still open: off the main thread
// the destructor waits for the shell to finish with it; on the main thread,
// which is the thread that finishes it, the connection is cancelled instead.
#pragma once

#include "Runtime/Networking/WebRequest/DownloadHandler.h"
#include "Runtime/Networking/WebRequest/StatusHelper.h"
#include "Runtime/Networking/WebRequest/UploadHandler.h"
#include "Runtime/Networking/WebRequest/WWW.h"
#include "Runtime/Platform/iOS/WWWConnectionBridge.h"

#include <mutex>
#include <string>

class iPhoneWWW;

class iPhoneWWWUploadHandler : public UploadHandlerRaw
{
public:
    iPhoneWWWUploadHandler(iPhoneWWW& owner, const void* data, uint64_t length)
        : UploadHandlerRaw(data, length), m_Owner(owner)
    {
    }
    // Upload progress = bytes sent / body length.
    void OnBytesSent(uint64_t totalBytesSent) override;

private:
    iPhoneWWW& m_Owner;
};

class iPhoneWWWDownloadBuffer : public DownloadHandlerBuffer
{
public:
    explicit iPhoneWWWDownloadBuffer(iPhoneWWW& owner) : m_Owner(owner) {}

    size_t OnReceiveData(const void* bytes, size_t length) override;
    // 0 becomes the size the bundle stream announces (0 without a stream).
    void OnReceiveContentLength(uint64_t length) override;
    void OnCompleteContent() override;
    uint64_t GetExpectedLength() const override { return m_ExpectedLength; }

private:
    iPhoneWWW& m_Owner;
    uint64_t m_ExpectedLength = 0;
};

class iPhoneWWW : public WWW
{
public:
    iPhoneWWW(const std::string& url, const void* body, int32_t bodyLength, const WWWHeaders& headers, bool cached,
              const Hash128& versionHash, uint32_t crc);
    ~iPhoneWWW() override;

    const uint8_t* GetData() override { return m_Download->GetData(); }
    size_t GetSize() override { return m_Download->GetSize(); }
    double GetETA() override { return IsDownloadComplete() ? 0.0 : m_ETA; }
    void LockPartialData() override { m_PartialData.lock(); }
    void UnlockPartialData() override { m_PartialData.unlock(); }
    void Cancel() override { m_Bridge.Abort(); }
    // A transfer that ended without its completion (a failure, an abort)
    // first tells a bundle stream that no more data comes.
    bool IsDone() override;
    float GetProgress() override { return m_Download->GetProgress(); }
    float GetUploadProgress() override;
    const char* GetError() override;
    const char* GetUrl() override { return m_URL.c_str(); }
    std::string GetResponseHeaders() override { return FormatResponseHeaders(m_ResponseHeaderMap); }
    bool IsDownloadComplete() override { return m_Download->IsComplete(); }
    void BlockUntilDone() override;
    int GetType() override { return 1; }
    bool IsDownloadDone() override { return m_Bridge.IsAborted() || m_Bridge.RequestMissing(); }
    uint64_t GetExpectedLength() const { return m_Download->GetExpectedLength(); }
    size_t GetReservedBytes() const { return m_Download->GetReservedBytes(); }

    int64_t GetStatusCode() const { return m_Status.GetStatusCode(); }
    const ResponseHeaderMap& GetResponseHeaderMap() const { return m_ResponseHeaderMap; }

private:
    friend class iPhoneWWWUploadHandler;
    friend class iPhoneWWWDownloadBuffer;

    void FeedStream(bool finished);

    iPhoneWWWUploadHandler* m_Upload = nullptr;
    iPhoneWWWDownloadBuffer* m_Download = nullptr;
    WWWStatusLink m_StatusLink;
    std::string m_URL;
    StatusHelper m_Status;
    ResponseHeaderMap m_ResponseHeaderMap;
    WWWConnectionBridge m_Bridge;
    double m_StartTime;
    double m_ETA = 0.0;
    double m_UploadProgress = 0.0;
    bool m_UploadDone = false;
    bool m_StreamFinished = false;
    std::recursive_mutex m_PartialData;
};

// The backend WWW::Create uses on this platform.
WWW* CreateIPhoneWWW(const std::string& url, const void* body, int32_t bodyLength, const WWWHeaders& headers,
                     bool cached, const Hash128& versionHash, uint32_t crc);
