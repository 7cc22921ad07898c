#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"

namespace
{
// Zero-initialised before any dynamic initialiser runs, so start-up code of
// any library may register before main.
GlobalCallbacks g_GlobalCallbacks;
}

GlobalCallbacks& GetGlobalCallbacks()
{
    return g_GlobalCallbacks;
}
