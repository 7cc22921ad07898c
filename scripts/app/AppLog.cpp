/*
 * Sends a message as a managed string to the engine's log call for its level.
 */
#include "scripts/app/AppLog.h"

#include "scripts/engine/Logging.h"

namespace AppScripts
{
namespace
{
void EngineLog(LogLevel level, const std::string& message)
{
    auto* text = reinterpret_cast<ZarvikObject*>(zarvik_string_new(message.c_str()));
    switch (level)
    {
    case LogLevel::Info:
        KovexEngine::Debug_Log(nullptr, text, nullptr);
        break;
    case LogLevel::Warning:
        KovexEngine::Debug_LogWarning(nullptr, text, nullptr);
        break;
    case LogLevel::Error:
        KovexEngine::Debug_LogError(nullptr, text, nullptr);
        break;
    }
}
}

AppLogSink& AppLog()
{
    // Made on the first call and returned by reference, so assigning to it replaces the sink for
    // later messages.
    static AppLogSink sink = &EngineLog;
    return sink;
}
}
