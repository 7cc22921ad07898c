// A scene's baked light probes: positions with their spherical harmonics,
// a tetrahedralisation of the positions (open cells on the hull reach to
// infinity along per-probe rays) and the realtime-GI probe sets by hash.
// An object is lit by blending the probes of the cell that holds it.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Core/Math/Vector3.h"

struct Tetrahedron
{
    // Probe indices; a fourth of -1 (cubic) or -2 (quadratic) marks an open cell.
    int32_t indices[4];
    // The cell across the face opposite each corner.
    int32_t neighbours[4];
    // 3 x 4, by columns.
    float matrix[12];

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "Tetrahedron"; }
};
static_assert(sizeof(Tetrahedron) == 80, "tetrahedra are 80-byte records");

struct ProbeSetRecord
{
    Hash128 hash;
    int32_t firstProbe = 0;
    int32_t probeCount = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "ProbeSetIndex"; }
};

// The L1 realtime lighting of one probe: (constant, x, y, z) per channel.
struct RealtimeProbeCoefficients
{
    float rows[3][4];
};

class LightProbeData
{
public:
    LightProbeData();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "LightProbeData"; }

    int GetProbeCount() const { return static_cast<int>(m_Positions.size()); }
    // Blends the probes of the cell that holds position, walking from the
    // hint (carried per renderer); weights and t describe the cell found.
    // Without cells or probes, or on a cell that names what is not there,
    // the answer is zero harmonics and a hint of -1.
    void GetInterpolatedProbe(const Vector3f& position, int& hint, float weights[4], float& t,
                              SphericalHarmonicsL2& out, float realtimeWeight) const;
    bool GetProbeCoefficients(int probe, SphericalHarmonicsL2& out, float realtimeWeight) const;
    // Kept only when it covers every probe; null detaches.
    void SetRealtimeCoefficients(const dynamic_array<RealtimeProbeCoefficients>* coefficients);
    void RebuildProbeSetIndex();
    int FindProbeSetFirstProbe(const Hash128& hash) const;

    dynamic_array<Tetrahedron> m_Tetrahedra;
    dynamic_array<Vector3f> m_HullRays;
    dynamic_array<ProbeSetRecord> m_ProbeSets;
    dynamic_array<Vector3f> m_Positions;
    dynamic_array<SphericalHarmonicsL2> m_BakedCoefficients;

private:
    // False when a cell of the walk names a probe, ray or neighbour that is not there.
    bool FindTetrahedron(const Vector3f& p, int& hint, float weights[4], float& t) const;
    bool IsCellValid(const Tetrahedron& cell) const;

    dynamic_array<ProbeSetRecord> m_ProbeSetIndex;
    const dynamic_array<RealtimeProbeCoefficients>* m_RealtimeCoefficients = nullptr;
};
