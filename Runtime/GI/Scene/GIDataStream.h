// What the GI data readers read through: bytes in order, the position, a
// seek, the stream's total length (so that a stored length can be checked
// against what is there before anything is allocated for it) and a sticky
// error state. The realtime GI runtime's stream over an engine file
// implements it; MemoryGIDataStream serves bytes already in memory.
#pragma once

#include <cstddef>
#include <cstdint>

class GIDataStream
{
public:
    virtual ~GIDataStream() = default;
    // Bytes delivered; fewer than asked at the end or on an error.
    virtual size_t Read(void* destination, size_t length) = 0;
    virtual uint64_t GetPosition() const = 0;
    // False (and the error state set) for a position beyond the end.
    virtual bool SetPosition(uint64_t position) = 0;
    virtual uint64_t GetLength() const = 0;
    virtual bool IsOk() const = 0;

    uint64_t GetRemaining() const
    {
        const uint64_t position = GetPosition(), length = GetLength();
        return position < length ? length - position : 0;
    }
};

// Over a caller's buffer, which must outlive the stream. A short read sets
// the error state.
class MemoryGIDataStream final : public GIDataStream
{
public:
    MemoryGIDataStream(const void* data, size_t size) : m_Data(static_cast<const uint8_t*>(data)), m_Size(size) {}
    size_t Read(void* destination, size_t length) override;
    uint64_t GetPosition() const override { return m_Position; }
    bool SetPosition(uint64_t position) override;
    uint64_t GetLength() const override { return m_Size; }
    bool IsOk() const override { return m_Ok; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
    bool m_Ok = true;
};
