/*
 * Serializes the probe data, finds the cell for a point and blends the harmonics of that cell's
 * corners. A lookup starts at the caller's hint, steps from cell to cell through the face opposite
 * the smallest weight, and hands back the cell it stopped on as the next hint. Coefficients are
 * the baked values plus, while attached, an L1 realtime part read through a borrowed pointer. The
 * sorted probe set index is derived from the serialized records, so it has to be rebuilt when they
 * change.
 */
#include "Runtime/Lighting/LightProbeData.h"

#include "Runtime/Lighting/OuterCellRoots.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/SerializeTraitsHashes.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

namespace
{
// Barycentric coordinates of p in triangle (a, b, c), p taken into its plane.
void Barycentric(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c, float out[3])
{
    // Solves p - a = v * v0 + w * v1 through dot products, which drops the part of p that is off
    // the plane. For a point outside the triangle at least one result is negative, and the walk
    // uses that to choose a face.
    const Vector3f v0 = b - a, v1 = c - a, v2 = p - a;
    const float d00 = Dot(v0, v0), d01 = Dot(v0, v1), d11 = Dot(v1, v1);
    const float d20 = Dot(v2, v0), d21 = Dot(v2, v1);
    const float denominator = d00 * d11 - d01 * d01;
    // A triangle without area has no unique answer, so corner a takes the whole weight instead of
    // a division by zero.
    if (denominator == 0.0f)
    {
        out[0] = 1.0f;
        out[1] = out[2] = 0.0f;
        return;
    }
    const float v = (d11 * d20 - d01 * d21) / denominator;
    const float w = (d00 * d21 - d01 * d20) / denominator;
    out[0] = 1.0f - v - w;
    out[1] = v;
    out[2] = w;
}
}

template <class TransferFunction>
void Tetrahedron::Transfer(TransferFunction& transfer)
{
    static const char* const kIndexNames[4] = {"indices[0]", "indices[1]", "indices[2]", "indices[3]"};
    static const char* const kNeighbourNames[4] = {"neighbors[0]", "neighbors[1]", "neighbors[2]", "neighbors[3]"};
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(indices[i], kIndexNames[i]);
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(neighbours[i], kNeighbourNames[i]);
    // The names run down the columns in the order of the array: e10, row 1 of column 0, is
    // matrix[1], and e01 is matrix[3].
    static const char* const kMatrixNames[12] = {"matrix.e00", "matrix.e10", "matrix.e20", "matrix.e01",
                                                 "matrix.e11", "matrix.e21", "matrix.e02", "matrix.e12",
                                                 "matrix.e22", "matrix.e03", "matrix.e13", "matrix.e23"};
    for (int i = 0; i < 12; ++i)
        transfer.Transfer(matrix[i], kMatrixNames[i]);
}

template <class TransferFunction>
void ProbeSetRecord::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(hash, "m_Hash");
    transfer.Transfer(firstProbe, "m_Offset");
    transfer.Transfer(probeCount, "m_Size");
}

LightProbeData::LightProbeData()
    : m_Tetrahedra(MemLabel::GI), m_HullRays(MemLabel::GI), m_ProbeSets(MemLabel::GI), m_Positions(MemLabel::GI),
      m_BakedCoefficients(MemLabel::GI), m_ProbeSetIndex(MemLabel::GI)
{
}

template <class TransferFunction>
void LightProbeData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Tetrahedra, "m_Tetrahedra");
    transfer.Transfer(m_HullRays, "m_HullRays");
    transfer.Transfer(m_ProbeSets, "m_ProbeSets");
    transfer.Transfer(m_Positions, "m_Positions");
    transfer.Transfer(m_BakedCoefficients, "m_BakedCoefficients");
    // The index is not part of the transferred data, so a read has to derive it from the records
    // just loaded.
    if constexpr (TransferFunction::kIsReading)
        RebuildProbeSetIndex();
}

template void LightProbeData::Transfer<StreamWriteTransfer>(StreamWriteTransfer&);
template void LightProbeData::Transfer<StreamReadTransfer>(StreamReadTransfer&);
template void LightProbeData::Transfer<StreamReadSwappedTransfer>(StreamReadSwappedTransfer&);
template void LightProbeData::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);
template void LightProbeData::Transfer<SafeReadTransfer>(SafeReadTransfer&);

