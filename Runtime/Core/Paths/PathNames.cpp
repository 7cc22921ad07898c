#include "Runtime/Core/Paths/PathNames.h"

#include <cstring>
#include <string_view>

namespace
{
std::string_view View(const EngineString& text)
{
    return std::string_view(text.data(), text.size());
}

EngineString Make(std::string_view text)
{
    return EngineString(text.data(), text.size());
}

// Position of the last '.' that comes after the last '/', or npos.
size_t FindExtensionDot(std::string_view path)
{
    size_t found = path.find_last_of("./");
    if (found == std::string_view::npos || path[found] == '/')
        return std::string_view::npos;
    return found;
}
}

EngineString AppendPathName(const EngineString& a, const EngineString& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;

    std::string_view second = View(b);
    const bool aEndsInSlash = a.data()[a.size() - 1] == '/';
    const bool bStartsWithSlash = second.front() == '/';
    EngineString result;
    result.reserve(a.size() + b.size() + 1);
    result += a;
    if (aEndsInSlash && bStartsWithSlash)
        second.remove_prefix(1);
    else if (!aEndsInSlash && !bStartsWithSlash)
        result += '/';
    result += second;
    return result;
}

EngineString AppendPathNameExtension(const EngineString& path, const EngineString& extension)
{
    if (extension.empty())
        return path;
    EngineString result;
    result.reserve(path.size() + extension.size() + 1);
    result += path;
    result += '.';
    result += extension;
    return result;
}

EngineString GetPathNameExtension(const EngineString& path)
{
    std::string_view text = View(path);
    size_t dot = FindExtensionDot(text);
    if (dot == std::string_view::npos)
        return EngineString();
    return Make(text.substr(dot + 1));
}

EngineString DeletePathNameExtension(const EngineString& path)
{
    std::string_view text = View(path);
    size_t dot = FindExtensionDot(text);
    if (dot == std::string_view::npos)
        return path;
    return Make(text.substr(0, dot));
}

EngineString DeleteLastPathNameComponent(const EngineString& path)
{
    std::string_view text = View(path);
    size_t end = text.find_last_not_of('/');
    if (end == std::string_view::npos)
        return EngineString();
    size_t slash = text.rfind('/', end);
    if (slash == std::string_view::npos)
        return EngineString();
    size_t parentEnd = text.find_last_not_of('/', slash);
    if (parentEnd == std::string_view::npos)
        return EngineString("/");
    return Make(text.substr(0, parentEnd + 1));
}

EngineString GetLastPathNameComponent(const EngineString& path)
{
    std::string_view text = View(path);
    size_t slash = text.rfind('/');
    if (slash == std::string_view::npos)
        return path;
    return Make(text.substr(slash + 1));
}

EngineString GetPathWithoutFirstComponent(const EngineString& path)
{
    std::string_view text = View(path);
    size_t slash = text.find('/');
    if (slash == std::string_view::npos)
        return EngineString();
    return Make(text.substr(slash + 1));
}

EngineString StripLeadingSlash(const EngineString& path)
{
    std::string_view text = View(path);
    if (text.size() > 1 && text[0] == '/' && text[1] != '/')
        return Make(text.substr(1));
    return path;
}

void ConvertSeparatorsToForward(EngineString& text)
{
    char* characters = text.data();
    for (size_t i = 0; i < text.size(); ++i)
        if (characters[i] == '\\')
            characters[i] = '/';
}

void ConvertSeparatorsToForward(char* text)
{
    if (text == nullptr)
        return;
    for (; *text != '\0'; ++text)
        if (*text == '\\')
            *text = '/';
}

const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool atStart)
{
    if (path == nullptr)
        return nullptr;
    const char* rest = path;
    if (prefix != nullptr && prefixLength > 0)
    {
        if (atStart)
        {
            // A prefix that ends before prefixLength matched only that far;
            // skipping prefixLength would leave the path.
            if (std::strncmp(path, prefix, prefixLength) == 0)
                rest = path + strnlen(prefix, prefixLength);
        }
        else
        {
            // Compared over prefixLength characters as strncmp would: a
            // prefix that ends early can only match where the path ends too.
            std::string_view text(path);
            const size_t length = strnlen(prefix, prefixLength);
            size_t found = length < prefixLength ? text.rfind(std::string_view(prefix, length))
                                                 : text.find(std::string_view(prefix, length));
            if (found != std::string_view::npos && (length == prefixLength || found + length == text.size()))
                rest = path + found + length;
        }
    }
    while (*rest == '/')
        ++rest;
    return rest;
}
