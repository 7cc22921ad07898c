// The UI system's classes (Canvas, CanvasRenderer, CanvasGroup) with their
// factories and class start-up, entered by the player's start-up.
#pragma once

struct ModuleLifecycleCallbacks;

void RegisterUIClasses();

// The UI's entry in the engine's module list: one empty callback in each of
// the create, setup and cleanup stages, since its work starts and ends with
// the Canvas class instead.
void RegisterUIModuleCallbacks(ModuleLifecycleCallbacks& block);
