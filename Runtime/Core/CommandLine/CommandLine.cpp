// Option lookup over the kept argument vector. Arguments that are null are
// skipped, and a negative count is taken as none, so a malformed vector
// answers "absent" instead of crashing.
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Text/StringCompare.h"

namespace
{
int g_Argc = 0;
const char* const* g_Argv = nullptr;

bool g_BatchMode = false;
bool g_Automated = false;
bool g_RunNativeTests = false;

const char* ArgumentAt(int index)
{
    return g_Argv != nullptr ? g_Argv[index] : nullptr;
}

bool IsOption(const char* argument, const char* name)
{
    return argument != nullptr && argument[0] == '-' && StrICmp(argument + 1, name) == 0;
}

// Index of the first argument equal to "-name", or -1.
int FindOption(const char* name)
{
    if (name == nullptr)
        return -1;
    for (int i = 0; i < g_Argc; ++i)
        if (IsOption(ArgumentAt(i), name))
            return i;
    return -1;
}

void ApplyStackTraceLogType()
{
    std::string value = GetFirstCommandLineArgumentValue("stackTraceLogType");
    // The value comparison is exact: "full" is not "Full".
    if (value == "None")
        SetStackTraceLogType(kStackTraceLogNone);
    else if (value == "ScriptOnly")
        SetStackTraceLogType(kStackTraceLogScriptOnly);
    else if (value == "Full")
        SetStackTraceLogType(kStackTraceLogFull);
}
}

void ParseCommandLine(int argc, const char* const* argv)
{
    g_Argc = (argv != nullptr && argc > 0) ? argc : 0;
    g_Argv = argv;

    g_BatchMode = HasCommandLineArgument("batchmode");
    g_Automated = HasCommandLineArgument("automated");
    g_RunNativeTests = HasCommandLineArgument("runNativeTests");
    ApplyStackTraceLogType();
}

bool HasCommandLineArgument(const char* name)
{
    return FindOption(name) >= 0;
}

std::vector<std::string> GetCommandLineArgumentValues(const char* name)
{
    std::vector<std::string> values;
    int option = FindOption(name);
    if (option < 0)
        return values;
    for (int i = option + 1; i < g_Argc; ++i)
    {
        const char* argument = ArgumentAt(i);
        if (argument == nullptr)
            continue;
        if (argument[0] == '-')
            break;
        values.emplace_back(argument);
    }
    return values;
}

std::string GetFirstCommandLineArgumentValue(const char* name)
{
    std::vector<std::string> values = GetCommandLineArgumentValues(name);
    return values.empty() ? std::string() : values.front();
}

bool IsBatchMode()
{
    return g_BatchMode;
}
bool IsAutomated()
{
    return g_Automated;
}
bool IsRunningNativeTests()
{
    return g_RunNativeTests;
}

bool IsInteractiveSession()
{
    return !g_BatchMode && !g_Automated;
}
