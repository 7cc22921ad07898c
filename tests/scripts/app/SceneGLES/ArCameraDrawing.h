// What the booted AR level tests draw and read back: the level's one
// camera, a frame of it drawn into a target of the device, and the plain
// GL textures the scripted plugin hands out as the video's frames.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gles/GLES.h"

class Camera;

namespace AppScripts::Testing
{
// The level's camera when it has exactly one, else null.
::Camera* TheArCamera();

// The camera draws one frame into a width x height target of the device,
// read back bottom row first (RGBA); empty when it could not draw.
std::vector<uint8_t> DrawArCamera(int width, int height);

// A size x size texture of one opaque colour, sampled nearest.
GLuint SolidTexture(int r, int g, int b, int size);
} // namespace AppScripts::Testing
