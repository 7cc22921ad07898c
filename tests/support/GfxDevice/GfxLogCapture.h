// Collects the messages the engine reports while a graphics test runs.
#pragma once

#include <string>
#include <vector>

class GfxLogCapture
{
public:
    GfxLogCapture();
    ~GfxLogCapture();
    GfxLogCapture(const GfxLogCapture&) = delete;
    GfxLogCapture& operator=(const GfxLogCapture&) = delete;

    const std::vector<std::string>& Messages() const;
    // How many messages contain the text.
    int Count(const std::string& part) const;
    void Clear();
};
