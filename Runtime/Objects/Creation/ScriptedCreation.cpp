#include "Runtime/Objects/Creation/ScriptedCreation.h"

#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"

namespace
{
// Fixed-rate, dynamic-rate and shut-down passes alike.
constexpr int kDelayedDestroyMode = kRunFixedFrameRate | kRunDynamicFrameRate | kRunOnClearAll;

void DelayedDestroyCallback(Object* object, void*)
{
    DestroyObjectImmediateChecked(object, false);
}
}

Kovex::GameObject* CreateGameObjectWithTransform(const char* name)
{
    return CreateGameObject(name != nullptr ? name : "New Game Object", {"Transform"});
}

void ScheduleDelayedDestroy(Object* object, float delay)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    if (manager == nullptr)
        return;
    const int32_t instanceID = object != nullptr ? object->GetInstanceID() : 0;
    manager->CallDelayed(&DelayedDestroyCallback, instanceID, nullptr, nullptr, kDelayedDestroyMode, delay, 0.0f);
}

int PropertyNameToID(const char* name)
{
    if (name == nullptr)
        return -1;
    return FastPropertyName::GetID(name);
}
