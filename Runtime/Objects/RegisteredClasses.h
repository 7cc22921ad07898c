// The list of every engine class: ID, name, base and abstract flag, with the
// factory of the classes built so far. RegisterAllClasses enters each
// class's register function (and its start-up callbacks) in the callbacks
// table; Object::InitializeAllClasses then runs them.
#pragma once

#include "Runtime/Objects/BaseObject.h"

void RegisterAllClasses();

// A factory for a class of the list built by a library above the object
// model (the shaders and materials); called before the classes register,
// from the start-up hook that registers classes. Replaces the list's own.
void ProvideClassFactory(int classID, ObjectFactory factory, int instanceSize);
