/*
 * Holds the one shared table of hooks, empty until filled.
 */
#include "Runtime/Loading/ProceduralLoadingHooks.h"

ProceduralLoadingHooks& GetProceduralLoadingHooks()
{
    static ProceduralLoadingHooks hooks;
    return hooks;
}
