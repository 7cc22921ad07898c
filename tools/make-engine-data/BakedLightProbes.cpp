/*
 * Builds light probe data in steps: a grid of positions is cut into linked tetrahedra, and each
 * position then gets harmonics made of a shared sky term plus every point light. MakeProbeGrid
 * empties the coefficients, so BakeProbes has to run after it, with the sky that ProjectSky
 * returns. Cells refer to probes by index, so the order of the positions ties cells and
 * coefficients together.
 */
#include "tools/make-engine-data/BakedLightProbes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace
{
// What AddDirectional puts into the constant term per unit of colour.
const float kDirectionalConstant = 2.9567931f * 0.2820948f * 0.28209478f;

using Face = std::array<int32_t, 3>;

// The face left when one corner is dropped, sorted so that two cells sharing it produce the same
// map key whatever order their corners have.
Face SortedFace(const Tetrahedron& cell, int opposite)
{
    Face face{};
    int n = 0;
    for (int k = 0; k < 4; ++k)
        if (k != opposite)
            face[n++] = cell.indices[k];
    std::sort(face.begin(), face.end());
    return face;
}

// The weights of the first three corners: the inverse of the matrix whose
// columns are q0 - q3, q1 - q3 and q2 - q3, stored by columns.
void SetWeightMatrix(Tetrahedron& cell, const dynamic_array<Vector3f>& positions)
{
    const Vector3f q3 = positions[cell.indices[3]];
    const Vector3f a = positions[cell.indices[0]] - q3, b = positions[cell.indices[1]] - q3,
                   c = positions[cell.indices[2]] - q3;
    // Rows of the inverse are the cross products of the other two columns over the determinant.
    const float determinant = Dot(a, Cross(b, c));
    // Each row is perpendicular to two edges and gives 1 on the third. For the unit box's cell
    // (0,0,0), (1,0,0), (1,1,0), (1,1,1) the weights of a point come out as 1-x, x-y, y-z and, as
    // the remainder, z. A flat cell would make the determinant zero, so grid coordinates must not
    // repeat.
    const Vector3f rows[3] = {Cross(b, c) / determinant, Cross(c, a) / determinant, Cross(a, b) / determinant};
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            cell.matrix[column * 3 + row] = (&rows[row].x)[column];
    for (int k = 9; k < 12; ++k)
        cell.matrix[k] = 0.0f;
}
} // namespace

SphericalHarmonicsL2 ProjectSky(const std::function<ColorRGBAf(const Vector3f&)>& radiance)
{
    // Midpoint rule over latitude and longitude; each sample weighs its solid angle.
    const int rings = 48, segments = 96;
    const float pi = 3.14159265f;
    SphericalHarmonicsL2 sh;
    for (int i = 0; i < rings; ++i)
    {
        const float theta = (i + 0.5f) * pi / rings;
        const float solidAngle = std::sin(theta) * (pi / rings) * (2.0f * pi / segments);
        // The solid angles add up to about 4 pi, so dividing by that and by the constant's factor
        // makes a uniform sky come back as its own radiance.
        const float scale = solidAngle / (4.0f * pi * kDirectionalConstant);
        for (int j = 0; j < segments; ++j)
        {
            const float phi = (j + 0.5f) * 2.0f * pi / segments;
            const Vector3f direction(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            const ColorRGBAf c = radiance(direction);
            sh.AddDirectional(direction, ColorRGBAf(c.r * scale, c.g * scale, c.b * scale, c.a * scale));
        }
    }
    return sh;
}

void MakeProbeGrid(const std::vector<float>& xs, const std::vector<float>& ys, const std::vector<float>& zs,
                   LightProbeData& out)
{
    out.m_Positions.clear();
    out.m_Tetrahedra.clear();
    out.m_HullRays.clear();
    out.m_BakedCoefficients.clear();
    const int nx = int(xs.size()), ny = int(ys.size()), nz = int(zs.size());
    // A single layer encloses no box; the data then stays empty.
    if (nx < 2 || ny < 2 || nz < 2)
        return;
    // x runs fastest, then y, then z, matching the order in which the positions are pushed below.
    // In a 2 x 2 x 2 grid, (1, 0, 1) is probe 5.
    auto index = [&](int x, int y, int z) { return int32_t((z * ny + y) * nx + x); };
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x)
                out.m_Positions.push_back(Vector3f(xs[x], ys[y], zs[z]));
    // Each box: the six paths from its lowest corner to its highest, one axis at a time.
    const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (int z = 0; z + 1 < nz; ++z)
        for (int y = 0; y + 1 < ny; ++y)
            for (int x = 0; x + 1 < nx; ++x)
                for (const auto& order : orders)
                {
                    // The order x, y, z in a 2 x 2 x 2 grid visits probes 0, 1, 3 and 7. All six
                    // cells of a box share the edge from its first to its last corner.
                    int corner[3] = {x, y, z};
                    Tetrahedron cell{};
                    cell.indices[0] = index(corner[0], corner[1], corner[2]);
                    for (int step = 0; step < 3; ++step)
                    {
                        ++corner[order[step]];
                        cell.indices[step + 1] = index(corner[0], corner[1], corner[2]);
                    }
                    SetWeightMatrix(cell, out.m_Positions);
                    out.m_Tetrahedra.push_back(cell);
                }
    // Neighbours: the other cell holding the same three probes.
    std::map<Face, std::vector<int32_t>> cellsOfFace;
    // The map is filled from every cell before any neighbour is looked up, since a face's second
    // cell may come later in the list.
    for (size_t i = 0; i < out.m_Tetrahedra.size(); ++i)
        for (int k = 0; k < 4; ++k)
            cellsOfFace[SortedFace(out.m_Tetrahedra[i], k)].push_back(int32_t(i));
    for (size_t i = 0; i < out.m_Tetrahedra.size(); ++i)
        for (int k = 0; k < 4; ++k)
        {
            const std::vector<int32_t>& cells = cellsOfFace[SortedFace(out.m_Tetrahedra[i], k)];
            // Slot k is the cell across the face opposite corner k; -1 remains where that face
            // lies on the grid's outer boundary.
            int32_t other = -1;
            for (int32_t c : cells)
                if (c != int32_t(i))
                    other = c;
            out.m_Tetrahedra[i].neighbours[k] = other;
        }
}

void BakeProbes(const SphericalHarmonicsL2& sky, const std::vector<BakedPointLight>& lights, LightProbeData& probes)
{
    probes.m_BakedCoefficients.clear();
    for (const Vector3f& at : probes.m_Positions)
    {
        // Each probe starts from its own copy of the sky, so lights do not add up from one probe
        // to the next.
        SphericalHarmonicsL2 sh = sky;
        for (const BakedPointLight& light : lights)
        {
            const Vector3f v = light.position - at;
            const float distance2 = SqrMagnitude(v);
            const float length = std::sqrt(distance2);
            // A light standing on the probe has no direction, and dividing by its length would
            // fail.
            const Vector3f direction = length > 1e-5f ? v / length : Vector3f(0, 0, 0);
            // Full strength at the light, about 0.14 at half the range and 1/26 at the range
            // itself, with no cut-off beyond. The range must be above zero.
            const float attenuation = 1.0f / (1.0f + 25.0f / (light.range * light.range) * distance2);
            const ColorRGBAf& c = light.colour;
            sh.AddDirectional(direction, ColorRGBAf(c.r * attenuation, c.g * attenuation, c.b * attenuation, 1));
        }
        probes.m_BakedCoefficients.push_back(sh);
    }
}
