// The internal calls through which scripts reach cameras and the render
// manager's camera lists. Conversions ignore the success flag and return
// the vector, as scripts expect.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraPointerRay.h"
#include "Runtime/Camera/CameraRegistration.h"
#include "Runtime/Camera/Culling/CullingGroup.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/RaycastModuleInterface.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectUtilities.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
Camera& Self(ScriptingObjectPtr self)
{
    Camera* camera = dynamic_cast<Camera*>(ScriptingObjectToObject<Object>(self));
    if (camera == nullptr)
        RaiseNullExceptionForObject(self);
    return *camera;
}

ScriptingObjectPtr WrapperOrNull(Object* object)
{
    return object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
}

float Camera_get_fieldOfView(ScriptingObjectPtr self)
{
    return Self(self).GetFov();
}
void Camera_set_fieldOfView(ScriptingObjectPtr self, float value)
{
    Self(self).SetFov(value);
}
float Camera_get_nearClipPlane(ScriptingObjectPtr self)
{
    return Self(self).GetNear();
}
void Camera_set_nearClipPlane(ScriptingObjectPtr self, float value)
{
    Self(self).SetNear(value);
}
float Camera_get_farClipPlane(ScriptingObjectPtr self)
{
    return Self(self).GetFar();
}
void Camera_set_farClipPlane(ScriptingObjectPtr self, float value)
{
    Self(self).SetFar(value);
}
float Camera_get_orthographicSize(ScriptingObjectPtr self)
{
    return Self(self).GetOrthographicSize();
}
void Camera_set_orthographicSize(ScriptingObjectPtr self, float value)
{
    Self(self).SetOrthographicSize(value);
}
bool Camera_get_orthographic(ScriptingObjectPtr self)
{
    return Self(self).GetOrthographic();
}
void Camera_set_orthographic(ScriptingObjectPtr self, bool value)
{
    Self(self).SetOrthographic(value);
}
float Camera_get_depth(ScriptingObjectPtr self)
{
    return Self(self).GetDepth();
}
void Camera_set_aspect(ScriptingObjectPtr self, float value)
{
    Self(self).SetAspect(value);
}
int Camera_get_cullingMask(ScriptingObjectPtr self)
{
    return static_cast<int>(Self(self).GetCullingMask());
}
void Camera_set_cullingMask(ScriptingObjectPtr self, int value)
{
    Self(self).SetCullingMask(static_cast<uint32_t>(value));
}
int Camera_get_eventMask(ScriptingObjectPtr self)
{
    return static_cast<int>(Self(self).GetEventMask());
}
void Camera_set_eventMask(ScriptingObjectPtr self, int value)
{
    Self(self).SetEventMask(static_cast<uint32_t>(value));
}
void Camera_INTERNAL_get_rect(ScriptingObjectPtr self, Rectf* out)
{
    *out = Self(self).GetNormalizedViewportRect();
}
void Camera_INTERNAL_set_rect(ScriptingObjectPtr self, const Rectf* value)
{
    Self(self).SetNormalizedViewportRect(*value);
}
void Camera_INTERNAL_get_pixelRect(ScriptingObjectPtr self, Rectf* out)
{
    *out = Self(self).GetScreenViewportRect();
}
int Camera_get_pixelWidth(ScriptingObjectPtr self)
{
    return Self(self).GetScreenViewportRectInt().width;
}
int Camera_get_pixelHeight(ScriptingObjectPtr self)
{
    return Self(self).GetScreenViewportRectInt().height;
}
ScriptingObjectPtr Camera_get_targetTexture(ScriptingObjectPtr self)
{
    return WrapperOrNull(Self(self).GetTargetTexture());
}
// Null renders to the screen again; a wrapper whose texture is gone is the
// script's error.
void Camera_set_targetTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    Self(self).SetTargetTexture(
        texture != nullptr ? dynamic_cast<RenderTexture*>(ScriptingObjectToObject<Object>(texture)) : nullptr);
}
void Camera_INTERNAL_get_projectionMatrix(ScriptingObjectPtr self, Matrix4x4f* out)
{
    *out = Self(self).GetProjectionMatrix();
}
void Camera_INTERNAL_set_projectionMatrix(ScriptingObjectPtr self, const Matrix4x4f* value)
{
    Self(self).SetProjectionMatrix(*value);
}
int Camera_get_clearFlags(ScriptingObjectPtr self)
{
    return static_cast<int>(Self(self).GetClearFlags());
}

