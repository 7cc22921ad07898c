/*
 * Keeps one plain pointer per optional module, with a getter and setter mostly generated by a
 * macro. A setter just overwrites the pointer and takes no ownership, so the publisher must keep
 * its object alive until it has set null or a replacement. The colour space is instead fetched
 * through an installed callback, and the last answer is kept for callers that only want the cached
 * value.
 */
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"

namespace
{
IAudio* g_Audio = nullptr;
IPhysics* g_Physics = nullptr;
IRaycast* g_Raycast = nullptr;
IPhysics2D* g_Physics2D = nullptr;
IAnimation* g_Animation = nullptr;
SkinPoseJobFunction g_SkinPoseHook = nullptr;
IAnimationStateNetworkProvider* g_AnimationStateNetworkProvider = nullptr;
IEnlighten* g_Enlighten = nullptr;
TextRendering::ITextRendering* g_TextRendering = nullptr;
IIMGUI* g_IMGUI = nullptr;
IInput* g_Input = nullptr;
int32_t g_CachedColorSpace = 0;
int32_t (*g_ColorSpaceSource)() = nullptr;
}

// Both function names are passed in whole because they follow no single pattern from the type, as
// with GetITextRendering.
#define KOVEX_MODULE_SLOT(Type, Getter, Setter, slot)                                                                  \
    Type* Getter()                                                                                                     \
    {                                                                                                                  \
        return slot;                                                                                                   \
    }                                                                                                                  \
    void Setter(Type* module)                                                                                          \
    {                                                                                                                  \
        slot = module;                                                                                                 \
    }

KOVEX_MODULE_SLOT(IAudio, GetIAudio, SetIAudio, g_Audio)
KOVEX_MODULE_SLOT(IPhysics, GetIPhysics, SetIPhysics, g_Physics)
KOVEX_MODULE_SLOT(IRaycast, GetIRaycast, SetIRaycast, g_Raycast)
KOVEX_MODULE_SLOT(IPhysics2D, GetIPhysics2D, SetIPhysics2D, g_Physics2D)
KOVEX_MODULE_SLOT(IAnimation, GetIAnimation, SetIAnimation, g_Animation)

SkinPoseJobFunction GetSkinPoseHook()
{
    // Written out by hand because the macro adds a star to its type, and SkinPoseJobFunction is
    // already a pointer.
    return g_SkinPoseHook;
}

void SetSkinPoseHook(SkinPoseJobFunction job)
{
    g_SkinPoseHook = job;
}

KOVEX_MODULE_SLOT(IAnimationStateNetworkProvider, GetAnimationStateNetworkProvider, SetAnimationStateNetworkProvider,
                  g_AnimationStateNetworkProvider)
KOVEX_MODULE_SLOT(IEnlighten, GetIEnlighten, SetIEnlighten, g_Enlighten)
KOVEX_MODULE_SLOT(TextRendering::ITextRendering, GetITextRendering, SetITextRendering, g_TextRendering)
KOVEX_MODULE_SLOT(IIMGUI, GetIIMGUI, SetIIMGUI, g_IMGUI)
KOVEX_MODULE_SLOT(IInput, GetIInput, SetIInput, g_Input)

#undef KOVEX_MODULE_SLOT

void SetActiveColorSpaceSource(int32_t (*source)())
{
    // Installing a source leaves the cached value as it was until the next GetActiveColorSpace.
    g_ColorSpaceSource = source;
}

int32_t GetActiveColorSpace()
{
    // The source is asked on each call, and the -1 for a missing source is cached as well.
    g_CachedColorSpace = g_ColorSpaceSource != nullptr ? g_ColorSpaceSource() : -1;
    return g_CachedColorSpace;
}

int32_t GetCachedActiveColorSpace()
{
    return g_CachedColorSpace;
}
