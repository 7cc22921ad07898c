/*
 * Copies three clocks from the time manager, when there is one, and hands them with the caller's
 * time to the shader side.
 */
#include "Runtime/Player/BuiltinTimeParams.h"

#include "Runtime/Player/TimeManager.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"

void SetBuiltinTimeParamsFromTimeManager(float time)
{
    BuiltinTimeClocks clocks;
    if (const TimeManager* manager = GetTimeManager())
    {
        clocks.timeSinceLevelLoad = manager->GetTimeSinceLevelLoad();
        clocks.deltaTime = manager->GetDeltaTime();
        clocks.smoothDeltaTime = manager->GetSmoothDeltaTime();
    }
    SetBuiltinTimeParams(time, clocks);
}
