// KovexEngine.Camera, Display, Screen and CullingGroup: cameras and the
// callbacks the engine fires around culling and rendering each one, the
// device's displays and their extents, the screen's settings, and the
// script half of a culling group with its event delivery.
#pragma once

#include "scripts/engine/Math/Bounds.h"
#include "scripts/engine/Math/Matrix4x4.h"
#include "scripts/engine/Math/Rect.h"
#include "scripts/engine/Rendering.h"

namespace KovexEngine
{
struct Camera : Behaviour
{
    static inline ZarvikClass* zarvik_class;
};

struct CameraCallback : ZarvikDelegate
{
    static inline ZarvikClass* zarvik_class;
};
struct CameraStatics
{
    CameraCallback* onPreCull;
    CameraCallback* onPreRender;
    CameraCallback* onPostRender;
};
CameraStatics& GetCameraStatics();
void CameraCallback_ctor(CameraCallback* self, ZarvikObject* target, void* method, const ZarvikMethod*);
void CameraCallback_Invoke(CameraCallback* self, Camera* camera, const ZarvikMethod*);

float Camera_get_fieldOfView(Camera* self, const ZarvikMethod*);
void Camera_set_fieldOfView(Camera* self, float value, const ZarvikMethod*);
float Camera_get_nearClipPlane(Camera* self, const ZarvikMethod*);
void Camera_set_nearClipPlane(Camera* self, float value, const ZarvikMethod*);
float Camera_get_farClipPlane(Camera* self, const ZarvikMethod*);
void Camera_set_farClipPlane(Camera* self, float value, const ZarvikMethod*);
float Camera_get_orthographicSize(Camera* self, const ZarvikMethod*);
void Camera_set_orthographicSize(Camera* self, float value, const ZarvikMethod*);
bool Camera_get_orthographic(Camera* self, const ZarvikMethod*);
void Camera_set_orthographic(Camera* self, bool value, const ZarvikMethod*);
float Camera_get_depth(Camera* self, const ZarvikMethod*);
void Camera_set_aspect(Camera* self, float value, const ZarvikMethod*);
int32_t Camera_get_clearFlags(Camera* self, const ZarvikMethod*);
int32_t Camera_get_cullingMask(Camera* self, const ZarvikMethod*);
void Camera_set_cullingMask(Camera* self, int32_t value, const ZarvikMethod*);
int32_t Camera_get_eventMask(Camera* self, const ZarvikMethod*);
void Camera_set_eventMask(Camera* self, int32_t value, const ZarvikMethod*);
Rect Camera_get_rect(Camera* self, const ZarvikMethod*);
void Camera_set_rect(Camera* self, Rect value, const ZarvikMethod*);
Rect Camera_get_pixelRect(Camera* self, const ZarvikMethod*);
int32_t Camera_get_pixelWidth(Camera* self, const ZarvikMethod*);
int32_t Camera_get_pixelHeight(Camera* self, const ZarvikMethod*);
RenderTexture* Camera_get_targetTexture(Camera* self, const ZarvikMethod*);
void Camera_set_targetTexture(Camera* self, RenderTexture* value, const ZarvikMethod*);
Matrix4x4 Camera_get_projectionMatrix(Camera* self, const ZarvikMethod*);
void Camera_set_projectionMatrix(Camera* self, Matrix4x4 value, const ZarvikMethod*);
Vector3 Camera_WorldToScreenPoint(Camera* self, Vector3 position, const ZarvikMethod*);
Vector3 Camera_WorldToViewportPoint(Camera* self, Vector3 position, const ZarvikMethod*);
Vector3 Camera_ViewportToWorldPoint(Camera* self, Vector3 position, const ZarvikMethod*);
Vector3 Camera_ScreenToWorldPoint(Camera* self, Vector3 position, const ZarvikMethod*);
Vector3 Camera_ScreenToViewportPoint(Camera* self, Vector3 position, const ZarvikMethod*);
Ray Camera_ScreenPointToRay(Camera* self, Vector3 position, const ZarvikMethod*);
Camera* Camera_get_main(ZarvikObject*, const ZarvikMethod*);
Camera* Camera_get_current(ZarvikObject*, const ZarvikMethod*);
int32_t Camera_get_allCamerasCount(ZarvikObject*, const ZarvikMethod*);
int32_t Camera_GetAllCameras(ZarvikObject*, ZarvikArray* cameras, const ZarvikMethod*);
void Camera_Render(Camera* self, const ZarvikMethod*);
GameObject* Camera_RaycastTry(Camera* self, Ray ray, float distance, int32_t layerMask, const ZarvikMethod*);
GameObject* Camera_RaycastTry2D(Camera* self, Ray ray, float distance, int32_t layerMask, const ZarvikMethod*);
void Camera_FireOnPreCull(ZarvikObject*, Camera* camera, const ZarvikMethod*);
void Camera_FireOnPreRender(ZarvikObject*, Camera* camera, const ZarvikMethod*);
void Camera_FireOnPostRender(ZarvikObject*, Camera* camera, const ZarvikMethod*);

// Display: a plain class holding the shell's display object.
struct Display : ZarvikObject
{
    void* m_NativeDisplay;
    static inline ZarvikClass* zarvik_class;
};
struct DisplaysUpdatedDelegate : ZarvikDelegate
{
    static inline ZarvikClass* zarvik_class;
};
struct DisplayStatics
{
    ZarvikArray* displays;
    Display* _mainDisplay;
    DisplaysUpdatedDelegate* onDisplaysUpdated;
};
DisplayStatics& GetDisplayStatics();
void DisplaysUpdatedDelegate_ctor(DisplaysUpdatedDelegate* self, ZarvikObject* target, void* method,
                                  const ZarvikMethod*);
void DisplaysUpdatedDelegate_Invoke(DisplaysUpdatedDelegate* self, const ZarvikMethod*);
void Display_ctor(Display* self, const ZarvikMethod*);
void Display_ctor_native(Display* self, void* nativeDisplay, const ZarvikMethod*);
int32_t Display_get_renderingWidth(Display* self, const ZarvikMethod*);
int32_t Display_get_renderingHeight(Display* self, const ZarvikMethod*);
int32_t Display_get_systemWidth(Display* self, const ZarvikMethod*);
int32_t Display_get_systemHeight(Display* self, const ZarvikMethod*);
void Display_RecreateDisplayList(ZarvikObject*, ZarvikArray* nativeDisplays, const ZarvikMethod*);
void Display_FireDisplaysUpdated(ZarvikObject*, const ZarvikMethod*);

// CullingGroup: the native group, then the handler of state changes.
struct CullingGroupEvent
{
    int32_t m_Index;
    uint8_t m_PrevState;
    uint8_t m_ThisState;
    static inline ZarvikClass* zarvik_class;
};
static_assert(sizeof(CullingGroupEvent) == 8, "the engine writes 8-byte events");
struct CullingGroupStateChanged : ZarvikDelegate
{
    static inline ZarvikClass* zarvik_class;
};
struct CullingGroup : ZarvikObject
{
    void* m_Ptr;
    CullingGroupStateChanged* m_OnStateChanged;
    static inline ZarvikClass* zarvik_class;
};
void CullingGroupStateChanged_ctor(CullingGroupStateChanged* self, ZarvikObject* target, void* method,
                                   const ZarvikMethod*);
void CullingGroupStateChanged_Invoke(CullingGroupStateChanged* self, CullingGroupEvent event, const ZarvikMethod*);
void CullingGroup_Finalize(CullingGroup* self, const ZarvikMethod*);
void CullingGroup_SendEvents(ZarvikObject*, CullingGroup* group, void* events, int32_t count, const ZarvikMethod*);

void DeclareCamera(ZarvikImage* image);
void RegisterCamera(ZarvikImage* image);
}

// The members of Screen, CullingGroup and CullingGroupEvent (their .bindings
// tables).
#include "scripts/engine/CullingGroup.bindings.h"
#include "scripts/engine/CullingGroupEvent.bindings.h"
#include "scripts/engine/Screen.bindings.h"