bool LightProbeData::IsCellValid(const Tetrahedron& cell) const
{
    const int probes = GetProbeCount();
    const int cells = static_cast<int>(m_Tetrahedra.size());
    const bool open = cell.indices[3] < 0;
    if (open && cell.indices[3] != -1 && cell.indices[3] != -2)
        return false;
    for (int k = 0; k < (open ? 3 : 4); ++k)
    {
        if (cell.indices[k] < 0 || cell.indices[k] >= probes)
            return false;
        // The corners of an open cell index the hull rays as well, and that array may be shorter
        // than the positions.
        if (open && cell.indices[k] >= static_cast<int>(m_HullRays.size()))
            return false;
    }
    // A negative neighbour passes, because it marks the edge where a walk stops.
    for (int k = 0; k < 4; ++k)
        if (cell.neighbours[k] >= cells)
            return false;
    return true;
}

// Returning true means that the walk met no invalid cell, not that p lies inside the result: a
// walk that leaves the hull also returns true, with some weight still negative.
bool LightProbeData::FindTetrahedron(const Vector3f& p, int& hint, float w[4], float& t) const
{
    const int count = static_cast<int>(m_Tetrahedra.size());
    // A hint out of range, such as the -1 a failed lookup leaves, starts the walk at cell 0.
    if (hint < 0 || hint >= count)
        hint = 0;
    int previous = -1, beforePrevious = -1;
    for (int steps = 0; steps < count; ++steps)
    {
        const Tetrahedron& cell = m_Tetrahedra[hint];
        if (!IsCellValid(cell))
            return false;
        const float* m = cell.matrix;
        const Vector3f q0 = m_Positions[cell.indices[0]];
        const Vector3f q1 = m_Positions[cell.indices[1]];
        const Vector3f q2 = m_Positions[cell.indices[2]];
        if (cell.indices[3] >= 0)
        {
            // The fourth corner is the origin here. The matrix turns the offset from it into three
            // weights, and the fourth is what they lack to make 1; at that corner itself d is zero
            // and the weights are 0, 0, 0, 1.
            const Vector3f d = p - m_Positions[cell.indices[3]];
            w[0] = m[0] * d.x + m[3] * d.y + m[6] * d.z;
            w[1] = m[1] * d.x + m[4] * d.y + m[7] * d.z;
            w[2] = m[2] * d.x + m[5] * d.y + m[8] * d.z;
            w[3] = 1.0f - w[0] - w[1] - w[2];
        }
        else
        {
            // The cross product is a normal of the hull face, so the sign of s tells on which side
            // of it p lies. When s is negative the fourth weight is made the only negative one,
            // which sends the walk through face 3, back across the hull face.
            const float s = Dot(p - q0, Cross(q2 - q0, q1 - q0));
            if (s < 0.0f)
            {
                w[0] = w[1] = w[2] = 0.0f;
                w[3] = -1.0f;
                t = s;
            }
            else
            {
                const double a = m[9] + m[0] * p.x + m[3] * p.y + m[6] * p.z;
                const double b = m[10] + m[1] * p.x + m[4] * p.y + m[7] * p.z;
                const double c = m[11] + m[2] * p.x + m[5] * p.y + m[8] * p.z;
                t = static_cast<float>(cell.indices[3] == -1 ? SolveOuterCellCubic(a, b, c)
                                                             : SolveOuterCellQuadratic(a, b, c));
                // The three corners slide along their rays by t, and p is weighed in the triangle
                // they form there. At t = 0 that is the hull face itself.
                const Vector3f p0 = q0 + m_HullRays[cell.indices[0]] * t;
                const Vector3f p1 = q1 + m_HullRays[cell.indices[1]] * t;
                const Vector3f p2 = q2 + m_HullRays[cell.indices[2]] * t;
                Barycentric(p, p0, p1, p2, w);
                // Zero passes the test below and stays above a negative side weight, so from here
                // the walk moves sideways rather than inward.
                w[3] = 0.0f;
            }
        }
        if (w[0] >= 0.0f && w[1] >= 0.0f && w[2] >= 0.0f && w[3] >= 0.0f)
            return true;
        // Visiting cells 5, 7 and then 5 again means that two neighbours send the walk to each
        // other, as rounding can cause for a point near their shared face. Stopping here breaks
        // the loop, and the weights already belong to this cell.
        if (hint == beforePrevious)
            return true;
        // The comparisons are strict, so a tie goes to the later corner: weights of -0.2, 0.7,
        // 0.7, -0.2 choose face 3.
        int face = 3;
        if (w[0] < w[1] && w[0] < w[2] && w[0] < w[3])
            face = 0;
        else if (w[1] < w[2] && w[1] < w[3])
            face = 1;
        else if (w[2] < w[3])
            face = 2;
        const int next = cell.neighbours[face];
        // A walk off the hull ends on this cell.
        if (next < 0)
            return true;
        beforePrevious = previous;
        previous = hint;
        hint = next;
    }
    return true;
}

