#pragma once

// Provides the graphics settings class (30) with its start-up and clean-up
// steps and installs the camera rendering sequence in the render manager.
void RegisterRenderLoopClasses();
