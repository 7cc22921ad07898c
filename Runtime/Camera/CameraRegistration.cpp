#include "Runtime/Camera/CameraRegistration.h"

#include "Runtime/Camera/Base/RendererScene.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Objects/ProvidedClassFactories.h"
#include "Runtime/Player/Loop/PlayerLoopStepsStandin.h"

namespace
{
Object* ProduceCamera(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(Camera, label)(label);
}

void UpdateVisibilityStates() { GetRendererScene().UpdateVisibilityStates(); }
void RenderOffscreenCameras() { GetRenderManager().RenderOffscreenCameras(); }
void RenderCameras(int display) { GetRenderManager().RenderCameras(display); }
// The scene's one-frame renderers go after every camera rendered.
void ClearSceneIntermediateRenderers() { GetRendererScene().GetIntermediateRenderers().Clear(0); }
}

void RegisterCameraClasses()
{
    ProvideClassFactory(Camera::kClassID, &ProduceCamera, static_cast<int>(sizeof(Camera)));
    PlayerLoopStepsStandin& steps = GetPlayerLoopStepsStandin();
    steps.updateVisibilityStates = &UpdateVisibilityStates;
    steps.renderTextureCameras = &RenderOffscreenCameras;
    steps.renderCameras = &RenderCameras;
    steps.clearIntermediateRenderers = &ClearSceneIntermediateRenderers;
}

void RegisterCameraMessages()
{
    Camera::RegisterMessages();
}
