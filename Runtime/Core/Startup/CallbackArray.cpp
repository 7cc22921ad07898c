/*
 * Keeps each thread's chain of running invocations and corrects their positions when an entry is
 * removed.
 */
#include "Runtime/Core/Startup/CallbackArray.h"
#include "Runtime/Core/Log/Log.h"

void ReportCallbackRegistrationFailed()
{
    ReportDebugMessage("Callback registration failed. Increase kMaxCallback.", 0, __FILE__, __LINE__,
                       kLogInternalCheckError, 0);
}

CallbackInvocationCursor*& CurrentCallbackInvocations()
{
    static thread_local CallbackInvocationCursor* current = nullptr;
    return current;
}

void AdjustCallbackInvocations(const void* array, uint32_t index)
{
    // With next at 3, removing index 1 gives 2; removing index 3 changes nothing, as that entry
    // was not yet called.
    for (CallbackInvocationCursor* cursor = CurrentCallbackInvocations(); cursor != nullptr; cursor = cursor->outer)
        if (cursor->array == array && cursor->next > index)
            --cursor->next;
}
