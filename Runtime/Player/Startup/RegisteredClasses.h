// The list of every engine class: ID, name, base and abstract flag, with the
// factory of the classes built so far. It names classes of every library
// below player start-up, so it sits here rather than in the object model;
// start-up (and any test or tool that starts the object model) passes it as
// the object model's class-list hook. RegisterAllClasses enters each
// class's register function (and its start-up callbacks) in the callbacks
// table; Object::InitializeAllClasses then runs them.
#pragma once

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ObjectModelStartup.h"

void RegisterAllClasses();

// Object model start-up hooks with the class list and nothing else.
ObjectModelStartupHooks EngineClassListHooks();
