// Registration of the procedural classes and the substance system's frame
// step. Nothing at engine start-up calls it: a program that wants
// procedural materials registers the classes, creates the system, and the
// player loop then runs its Update once a frame.
#include "Runtime/Substance/SubstanceClasses.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Loading/ProceduralLoadingHooks.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/Loop/PlayerLoopSteps.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceArchive.h"
#include "Runtime/Substance/SubstanceSystem.h"

namespace
{
template <class T>
Object* ProduceSubstanceObject(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW_ALIGNED(T, label, 16)(label);
}

// Run in class-ID order by the registry, after the bases (NamedObject,
// Material, Texture) of the engine's own list.
template <class T>
void RegisterSubstanceClass()
{
    Object::RegisterClass(T::kClassID, T::kBaseClassID, T::GetClassStringStatic(), int(sizeof(T)),
                          &ProduceSubstanceObject<T>, false);
}
}

void RegisterSubstanceClasses()
{
    RegisterClassCallbacks(SubstanceArchive::kClassID, &RegisterSubstanceClass<SubstanceArchive>, nullptr, nullptr,
                           nullptr);
    RegisterClassCallbacks(ProceduralMaterial::kClassID, &RegisterSubstanceClass<ProceduralMaterial>, nullptr, nullptr,
                           nullptr);
    RegisterClassCallbacks(ProceduralTexture::kClassID, &RegisterSubstanceClass<ProceduralTexture>, nullptr, nullptr,
                           nullptr);
    PlayerLoopSteps& steps = GetPlayerLoopSteps();
    if (steps.updateProceduralTextures == nullptr)
        steps.updateProceduralTextures = [] { UpdateSubstanceSystemForFrame(); };
    Texture::SetProceduralMaterialReloader(&ProceduralMaterial::ReloadAll);
    Kovex::Material::SetProceduralMaterialCloner([](Kovex::Material& source) -> Kovex::Material*
                                                 { return static_cast<ProceduralMaterial&>(source).Clone(); });
    ProceduralLoadingHooks& loading = GetProceduralLoadingHooks();
    loading.isProcessing = &IsSubstanceProcessing;
    loading.update = [](bool skipAnimation)
    {
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->Update(skipAnimation);
    };
    loading.waitForAll = []
    {
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->WaitForAllProcessing(nullptr);
    };
}

bool IsSubstanceProcessing()
{
    SubstanceSystem* system = GetSubstanceSystem();
    return system != nullptr && system->IsProcessing();
}

void WaitForSubstanceProcessingAfterLoad()
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->WaitForAllProcessing(nullptr);
}

void UpdateSubstanceSystemForFrame()
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->Update(false);
}
