// Path pieces the bundle lookups work with: '/'-separated, the extension
// being the text after the last '.' of the last component.
#pragma once

#include <string>

inline std::string LastPathComponent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

inline bool HasFileExtension(const std::string& path)
{
    return LastPathComponent(path).find('.') != std::string::npos;
}

inline std::string WithoutFileExtension(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path : path.substr(0, dot);
}
