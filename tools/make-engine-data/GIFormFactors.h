// The form factors of a realtime-GI system, computed by the data writer
// rather than by an offline tool: the system's surfaces are rectangles cut
// into patches, one input point each; patch j covers
// cos(a_i) cos(a_j) area_j / (pi r^2) of point i's hemisphere when nothing
// stands between them (a segment test against every rectangle), and a
// point's shares are scaled down when they would sum above the whole
// hemisphere. The result is the GI kit's form-factor set, stored as the
// system's visibility file.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"

struct GIRectangle
{
    Vector3f corner;       // one corner
    Vector3f edgeU, edgeV; // the two edges from it; the face is toward edgeU x edgeV
    int patchesU = 1, patchesV = 1;
    // Where its patches go in the system's output, in texels.
    int texelX = 0, texelY = 0;
};

struct GIPoint
{
    Vector3f position, normal;
    float area = 0.0f;
    int texelX = 0, texelY = 0;
};

// The patch centres of every rectangle, in order (row by row along edgeV).
std::vector<GIPoint> MakeGIPoints(const std::vector<GIRectangle>& surfaces);

// Per point the (source point, share) pairs it sees, sources ascending.
std::vector<std::vector<std::pair<uint32_t, float>>> ComputeFormFactors(const std::vector<GIPoint>& points,
                                                                        const std::vector<GIRectangle>& occluders);

// The kit's stored form: tag, counts, then the links.
std::vector<uint8_t> EncodeFormFactors(const std::vector<std::vector<std::pair<uint32_t, float>>>& rows);
