#include "Runtime/Objects/DelayedCallManager.h"

#include <cfloat>

DelayedCallManager* GetDelayedCallManager()
{
    return dynamic_cast<DelayedCallManager*>(GetGlobalManager(kDelayedCallManager));
}

namespace
{
DelayedCallClockSource* g_ClockSource = nullptr;

DelayedCallClocks ReadClocks()
{
    return g_ClockSource != nullptr ? g_ClockSource() : DelayedCallClocks();
}
}

void SetDelayedCallClockSource(DelayedCallClockSource* source)
{
    g_ClockSource = source;
}

DelayedCallManager::DelayedCallManager(MemLabel label) : GlobalGameManager(label), m_NextIterator(m_Calls.end()) {}

DelayedCallManager::~DelayedCallManager() = default;

void DelayedCallManager::CallDelayed(DelayedCallback* callback, int32_t instanceID, void* userData,
                                     CleanupUserData* cleanup, int mode, float delay, float repeatRate)
{
    const DelayedCallClocks clocks = ReadClocks();
    double clock = DBL_MAX;
    if (mode & kRunFixedFrameRate)
        clock = clocks.fixedTime;
    if (mode & kRunDynamicFrameRate)
        clock = clocks.frameTime < clock ? clocks.frameTime : clock;
    if ((mode & (kRunFixedFrameRate | kRunDynamicFrameRate)) == 0)
        clock = clocks.curTime;

    Call call;
    call.time = static_cast<double>(delay) + clock;
    call.frame = (mode & kWaitForNextFrame) ? clocks.frameCount + 1 : -1;
    call.repeatRate = repeatRate;
    call.repeat = repeatRate != 0.0f;
    call.userData = userData;
    call.callback = callback;
    call.cleanup = cleanup;
    call.instanceID = instanceID;
    call.mode = mode;
    call.passStamp = m_PassCounter;
    // multiset::insert places an equal key after the existing ones.
    m_Calls.insert(call);
}

void DelayedCallManager::Remove(Container::iterator position)
{
    if (position == m_NextIterator)
        ++m_NextIterator;
    m_Calls.erase(position);
}

void DelayedCallManager::CancelCallDelayed(int32_t instanceID, DelayedCallback* callback, ShouldCancelCall* predicate,
                                           void* predicateData)
{
    for (Container::iterator it = m_Calls.begin(); it != m_Calls.end();)
    {
        Container::iterator current = it++;
        if (current->instanceID != instanceID || current->callback != callback)
            continue;
        if (predicate != nullptr && !predicate(current->userData, predicateData))
            continue;
        CleanupUserData* cleanup = current->cleanup;
        void* userData = current->userData;
        Remove(current);
        if (cleanup != nullptr)
            cleanup(userData);
        // A clean-up may cancel more: restart from the walk's safe point.
        it = m_Calls.begin();
    }
}

void DelayedCallManager::CancelCallsOfEither(int32_t instanceID, DelayedCallback* callbackA, DelayedCallback* callbackB)
{
    for (Container::iterator it = m_Calls.begin(); it != m_Calls.end();)
    {
        Container::iterator current = it++;
        if (current->instanceID != instanceID || (current->callback != callbackA && current->callback != callbackB))
            continue;
        CleanupUserData* cleanup = current->cleanup;
        void* userData = current->userData;
        Remove(current);
        if (cleanup != nullptr)
            cleanup(userData);
        it = m_Calls.begin();
    }
}

bool DelayedCallManager::HasDelayedCall(int32_t instanceID, DelayedCallback* callback, ShouldCancelCall* predicate,
                                        void* predicateData) const
{
    for (const Call& call : m_Calls)
        if (call.instanceID == instanceID && call.callback == callback &&
            (predicate == nullptr || predicate(call.userData, predicateData)))
            return true;
    return false;
}

void DelayedCallManager::Update(int modeMask)
{
    const DelayedCallClocks clocks = ReadClocks();
    const double now = clocks.curTime;
    const int frame = clocks.frameCount;
    ++m_PassCounter;

    Container::iterator it = m_Calls.begin();
    while (it != m_Calls.end() && now >= it->time)
    {
        m_NextIterator = std::next(it);
        const Call call = *it;
        if ((call.mode & modeMask) != 0 && call.passStamp != m_PassCounter && frame >= call.frame)
        {
            Object* object = FindInstanceIDInMap(call.instanceID);
            if (object != nullptr && call.repeat)
            {
                Call next = call;
                next.time += call.repeatRate;
                // Stamped with this pass: a repeat runs at the next pass at the earliest.
                next.passStamp = m_PassCounter;
                if (call.mode & kWaitForNextFrame)
                    next.frame = frame + 1;
                m_Calls.insert(next);
                Remove(it);
                call.callback(object, call.userData);
            }
            else if (object != nullptr)
            {
                Remove(it);
                call.callback(object, call.userData);
                if (call.cleanup != nullptr)
                    call.cleanup(call.userData);
            }
            else
            {
                Remove(it);
                if (call.cleanup != nullptr)
                    call.cleanup(call.userData);
            }
        }
        it = m_NextIterator;
    }
    m_NextIterator = m_Calls.end();
}

void DelayedCallManager::ClearAll(bool runShutdownCalls)
{
    Container calls;
    calls.swap(m_Calls);
    m_NextIterator = m_Calls.end();
    if (!runShutdownCalls)
        return;
    for (const Call& call : calls)
        if (call.mode & kRunOnClearAll)
            if (Object* object = FindInstanceIDInMap(call.instanceID))
                call.callback(object, call.userData);
    for (const Call& call : calls)
        if (call.cleanup != nullptr)
            call.cleanup(call.userData);
}

void DelayedCallManager::CleanupBeforeDestroy()
{
    ClearAll(true);
    GlobalGameManager::CleanupBeforeDestroy();
}
