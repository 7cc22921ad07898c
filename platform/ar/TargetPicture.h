// The kit's own target picture: made in code from a seed, an opaque
// collage of filled shapes, bars and small tiles in many grey levels, rich
// in corners at every scale and without repeating parts, so that a
// feature tracker finds it and tells its parts apart. The same seed makes
// the same picture on every machine.
#pragma once

#include "platform/ar/ArTypes.h"

#include <cstdint>

namespace ar {

inline constexpr uint32_t kBuiltInTargetSeed = 2026;

Image makeTargetPicture(uint32_t seed = kBuiltInTargetSeed, int width = 480, int height = 360);

// A cluttered background of a different kind (soft blobs and thin lines)
// for generated frames, so that frames without the target still have
// features the tracker must not take for it.
Image makeBackgroundPicture(uint32_t seed, int width, int height);

}
