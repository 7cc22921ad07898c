/*
 * Keeps one process-wide copy of the reference hooks and sends both resolve functions through it.
 * With no hook installed, a reference resolves to 0 or to (0, 0), so a transfer can run before
 * installation.
 */
#include "Runtime/Serialize/PPtrTransferHooks.h"

namespace
{
PPtrTransferHooks g_Hooks;
}

void SetPPtrTransferHooks(const PPtrTransferHooks& hooks)
{
    g_Hooks = hooks;
}

const PPtrTransferHooks& GetPPtrTransferHooks()
{
    return g_Hooks;
}

int32_t ResolveFileAndLocalIDToInstanceID(int32_t fileID, int64_t pathID)
{
    if (g_Hooks.fileAndLocalIDToInstanceID == nullptr)
        return 0;
    return g_Hooks.fileAndLocalIDToInstanceID(fileID, pathID);
}

SerializedObjectIdentifier ResolveInstanceIDToFileAndLocalID(int32_t instanceID)
{
    // ID 0 means no object, so it is answered here without calling the hook.
    if (g_Hooks.instanceIDToFileAndLocalID == nullptr || instanceID == 0)
        return SerializedObjectIdentifier();
    return g_Hooks.instanceIDToFileAndLocalID(instanceID);
}