void LightProbeData::GetInterpolatedProbe(const Vector3f& position, int& hint, float weights[4], float& t,
                                          SphericalHarmonicsL2& out, float realtimeWeight) const
{
    out.SetZero();
    const int count = static_cast<int>(m_Tetrahedra.size());
    if (count > 0 && GetProbeCount() > 0 && FindTetrahedron(position, hint, weights, t) && hint >= 0 && hint < count)
    {
        const Tetrahedron& cell = m_Tetrahedra[hint];
        // The fourth index of an open cell is a marker, not a probe, so only three corners are
        // blended.
        const int corners = cell.indices[3] >= 0 ? 4 : 3;
        for (int k = 0; k < corners; ++k)
        {
            SphericalHarmonicsL2 probe;
            GetProbeCoefficients(cell.indices[k], probe, realtimeWeight);
            out.AddWeighted(probe, weights[k]);
        }
        return;
    }
    // Clears what a walk that broke off may have left in the weights.
    hint = -1;
    for (int k = 0; k < 4; ++k)
        weights[k] = 0.0f;
}

// Returns true for every index; one outside both arrays gives zero harmonics. The two arrays are
// checked separately, so a probe can have a baked part without a realtime one.
bool LightProbeData::GetProbeCoefficients(int probe, SphericalHarmonicsL2& out, float realtimeWeight) const
{
    out.SetZero();
    if (probe >= 0 && probe < static_cast<int>(m_BakedCoefficients.size()))
        out = m_BakedCoefficients[probe];
    if (m_RealtimeCoefficients != nullptr && probe >= 0 && probe < static_cast<int>(m_RealtimeCoefficients->size()))
    {
        const RealtimeProbeCoefficients& r = (*m_RealtimeCoefficients)[probe];
        const Vector4f rows[3] = {Vector4f(r.rows[0][0], r.rows[0][1], r.rows[0][2], r.rows[0][3]),
                                  Vector4f(r.rows[1][0], r.rows[1][1], r.rows[1][2], r.rows[1][3]),
                                  Vector4f(r.rows[2][0], r.rows[2][1], r.rows[2][2], r.rows[2][3])};
        out.AddL1Weighted(rows, realtimeWeight);
    }
    return true;
}

// The array is borrowed, so it has to be detached before its owner frees it. Its size is compared
// only at this call, and an array of another size leaves the earlier one attached.
void LightProbeData::SetRealtimeCoefficients(const dynamic_array<RealtimeProbeCoefficients>* coefficients)
{
    // Null always lets go: whoever owned the array may be going away.
    if (coefficients == nullptr || static_cast<int>(coefficients->size()) == GetProbeCount())
        m_RealtimeCoefficients = coefficients;
}

// Sorts a copy, so the serialized records keep their order. The sort is stable, so of several
// records with the same hash the first one stays in front and is the one found.
void LightProbeData::RebuildProbeSetIndex()
{
    m_ProbeSetIndex.clear();
    for (const ProbeSetRecord& set : m_ProbeSets)
        m_ProbeSetIndex.push_back(set);
    std::stable_sort(m_ProbeSetIndex.begin(), m_ProbeSetIndex.end(),
                     [](const ProbeSetRecord& a, const ProbeSetRecord& b) { return a.hash < b.hash; });
}

int LightProbeData::FindProbeSetFirstProbe(const Hash128& hash) const
{
    // The search gives the first record not below the key, which need not match: with hashes 2 and
    // 5, looking for 3 lands on 5, and the test below turns it down.
    auto found = std::lower_bound(m_ProbeSetIndex.begin(), m_ProbeSetIndex.end(), hash,
                                  [](const ProbeSetRecord& record, const Hash128& key) { return record.hash < key; });
    if (found == m_ProbeSetIndex.end() || !(found->hash == hash))
        return -1;
    return found->firstProbe;
}
