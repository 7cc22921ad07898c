// The engine's side of the shell's display buffers: the main display's
// surfaces become the device's back buffer, and cameras let go of a
// display's surfaces before it goes away. Main thread only.
#pragma once

struct RenderSurfaceBase;

// The pair becomes the back buffer and the current targets; the colour
// surface's size becomes the screen size.
void KovexMainSurfaceRecreated(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The GPU finishes first, so nothing still renders into the pair.
void KovexDetachCamerasFromSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth);
