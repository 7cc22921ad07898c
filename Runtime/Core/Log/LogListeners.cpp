// The listeners every reported message is handed to: one callback array of
// 64, registered from start-up code on the main thread.
#include "Runtime/Core/Log/LogListeners.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Startup/CallbackArray.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
// constinit: messages may be reported from any static initialiser.
constinit CallbackArrayOf<LogListener> g_LogListeners;
}

bool RegisterLogListener(LogListener listener)
{
    if (listener == nullptr)
        return false;
    return g_LogListeners.Register(listener);
}

void UnregisterLogListener(LogListener listener)
{
    g_LogListeners.Unregister(listener);
}

void CallLogListeners(const char* message, const char* stackTrace, int logType)
{
    if (g_LogListeners.GetCount() == 0)
        return;
    g_LogListeners.Invoke(message, stackTrace, logType, CurrentThread::IsMainThread());
}
