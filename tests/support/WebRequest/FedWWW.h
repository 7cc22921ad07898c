// A web request whose bytes the test hands over (Append, Finish) instead of
// a connection: the engine's handlers hold them exactly as a backend's do,
// and every read goes through the request's partial-data lock.
#pragma once

#include "Runtime/Networking/WebRequest/DownloadHandler.h"
#include "Runtime/Networking/WebRequest/WWW.h"

#include <mutex>
#include <string>

class FedWWW : public WWW
{
public:
    // One reference, owned by the caller.
    static FedWWW* Create(const std::string& url);

    void SetExpectedLength(uint64_t length);
    // False when the buffer takes none of it (past its size limit).
    bool Append(const void* bytes, size_t count);
    // Done, complete without an error, else failed with it.
    void Finish(const std::string& error);

    const uint8_t* GetData() override { return m_Download->GetData(); }
    size_t GetSize() override { return m_Download->GetSize(); }
    double GetETA() override { return 0.0; }
    void LockPartialData() override { m_Lock.lock(); }
    void UnlockPartialData() override { m_Lock.unlock(); }
    void Cancel() override { m_Done = true; }
    float GetProgress() override;
    float GetUploadProgress() override { return 1.0f; }
    const char* GetUrl() override { return m_URL.c_str(); }
    bool IsDownloadComplete() override { return m_Download->IsComplete(); }
    void BlockUntilDone() override {}
    int GetType() override { return 1; }
    bool IsDownloadDone() override { return m_Done; }

private:
    explicit FedWWW(const std::string& url);
    ~FedWWW() override;

    std::string m_URL;
    DownloadHandlerBuffer* m_Download;
    std::recursive_mutex m_Lock;
    bool m_Done = false;
};
