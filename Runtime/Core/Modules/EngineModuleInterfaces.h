// The slots through which the engine reaches its optional modules. A module
// publishes its implementation once at start-up; every caller asks the
// getter and skips its work on null. A module clears its slot at its
// clean-up. The slots are read on the main thread.
//
// What each interface offers is declared by the module that implements it,
// except where a lower library calls it (IAudio.h and IInput.h beside this
// file).
#pragma once

#include <cstdint>

class IAudio;
class IInput;
class IPhysics;
class IRaycast;
class IPhysics2D;
class IAnimation;
class IAnimationStateNetworkProvider;
class IEnlighten;
class IIMGUI;
namespace TextRendering
{
class ITextRendering;
}
class ICullingExtension;
class IRendererExtension;
class IVRDevice;
class IHostCallbacks;
class IFramePacing;
class IFrameWorker;

IAudio* GetIAudio();
void SetIAudio(IAudio* module);
IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* module);
IRaycast* GetIRaycast();
void SetIRaycast(IRaycast* module);
IPhysics2D* GetIPhysics2D();
void SetIPhysics2D(IPhysics2D* module);
IAnimation* GetIAnimation();
void SetIAnimation(IAnimation* module);
// The job that fills a skinned mesh's bone matrices from an Animator's
// evaluated skeleton pose (its record is the animation interface's
// SkinPoseJobRecord); null while the animation module is not started.
typedef void (*SkinPoseJobFunction)(void* record);
SkinPoseJobFunction GetSkinPoseHook();
void SetSkinPoseHook(SkinPoseJobFunction job);
IAnimationStateNetworkProvider* GetAnimationStateNetworkProvider();
void SetAnimationStateNetworkProvider(IAnimationStateNetworkProvider* module);
IEnlighten* GetIEnlighten();
void SetIEnlighten(IEnlighten* module);
TextRendering::ITextRendering* GetITextRendering();
void SetITextRendering(TextRendering::ITextRendering* module);
IIMGUI* GetIIMGUI();
void SetIIMGUI(IIMGUI* module);
IInput* GetIInput();
void SetIInput(IInput* module);

// Nothing in this player publishes these: always null.
inline ICullingExtension* GetICullingExtension()
{
    return nullptr;
}
inline IRendererExtension* GetIRendererExtension()
{
    return nullptr;
}
inline IVRDevice* GetIVRDevice()
{
    return nullptr;
}
inline IHostCallbacks* GetIHostCallbacks()
{
    return nullptr;
}
inline IFramePacing* GetIFramePacing()
{
    return nullptr;
}
inline IFrameWorker* GetIFrameWorker()
{
    return nullptr;
}

// -1 without player settings, else their desired colour space; the result
// is cached for the many rendering places that ask. The player settings,
// above this, publish the source when their class initialises.
int32_t GetActiveColorSpace();
void SetActiveColorSpaceSource(int32_t (*source)());
// 0 (gamma) until GetActiveColorSpace has run once.
int32_t GetCachedActiveColorSpace();

// The platform code of this player.
constexpr int32_t kRuntimePlatformIPhonePlayer = 8;
inline int32_t GetRuntimePlatform()
{
    return kRuntimePlatformIPhonePlayer;
}
