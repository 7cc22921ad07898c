// The messages of parsing and building one shader: an ordered set (errors
// before warnings, then platform, line, code and text), free of duplicates.
// Any entry that is not a warning stops the build.
#pragma once

#include <cstdint>
#include <set>

#include "Runtime/Core/Strings/EngineString.h"

struct ShaderErrorEntry
{
    EngineString message;
    EngineString details;
    EngineString platform;
    int32_t code = -1;
    int32_t line = -1;
    bool warning = false;
    bool keep = false;

    bool operator<(const ShaderErrorEntry& other) const;
};

class ShaderErrors
{
public:
    typedef std::set<ShaderErrorEntry> EntrySet;

    void AddShaderError(const char* message, int line, bool warning, bool keep = false);
    bool HasErrors() const;
    void ClearTransient();
    void Clear() { m_Entries.clear(); }

    const EntrySet& GetEntries() const { return m_Entries; }
    size_t Size() const { return m_Entries.size(); }

private:
    EntrySet m_Entries;
};
