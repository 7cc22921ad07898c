// Where the application scripts' messages go: the engine's log by default
// (Debug.Log, Debug.LogWarning, Debug.LogError); tests replace the sink.
#pragma once

#include <functional>
#include <string>

namespace AppScripts
{
enum class LogLevel
{
    Info,
    Warning,
    Error,
};

using AppLogSink = std::function<void(LogLevel level, const std::string& message)>;
AppLogSink& AppLog();

inline void LogInfo(const std::string& message)
{
    AppLog()(LogLevel::Info, message);
}
inline void LogWarning(const std::string& message)
{
    AppLog()(LogLevel::Warning, message);
}
inline void LogError(const std::string& message)
{
    AppLog()(LogLevel::Error, message);
}
}
