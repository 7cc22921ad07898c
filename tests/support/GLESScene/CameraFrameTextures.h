// Camera frames as textures of the current OpenGL ES context, through the
// media layer's texture cache, for the captures opened while an object of
// this lives: what the shell's texture cache gives a capture in the
// application, for tests that have a device but no shell.
#pragma once

class ScopedCameraFrameTextures
{
public:
    ScopedCameraFrameTextures();
    ~ScopedCameraFrameTextures();
    ScopedCameraFrameTextures(const ScopedCameraFrameTextures&) = delete;
    ScopedCameraFrameTextures& operator=(const ScopedCameraFrameTextures&) = delete;
};
