// Camera.RaycastTry2D: the game object of the nearest 2D collider a 3D ray
// from the camera crosses (its rigidbody's when it has one), through the
// 2D physics module; null without the module or a hit. The camera is the
// receiver only: a dead or missing one raises NullReferenceException.
#include "Runtime/Physics/Physics2D/CameraRaycast2DBindings.h"

#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
ScriptingObjectPtr Camera_RaycastTry2D(ScriptingObjectPtr self, const Ray3D* ray, float distance, int layerMask)
{
    if (ScriptingObjectToObject<Object>(self) == nullptr)
        RaiseNullExceptionForObject(self);
    IPhysics2D* physics = GetIPhysics2D();
    RaycastHit2D hit;
    if (physics == nullptr || ray == nullptr || !physics->GetRayIntersection(*ray, layerMask, hit, distance))
        return nullptr;
    Kovex::GameObject* gameObject = physics->GetHitGameObject2D(hit);
    return gameObject != nullptr ? GetOrCreateScriptingWrapper(gameObject) : nullptr;
}

void RegisterCalls()
{
    scripting_add_internal_call("KovexEngine.Camera::INTERNAL_CALL_RaycastTry2D",
                                reinterpret_cast<const void*>(&Camera_RaycastTry2D));
}
}

void RegisterCameraRaycast2DInternalCalls()
{
    static const bool entered = AddInternalCallRegistrar(&RegisterCalls);
    (void)entered;
}
