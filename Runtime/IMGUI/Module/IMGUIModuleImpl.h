// The immediate-mode GUI module: created and destroyed with the engine's
// built-in modules, it publishes itself as the engine's IIMGUI, installs
// the player loop's two GUI hooks and owns the manager and the states.
#pragma once

void CreateIMGUIModule();
void DestroyIMGUIModule();
// Called by start-up so the module's registration is linked in.
void RegisterIMGUIModule();
