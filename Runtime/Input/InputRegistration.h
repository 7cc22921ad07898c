// The input module's start-up: the input manager's factory and class
// callbacks for the engine's class list, and the module that answers the
// player loop's input steps.
#pragma once

void RegisterInputClasses();
// Publishes the module in its slot (module creation does it; tests too).
void InstallInputModule();
void RemoveInputModule();
