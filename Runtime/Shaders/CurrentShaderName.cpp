/*
 * Copies the name into one global string; the next set may invalidate pointers returned earlier.
 */
#include "Runtime/Shaders/CurrentShaderName.h"

#include <string>

namespace
{
std::string g_CurrentShaderName;
}

const char* GetCurrentShaderName()
{
    return g_CurrentShaderName.c_str();
}

void SetCurrentShaderName(const char* name)
{
    g_CurrentShaderName = name != nullptr ? name : "";
}
