#pragma once

// Provides the GUI layer (92) and flare layer (124) classes, installs the
// camera's image filters, lens flares, GUI layer and stereo renders into
// its rendering sequence, and starts the halo manager with the graphics
// settings class.
void RegisterCameraEffectClasses();
