// Triangle strips to triangle lists, for meshes (32-bit output) and the
// physics module (16-bit output). Triangles with a repeated index are the
// strip's joins and are dropped; every kept triangle keeps the strip's
// winding, so odd positions swap their first two indices.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"

int CountTrianglesInStrip(const uint16_t* strip, int count);
// Appends 3 x CountTrianglesInStrip indices.
void StripToTriangles(const uint16_t* strip, int count, dynamic_array<int>& triangles);
// Writes 3 x CountTrianglesInStrip indices; the caller sizes `triangles`.
void StripToTrianglesU16(const uint16_t* strip, int count, uint16_t* triangles);