void Camera_WorldToScreenPoint(ScriptingObjectPtr self, const Vector3f* point, Vector3f* out)
{
    Self(self).WorldToScreenPoint(*point, *out);
}
void Camera_WorldToViewportPoint(ScriptingObjectPtr self, const Vector3f* point, Vector3f* out)
{
    Self(self).WorldToViewportPoint(*point, *out);
}
void Camera_ViewportToWorldPoint(ScriptingObjectPtr self, const Vector3f* point, Vector3f* out)
{
    Self(self).ViewportToWorldPoint(*point, *out);
}
void Camera_ScreenToWorldPoint(ScriptingObjectPtr self, const Vector3f* point, Vector3f* out)
{
    Self(self).ScreenToWorldPoint(*point, *out);
}
void Camera_ScreenToViewportPoint(ScriptingObjectPtr self, const Vector3f* point, Vector3f* out)
{
    *out = Self(self).ScreenToViewportPoint(*point);
}
void Camera_ScreenPointToRay(ScriptingObjectPtr self, const Vector3f* point, Ray* out)
{
    *out = Self(self).ScreenPointToRay(point->x, point->y);
}

// A managed culling group: the native group, then the handler.
struct ManagedCullingGroup
{
    ZarvikObject header;
    CullingGroup* m_Ptr;
};

CullingGroup* TakeCullingGroup(ScriptingObjectPtr self)
{
    if (self == nullptr)
        RaiseNullReferenceException("(null)");
    auto* managed = reinterpret_cast<ManagedCullingGroup*>(self);
    CullingGroup* group = managed->m_Ptr;
    managed->m_Ptr = nullptr;
    return group;
}

void CullingGroup_Dispose(ScriptingObjectPtr self)
{
    if (CullingGroup* group = TakeCullingGroup(self))
        CullingGroup::Dispose(group);
}

void CullingGroup_FinalizerFailure(ScriptingObjectPtr self)
{
    if (CullingGroup* group = TakeCullingGroup(self))
        CullingGroup::FinalizerFailure(group);
}

// The first enabled camera of a game object tagged "MainCamera", in the
// order of the tagged game objects' list (not the render manager's, which
// goes by depth); looked for on every call.
ScriptingObjectPtr Camera_get_main()
{
    return WrapperOrNull(FindMainCamera());
}

// The game object the closest hit along the ray belongs to (its
// rigidbody's when it has one), through the 3D scene queries' module, among
// the layers the camera both draws and sends events to, never layer 2
// ("Ignore Raycast"). The script's mask is not used; the trigger mode is
// passed on. Null for a distance or direction too short to cast, without the
// module or without a hit.
ScriptingObjectPtr Camera_RaycastTry(ScriptingObjectPtr self, const Ray* ray, float distance, int /*layerMask*/,
                                     int triggerInteraction)
{
    const Camera& camera = Self(self);
    if (ray == nullptr || !IsPointerDistanceCastable(distance))
        return nullptr;
    IRaycast* raycast = GetIRaycast();
    Ray normalised{ray->origin, {}};
    if (raycast == nullptr || !NormalisePointerDirection(ray->direction, normalised.direction))
        return nullptr;
    RaycastHit hit;
    if (!raycast->Raycast(normalised, CameraPointerLayerMask(camera), triggerInteraction, hit, distance))
        return nullptr;
    return WrapperOrNull(raycast->GetHitGameObject(hit));
}

ScriptingObjectPtr Camera_get_current()
{
    return WrapperOrNull(GetRenderManager().GetCurrentCamera());
}
int Camera_get_allCamerasCount()
{
    const RenderManager& manager = GetRenderManager();
    return static_cast<int>(manager.GetOnscreenCameras().size() + manager.GetOffscreenCameras().size());
}
int Camera_GetAllCameras(ScriptingArrayPtr cameras)
{
    CheckedPointer(cameras);
    const std::vector<Camera*> all = GetRenderManager().GetAllCameras();
    if (scripting_array_length_or_zero(cameras) < static_cast<int32_t>(all.size()))
        RaiseArgumentException("Passed in array to fill with cameras is to small to hold the number of cameras. Use "
                               "Camera.allCamerasCount to get the needed size.");
    for (size_t i = 0; i < all.size(); ++i)
        scripting_array_set_element(cameras, static_cast<int32_t>(i), GetOrCreateScriptingWrapper(all[i]));
    return static_cast<int>(all.size());
}

// The calls of the managed classes' tables (scripts/engine/Camera.bindings,
// CullingGroup.bindings).
#include "Runtime/Camera/CameraBindings.calls.inc"

void RegisterCameraInternalCalls()
{
    RegisterModuleCalls(kCameraBindingsCalls);
}
}

void EnterCameraInternalCalls()
{
    static const bool entered = AddInternalCallRegistrar(&RegisterCameraInternalCalls);
    (void)entered;
}
