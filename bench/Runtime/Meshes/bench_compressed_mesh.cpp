// Decoding a compressed mesh of 100,000 vertices (positions, normals,
// tangents, colours, one texture set, four-bone skin; level 2) into a mesh,
// as a load does. The time per decode and the vertices per second are
// printed; nothing on this machine decodes the format to compare with.
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Meshes/CompressedMesh.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "bench/support/RatioReporter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
constexpr uint32_t kVertices = 100000;

// Writes the packed form directly: a mesh holds at most 65,535 vertices
// through its setters, the packed form does not.
CompressedMesh MakeForm()
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(-1, 1), unit(0, 1);
    std::vector<float> positions(kVertices * 3), directions(kVertices * 2), uvs(kVertices * 2), colors(kVertices * 4);
    std::vector<uint32_t> normalSigns(kVertices), tangentSigns(kVertices * 2), weights, bones;
    for (float& f : positions)
        f = value(random) * 10;
    for (uint32_t v = 0; v < kVertices; ++v)
    {
        const float angle = unit(random) * 6.28f;
        directions[v * 2] = std::cos(angle) * 0.7f;
        directions[v * 2 + 1] = std::sin(angle) * 0.7f;
        normalSigns[v] = v & 1;
        tangentSigns[v * 2] = (v >> 1) & 1;
        tangentSigns[v * 2 + 1] = 1;
        weights.insert(weights.end(), {15, 8, 4});
        bones.insert(bones.end(), {v % 60, (v + 1) % 60, (v + 2) % 60, (v + 3) % 60});
    }
    for (float& f : uvs)
        f = unit(random);
    for (float& f : colors)
        f = unit(random);
    const MeshCompressionSettings level = GetMeshCompressionSettings(2);
    CompressedMesh form;
    form.m_Vertices.PackFloats(positions.data(), 3, 12, int(kVertices), level.vertexBits, false);
    form.m_Normals.PackFloats(directions.data(), 2, 8, int(kVertices), level.normalBits, false);
    form.m_NormalSigns.PackInts(normalSigns.data(), kVertices);
    form.m_Tangents.PackFloats(directions.data(), 2, 8, int(kVertices), level.normalBits, false);
    form.m_TangentSigns.PackInts(tangentSigns.data(), kVertices * 2);
    form.m_UV.PackFloats(uvs.data(), int(uvs.size()), 0, 1, level.uvBits, true);
    form.m_UVInfo = 0x5;
    form.m_FloatColors.PackFloats(colors.data(), 4, 16, int(kVertices), level.colorBits, false);
    form.m_Weights.PackInts(weights.data(), uint32_t(weights.size()));
    form.m_BoneIndices.PackInts(bones.data(), uint32_t(bones.size()));
    std::vector<uint16_t> triangles(kVertices * 3);
    for (size_t i = 0; i < triangles.size(); ++i)
        triangles[i] = uint16_t(i % 65535);
    form.m_Triangles.PackInts(triangles.data(), uint32_t(triangles.size()));
    return form;
}

void StartEngine()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    Thread::SetMainThreadID();
    GetMemoryManager().ThreadInitialize();
    RunInitCallbacks();
    ObjectModelStartupHooks hooks;
    hooks.registerClassList = &RegisterAllClasses;
    hooks.registerClasses = &RegisterMeshClasses;
    InitializeObjectModel(hooks);
}

void DecompressMesh(benchmark::State& state)
{
    StartEngine();
    static const CompressedMesh form = MakeForm();
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, 0, MemLabel::BaseObject, kCreateObjectDefault));
    for (auto _ : state)
    {
        if (!form.Decompress(*mesh) || mesh->GetVertexCount() != kVertices || mesh->GetSkin().size() != kVertices)
        {
            state.SkipWithError("the form did not decode to its vertices");
            break;
        }
        benchmark::DoNotOptimize(mesh->GetVertexData().GetDataPtr());
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
    DestroySingleObject(mesh);
}
}

BENCHMARK(DecompressMesh)->Name("DecompressMesh100k")->Unit(benchmark::kMillisecond);

BENCH_MAIN_WITH_RATIOS()
