// The readers log each refusal; a fuzzer refuses millions of inputs, so the
// log goes nowhere while it runs.
#pragma once

#include "platform/foundation/DebugLog.h"

inline void silenceDebugLogOnce()
{
    static const bool silenced = []
    {
        setDebugLogSink([](const std::string&) {});
        return true;
    }();
    (void)silenced;
}
