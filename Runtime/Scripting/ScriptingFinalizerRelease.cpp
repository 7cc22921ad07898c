#include "Runtime/Scripting/ScriptingFinalizerRelease.h"

#include "Runtime/Core/Jobs/BackgroundJobQueue.h"
#include "platform/zarvik/Zarvik.h"

void ReleaseNativeRecordFromManaged(ScriptingNativeRelease release, void* record)
{
    if (!release)
        return;
    if (!zarvik_thread_is_finalizer())
    {
        release(record);
        return;
    }
    BackgroundJobQueue* queue = GetBackgroundJobQueue();
    if (queue)
        queue->ScheduleMainThreadCallback(release, record);
    // Without the queue (no memory for it) the record is left alone: leaking
    // it is safe, freeing it off the main thread is not.
}
