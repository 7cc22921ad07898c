// What a benchmark of the object model needs around it: the object model's
// start-up and shut-down, and GameObjects with a Transform made the way the
// engine makes them from code.
#pragma once

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

// The object model's start-up, as the player runs it, with the engine's
// classes only; pair with StopObjectModelForBench.
void StartObjectModelForBench();
void StopObjectModelForBench();

// An active GameObject with a reset Transform, awake; returns the Transform.
Transform* MakeBenchTransform(const char* name);
