// The managed assemblies the program carries: the engine's script API, the
// UI system and the application's scene scripts (the AR scene). Each
// registers its classes with the managed runtime once; the scripting
// manager finds them by name when the engine starts, so this runs before
// the engine's runtime comes up.
#pragma once

void registerScriptAssemblies();
