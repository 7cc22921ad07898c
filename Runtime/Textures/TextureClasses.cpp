/*
 * Makes the texture classes creatable by class ID and connects the texture library to player code
 * that calls it through hooks. RegisterTextureClasses is the way in: it provides a factory and
 * object size for the classes listed there, lets sprites register themselves, and then installs
 * the hooks. The hooks are stored in shared tables, so they must be in place before the player
 * first uses them.
 */
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Loading/SceneLoadCleanupHooks.h"
#include "Runtime/Objects/ProvidedClassFactories.h"
#include "Runtime/Player/Loop/PlayerLoopSteps.h"
#include "Runtime/Player/Loop/ScreenCapture.h"
#include "Runtime/Player/QualityTextureTargets.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Textures/CaptureTextureSharpening.h"
#include "Runtime/Textures/CapturedImagePNG.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/LowerResBlitTexture.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTextureBindings.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture2DBindings.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/WebCamTexture.h"
#include "Runtime/Textures/WebCamTextureBindings.h"

namespace
{
// Each instantiation is a plain function with the same signature, which is what the factory table
// needs. The label serves both the allocation and the constructor; the creation mode is ignored.
template <class T>
Object* ProduceTextureObject(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(T, label)(label);
}

// The player below reaches the texture library through these.
void InstallTextureHooks()
{
    QualityTextureTargets& quality = GetQualityTextureTargets();
    quality.setAnisoFilterMode = [](int mode) { Texture::SetGlobalAnisoMode(mode); };
    quality.getMasterTextureLimit = [] { return Texture::GetMasterTextureLimit(); };
    quality.setMasterTextureLimit = [](int limit) { Texture::SetMasterTextureLimit(limit); };
    PlayerLoopSteps& steps = GetPlayerLoopSteps();
    steps.collectRenderTextures = [](int frames)
    {
        // The pool is looked up on every call and not at installation, so a pool that is absent at
        // that moment is simply skipped.
        if (RenderBufferManager* pool = GetRenderBufferManager())
            pool->GarbageCollect(frames);
    };
    GetSceneLoadCleanupHooks().releaseUnusedRenderTextures = []
    {
        // Scene loading passes 0 frames, where the loop step above passes on its caller's number.
        if (RenderBufferManager* pool = GetRenderBufferManager())
            pool->GarbageCollect(0);
    };
    // This step and the next two are set only while still empty, so a handler installed earlier is
    // kept. The hooks above replace whatever was there.
    if (steps.activateBackBuffer == nullptr)
        steps.activateBackBuffer = [] { RenderTexture::SetActive(nullptr); };
    if (steps.sharpenTextures == nullptr)
        steps.sharpenTextures = &SharpenTexturesForCapture;
    if (steps.restoreTextures == nullptr)
        steps.restoreTextures = &RestoreTexturesAfterCapture;
    SetLowerResBlitTextureMaker(&CreateLowerResBlitTexture);
    SetCapturedImagePNGWriter(&WriteCapturedImageAsPNG);
    // Keeps the bindings' registrar linked in.
    (void)WebCamTextureInternalCallsEntered();
    (void)Texture2DInternalCallsEntered();
    (void)RenderTextureInternalCallsEntered();
}
}

void RegisterTextureClasses()
{
    ProvideClassFactory(Texture2D::kClassID, &ProduceTextureObject<Texture2D>, static_cast<int>(sizeof(Texture2D)));
    ProvideClassFactory(Cubemap::kClassID, &ProduceTextureObject<Cubemap>, static_cast<int>(sizeof(Cubemap)));
    ProvideClassFactory(Texture3D::kClassID, &ProduceTextureObject<Texture3D>, static_cast<int>(sizeof(Texture3D)));
    ProvideClassFactory(RenderTexture::kClassID, &ProduceTextureObject<RenderTexture>,
                        static_cast<int>(sizeof(RenderTexture)));
    ProvideClassFactory(WebCamTexture::kClassID, &ProduceTextureObject<WebCamTexture>,
                        static_cast<int>(sizeof(WebCamTexture)));
    RegisterSpriteClass();
    InstallTextureHooks();
}
