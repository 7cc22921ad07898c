#pragma once

// Provides the graphics settings class (30) with its start-up and clean-up
// steps and installs the camera rendering sequence in the render manager.
void RegisterRenderLoopClasses();
// Steps of a library above that start and stop with the graphics settings
// class, right after the camera rendering sequence is installed.
void SetGraphicsSettingsClassSteps(void (*initialize)(), void (*cleanup)());
