#include "Runtime/Core/Startup/CallbackArray.h"
#include "Runtime/Core/Log/Log.h"

void ReportCallbackRegistrationFailed()
{
    ReportDebugMessage("Callback registration failed. Increase kMaxCallback.", 0, __FILE__,
                       __LINE__, kLogInternalCheckError, 0);
}
