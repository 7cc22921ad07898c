// Camera.RaycastTry2D: the game object of the closest 2D collider a 3D ray
// from the camera crosses within the distance (as the 2D physics module
// reports it), among the layers the camera both draws and sends events to,
// never layer 2 ("Ignore Raycast"); the script's mask is not used. Null for a
// distance or direction too short to cast, without the module or without a
// hit. A dead or missing camera raises NullReferenceException.
#include "Runtime/Physics/Physics2D/CameraRaycast2DBindings.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraPointerRay.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
ScriptingObjectPtr Camera_RaycastTry2D(ScriptingObjectPtr self, const Ray* ray, float distance, int /*layerMask*/)
{
    const Camera* camera = dynamic_cast<Camera*>(ScriptingObjectToObject<Object>(self));
    if (camera == nullptr)
        RaiseNullExceptionForObject(self);
    if (ray == nullptr || !IsPointerDistanceCastable(distance))
        return nullptr;
    IPhysics2D* physics = GetIPhysics2D();
    Ray3D normalised{ray->origin, {}};
    if (physics == nullptr || !NormalisePointerDirection(ray->direction, normalised.direction))
        return nullptr;
    RaycastHit2D hit;
    const int mask = static_cast<int>(CameraPointerLayerMask(*camera));
    if (!physics->GetRayIntersection(normalised, mask, hit, distance))
        return nullptr;
    Kovex::GameObject* gameObject = physics->GetHitGameObject2D(hit);
    return gameObject != nullptr ? GetOrCreateScriptingWrapper(gameObject) : nullptr;
}

// The calls of the managed classes' tables (scripts/engine/Camera.bindings' RaycastTry2D).
#include "Runtime/Physics/Physics2D/CameraRaycast2DBindings.calls.inc"

void RegisterCalls()
{
    RegisterModuleCalls(kCameraRaycast2DBindingsCalls);
}
}

void RegisterCameraRaycast2DInternalCalls()
{
    static const bool entered = AddInternalCallRegistrar(&RegisterCalls);
    (void)entered;
}
