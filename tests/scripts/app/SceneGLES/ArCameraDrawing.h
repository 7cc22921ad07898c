// What the booted AR level tests draw and read back: the level's one
// camera, a frame of it drawn into a target of the device, and the plain
// GL textures the scripted plugin hands out as the video's frames.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gles/GLES.h"

class Camera;

namespace AppScripts::Testing
{
// The level's camera when it has exactly one, else null.
::Camera* TheArCamera();

// The camera draws one frame into a width x height target of the device,
// overlay (when given) after it into the same target, read back bottom row
// first (RGBA); empty when it could not draw.
std::vector<uint8_t> DrawArCamera(int width, int height, const std::function<void()>& overlay = {});

// A size x size texture of one opaque colour, sampled nearest.
GLuint SolidTexture(int r, int g, int b, int size);
} // namespace AppScripts::Testing
