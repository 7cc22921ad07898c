// One environment variable set for a scope and put back as it was when the
// scope ends, set or not: a test that points the sandbox elsewhere must not
// leave the rest of its program with no sandbox setting (the fallback is the
// user's home, outside the test's folder).
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

class ScopedEnvironmentVariable
{
public:
    explicit ScopedEnvironmentVariable(std::string name) : name_(std::move(name))
    {
        if (const char* value = std::getenv(name_.c_str()))
            saved_ = value;
    }
    ~ScopedEnvironmentVariable()
    {
        if (saved_)
            ::setenv(name_.c_str(), saved_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

    void Set(const std::string& value) { ::setenv(name_.c_str(), value.c_str(), 1); }

private:
    std::string name_;
    std::optional<std::string> saved_;
};
