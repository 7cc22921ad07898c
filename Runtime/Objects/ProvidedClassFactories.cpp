/*
 * Keeps a small fixed table of class factories, filled by class ID and searched linearly.
 */
#include "Runtime/Objects/ProvidedClassFactories.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Text/FormatString.h"

namespace
{
// Few: the classes of the libraries above the object model.
ProvidedClassFactory g_ProvidedFactories[64];
// Entries below this count are in use; none is ever removed, so pointers from the lookup stay
// valid.
int g_ProvidedFactoryCount = 0;
}

void ProvideClassFactory(int classID, ObjectFactory factory, int instanceSize)
{
    // A second factory for a class overwrites the first in place, so an ID appears once and a
    // pointer already handed out sees the new values.
    for (int i = 0; i < g_ProvidedFactoryCount; ++i)
        if (g_ProvidedFactories[i].classID == classID)
        {
            g_ProvidedFactories[i] = ProvidedClassFactory{classID, factory, instanceSize};
            return;
        }
    // With 64 classes stored, a new one is logged and dropped.
    if (g_ProvidedFactoryCount < static_cast<int>(sizeof(g_ProvidedFactories) / sizeof(g_ProvidedFactories[0])))
        g_ProvidedFactories[g_ProvidedFactoryCount++] = ProvidedClassFactory{classID, factory, instanceSize};
    else
        ErrorString(FormatString("No room to provide the factory of class %d", classID));
}

const ProvidedClassFactory* FindProvidedClassFactory(int classID)
{
    for (int i = 0; i < g_ProvidedFactoryCount; ++i)
        if (g_ProvidedFactories[i].classID == classID)
            return &g_ProvidedFactories[i];
    return nullptr;
}
