// The body of a web request. Reference counted like the request itself: the
// last Release destroys the handler (memory label WebRequest).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class UploadHandler
{
public:
    // What Read answers when there is no body to read at all.
    static constexpr uint64_t kReadFailed = 4294967295u;

    UploadHandler() = default;
    // Only through Release, once no holder is left.
    virtual ~UploadHandler() = default;
    UploadHandler(const UploadHandler&) = delete;
    UploadHandler& operator=(const UploadHandler&) = delete;

    void Retain() { m_References.fetch_add(1); }
    void Release();

    virtual void ResetPosition() = 0;
    // Copies up to elementSize * count bytes from the position and advances
    // it; 0 at the end, kReadFailed without data.
    virtual uint64_t Read(void* destination, size_t elementSize, size_t count) = 0;
    virtual uint64_t GetRemaining() const = 0;
    virtual const uint8_t* GetData() const = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual float GetProgress() const = 0;
    // The backend's report of the body bytes sent so far.
    virtual void OnBytesSent(uint64_t totalBytesSent) { (void)totalBytesSent; }

private:
    std::atomic<int32_t> m_References{1};
};

// A body held in memory: a copy of the caller's bytes.
class UploadHandlerRaw : public UploadHandler
{
public:
    UploadHandlerRaw(const void* data, uint64_t length);
    ~UploadHandlerRaw() override;

    void ResetPosition() override { m_Position = 0; }
    uint64_t Read(void* destination, size_t elementSize, size_t count) override;
    uint64_t GetRemaining() const override { return m_Position < m_Length ? m_Length - m_Position : 0; }
    const uint8_t* GetData() const override { return m_Data; }
    uint64_t GetPosition() const override { return m_Position; }
    // 1 for an empty body.
    float GetProgress() const override;

protected:
    uint64_t GetLength() const { return m_Length; }

private:
    uint8_t* m_Data = nullptr;
    uint64_t m_Length = 0;
    uint64_t m_Position = 0;
};
