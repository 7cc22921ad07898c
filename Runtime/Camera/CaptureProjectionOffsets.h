// The camera side of a super-sized screen capture: the frame is rendered n x
// n times, each time with every camera's projection moved by a sub-pixel
// amount, and the tiles are interleaved into one large image.
#pragma once

// Offsets every camera the render manager knows from the projection it had
// before the first offset of this capture (saved then): an orthographic
// camera has (x, y) subtracted from its translation terms, a perspective one
// has them added to its off-centre terms.
void OffsetCameraProjectionsForCapture(float x, float y);
// Every camera saved by the first offset gets its matrices back as they were
// (an implicit projection is implicit again); cameras gone since are skipped.
void RestoreCameraProjectionsAfterCapture();
