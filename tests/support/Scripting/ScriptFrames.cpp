/*
 * Runs the script stages of a frame by hand and answers questions about scripts. RunScriptFrame
 * differs from RunScriptStages only in advancing the virtual clock first, which has to happen
 * before the time manager updates.
 */
#include "tests/support/Scripting/ScriptFrames.h"

#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/zarvik/Zarvik.h"

void RunScriptFrame(VirtualClock& clock, TimeManager& time, DelayedCallManager& calls, double seconds)
{
    clock.advance(seconds);
    RunScriptStages(time, calls);
}

void RunScriptStages(TimeManager& time, DelayedCallManager& calls)
{
    time.Update();
    calls.Update(kRunStartupFrame);
    // One frame may hold no fixed step or several; each runs its behaviours before its delayed
    // calls.
    while (time.StepFixedTime())
    {
        GetFixedBehaviourManager().Update();
        calls.Update(kRunFixedFrameRate);
    }
    GetBehaviourManager().Update();
    calls.Update(kRunDynamicFrameRate);
    GetLateBehaviourManager().Update();
    // A second pass, for calls that have come due by the end of LateUpdate.
    calls.Update(kRunDynamicFrameRate);
    calls.Update(kEndOfFrame);
}

std::string ManagedExceptionRaisedBy(const std::function<void()>& call)
{
    try
    {
        // Exceptions of other types pass through to the test.
        call();
    }
    catch (const zarvik::ManagedException& thrown)
    {
        ZarvikException* exception = thrown.exception();
        return std::string(zarvik_class_get_name(exception->header.klass)) + ": " +
               ScriptingStringToUTF8(exception->message).c_str();
    }
    return "";
}

bool ScriptClassHasMessage(ZarvikClass* klass, int slot)
{
    MonoScriptCache* entry = MonoScriptCache::Acquire(klass, nullptr);
    // Held until the method has been looked up, then let go.
    MonoScriptCache::Retain(entry);
    const bool found = entry->GetMethod(slot) != nullptr;
    MonoScriptCache::Release(entry);
    return found;
}
