/*
 * Turns a script's render-image method into an entry of its camera's filter chain. The add hook
 * finds the camera on the script's own GameObject, reads two attributes off the method and
 * registers a filter whose callback calls back into the script. The remove hook names the filter
 * by component and callback, so both hooks have to use the same pair.
 */
#include "Runtime/Camera/Effects/ScriptImageFilters.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Effects/ImageFilters.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptRenderHooks.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
Camera* CameraOf(MonoBehaviour& behaviour)
{
    Kovex::GameObject* gameObject = behaviour.GetGameObjectPtr();
    return gameObject != nullptr ? dynamic_cast<Camera*>(gameObject->QueryComponentExactClassID(Camera::kClassID))
                                 : nullptr;
}

// A null texture reaches the script as a null object instead of getting a wrapper.
ScriptingObjectPtr WrapperOf(RenderTexture* texture)
{
    return texture != nullptr ? GetOrCreateScriptingWrapper(texture) : nullptr;
}

void RenderScriptImage(Kovex::Component* component, RenderTexture* source, RenderTexture* destination)
{
    if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(component))
        behaviour->InvokeRenderImage(WrapperOf(source), WrapperOf(destination));
}

bool MethodHasEngineAttribute(ScriptingMethodPtr method, const char* attributeName)
{
    // If the engine has no such attribute class the answer is false, so the filter falls back to
    // the ordinary kind.
    ScriptingClassPtr attribute = FindEngineScriptingClass(attributeName);
    return attribute != nullptr && scripting_method_has_attribute(method, attribute);
}

void RemoveScriptImageFilter(MonoBehaviour& behaviour)
{
    // A camera that never rendered has no filters to drop.
    Camera* camera = CameraOf(behaviour);
    if (camera != nullptr && camera->GetRenderState() != nullptr)
        CameraRemoveImageFilter(*camera, &behaviour, &RenderScriptImage);
}

void AddScriptImageFilter(MonoBehaviour& behaviour)
{
    Camera* camera = CameraOf(behaviour);
    // Without a camera on the same GameObject there is no chain to join, so enabling the script
    // does nothing here.
    if (camera == nullptr)
        return;
    ScriptingMethodPtr method = behaviour.GetRenderImageMethod();
    ImageFilter filter;
    filter.component = &behaviour;
    filter.function = &RenderScriptImage;
    filter.transformsToLDR = MethodHasEngineAttribute(method, "ImageEffectTransformsToLDR");
    filter.opaqueOnly = MethodHasEngineAttribute(method, "ImageEffectOpaque");
    // Enabled twice without a disable between still runs once.
    RemoveScriptImageFilter(behaviour);
    CameraAddImageFilter(*camera, filter);
}
} // namespace

void InstallScriptImageFilters()
{
    ScriptRenderHooks& hooks = GetScriptRenderHooks();
    hooks.addImageFilter = &AddScriptImageFilter;
    hooks.removeImageFilter = &RemoveScriptImageFilter;
}
