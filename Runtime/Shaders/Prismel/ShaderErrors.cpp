#include "Runtime/Shaders/Prismel/ShaderErrors.h"

bool ShaderErrorEntry::operator<(const ShaderErrorEntry& other) const
{
    if (warning != other.warning)
        return !warning;
    if (platform.view() != other.platform.view())
        return platform.view() < other.platform.view();
    if (line != other.line)
        return line < other.line;
    if (code != other.code)
        return code < other.code;
    return message.view() < other.message.view();
}

void ShaderErrors::AddShaderError(const char* message, int line, bool warning, bool keep)
{
    ShaderErrorEntry entry;
    entry.message = message;
    entry.line = line;
    entry.warning = warning;
    entry.keep = keep;
    m_Entries.insert(std::move(entry));
}

bool ShaderErrors::HasErrors() const
{
    for (const ShaderErrorEntry& entry : m_Entries)
        if (!entry.warning)
            return true;
    return false;
}

void ShaderErrors::ClearTransient()
{
    for (EntrySet::iterator it = m_Entries.begin(); it != m_Entries.end();)
        it = it->keep ? std::next(it) : m_Entries.erase(it);
}
