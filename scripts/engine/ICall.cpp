#include "scripts/engine/ICall.h"

namespace KovexEngine
{
std::vector<const char*>& WrapperInternalCallKeys()
{
    // Filled by static initialisers of any order: made on first use, never freed.
    static auto* keys = new std::vector<const char*>;
    return *keys;
}
}
