// Factories that libraries above the object model give for classes of the
// engine's class list (the shaders and materials): provided before the
// classes register, from the start-up hook that registers classes, they
// replace the list's own.
#pragma once

#include "Runtime/Objects/BaseObject.h"

struct ProvidedClassFactory
{
    int classID;
    ObjectFactory factory;
    int instanceSize;
};

void ProvideClassFactory(int classID, ObjectFactory factory, int instanceSize);
// Null when no library provided one for the class.
const ProvidedClassFactory* FindProvidedClassFactory(int classID);
