// Runs a callback for an object at a later time or a later point of the
// frame. Calls are kept ordered by due time (equal times in queue order);
// a call whose object is gone when it is due is dropped with its clean-up.
#pragma once

#include <set>

#include "Runtime/Objects/GameManager.h"

enum DelayedCallMode
{
    kRunFixedFrameRate = 1,
    kRunDynamicFrameRate = 2,
    kRunStartupFrame = 4,
    kWaitForNextFrame = 8,
    kAfterLoadingCompleted = 16,
    kEndOfFrame = 32,
    kRunOnClearAll = 64,
};

typedef void DelayedCallback(Object* object, void* userData);
typedef void CleanupUserData(void* userData);
typedef bool ShouldCancelCall(void* userData, void* predicateData);

// The clocks calls are scheduled and run on. The time manager, above the
// object model, publishes their reader when its class initialises; without
// it every clock reads 0.
struct DelayedCallClocks
{
    double fixedTime = 0.0;
    double frameTime = 0.0;
    double curTime = 0.0;
    int frameCount = 0;
};
typedef DelayedCallClocks DelayedCallClockSource();
void SetDelayedCallClockSource(DelayedCallClockSource* source);

class DelayedCallManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = kClassDelayedCallManager;
    explicit DelayedCallManager(MemLabel label);
    ~DelayedCallManager() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "DelayedCallManager"; }

    void CleanupBeforeDestroy() override;
    virtual void Update(int modeMask);

    void CallDelayed(DelayedCallback* callback, int32_t instanceID, void* userData, CleanupUserData* cleanup, int mode,
                     float delay, float repeatRate);
    void CancelCallDelayed(int32_t instanceID, DelayedCallback* callback, ShouldCancelCall* predicate,
                           void* predicateData);
    void CancelCallsOfEither(int32_t instanceID, DelayedCallback* callbackA, DelayedCallback* callbackB);
    bool HasDelayedCall(int32_t instanceID, DelayedCallback* callback, ShouldCancelCall* predicate,
                        void* predicateData) const;
    size_t GetCallCount() const { return m_Calls.size(); }

private:
    struct Call
    {
        double time;
        int32_t frame;
        float repeatRate;
        bool repeat;
        void* userData;
        DelayedCallback* callback;
        CleanupUserData* cleanup;
        int32_t instanceID;
        int32_t mode;
        int32_t passStamp;

        bool operator<(const Call& other) const { return time < other.time; }
    };
    typedef std::multiset<Call> Container;

    // Erases it, first moving the walk's next position past it.
    void Remove(Container::iterator position);
    void ClearAll(bool runShutdownCalls);

    Container m_Calls;
    Container::iterator m_NextIterator;
    int32_t m_PassCounter = 0;
};

// Null when slot 8 is empty.
DelayedCallManager* GetDelayedCallManager();
