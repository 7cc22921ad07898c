// Feeds arbitrary argument vectors to the command-line parser and its
// queries. The input is split into arguments at NUL bytes; a 0x01 byte stands
// for a null argument, which a broken launcher may pass.
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Log/Log.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> storage;
    std::string current;
    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] == 0)
        {
            storage.push_back(current);
            current.clear();
        }
        else
            current += char(data[i]);
    }
    storage.push_back(current);

    std::vector<const char*> argv;
    for (const std::string& argument : storage)
        argv.push_back(argument == "\x01" ? nullptr : argument.c_str());

    ParseCommandLine(int(argv.size()), argv.data());
    (void)IsInteractiveSession();
    (void)IsRunningNativeTests();
    // The engine asks for a few names it knows, each query a scan of the
    // arguments: a query for every argument would make the target itself
    // quadratic in its input.
    constexpr size_t kQueries = 16;
    for (size_t i = 0; i < storage.size() && i < kQueries; ++i)
    {
        const std::string& argument = storage[i];
        const char* name = argument.empty() || argument[0] != '-' ? argument.c_str() : argument.c_str() + 1;
        (void)HasCommandLineArgument(name);
        (void)GetCommandLineArgumentValues(name);
        (void)GetFirstCommandLineArgumentValue(name);
    }
    ParseCommandLine(0, nullptr);
    SetStackTraceLogType(kStackTraceLogScriptOnly);
    return 0;
}
