/*
 * Cuts rectangles into patch points, estimates how much of each point's hemisphere the other
 * points fill, and packs the result as bytes. MakeGIPoints comes first: a point's index in its
 * list becomes both its row number and its source number in the links, so the list must keep its
 * order between the steps. ComputeFormFactors tests facing pairs against the occluders, and
 * EncodeFormFactors flattens the rows in the same order.
 */
#include "tools/make-engine-data/GIFormFactors.h"

#include <cmath>

#include "platform/gi/GIKit.h"
#include "tools/make-engine-data/GIFileBytes.h"

namespace
{
// Whether the open segment from a to b passes through the rectangle.
bool SegmentCrosses(const Vector3f& a, const Vector3f& b, const GIRectangle& r)
{
    // The normal keeps its length, since only the signs of da and db and their ratio matter: da 2
    // and db -1 give t = 2/3.
    const Vector3f normal = Cross(r.edgeU, r.edgeV);
    const float da = Dot(a - r.corner, normal), db = Dot(b - r.corner, normal);
    // Both ends on one side, or an end on the plane (a patch of this rectangle).
    if (da * db >= 0.0f)
        return false;
    const float t = da / (da - db);
    const Vector3f hit = a + (b - a) * t - r.corner;
    // Dividing by the squared edge length gives 0..1 along each edge, which holds only for
    // perpendicular edges. A hit exactly on the border does not block.
    const float u = Dot(hit, r.edgeU) / Dot(r.edgeU, r.edgeU);
    const float v = Dot(hit, r.edgeV) / Dot(r.edgeV, r.edgeV);
    return u > 0.0f && u < 1.0f && v > 0.0f && v < 1.0f;
}
} // namespace

std::vector<GIPoint> MakeGIPoints(const std::vector<GIRectangle>& surfaces)
{
    std::vector<GIPoint> points;
    for (const GIRectangle& r : surfaces)
    {
        const Vector3f cross = Cross(r.edgeU, r.edgeV);
        const float area = Magnitude(cross) / float(r.patchesU * r.patchesV);
        for (int v = 0; v < r.patchesV; ++v)
            for (int u = 0; u < r.patchesU; ++u)
            {
                GIPoint point;
                // The half step puts the point mid-patch: 4 patches along an edge lie at 0.125,
                // 0.375, 0.625 and 0.875 of it.
                point.position = r.corner + r.edgeU * ((u + 0.5f) / r.patchesU) + r.edgeV * ((v + 0.5f) / r.patchesV);
                point.normal = Normalize(cross);
                point.area = area;
                point.texelX = r.texelX + u;
                point.texelY = r.texelY + v;
                points.push_back(point);
            }
    }
    return points;
}

std::vector<std::vector<std::pair<uint32_t, float>>> ComputeFormFactors(const std::vector<GIPoint>& points,
                                                                        const std::vector<GIRectangle>& occluders)
{
    const float pi = 3.14159265f;
    std::vector<std::vector<std::pair<uint32_t, float>>> rows(points.size());
    for (size_t i = 0; i < points.size(); ++i)
    {
        float total = 0.0f;
        for (size_t j = 0; j < points.size(); ++j)
        {
            if (i == j)
                continue;
            const Vector3f d = points[j].position - points[i].position;
            const float r2 = SqrMagnitude(d);
            const float cosI = Dot(points[i].normal, d), cosJ = -Dot(points[j].normal, d);
            if (r2 <= 1e-8f || cosI <= 0.0f || cosJ <= 0.0f)
                continue;
            bool blocked = false;
            for (const GIRectangle& occluder : occluders)
                blocked = blocked || SegmentCrosses(points[i].position, points[j].position, occluder);
            if (blocked)
                continue;
            // The cosines above carry a length each: divide them out with r^2.
            const float share = cosI * cosJ * points[j].area / (pi * r2 * r2);
            // Two facing patches of area 1 at distance 2 give 2 * 2 * 1 / (pi * 16), about 0.08.
            // Ascending j keeps the row's sources ascending.
            rows[i].push_back({uint32_t(j), share});
            total += share;
        }
        // Patches close together overestimate: never more than the hemisphere.
        if (total > 0.999f)
            for (auto& link : rows[i])
                link.second *= 0.999f / total;
    }
    return rows;
}

std::vector<uint8_t> EncodeFormFactors(const std::vector<std::vector<std::pair<uint32_t, float>>>& rows)
{
    // The link total is stored ahead of the rows, so it is counted first. Two points that see each
    // other take 12 + 8 + 16 = 36 bytes.
    uint32_t links = 0;
    for (const auto& row : rows)
        links += uint32_t(row.size());
    GIFileBytes out;
    out.U32(Enlighten::kFormFactorTag).U32(uint32_t(rows.size())).U32(links);
    for (const auto& row : rows)
        out.U32(uint32_t(row.size()));
    for (const auto& row : rows)
        for (const auto& [source, share] : row)
            out.U32(source).F32(share);
    return out.bytes;
}
