// Camera frames as textures of the OpenGL ES device: the engine's camera
// capture samples each frame through the shell's texture cache on the main
// display's context, taking the device (and with it the context) from the
// render thread for the call when the device renders there.
#pragma once

// Installed when an OpenGL ES API is chosen; removed for any other.
void InstallCameraFrameTextures();
void RemoveCameraFrameTextures();
