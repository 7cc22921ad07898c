// An Animator's recorder: a window of evaluated frames (the root workspace
// and the controller memory of each, with a time stamp) kept in a ring, and
// found again by time so that an Animator can be scrubbed back through
// what it recorded. Nothing in the player turns recording on; the recorder
// stays empty unless a capacity is given.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"

namespace kinetra
{
struct ControllerMemory;
}

class AvatarPlayback
{
public:
    struct Frame
    {
        dynamic_array<uint8_t>* workspace = nullptr;
        dynamic_array<uint8_t>* controller = nullptr;
        float time = 0;
    };
    struct SeekResult
    {
        float time = 0;
        const dynamic_array<uint8_t>* workspace = nullptr;
        const dynamic_array<uint8_t>* controller = nullptr;
    };

    AvatarPlayback() = default;
    virtual ~AvatarPlayback();
    AvatarPlayback(const AvatarPlayback&) = delete;
    AvatarPlayback& operator=(const AvatarPlayback&) = delete;

    // -1: no frames allocated; 0 or less otherwise: unbounded.
    void SetCapacity(int32_t capacity);
    int32_t GetCapacity() const { return m_Capacity; }

    // The workspace as bytes, and the controller memory when there is one.
    void Record(const void* workspace, size_t workspaceSize, const kinetra::ControllerMemory* controller, float delta);
    SeekResult Seek(float time);
    float CursorTime() const;
    float EndTime() const;

    int32_t GetStartIndex() const { return m_Start; }
    int32_t GetEndIndex() const { return m_End; }
    int32_t GetCursor() const { return m_Cursor; }
    size_t GetFrameCount() const { return m_Frames.size(); }
    // How many blobs the recorder has freed, for the ring's bookkeeping.
    size_t GetFreedBlobCount() const { return m_FreedBlobs; }

private:
    void FreeFrame(Frame& frame);
    int32_t Next(int32_t index) const;

    dynamic_array<Frame> m_Frames{MemLabel::Animation};
    int32_t m_Capacity = -1;
    int32_t m_Start = -1;
    int32_t m_End = -1;
    int32_t m_Cursor = -1;
    size_t m_FreedBlobs = 0;
};
