// The response body of a web request. Reference counted like the request:
// the last Release destroys the handler (memory label WebRequest).
//
// DownloadHandlerBuffer keeps the body in memory. A server's announced
// length is trusted only so far: at most kMaximumReserve bytes are reserved
// up front; once they are filled, the buffer grows at once to an announced
// length of at most kMaximumBytes (else it doubles), and a body past
// kMaximumBytes is refused (OnReceiveData takes nothing), so a server that
// announces 4 GiB and sends ten bytes costs ten bytes.
#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class DownloadHandler
{
public:
    DownloadHandler() = default;
    // Only through Release, once no holder is left.
    virtual ~DownloadHandler() = default;
    DownloadHandler(const DownloadHandler&) = delete;
    DownloadHandler& operator=(const DownloadHandler&) = delete;

    void Retain() { m_References.fetch_add(1); }
    void Release();

    // The bytes taken: fewer than length when the handler refuses them.
    virtual size_t OnReceiveData(const void* bytes, size_t length) = 0;
    virtual void OnReceiveContentLength(uint64_t length) = 0;
    virtual void OnCompleteContent() { m_Complete = true; }
    virtual const uint8_t* GetData() const = 0;
    virtual uint64_t GetExpectedLength() const = 0;
    virtual size_t GetSize() const = 0;
    virtual float GetProgress() const = 0;

    bool IsComplete() const { return m_Complete; }
    uint64_t GetBytesReceived() const { return m_BytesReceived; }

protected:
    void AddBytesReceived(uint64_t count) { m_BytesReceived += count; }

private:
    bool m_Complete = false;
    std::atomic<int32_t> m_References{1};
    uint64_t m_BytesReceived = 0;
};

class DownloadHandlerBuffer : public DownloadHandler
{
public:
    static constexpr size_t kMaximumReserve = 8u << 20;
    static constexpr size_t kMaximumBytes = 256u << 20;

    DownloadHandlerBuffer() : m_Buffer(MemLabel::WebRequest) {}

    size_t OnReceiveData(const void* bytes, size_t length) override;
    // Reserves for the announced length, up to kMaximumReserve.
    void OnReceiveContentLength(uint64_t length) override;
    const uint8_t* GetData() const override { return m_Buffer.data(); }
    // The larger of the announced length and the buffer's capacity.
    uint64_t GetExpectedLength() const override;
    size_t GetSize() const override { return m_Buffer.size(); }
    // 1 once complete; else the received share of the expected length, and
    // 0.5 while nothing at all is known.
    float GetProgress() const override;
    // What the buffer holds room for (at most kMaximumReserve before bytes
    // arrive).
    size_t GetReservedBytes() const { return m_Buffer.capacity(); }

private:
    // The capacity to grow to when needed bytes no longer fit.
    size_t GrownCapacity(size_t needed) const;

    dynamic_array<uint8_t> m_Buffer;
    uint64_t m_AnnouncedLength = 0;
};
