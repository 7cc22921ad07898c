// Captures what reaches the console through the console hook, so tests see
// the exact text and level of every print (LogCapture, beside it, collects
// what goes through the log entry as well). One capture at a time.
#pragma once

#include "Runtime/Core/Log/Log.h"

#include <mutex>
#include <string>
#include <vector>

struct CapturedPrint
{
    int level;
    std::string text;
};

class ConsoleCapture
{
public:
    // Installs the hook; hookResult 0 swallows the text, anything else lets
    // it through to standard output as well.
    explicit ConsoleCapture(int hookResult = 0);
    ~ConsoleCapture();

    std::vector<CapturedPrint> Prints() const;
    std::vector<std::string> Texts() const;
    // Every print's text, one after another.
    std::string Text() const;
    size_t Count() const;
    void Clear();

private:
    static int Hook(int level, const char* format, va_list args);
};
