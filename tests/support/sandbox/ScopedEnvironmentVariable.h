// One environment variable set (or cleared) for a scope and put back as it
// was when the scope ends, set or not: a test that points the sandbox
// elsewhere must not leave the rest of its program with no sandbox setting
// (the fallback is the user's home, outside the test's folder).
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

class ScopedEnvironmentVariable
{
public:
    // Left as it is until Set.
    explicit ScopedEnvironmentVariable(std::string name) : name_(std::move(name))
    {
        if (const char* value = std::getenv(name_.c_str()))
            saved_ = value;
    }
    // Set to the value, or cleared without one.
    ScopedEnvironmentVariable(std::string name, const std::optional<std::string>& value)
        : ScopedEnvironmentVariable(std::move(name))
    {
        Set(value);
    }
    ~ScopedEnvironmentVariable() { Set(saved_); }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

    void Set(const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(name_.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> saved_;
};
