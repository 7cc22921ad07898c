// The Animator's recorder: in record mode every frame's pose and controller
// state are kept; in playback mode (and in record mode while the speed is
// negative) the pose comes from the kept frames, chosen by time.
#include <cstring>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"

void Animator::SetFrameDelta(float delta)
{
    AvatarFrameInput& input = m_EvaluationSet.input;
    if (PlaysBackByTime())
        PlayBackAt(m_Recorder.CursorTime() + delta);
    else
        input.deltaTime = delta;
    if (PosesFromRecorder())
    {
        input.deltaTime = m_PendingPlaybackDelta;
        m_PendingPlaybackDelta = 0;
    }
    input.applyAsVelocity = m_LinearVelocityBlending;
}

void Animator::RecordFrame(float delta)
{
    if (!m_Controller.IsNull() && m_ControllerPlayable != nullptr && m_RecorderMode == kRecorderRecord && m_Speed >= 0)
        m_Recorder.Record(&m_EvaluationSet.workspace, sizeof(AvatarPoseWorkspace),
                          m_ControllerPlayable->GetControllerMemory(), m_Speed * delta);
}

void Animator::PlayBackAt(float time)
{
    const AvatarPlayback::SeekResult frame = m_Recorder.Seek(time);
    if (frame.workspace == nullptr)
    {
        m_PendingPlaybackDelta = 0;
        m_LastPlaybackTime = 0;
        return;
    }
    // The controller's memory becomes one block the frames are copied into.
    if (!m_Controller.IsNull() && m_ControllerPlayable != nullptr)
        m_ControllerPlayable->CompactMemory(m_ControllerAllocator);
    m_LastPlaybackTime = time;
    if (frame.workspace->size() == sizeof(AvatarPoseWorkspace))
        std::memcpy(static_cast<void*>(&m_EvaluationSet.workspace), frame.workspace->data(),
                    sizeof(AvatarPoseWorkspace));
    m_PendingPlaybackDelta = time - frame.time;
    if (m_ControllerPlayable != nullptr && frame.controller != nullptr)
        m_ControllerPlayable->RestoreMemory(*frame.controller, m_ControllerAllocator);
}

void Animator::SetRecorderMode(int32_t mode)
{
    if (mode < kRecorderOffline || mode > kRecorderRecord)
        return;
    // Leaving playback lets the controller's clock move it again.
    if (mode != kRecorderPlayback && m_ControllerPlayable != nullptr)
        m_ControllerPlayable->SetHold(false);
    m_RecorderMode = AnimatorRecorderMode(mode);
    m_PendingPlaybackDelta = 0;
}
