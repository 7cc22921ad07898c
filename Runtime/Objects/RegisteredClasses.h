// The list of every engine class: ID, name, base and abstract flag, with the
// factory of the classes built so far. RegisterAllClasses enters each
// class's register function (and its start-up callbacks) in the callbacks
// table; Object::InitializeAllClasses then runs them.
#pragma once

void RegisterAllClasses();
