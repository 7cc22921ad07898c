// How many operations a randomized stress test runs: a modest default keeps
// the ordinary test run cheap; VELORA_STRESS_OPERATIONS asks for more (the
// sanitizer runs use 1000000).
#pragma once

#include <cstdint>
#include <cstdlib>

inline uint64_t StressOperations(uint64_t defaultCount)
{
    const char* text = std::getenv("VELORA_STRESS_OPERATIONS");
    if (text == nullptr || *text == '\0')
        return defaultCount;
    char* end = nullptr;
    const unsigned long long count = std::strtoull(text, &end, 10);
    return (end != nullptr && *end == '\0' && count != 0) ? count : defaultCount;
}

// The seed of a stress run: VELORA_STRESS_SEED repeats a run, else a fixed one.
inline uint32_t StressSeed()
{
    const char* text = std::getenv("VELORA_STRESS_SEED");
    return text != nullptr && *text != '\0' ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : 20261217u;
}
