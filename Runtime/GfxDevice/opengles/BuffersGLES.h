// GL buffers with their frame stamps, and the process-wide pool that hands a
// released buffer out again only once the GPU can no longer be reading it
// (4 frames after its last use).
#pragma once

#include <GLES3/gl32.h>

#include <cstdint>
#include <map>
#include <vector>

class BufferPoolGLES;

// Usage 0-2 vertex data (static, dynamic, streamed), 3 vertex data written
// by the GPU, 4-6 index data, 7 unused, 8 constants and bones, 9 compute
// data, 10 counters.
enum
{
    kGLBufferUsageCount = 11
};

// The GL usage hint and buffer-target index of a usage; an invalid usage
// is reported and takes GL_DYNAMIC_DRAW and the target 0xDEADDEAD.
GLenum BufferUsageHintGLES(int usage);
int BufferUsageTargetGLES(int usage);

class DataBufferGLES
{
public:
    DataBufferGLES(BufferPoolGLES& pool, int size, int usage, bool clear);
    ~DataBufferGLES();
    DataBufferGLES(const DataBufferGLES&) = delete;
    DataBufferGLES& operator=(const DataBufferGLES&) = delete;

    void Allocate(int size, const void* data);
    void EnsureSize(int size);
    void Upload(int offset, int size, const void* data);
    void MarkWritten();
    void* Map(int offset, int length, GLbitfield access);
    void Unmap();
    void MarkUsed();
    bool InFlight() const;
    // Hands the buffer to the pool, which owns it from then on.
    void Release();

    GLuint Name() const { return m_Name; }
    int Size() const { return m_Size; }
    int Usage() const { return m_Usage; }
    bool Allocated() const { return m_Allocated; }
    std::uint32_t LastUseFrame() const { return m_LastUse; }

private:
    int Target() const;

    BufferPoolGLES& m_Pool;
    GLuint m_Name = 0;
    int m_Size;
    int m_Usage;
    GLenum m_Hint;
    bool m_Allocated = false;
    bool m_MappedReadOnly = false;
    std::uint32_t m_AllocationFrame = 0, m_LastWrite = 0, m_LastUse = 0;

public:
    // Only with mapped ranges.
    void FlushMapped(int offset, int length);
    void CopyFrom(const DataBufferGLES& source, int sourceOffset, int destinationOffset, int size);
};

class BufferPoolGLES
{
public:
    static BufferPoolGLES& Get();
    static void Destroy();
    ~BufferPoolGLES();

    DataBufferGLES* Acquire(int size, int usage, bool clear);
    void Release(DataBufferGLES* buffer);
    void AdvanceFrame();

    std::uint32_t Frame() const { return m_Frame; }
    std::size_t PendingCount() const { return m_Pending.size(); }
    std::size_t FreeCount(int usage) const { return m_Free[usage].size(); }

private:
    void AddFree(DataBufferGLES* buffer);

    std::uint32_t m_Frame = 0;
    std::vector<DataBufferGLES*> m_Pending;
    std::multimap<int, DataBufferGLES*> m_Free[kGLBufferUsageCount];
};
