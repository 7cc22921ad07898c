// One UI frame drawn into a GLES scene's targets and read back: the step
// every UI screen test takes before probing its picture.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tests/support/GLESScene/GLESScene.h"

// Clears the scene's targets to black, runs frame (the test's player loop
// steps) and the UI's display step, and reads the picture back, the bottom
// row first.
std::vector<uint8_t> DrawUIFrame(GLESScene& scene, const std::function<void()>& frame);
