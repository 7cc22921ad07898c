/*
 * Keeps copies of evaluated frames and finds them again by time. With a fixed capacity, Record
 * fills the slot after the cursor and moves the window's end there, while Seek moves only the
 * cursor, so the next Record continues from the frame that was found. SetCapacity must come before
 * the first Record, and it drops what was held.
 */
#include "Runtime/Animation/AvatarPlayback.h"

#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Kinetra/Blob/BlobBuilder.h"
#include "Runtime/Kinetra/Controller/ControllerMemory.h"

AvatarPlayback::~AvatarPlayback()
{
    for (Frame& frame : m_Frames)
        FreeFrame(frame);
}

void AvatarPlayback::FreeFrame(Frame& frame)
{
    m_FreedBlobs += (frame.workspace != nullptr ? 1 : 0) + (frame.controller != nullptr ? 1 : 0);
    KOVEX_DELETE(frame.workspace, MemLabel::Animation);
    KOVEX_DELETE(frame.controller, MemLabel::Animation);
    // Clears the pointers, so freeing the slot again deletes and counts nothing.
    frame = Frame();
}

void AvatarPlayback::SetCapacity(int32_t capacity)
{
    for (Frame& frame : m_Frames)
        FreeFrame(frame);
    m_Frames.clear();
    m_Capacity = capacity;
    m_Start = m_End = m_Cursor = -1;
    if (capacity > 0)
        m_Frames.resize_initialized(size_t(capacity), Frame());
}

int32_t AvatarPlayback::Next(int32_t index) const
{
    // With capacity 3, index 2 is followed by 0; the starting cursor of -1 gives 0.
    const int32_t next = index + 1;
    return m_Capacity > 0 ? next % m_Capacity : next;
}

void AvatarPlayback::Record(const void* workspace, size_t workspaceSize, const kinetra::ControllerMemory* controller,
                            float delta)
{
    if (m_Capacity == -1)
    {
        WarningString("Could not record Animator. Frame allocation has failed.");
        return;
    }
    const bool empty = m_Start == -1;
    Frame frame;
    // Read before the slot is replaced, since with capacity 1 the cursor's frame is the one freed
    // below.
    frame.time = empty ? 0.0f : m_Frames[size_t(m_Cursor)].time + delta;
    frame.workspace = KOVEX_NEW(dynamic_array<uint8_t>, MemLabel::Animation)(MemLabel::Animation);
    frame.workspace->resize_uninitialized(workspaceSize);
    std::memcpy(frame.workspace->data(), workspace, workspaceSize);
    if (controller != nullptr)
    {
        frame.controller = KOVEX_NEW(dynamic_array<uint8_t>, MemLabel::Animation)(MemLabel::Animation);
        kinetra::BuildBlob(*controller, kinetra::NativeByteOrder(), false, *frame.controller);
    }
    const int32_t next = Next(m_Cursor);
    m_Cursor = next;
    // A full ring drops its oldest frame: with capacity 3, the fourth record lands in slot 0 and
    // the start moves to 1.
    if (empty)
        m_Start = 0;
    else if (next == m_Start)
        m_Start = Next(m_Start);
    m_End = next;
    if (m_Capacity <= 0)
        m_Frames.push_back(frame);
    else
    {
        FreeFrame(m_Frames[size_t(next)]);
        m_Frames[size_t(next)] = frame;
    }
}

// Walks from the oldest frame and stops at the first later one: stamps 0, 0.1 and 0.2 with time
// 0.15 give 0.1. A time before the window gives its first frame. The returned blobs still belong
// to the recorder, and are null when nothing was recorded.
AvatarPlayback::SeekResult AvatarPlayback::Seek(float time)
{
    SeekResult result;
    if (m_Start == -1)
        return result;
    int32_t chosen = m_End;
    for (int32_t i = m_Start, previous = -1;; previous = i, i = Next(i))
    {
        if (m_Frames[size_t(i)].time > time)
        {
            chosen = previous == -1 ? m_Start : previous;
            break;
        }
        if (i == m_End)
            break;
    }
    m_Cursor = chosen;
    const Frame& frame = m_Frames[size_t(chosen)];
    result.time = frame.time;
    result.workspace = frame.workspace;
    result.controller = frame.controller;
    return result;
}

float AvatarPlayback::CursorTime() const
{
    return m_Cursor == -1 ? -1.0f : m_Frames[size_t(m_Cursor)].time;
}

float AvatarPlayback::EndTime() const
{
    // Cursor and end are set and reset together, so testing the cursor is enough.
    return m_Cursor == -1 ? -1.0f : m_Frames[size_t(m_End)].time;
}
