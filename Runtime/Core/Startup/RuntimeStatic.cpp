/*
 * Fills in a RuntimeStatic's record, makes the object at once if the mode asks for it, and enters
 * the record's address in the registry.
 */
#include "Runtime/Core/Startup/RuntimeStatic.h"

namespace
{
void CopyName(char (&destination)[kRuntimeStaticNameSize], const char* source)
{
    int length = 0;
    if (source != nullptr)
        for (; length < kRuntimeStaticNameSize - 1 && source[length] != '\0'; ++length)
            destination[length] = source[length];
    destination[length] = '\0';
}
}

void RegisterRuntimeStatic(RuntimeStaticRecord& record, const char* name, const char* secondName, int mode, int order,
                           InitCleanupCallback createIfAbsent, InitCleanupCallback destroy,
                           InitCleanupRegistry& registry)
{
    CopyName(record.name, name);
    CopyName(record.secondName, secondName);
    if (mode == kRuntimeStaticCreateAtRegistration)
        createIfAbsent(&record);
    // Other modes pass a null init, which the init pass skips; destroy is entered whatever the
    // mode.
    registry.Register(mode == kRuntimeStaticCreateInInitPass ? createIfAbsent : nullptr, destroy, order, &record);
}
