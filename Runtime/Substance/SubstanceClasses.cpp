// Registration of the procedural classes and the substance system's frame
// step. Nothing at engine start-up calls it: a program that wants
// procedural materials registers the classes, creates the system, and the
// player loop then runs its Update once a frame.
#include "Runtime/Substance/SubstanceClasses.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Loading/ProceduralLoadingHooks.h"
#include "Runtime/Player/Loop/PlayerLoopStepsStandin.h"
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
}

void RegisterSubstanceClasses()
{
    // After the engine's own classes, whose bases these are: NamedObject,
    // Material and Texture.
    Object::RegisterClass(SubstanceArchive::kClassID, kClassNamedObject, "SubstanceArchive",
                          int(sizeof(SubstanceArchive)), &ProduceSubstanceObject<SubstanceArchive>, false);
    Object::RegisterClass(ProceduralMaterial::kClassID, Kovex::Material::kClassID, "ProceduralMaterial",
                          int(sizeof(ProceduralMaterial)), &ProduceSubstanceObject<ProceduralMaterial>, false);
    Object::RegisterClass(ProceduralTexture::kClassID, Texture::kClassID, "ProceduralTexture",
                          int(sizeof(ProceduralTexture)), &ProduceSubstanceObject<ProceduralTexture>, false);
    GetPlayerLoopStepsStandin().updateProceduralTextures = [] { UpdateSubstanceSystemForFrame(); };
    ProceduralLoadingHooks& loading = GetProceduralLoadingHooks();
    loading.isProcessing = &IsSubstanceProcessing;
    loading.update = [](bool skipAnimation)
    {
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->Update(skipAnimation);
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
