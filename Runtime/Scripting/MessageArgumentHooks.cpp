/*
 * Keeps the one hook set that callers read and change by reference.
 */
#include "Runtime/Scripting/MessageArgumentHooks.h"

MessageArgumentHooks& GetMessageArgumentHooks()
{
    static MessageArgumentHooks hooks;
    return hooks;
}
