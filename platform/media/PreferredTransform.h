// A video track's preferred transform, and frames turned by it. A camera
// records its sensor's rows as they come and writes how to show them into
// the track's matrix (a phone held upright: a quarter turn clockwise);
// whoever shows the frames applies the matrix, or the picture lies on
// its side.
#pragma once

#include "platform/media/CVPixelBuffer.h"

// The device's CGAffineTransform without UIKit: x' = a x + c y + tx,
// y' = b x + d y + ty, in pixels with y growing downwards.
struct CGAffineTransformValue {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    friend bool operator==(const CGAffineTransformValue&, const CGAffineTransformValue&) = default;
};

// Whether the transform turns or mirrors the picture (its 2 x 2 part is one
// of the seven quarter turns and mirrorings other than the identity).
bool transformReorients(const CGAffineTransformValue& transform);

// The frame as it shows under the transform: turned or mirrored, and moved
// back to the origin whatever the translation says. A transform that does
// not reorient (the identity, a scale, an odd angle) gives the frame
// itself; so does a frame that is not BGRA.
CVPixelBufferRef CVPixelBufferOrientedForDisplay(const CVPixelBufferRef& frame,
                                                 const CGAffineTransformValue& transform);
