// Loads a damaged LightProbes asset from its file through the persistent
// manager, as a scene's lighting data is loaded, then asks it what the
// renderers ask: the blended probe at positions (walking the cells from a
// hint), each probe's coefficients with realtime light on top, and the probe
// sets by hash. The file (two probe sets: closed cells around five probes,
// and open cells under a hull of the cubic and the quadratic kind) is
// written by the engine's writer with and without type trees.
//
// Byte 0 picks the form (modulo 3; 2 takes the input itself as the file)
// and splicing instead of patching (bit 2); byte 1 moves the positions
// asked about. Bad data must come out as a refused read or as cells that
// light nothing, never as a crash, a read outside the probe data, a hang, a
// leak or a huge allocation.
#include <cstdint>
#include <string>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Objects/ProvidedClassFactories.h"
#include "tools/make-engine-data/EngineDataWriter.h"
#include "fuzz/support/StoredFileFuzz.h"

namespace
{
constexpr const char* kPath = "mem:/lighting.assets";

Object* ProduceLightProbes(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(LightProbes, label)(label);
}

void RegisterLightProbes()
{
    ProvideClassFactory(LightProbes::kClassID, &ProduceLightProbes, static_cast<int>(sizeof(LightProbes)));
}

SphericalHarmonicsL2 ProbeSH(float value)
{
    SphericalHarmonicsL2 sh;
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        sh.sh[i] = value + float(i) * 0.01f;
    return sh;
}

Tetrahedron Cell(int a, int b, int c, int d, int neighbour, const float (&matrix)[12])
{
    Tetrahedron cell{};
    cell.indices[0] = a;
    cell.indices[1] = b;
    cell.indices[2] = c;
    cell.indices[3] = d;
    for (int& n : cell.neighbours)
        n = -1;
    cell.neighbours[3] = neighbour;
    for (int i = 0; i < 12; ++i)
        cell.matrix[i] = matrix[i];
    return cell;
}

LightProbes* NewProbes(const char* name)
{
    auto* probes = static_cast<LightProbes*>(
        Object::Produce(LightProbes::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    probes->SetName(name);
    return probes;
}

// Two closed cells sharing a face, around the corner at the origin and its
// mirror towards (1, 1, 1).
LightProbes* ClosedCells()
{
    LightProbes* probes = NewProbes("closed");
    for (const Vector3f& p :
         {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0), Vector3f(1, 1, 1)})
        probes->m_Positions.push_back(p);
    for (int i = 0; i < 5; ++i)
        probes->m_BakedCoefficients.push_back(ProbeSH(float(i)));
    probes->m_Tetrahedra.push_back(Cell(0, 1, 2, 3, 1, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
    probes->m_Tetrahedra.push_back(
        Cell(0, 1, 2, 4, 0, {0.5f, -0.5f, -0.5f, -0.5f, 0.5f, -0.5f, -0.5f, -0.5f, 0.5f, 0, 0, 0}));
    probes->m_ProbeSets.push_back(ProbeSetRecord{Hash128(7, 7), 0, 5});
    probes->m_ProbeSets.push_back(ProbeSetRecord{Hash128(2, 9), 1, 2});
    return probes;
}

// Open cells under the triangle (0,0,0) (1,0,0) (0,1,0), rays pointing
// down: one of each kind, each the other's neighbour.
LightProbes* OpenCells()
{
    LightProbes* probes = NewProbes("open");
    for (const Vector3f& p : {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)})
    {
        probes->m_Positions.push_back(p);
        probes->m_HullRays.push_back(Vector3f(0, 0, -1));
        probes->m_BakedCoefficients.push_back(ProbeSH(p.x + 2 * p.y));
    }
    probes->m_Tetrahedra.push_back(Cell(0, 1, 2, -1, 1, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5f, 0.25f, 0.125f}));
    probes->m_Tetrahedra.push_back(Cell(0, 1, 2, -2, 0, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 2, -1}));
    probes->m_ProbeSets.push_back(ProbeSetRecord{Hash128(5, 1), 0, 3});
    return probes;
}

std::string WriteFile(bool typeTrees)
{
    LightProbes* closed = ClosedCells();
    LightProbes* open = OpenCells();
    SerializedFileWriter writer;
    writer.SetWriteTypeTrees(typeTrees);
    const bool written = AddObjectsWithLocalReferences(writer, 1, {closed, open});
    DestroySingleObject(closed);
    DestroySingleObject(open);
    if (!written)
        abort();
    return stored_file_fuzz::Bytes(writer);
}

const std::string& Form(int which)
{
    static const std::string forms[2] = {WriteFile(false), WriteFile(true)};
    return forms[which];
}

// What the renderers and scripts ask of a loaded probe set.
void Use(LightProbes& probes, uint8_t shift)
{
    const float offset = float(shift) / 64.0f - 2.0f;
    int hint = shift % 3 - 1;
    for (const Vector3f& at : {Vector3f(0.25f, 0.25f, 0.25f), Vector3f(0.6f, 0.6f, 0.6f), Vector3f(0.2f, 0.2f, -3.0f),
                               Vector3f(offset, -offset, offset * 2), Vector3f(5, 5, 5)})
    {
        float weights[4] = {};
        float t = 0;
        SphericalHarmonicsL2 out;
        probes.GetInterpolatedProbe(at, hint, weights, t, out, 0.5f);
    }
    const int count = probes.GetProbeCount();
    // Realtime light over every probe, when the set is small enough to
    // give it (the realtime system gives one entry per probe).
    dynamic_array<RealtimeProbeCoefficients> realtime(MemLabel::TempAlloc);
    if (count <= 4096)
    {
        realtime.resize_initialized(size_t(count), RealtimeProbeCoefficients{});
        probes.SetRealtimeCoefficients(&realtime);
    }
    SphericalHarmonicsL2 out;
    for (int probe = -1; probe <= count && probe < 4096; ++probe)
        probes.GetProbeCoefficients(probe, out, 1.0f);
    probes.SetRealtimeCoefficients(nullptr);
    for (const Hash128& hash : {Hash128(7, 7), Hash128(2, 9), Hash128(5, 1), Hash128(0, 0)})
        probes.FindProbeSetFirstProbe(hash);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    stored_file_fuzz::Initialize(&RegisterLightProbes);
    Form(0);
    Form(1);
    stored_file_fuzz::RecordBaseline();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int form = data[0] % 3;
    const bool splice = (data[0] & 4) != 0;
    const std::string file = form == 2 ? std::string(data + 2, data + size)
                                       : stored_file_fuzz::Damage(Form(form), data + 2, size - 2, splice);
    stored_file_fuzz::WriteFile(kPath, file);
    InitPersistentManager();
    PersistentManager& manager = GetPersistentManager();
    manager.LoadWholeFile(kPath);
    dynamic_array<Object*> loaded(MemLabel::TempAlloc);
    Object::FindObjectsOfType(LightProbes::kClassID, loaded);
    for (Object* object : loaded)
        Use(static_cast<LightProbes&>(*object), data[1]);
    stored_file_fuzz::DestroyLoaded();
    manager.UnloadStream(kPath, true);
    CleanupPersistentManager();
    return 0;
}
