#include "Runtime/Camera/CameraRegistration.h"

#include "Runtime/Camera/Base/RendererScene.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CaptureProjectionOffsets.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/LODGroupManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ProvidedClassFactories.h"
#include "Runtime/Player/Loop/PlayerLoopSteps.h"
#include "Runtime/Player/QualityLODTargets.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Textures/RenderTextureCameraHooks.h"

namespace
{
Object* ProduceCamera(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(Camera, label)(label);
}

void UpdateVisibilityStates()
{
    GetRendererScene().UpdateVisibilityStates();
}
void RenderOffscreenCameras()
{
    GetRenderManager().RenderOffscreenCameras();
}
void RenderCameras(int display)
{
    GetRenderManager().RenderCameras(display);
}
// The scene's one-frame renderers go after every camera rendered.
void ClearSceneIntermediateRenderers()
{
    GetRendererScene().GetIntermediateRenderers().Clear(0);
}
// Renderer components are drawables and components at once; the one-frame
// renderers are no components and hear nothing.
void SendWillRenderObject(BaseRenderer& renderer)
{
    if (Kovex::Component* component = dynamic_cast<Kovex::Component*>(&renderer))
        component->SendMessage(kOnWillRenderObject);
}
// Only cameras that draw into textures can target a render texture.
// Runs inside a render texture's destruction, under the object-creation
// lock. Loading an object takes the persistent manager's locks, which come
// before the creation lock (main, integration, then creation), so nothing
// here may load: the cameras' targets are compared by instance ID, never
// dereferenced (a camera whose target is not loaded holds none of these
// surfaces).
void TellOffscreenCamerasOfReleasedSurface(RenderSurfaceBase* surface, RenderTexture* texture, bool destroying)
{
    // Only cameras in memory hold surfaces: they are looked up in the map
    // alone, in both of the render manager's lists.
    const RenderManager& manager = GetRenderManager();
    for (const std::vector<int32_t>* list : {&manager.GetOnscreenCameras(), &manager.GetOffscreenCameras()})
        for (int32_t id : *list)
            if (auto* camera = dynamic_cast<Camera*>(FindInstanceIDInMap(id));
                camera != nullptr && camera->HasTargetTexture())
                camera->OnRenderTextureReleased(surface, texture, destroying);
}
// The quality level's LOD settings go to the one LOD group manager culling reads.
void SetQualityLODBias(float bias)
{
    if (LODGroupManager* manager = GetLODGroupManager())
        manager->SetLODBias(bias);
}
void SetQualityMaximumLODLevel(int level)
{
    if (LODGroupManager* manager = GetLODGroupManager())
        manager->SetMaximumLODLevel(level);
}
bool CurrentCameraPixelSize(int& width, int& height)
{
    const Camera* camera = GetRenderManager().GetCurrentCamera();
    if (camera == nullptr)
        return false;
    const RectInt rect = camera->GetScreenViewportRectInt();
    width = rect.width;
    height = rect.height;
    return true;
}
}

namespace
{
// The managed mouse-event pass (SendMouseEvents.DoSendMouseEvents), which
// hit-tests through the cameras; skipped when the engine assembly lacks it.
void SendManagedMouseEvents(int skipRenderTextureCameras)
{
    ScriptingInvocation pass("KovexEngine.dll", "KovexEngine", "SendMouseEvents", "DoSendMouseEvents");
    if (pass.method.method == nullptr)
        return;
    pass.arguments.AddInt(skipRenderTextureCameras);
    pass.Invoke();
}
}

void RegisterCameraClasses()
{
    ProvideClassFactory(Camera::kClassID, &ProduceCamera, static_cast<int>(sizeof(Camera)));
    EnterCameraInternalCalls();
    SetWillRenderObjectSender(&SendWillRenderObject);
    RenderTextureCameraHooks& textureHooks = GetRenderTextureCameraHooks();
    textureHooks.surfaceReleased = &TellOffscreenCamerasOfReleasedSurface;
    textureHooks.currentCameraPixelSize = &CurrentCameraPixelSize;
    QualityLODTargets& lod = GetQualityLODTargets();
    lod.setLODBias = &SetQualityLODBias;
    lod.setMaximumLODLevel = &SetQualityMaximumLODLevel;
    // Entries already set (by a test, or a host of its own) are kept.
    PlayerLoopSteps& steps = GetPlayerLoopSteps();
    if (steps.updateVisibilityStates == nullptr)
        steps.updateVisibilityStates = &UpdateVisibilityStates;
    if (steps.renderTextureCameras == nullptr)
        steps.renderTextureCameras = &RenderOffscreenCameras;
    if (steps.renderCameras == nullptr)
        steps.renderCameras = &RenderCameras;
    if (steps.clearIntermediateRenderers == nullptr)
        steps.clearIntermediateRenderers = &ClearSceneIntermediateRenderers;
    if (steps.offsetCameraProjections == nullptr)
        steps.offsetCameraProjections = &OffsetCameraProjectionsForCapture;
    if (steps.restoreCameraProjections == nullptr)
        steps.restoreCameraProjections = &RestoreCameraProjectionsAfterCapture;
    if (steps.sendMouseEvents == nullptr)
        steps.sendMouseEvents = &SendManagedMouseEvents;
}

void RegisterCameraMessages()
{
    Camera::RegisterMessages();
}
