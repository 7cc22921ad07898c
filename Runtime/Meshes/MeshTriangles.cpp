/*
 * Appends the triangles of an indexed triangle list, strip or quad set to the caller's vector,
 * keeping what it already holds. A topology other than these three appends nothing.
 */
#include "Runtime/Meshes/MeshTriangles.h"

#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"

template <class Index, class Output>
void AppendTriangleList(const Index* indices, uint32_t count, int topology, std::vector<Output>& out)
{
    if (topology == kPrimitiveTriangleStrip)
    {
        // Adding to l rather than subtracting from count keeps counts below 3 from wrapping round.
        for (uint32_t l = 0; l + 2 < count; ++l)
        {
            const Output a = indices[l], b = indices[l + 1], c = indices[l + 2];
            if (a == b || b == c || a == c)
                continue;
            // Swapping two corners at odd positions keeps the winding: strip 0 1 2 3 gives (0, 1,
            // 2), (2, 1, 3). Skipped triangles still advance l, so parity follows the strip
            // position.
            if ((l & 1) == 0)
                out.insert(out.end(), {a, b, c});
            else
                out.insert(out.end(), {b, a, c});
        }
    }
    else if (topology == kPrimitiveQuads)
    {
        for (uint32_t q = 0; q + 3 < count; q += 4)
        {
            const Output a = indices[q], b = indices[q + 1], c = indices[q + 2], d = indices[q + 3];
            out.insert(out.end(), {a, b, c, a, c, d});
        }
    }
    else if (topology == kPrimitiveTriangles)
    {
        for (uint32_t i = 0; i < count; ++i)
            out.push_back(indices[i]);
    }
}

template void AppendTriangleList<uint16_t, uint16_t>(const uint16_t*, uint32_t, int, std::vector<uint16_t>&);
template void AppendTriangleList<uint16_t, uint32_t>(const uint16_t*, uint32_t, int, std::vector<uint32_t>&);
