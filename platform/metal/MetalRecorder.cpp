/*
 * Keeps the record of broken rules and the process-wide handler that hears of them. A violation
 * lands in its recorder's violations and also in its call list, so its place among the calls stays
 * visible, and is then passed to the handler or printed.
 */
#include "platform/metal/MetalRecorder.h"

#include <cstdio>
#include <mutex>

namespace {
std::mutex& HandlerMutex() {
    static std::mutex mutex;
    return mutex;
}
MTLValidationHandler& Handler() {
    static MTLValidationHandler handler;
    return handler;
}
}  // namespace

void MTLRecorder::violate(const std::string& rule) {
    violations_.push_back(rule);
    calls_.push_back("validation: " + rule);
    MTLValidationHandler handler;
    {
        // The handler is copied under the lock and run after its release, so it may call
        // MTLSetValidationHandler itself without deadlocking.
        std::lock_guard<std::mutex> lock(HandlerMutex());
        handler = Handler();
    }
    if (handler) handler(rule);
    else std::fprintf(stderr, "Metal validation: %s\n", rule.c_str());
}

std::vector<std::string> MTLRecorder::callsStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : calls_)
        if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
    return found;
}

MTLValidationHandler MTLSetValidationHandler(MTLValidationHandler handler) {
    std::lock_guard<std::mutex> lock(HandlerMutex());
    MTLValidationHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

std::string MTLFormatArguments(std::initializer_list<double> values) {
    std::string text = "(";
    bool first = true;
    for (double value : values) {
        char number[32];
        // Six significant digits: 550 stays "550", but 1234567 becomes "1.23457e+06".
        std::snprintf(number, sizeof(number), "%g", value);
        if (!first) text += ", ";
        text += number;
        first = false;
    }
    return text + ")";
}
