/*
 * Holds the one installed persistent provider and hands group awakening to it, with a plain loop
 * as the fallback.
 */
#include "Runtime/Objects/PersistentObjectProvider.h"

#include "Runtime/Objects/BaseObject.h"

namespace
{
// Not owned: nothing here deletes it, and setting null brings the fallback back.
PersistentObjectProvider* g_PersistentObjectProvider = nullptr;
}

void SetPersistentObjectProvider(PersistentObjectProvider* provider)
{
    g_PersistentObjectProvider = provider;
}

PersistentObjectProvider* GetPersistentObjectProvider()
{
    return g_PersistentObjectProvider;
}

void AwakeObjectGroup(const dynamic_array<Object*>& objects, int mode, bool withExecutionOrder)
{
    // Only the provider uses withExecutionOrder; the loop below ignores it.
    if (g_PersistentObjectProvider != nullptr)
        return g_PersistentObjectProvider->AwakeObjectGroup(objects, mode, withExecutionOrder);
    for (Object* object : objects)
    {
        const int32_t id = object->GetInstanceID();
        if (Object* alive = FindInstanceIDInMap(id))
            alive->AwakeAfterLoad(mode);
    }
}
