/*
 * Connects the renderer components to the engine's class list, its renderer links and its frame
 * loop. RegisterRendererClasses hands over one templated factory per concrete class together with
 * the object size, then the class callbacks, then the address of kLinks. Code that holds just a
 * component can reach meshes, materials and probe anchors through that table, where each entry
 * finds the concrete type by dynamic_cast. The skinning pass and the scene update list go in as
 * loop steps, and the scene update list is installed a second time as the hook run after a scene
 * load.
 */
#include "Runtime/Renderers/RendererClasses.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Loading/SceneLoadCleanupHooks.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ProvidedClassFactories.h"
#include "Runtime/Objects/RendererLinks.h"
#include "Runtime/Player/Loop/PlayerLoopSteps.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Renderers/Skinning.h"
#include "Runtime/Renderers/SpeedTreeWindManager.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Renderers/TerrainShaderProperties.h"

namespace
{
// One instantiation serves as the factory of each class. The label is used twice, for the
// allocation and as the constructor's argument, so the object knows the label it was allocated
// under. The creation mode is ignored.
template <class T>
Object* ProduceRendererObject(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(T, label)(label);
}

Renderer* AsRenderer(Kovex::Component& component)
{
    return dynamic_cast<Renderer*>(&component);
}

// The entries are matched to the fields of RendererLinks by position, so a new or moved field
// there needs the same change here. A component of another type is no error: the getters answer 0
// and the setters do nothing.
const RendererLinks kLinks = {
    [](const Kovex::Component& c) -> int32_t
    {
        const MeshFilter* filter = dynamic_cast<const MeshFilter*>(&c);
        return filter != nullptr ? filter->GetSharedMeshID() : 0;
    },
    [](Kovex::Component& c, int32_t mesh)
    {
        if (MeshFilter* filter = dynamic_cast<MeshFilter*>(&c))
            filter->SetSharedMesh(mesh);
    },
    [](const Kovex::Component& c) -> int
    {
        const Renderer* renderer = dynamic_cast<const Renderer*>(&c);
        return renderer != nullptr ? renderer->GetMaterialCount() : 0;
    },
    [](const Kovex::Component& c, int index) -> int32_t
    {
        const Renderer* renderer = dynamic_cast<const Renderer*>(&c);
        // With two materials, indices 0 and 1 pass; -1 and 2 answer 0, the same as a component
        // that is no renderer.
        if (renderer == nullptr || index < 0 || index >= renderer->GetMaterialCount())
            return 0;
        return renderer->GetMaterialID(index);
    },
    [](Kovex::Component& c, int count)
    {
        if (Renderer* renderer = AsRenderer(c))
            renderer->SetMaterialCount(count);
    },
    [](Kovex::Component& c, int32_t material, int index)
    {
        Renderer* renderer = AsRenderer(c);
        // A slot past the count is ignored rather than added, so a caller that wants more slots
        // sets the count first.
        if (renderer != nullptr && index >= 0 && index < renderer->GetMaterialCount())
            renderer->SetMaterial(material, index);
    },
    [](const Kovex::Component& c) -> int32_t
    {
        const Renderer* renderer = dynamic_cast<const Renderer*>(&c);
        return renderer != nullptr ? renderer->GetProbeAnchorInstanceID() : 0;
    },
    [](const Kovex::Component& c) -> int32_t
    {
        const MeshRenderer* renderer = dynamic_cast<const MeshRenderer*>(&c);
        return renderer != nullptr ? renderer->GetAdditionalVertexStreamsID() : 0;
    },
};

// The renderers' update list: every renderer that changed since it last ran,
// those deferred during a walk included, enters or leaves the scene once.
void UpdateRenderersInTheScene()
{
    Renderer::ProcessPendingSceneUpdates(true);
}
} // namespace

void RegisterRendererClasses()
{
    ProvideClassFactory(MeshRenderer::kClassID, &ProduceRendererObject<MeshRenderer>,
                        static_cast<int>(sizeof(MeshRenderer)));
    ProvideClassFactory(MeshFilter::kClassID, &ProduceRendererObject<MeshFilter>, static_cast<int>(sizeof(MeshFilter)));
    ProvideClassFactory(SkinnedMeshRenderer::kClassID, &ProduceRendererObject<SkinnedMeshRenderer>,
                        static_cast<int>(sizeof(SkinnedMeshRenderer)));
    ProvideClassFactory(SpriteRenderer::kClassID, &ProduceRendererObject<SpriteRenderer>,
                        static_cast<int>(sizeof(SpriteRenderer)));
    SetClassLifecycleCallbacks(SpriteRenderer::kClassID, &SpriteRenderer::InitializeClass,
                               &SpriteRenderer::CleanupClass);
    // The base class gets its callbacks here but no factory, unlike the four concrete classes
    // above.
    SetClassLifecycleCallbacks(Renderer::kClassID, &Renderer::InitializeClass, &Renderer::CleanupClass);
    SetClassPostInitializeCallback(Renderer::kClassID, &Renderer::PostInitializeClass);
    SetClassLifecycleCallbacks(MeshRenderer::kClassID, &MeshRenderer::InitializeClass, nullptr);
    SetClassLifecycleCallbacks(MeshFilter::kClassID, &MeshFilter::InitializeClass, nullptr);
    SetClassLifecycleCallbacks(SkinnedMeshRenderer::kClassID, &SkinnedMeshRenderer::InitializeClass, nullptr);
    // The table has static storage, so its address stays valid for as long as the program runs.
    SetRendererLinks(&kLinks);
    // The frame's skinning pass: the renderers without cloth (cloth skins
    // its own in the physics step).
    PlayerLoopSteps& steps = GetPlayerLoopSteps();
    // Filled in only while empty, so a step installed earlier is kept and a second registration
    // changes nothing. The null list means that nobody asks which renderers were skinned.
    if (steps.updateSkinnedMeshes == nullptr)
        steps.updateSkinnedMeshes = [] { UpdateAllSkinnedMeshes(1, nullptr); };
    // The frame's update list, and the same after a scene load.
    if (steps.updateRenderers == nullptr)
        steps.updateRenderers = &UpdateRenderersInTheScene;
    // Assigned without the null test used for the loop steps, so this replaces a hook set earlier.
    GetSceneLoadCleanupHooks().updateRenderers = &UpdateRenderersInTheScene;
    // The terrain and wind start-up records are static objects; naming
    // their files keeps them in every program that registers the renderers.
    (void)GetTerrainShaderProperties();
    (void)GetSpeedTreeWindManager();
}
