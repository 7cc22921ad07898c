/*
 * Builds the shared callback lists on first use, whatever the start-up order.
 */
#include "Runtime/Player/Standins/GlobalCallbacksStandin.h"

GlobalCallbacks& GetGlobalCallbacks()
{
    static GlobalCallbacks callbacks;
    return callbacks;
}
