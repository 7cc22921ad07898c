// A reference-counted download as audio reads it: the bytes that have
// arrived (read under the download's lock, by the kit's threads as well),
// the progress, the URL and the clip the download feeds. The bytes come
// from one URL connection on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class AudioClip;
class NSURLConnection;

class WWW
{
public:
    // Starts a GET of the URL; the caller holds the first reference.
    static WWW* Start(const std::string& url);
    // A download fed by hand (Append, Finish): for data that is already at
    // hand and for tests.
    static WWW* CreateFed(const std::string& url);

    void Retain() { m_References.fetch_add(1); }
    // The last release cancels the connection and destroys the download.
    void Release();

    const std::string& GetURL() const { return m_URL; }
    void Lock() { m_Lock.lock(); }
    void Unlock() { m_Lock.unlock(); }
    // Under the lock.
    const uint8_t* GetData() const { return m_Data.data(); }
    size_t GetBytesArrived() const { return m_Data.size(); }
    // 1 once complete; arrived / announced length before, 0 while the
    // length is unknown.
    float GetProgress() const;
    bool IsDone() const { return m_Done.load(); }
    const std::string& GetError() const { return m_Error; }
    void SetAudioClip(AudioClip* clip) { m_Clip = clip; }
    AudioClip* GetAudioClip() const { return m_Clip; }

    void SetExpectedLength(int64_t length);
    // False (and the download fails) past the download's size limit.
    bool Append(const uint8_t* bytes, size_t count);
    void Finish(const std::string& error);

    // A download is kept whole: it stops with an error beyond this size.
    static constexpr size_t kMaximumBytes = 256u << 20;

private:
    explicit WWW(const std::string& url) : m_URL(url) {}
    ~WWW();

    std::string m_URL;
    std::atomic<int> m_References{1};
    mutable std::mutex m_Lock;
    std::vector<uint8_t> m_Data;
    int64_t m_ExpectedLength = -1;
    std::atomic<bool> m_Done{false};
    std::string m_Error;
    AudioClip* m_Clip = nullptr;
    std::shared_ptr<NSURLConnection> m_Connection;
};
