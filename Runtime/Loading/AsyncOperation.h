// The reference-counted base of every operation the loading thread runs,
// and the operations' common interface: a half performed on the loading
// thread and halves integrated on the main thread.
#pragma once

#include <atomic>
#include <cstdint>

class Object;

class AsyncOperation
{
public:
    typedef void (*CompletionCallback)(Object* owner, void* userData);
    typedef void (*CleanupCallback)(void* userData);

    AsyncOperation() = default;
    virtual ~AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
            delete this;
    }
    int GetReferenceCount() const { return m_RefCount.load(); }

    // Callers set all four or clear all four.
    void SetCompletionCallback(CompletionCallback completion, int32_t owner, void* userData, CleanupCallback cleanup);
    // Runs once: the completion when the owner still exists, the cleanup
    // in any case.
    void InvokeCompletionEvent();
    void CancelCompletionEvent();
    bool HasCompletionCallback() const { return m_Completion != nullptr; }

private:
    std::atomic<int32_t> m_RefCount{1};
    CompletionCallback m_Completion = nullptr;
    CleanupCallback m_Cleanup = nullptr;
    void* m_UserData = nullptr;
    int32_t m_Owner = 0;
};

class PreloadManagerOperation : public AsyncOperation
{
public:
    enum Status
    {
        kQueued = 0,
        kPerformed = 1,
        kDone = 2,
    };

    virtual bool IsDone() const { return GetStatus() == kDone; }
    virtual float GetProgress() const { return m_Progress.load(); }
    virtual int GetPriority() const { return m_Priority; }
    virtual void SetPriority(int priority) { m_Priority = priority; }
    virtual bool GetAllowSceneActivation() const { return true; }
    virtual void SetAllowSceneActivation(bool) {}
    virtual void Perform() = 0;
    // True when finished; false asks again at the next step.
    virtual bool IntegrateTimeSliced(int /*milliseconds*/) { return true; }
    virtual void IntegrateMainThread() {}
    virtual bool MustCompleteNextFrame() const { return false; }
    // False keeps the loading thread waiting after Perform until the main
    // thread has integrated this operation.
    virtual bool CanPerformWhileIntegrating() const { return true; }

    int GetStatus() const { return m_Status.load(std::memory_order_seq_cst); }
    void SetStatus(int status) { m_Status.store(status, std::memory_order_seq_cst); }
    std::atomic<float>* GetProgressField() { return &m_Progress; }
    void SetProgress(float progress) { m_Progress.store(progress); }

private:
    std::atomic<int32_t> m_Status{kQueued};
    int32_t m_Priority = 0;
    // Written by the loading thread while scripts read it.
    std::atomic<float> m_Progress = 0.0f;
};

// The script setter: a negative priority is refused with its message and
// stored as 0.
void SetOperationPriorityFromScript(PreloadManagerOperation& operation, int priority);
