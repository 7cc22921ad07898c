// The script calls of Resources: a resource by path and type, every object
// of a type, unloading one asset and unloading the unused ones.
#pragma once

// Enters the registrar; called once before the bridge starts.
void RegisterResourcesInternalCalls();
