/*
 * Runs one cloth step for the physics world: it skins the meshes, feeds the fresh vertices to the
 * cloths that own them, simulates, then reads the results back into the renderers. Cloths and
 * renderers are matched by pointer through the kit cloth's userData. Feeding has to come before
 * simulating and reading back after it, since both work on the renderer's CPU-skinned vertices.
 */
#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/Base/ShaderChannels.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/Dynamics/Cloth.h"
#include "Runtime/Physics/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Physics/Dynamics/PhysicsWorld.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Renderers/Skinning.h"

namespace
{
// Hands a cloth renderer's freshly skinned vertices to its cloth: positions
// lead each vertex, normals follow when the positions' stream holds them.
void FeedCloth(Cloth& cloth, SkinnedMeshState& renderer)
{
    Mesh* mesh = renderer.mesh;
    if (mesh == nullptr || mesh->GetVertexCount() == 0 || renderer.cpuSkinnedVertices.empty())
        return;
    uint32_t stride = 0, normalStride = 0;
    const uint8_t* position = mesh->GetVertexData().GetChannelIterator(kShaderChannelVertex, 0, stride);
    const uint8_t* normal = mesh->GetVertexData().GetChannelIterator(kShaderChannelNormal, 0, normalStride);
    if (position == nullptr || renderer.cpuSkinnedVertices.size() < size_t(stride) * mesh->GetVertexCount())
        return;
    uint8_t* out = renderer.cpuSkinnedVertices.data();
    // Normals count as interleaved when their offset from the positions is below one stride:
    // offset 12 in a stride of 24 gives out + 12, while a separate stream gives null.
    uint8_t* outNormals = normal != nullptr && normal > position && size_t(normal - position) < stride
                              ? out + (normal - position)
                              : nullptr;
    cloth.UpdateSkinnedCloth(out, outNormals, stride, false);
}
} // namespace

void ClothStep()
{
    PhysicsWorld* world = GetPhysicsWorld();
    TimeManager* time = GetTimeManager();
    if (world == nullptr)
        return;
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // A slow running average, seeded by the first delta: 0.02 followed by a delta of 0.03 gives
    // 0.0198 + 0.0003 = 0.0201.
    world->smoothedClothTimeStep =
        world->clothTimeStepSeen ? world->smoothedClothTimeStep * 0.99f + delta * 0.01f : delta;
    world->clothTimeStepSeen = true;
    if (world->clothScene == nullptr)
        return;

    dynamic_array<SkinnedMeshState*> renderers(MemLabel::TempAlloc);
    UpdateAllSkinnedMeshes(0, &renderers);
    physicskit::ClothScene& scene = *world->clothScene;
    // Iterates a copy of the list, so a change to the scene's own list cannot break the loop.
    for (physicskit::Cloth* kitCloth : std::vector<physicskit::Cloth*>(scene.GetCloths()))
        if (auto* cloth = static_cast<Cloth*>(kitCloth->userData))
            for (SkinnedMeshState* renderer : renderers)
                if (renderer == cloth->GetRenderer())
                    FeedCloth(*cloth, *renderer);

    if (scene.GetCloths().empty())
    {
        world->clothScene.reset();
        return;
    }
    // A zero delta skips simulating, yet the read-back below still runs.
    if (delta > 0.0f)
        SimulateAndWait(scene, delta, GetClothCompletionTask());
    for (physicskit::Cloth* kitCloth : std::vector<physicskit::Cloth*>(scene.GetCloths()))
        if (auto* cloth = static_cast<Cloth*>(kitCloth->userData))
        {
            cloth->ReadBackCloth();
            // The simulated vertices are what the renderer draws.
            for (SkinnedMeshState* renderer : renderers)
                if (renderer == cloth->GetRenderer())
                    ApplyClothResults(*renderer, cloth->GetBounds());
        }
}
