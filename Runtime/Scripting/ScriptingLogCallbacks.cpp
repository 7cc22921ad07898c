/*
 * Passes log messages on to a managed callback through a log listener. The listener attaches an
 * unknown thread for the length of the call, while an atomic flag pairs each registration with one
 * removal.
 */
#include "Runtime/Scripting/ScriptingLogCallbacks.h"

#include <atomic>
#include <string>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingClasses.h"

namespace
{
std::atomic<bool> g_Installed{false};

std::string TextOf(ScriptingStringPtr text)
{
    // An exception may carry no message, which then prints as empty.
    return text != nullptr ? std::string(ScriptingStringToUTF8(text).c_str()) : std::string();
}

void ForwardToScripts(const char* message, const char* stackTrace, int logType, bool onMainThread)
{
    if (!zarvik_is_initialized())
        return;
    ScriptingMethodPtr callback = GetCoreScriptingClasses().callLogCallback;
    if (callback == nullptr)
        return;
    // A thread the runtime does not know is attached for the call.
    ScriptingThreadPtr attached = nullptr;
    if (scripting_thread_current() == nullptr)
        attached = scripting_thread_attach(scripting_domain_get());
    if (scripting_thread_current() == nullptr)
        return;
    // The runtime takes value arguments by address, so both need locals that last through the
    // call.
    int32_t type = logType;
    bool mainThread = onMainThread;
    void* arguments[4] = {scripting_string_new(message), scripting_string_new(stackTrace), &type, &mainThread};
    ScriptingExceptionPtr thrown = nullptr;
    scripting_method_invoke(callback, nullptr, arguments, &thrown);
    if (thrown != nullptr)
    {
        const std::string what = TextOf(thrown->message);
        ConsolePrint("An exception was thrown in a log callback: %s: %s\n", thrown->header.klass->name.c_str(),
                     what.c_str());
    }
    // Only a thread attached by this call is detached; one the runtime already knew stays
    // attached.
    if (attached != nullptr)
        scripting_thread_detach(attached);
}
}

void InstallScriptLogCallbacks()
{
    // The exchange returns the old flag, so of two racing callers only one registers.
    if (!g_Installed.exchange(true))
        RegisterLogListener(&ForwardToScripts);
}

void RemoveScriptLogCallbacks()
{
    if (g_Installed.exchange(false))
        UnregisterLogListener(&ForwardToScripts);
}
