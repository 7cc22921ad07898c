#include "Runtime/Objects/Standins/FastPropertyNameStandin.h"

#include <string>
#include <unordered_map>

namespace
{
std::unordered_map<std::string, int>& PropertyNames()
{
    static std::unordered_map<std::string, int> names;
    return names;
}
}

// Weak: in a program that links the shader code, its table wins.
__attribute__((weak)) void FastPropertyName::Init(const char* name)
{
    std::unordered_map<std::string, int>& names = PropertyNames();
    const int next = static_cast<int>(names.size());
    index = names.emplace(name != nullptr ? name : "", next).first->second;
}
