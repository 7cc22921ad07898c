#include "scripts/engine/Camera.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
namespace
{
#define CAMERA_KEY(name, args) "KovexEngine.Camera::" name "(" args ")"
using GetFloat = float (*)(Camera*);
using SetFloat = void (*)(Camera*, float);
using GetInt = int32_t (*)(Camera*);
using SetInt = void (*)(Camera*, int32_t);
using Convert = void (*)(Camera*, Vector3*, Vector3*);
KOVEX_ICALL(kGetFieldOfView, CAMERA_KEY("get_fieldOfView", ""), GetFloat);
KOVEX_ICALL(kSetFieldOfView, CAMERA_KEY("set_fieldOfView", "System.Single"), SetFloat);
KOVEX_ICALL(kGetNear, CAMERA_KEY("get_nearClipPlane", ""), GetFloat);
KOVEX_ICALL(kSetNear, CAMERA_KEY("set_nearClipPlane", "System.Single"), SetFloat);
KOVEX_ICALL(kGetFar, CAMERA_KEY("get_farClipPlane", ""), GetFloat);
KOVEX_ICALL(kSetFar, CAMERA_KEY("set_farClipPlane", "System.Single"), SetFloat);
KOVEX_ICALL(kGetOrthoSize, CAMERA_KEY("get_orthographicSize", ""), GetFloat);
KOVEX_ICALL(kSetOrthoSize, CAMERA_KEY("set_orthographicSize", "System.Single"), SetFloat);
KOVEX_ICALL(kGetOrtho, CAMERA_KEY("get_orthographic", ""), bool (*)(Camera*));
KOVEX_ICALL(kSetOrtho, CAMERA_KEY("set_orthographic", "System.Boolean"), void (*)(Camera*, bool));
KOVEX_ICALL(kGetDepth, CAMERA_KEY("get_depth", ""), GetFloat);
KOVEX_ICALL(kSetAspect, CAMERA_KEY("set_aspect", "System.Single"), SetFloat);
KOVEX_ICALL(kGetClearFlags, CAMERA_KEY("get_clearFlags", ""), GetInt);
KOVEX_ICALL(kGetCullingMask, CAMERA_KEY("get_cullingMask", ""), GetInt);
KOVEX_ICALL(kSetCullingMask, CAMERA_KEY("set_cullingMask", "System.Int32"), SetInt);
KOVEX_ICALL(kGetEventMask, CAMERA_KEY("get_eventMask", ""), GetInt);
KOVEX_ICALL(kSetEventMask, CAMERA_KEY("set_eventMask", "System.Int32"), SetInt);
KOVEX_ICALL(kGetRect, CAMERA_KEY("INTERNAL_get_rect", "KovexEngine.Rect&"), void (*)(Camera*, Rect*));
KOVEX_ICALL(kSetRect, CAMERA_KEY("INTERNAL_set_rect", "KovexEngine.Rect&"), void (*)(Camera*, Rect*));
KOVEX_ICALL(kGetPixelRect, CAMERA_KEY("INTERNAL_get_pixelRect", "KovexEngine.Rect&"), void (*)(Camera*, Rect*));
KOVEX_ICALL(kPixelWidth, CAMERA_KEY("get_pixelWidth", ""), GetInt);
KOVEX_ICALL(kPixelHeight, CAMERA_KEY("get_pixelHeight", ""), GetInt);
KOVEX_ICALL(kGetTarget, CAMERA_KEY("get_targetTexture", ""), RenderTexture* (*)(Camera*));
KOVEX_ICALL(kSetTarget, CAMERA_KEY("set_targetTexture", "KovexEngine.RenderTexture"),
            void (*)(Camera*, RenderTexture*));
KOVEX_ICALL(kGetProjection, CAMERA_KEY("INTERNAL_get_projectionMatrix", "KovexEngine.Matrix4x4&"),
            void (*)(Camera*, Matrix4x4*));
KOVEX_ICALL(kSetProjection, CAMERA_KEY("INTERNAL_set_projectionMatrix", "KovexEngine.Matrix4x4&"),
            void (*)(Camera*, Matrix4x4*));
#define CONVERSION_ARGS "KovexEngine.Camera,KovexEngine.Vector3&,KovexEngine.Vector3&"
KOVEX_ICALL(kWorldToScreen, CAMERA_KEY("INTERNAL_CALL_WorldToScreenPoint", CONVERSION_ARGS), Convert);
KOVEX_ICALL(kWorldToViewport, CAMERA_KEY("INTERNAL_CALL_WorldToViewportPoint", CONVERSION_ARGS), Convert);
KOVEX_ICALL(kViewportToWorld, CAMERA_KEY("INTERNAL_CALL_ViewportToWorldPoint", CONVERSION_ARGS), Convert);
KOVEX_ICALL(kScreenToWorld, CAMERA_KEY("INTERNAL_CALL_ScreenToWorldPoint", CONVERSION_ARGS), Convert);
KOVEX_ICALL(kScreenToViewport, CAMERA_KEY("INTERNAL_CALL_ScreenToViewportPoint", CONVERSION_ARGS), Convert);
#undef CONVERSION_ARGS
KOVEX_ICALL(kScreenPointToRay,
            CAMERA_KEY("INTERNAL_CALL_ScreenPointToRay", "KovexEngine.Camera,KovexEngine.Vector3&,KovexEngine.Ray&"),
            void (*)(Camera*, Vector3*, Ray*));
KOVEX_ICALL(kGetMain, CAMERA_KEY("get_main", ""), Camera* (*)());
KOVEX_ICALL(kGetCurrent, CAMERA_KEY("get_current", ""), Camera* (*)());
KOVEX_ICALL(kAllCamerasCount, CAMERA_KEY("get_allCamerasCount", ""), int32_t (*)());
KOVEX_ICALL(kGetAllCameras, CAMERA_KEY("GetAllCameras", "KovexEngine.Camera[]"), int32_t (*)(ZarvikArray*));
KOVEX_ICALL(kRender, CAMERA_KEY("Render", ""), void (*)(Camera*));
KOVEX_ICALL(kRaycastTry,
            CAMERA_KEY("INTERNAL_CALL_RaycastTry", "KovexEngine.Camera,KovexEngine.Ray&,System.Single,System.Int32,"
                                                   "KovexEngine.QueryTriggerInteraction"),
            GameObject* (*)(Camera*, Ray*, float, int32_t, int32_t));
KOVEX_ICALL(kRaycastTry2D,
            CAMERA_KEY("INTERNAL_CALL_RaycastTry2D", "KovexEngine.Camera,KovexEngine.Ray&,System.Single,System.Int32"),
            GameObject* (*)(Camera*, Ray*, float, int32_t));
#undef CAMERA_KEY

KOVEX_ICALL(kRenderingExt, "KovexEngine.Display::GetRenderingExtImpl(System.IntPtr,System.Int32&,System.Int32&)",
            void (*)(void*, int32_t*, int32_t*));
KOVEX_ICALL(kSystemExt, "KovexEngine.Display::GetSystemExtImpl(System.IntPtr,System.Int32&,System.Int32&)",
            void (*)(void*, int32_t*, int32_t*));

void Camera_ctor(Camera*, const ZarvikMethod*) {}

void InvokeIfSet(CameraCallback* callback, Camera* camera)
{
    if (callback != nullptr)
        CameraCallback_Invoke(callback, camera, nullptr);
}
}

#include "scripts/engine/CullingGroup.bindings.inc"
#include "scripts/engine/CullingGroupEvent.bindings.inc"
#include "scripts/engine/Screen.bindings.inc"

CameraStatics& GetCameraStatics()
{
    return *zarvik::Statics<CameraStatics>(Camera::zarvik_class);
}

DisplayStatics& GetDisplayStatics()
{
    return *zarvik::Statics<DisplayStatics>(Display::zarvik_class);
}

void CameraCallback_ctor(CameraCallback* self, ZarvikObject* target, void* method, const ZarvikMethod*)
{
    zarvik::DelegateCtor(self, target, static_cast<const ZarvikMethod*>(method));
}
void CameraCallback_Invoke(CameraCallback* self, Camera* camera, const ZarvikMethod*)
{
    zarvik::DelegateInvoke<void, Camera*>(self, camera);
}

float Camera_get_fieldOfView(Camera* self, const ZarvikMethod*)
{
    return kGetFieldOfView.Get()(self);
}
void Camera_set_fieldOfView(Camera* self, float value, const ZarvikMethod*)
{
    kSetFieldOfView.Get()(self, value);
}
float Camera_get_nearClipPlane(Camera* self, const ZarvikMethod*)
{
    return kGetNear.Get()(self);
}
void Camera_set_nearClipPlane(Camera* self, float value, const ZarvikMethod*)
{
    kSetNear.Get()(self, value);
}
float Camera_get_farClipPlane(Camera* self, const ZarvikMethod*)
{
    return kGetFar.Get()(self);
}
void Camera_set_farClipPlane(Camera* self, float value, const ZarvikMethod*)
{
    kSetFar.Get()(self, value);
}
float Camera_get_orthographicSize(Camera* self, const ZarvikMethod*)
{
    return kGetOrthoSize.Get()(self);
}
void Camera_set_orthographicSize(Camera* self, float value, const ZarvikMethod*)
{
    kSetOrthoSize.Get()(self, value);
}
bool Camera_get_orthographic(Camera* self, const ZarvikMethod*)
{
    return kGetOrtho.Get()(self);
}
void Camera_set_orthographic(Camera* self, bool value, const ZarvikMethod*)
{
    kSetOrtho.Get()(self, value);
}
float Camera_get_depth(Camera* self, const ZarvikMethod*)
{
    return kGetDepth.Get()(self);
}
void Camera_set_aspect(Camera* self, float value, const ZarvikMethod*)
{
    kSetAspect.Get()(self, value);
}
int32_t Camera_get_clearFlags(Camera* self, const ZarvikMethod*)
{
    return kGetClearFlags.Get()(self);
}
int32_t Camera_get_cullingMask(Camera* self, const ZarvikMethod*)
{
    return kGetCullingMask.Get()(self);
}
void Camera_set_cullingMask(Camera* self, int32_t value, const ZarvikMethod*)
{
    kSetCullingMask.Get()(self, value);
}
int32_t Camera_get_eventMask(Camera* self, const ZarvikMethod*)
{
    return kGetEventMask.Get()(self);
}
void Camera_set_eventMask(Camera* self, int32_t value, const ZarvikMethod*)
{
    kSetEventMask.Get()(self, value);
}
Rect Camera_get_rect(Camera* self, const ZarvikMethod*)
{
    Rect value{};
    kGetRect.Get()(self, &value);
    return value;
}
void Camera_set_rect(Camera* self, Rect value, const ZarvikMethod*)
{
    kSetRect.Get()(self, &value);
}
Rect Camera_get_pixelRect(Camera* self, const ZarvikMethod*)
{
    Rect value{};
    kGetPixelRect.Get()(self, &value);
    return value;
}
int32_t Camera_get_pixelWidth(Camera* self, const ZarvikMethod*)
{
    return kPixelWidth.Get()(self);
}
int32_t Camera_get_pixelHeight(Camera* self, const ZarvikMethod*)
{
    return kPixelHeight.Get()(self);
}
RenderTexture* Camera_get_targetTexture(Camera* self, const ZarvikMethod*)
{
    return kGetTarget.Get()(self);
}
void Camera_set_targetTexture(Camera* self, RenderTexture* value, const ZarvikMethod*)
{
    kSetTarget.Get()(self, value);
}
Matrix4x4 Camera_get_projectionMatrix(Camera* self, const ZarvikMethod*)
{
    Matrix4x4 value{};
    kGetProjection.Get()(self, &value);
    return value;
}
void Camera_set_projectionMatrix(Camera* self, Matrix4x4 value, const ZarvikMethod*)
{
    kSetProjection.Get()(self, &value);
}
Vector3 Camera_WorldToScreenPoint(Camera* self, Vector3 position, const ZarvikMethod*)
{
    Vector3 result{};
    kWorldToScreen.Get()(self, &position, &result);
    return result;
}
Vector3 Camera_WorldToViewportPoint(Camera* self, Vector3 position, const ZarvikMethod*)
{
    Vector3 result{};
    kWorldToViewport.Get()(self, &position, &result);
    return result;
}
Vector3 Camera_ViewportToWorldPoint(Camera* self, Vector3 position, const ZarvikMethod*)
{
    Vector3 result{};
    kViewportToWorld.Get()(self, &position, &result);
    return result;
}
Vector3 Camera_ScreenToWorldPoint(Camera* self, Vector3 position, const ZarvikMethod*)
{
    Vector3 result{};
    kScreenToWorld.Get()(self, &position, &result);
    return result;
}
Vector3 Camera_ScreenToViewportPoint(Camera* self, Vector3 position, const ZarvikMethod*)
{
    Vector3 result{};
    kScreenToViewport.Get()(self, &position, &result);
    return result;
}
Ray Camera_ScreenPointToRay(Camera* self, Vector3 position, const ZarvikMethod*)
{
    Ray result{};
    kScreenPointToRay.Get()(self, &position, &result);
    return result;
}
Camera* Camera_get_main(ZarvikObject*, const ZarvikMethod*)
{
    return kGetMain.Get()();
}
Camera* Camera_get_current(ZarvikObject*, const ZarvikMethod*)
{
    return kGetCurrent.Get()();
}
int32_t Camera_get_allCamerasCount(ZarvikObject*, const ZarvikMethod*)
{
    return kAllCamerasCount.Get()();
}
int32_t Camera_GetAllCameras(ZarvikObject*, ZarvikArray* cameras, const ZarvikMethod*)
{
    return kGetAllCameras.Get()(cameras);
}
void Camera_Render(Camera* self, const ZarvikMethod*)
{
    kRender.Get()(self);
}
GameObject* Camera_RaycastTry(Camera* self, Ray ray, float distance, int32_t layerMask, const ZarvikMethod*)
{
    return kRaycastTry.Get()(self, &ray, distance, layerMask, 0);
}
GameObject* Camera_RaycastTry2D(Camera* self, Ray ray, float distance, int32_t layerMask, const ZarvikMethod*)
{
    return kRaycastTry2D.Get()(self, &ray, distance, layerMask);
}
void Camera_FireOnPreCull(ZarvikObject*, Camera* camera, const ZarvikMethod*)
{
    InvokeIfSet(GetCameraStatics().onPreCull, camera);
}
void Camera_FireOnPreRender(ZarvikObject*, Camera* camera, const ZarvikMethod*)
{
    InvokeIfSet(GetCameraStatics().onPreRender, camera);
}
void Camera_FireOnPostRender(ZarvikObject*, Camera* camera, const ZarvikMethod*)
{
    InvokeIfSet(GetCameraStatics().onPostRender, camera);
}

// Display
void DisplaysUpdatedDelegate_ctor(DisplaysUpdatedDelegate* self, ZarvikObject* target, void* method,
                                  const ZarvikMethod*)
{
    zarvik::DelegateCtor(self, target, static_cast<const ZarvikMethod*>(method));
}
void DisplaysUpdatedDelegate_Invoke(DisplaysUpdatedDelegate* self, const ZarvikMethod*)
{
    zarvik::DelegateInvoke<void>(self);
}
void Display_ctor(Display* self, const ZarvikMethod*)
{
    zarvik::NullCheck(self)->m_NativeDisplay = nullptr;
}
void Display_ctor_native(Display* self, void* nativeDisplay, const ZarvikMethod*)
{
    zarvik::NullCheck(self)->m_NativeDisplay = nativeDisplay;
}

namespace
{
Display* NewDisplay(void* nativeDisplay)
{
    auto* display = reinterpret_cast<Display*>(zarvik_object_new(Display::zarvik_class));
    Display_ctor_native(display, nativeDisplay, nullptr);
    return display;
}

// The static constructor: one display without a native display.
void Display_cctor(ZarvikObject*, const ZarvikMethod*)
{
    auto* statics = static_cast<DisplayStatics*>(Display::zarvik_class->static_fields);
    ZarvikArray* displays = zarvik_array_new(Display::zarvik_class, 1);
    zarvik::ArrayStore(displays, 0, NewDisplay(nullptr));
    statics->displays = displays;
    statics->_mainDisplay = zarvik::ArrayAt<Display*>(displays, 0);
    statics->onDisplaysUpdated = nullptr;
}

int32_t Extent(Display* self, bool rendering, bool width)
{
    zarvik::ClassInit(Display::zarvik_class);
    int32_t w = 0, h = 0;
    (rendering ? kRenderingExt : kSystemExt).Get()(zarvik::NullCheck(self)->m_NativeDisplay, &w, &h);
    return width ? w : h;
}
}

int32_t Display_get_renderingWidth(Display* self, const ZarvikMethod*)
{
    return Extent(self, true, true);
}
int32_t Display_get_renderingHeight(Display* self, const ZarvikMethod*)
{
    return Extent(self, true, false);
}
int32_t Display_get_systemWidth(Display* self, const ZarvikMethod*)
{
    return Extent(self, false, true);
}
int32_t Display_get_systemHeight(Display* self, const ZarvikMethod*)
{
    return Extent(self, false, false);
}

// A new list, each display wrapping its native display; the first is the
// main display (an empty list raises after the list was replaced).
void Display_RecreateDisplayList(ZarvikObject*, ZarvikArray* nativeDisplays, const ZarvikMethod*)
{
    zarvik::NullCheck(nativeDisplays);
    const int32_t count = zarvik_array_length32(nativeDisplays);
    DisplayStatics& statics = GetDisplayStatics();
    ZarvikArray* displays = zarvik_array_new(Display::zarvik_class, uintptr_t(count));
    for (int32_t i = 0; i < count; ++i)
        zarvik::ArrayStore(displays, i, NewDisplay(zarvik::ArrayAt<void*>(nativeDisplays, i)));
    statics.displays = displays;
    statics._mainDisplay = zarvik::ArrayAt<Display*>(displays, 0);
}

void Display_FireDisplaysUpdated(ZarvikObject*, const ZarvikMethod*)
{
    if (DisplaysUpdatedDelegate* handler = GetDisplayStatics().onDisplaysUpdated)
        DisplaysUpdatedDelegate_Invoke(handler, nullptr);
}

// CullingGroup
void CullingGroupStateChanged_ctor(CullingGroupStateChanged* self, ZarvikObject* target, void* method,
                                   const ZarvikMethod*)
{
    zarvik::DelegateCtor(self, target, static_cast<const ZarvikMethod*>(method));
}
void CullingGroupStateChanged_Invoke(CullingGroupStateChanged* self, CullingGroupEvent event, const ZarvikMethod*)
{
    zarvik::DelegateInvoke<void, CullingGroupEvent>(self, event);
}
// A group never disposed: the native side reports it and lets the main
// thread release it. The base finaliser (System.Object's) does nothing.
void CullingGroup_Finalize(CullingGroup* self, const ZarvikMethod*)
{
    if (self->m_Ptr != nullptr)
        CullingGroup_FinalizerFailure(self);
}

// Each event in order; a handler that clears the handler stops the rest
// with NullReferenceException.
void CullingGroup_SendEvents(ZarvikObject*, CullingGroup* group, void* events, int32_t count, const ZarvikMethod*)
{
    zarvik::NullCheck(group);
    if (group->m_OnStateChanged == nullptr || count < 1)
        return;
    const auto* records = static_cast<const CullingGroupEvent*>(events);
    for (int32_t i = 0; i < count; ++i)
        CullingGroupStateChanged_Invoke(zarvik::NullCheck(group->m_OnStateChanged), records[i], nullptr);
}

// Each delegate nested in its class, registered while the outer class is
// open so that the outer class's fields can name it.
void DeclareCamera(ZarvikImage* image)
{
    zarvik::register_enum(image, "KovexEngine", "ScreenOrientation", zarvik::corlib().int32);
    zarvik::register_enum(image, "KovexEngine", "QueryTriggerInteraction", zarvik::corlib().int32);
    zarvik::ClassDef<Camera> camera(image, "KovexEngine", "Camera", Behaviour::zarvik_class);
    zarvik::ClassDef<CameraCallback>(image, "KovexEngine", "CameraCallback", zarvik::corlib().multicast_delegate)
        .flags(kZarvikClassSealed)
        .nested_in(Camera::zarvik_class)
        .method<&CameraCallback_ctor>(".ctor")
        .method<&CameraCallback_Invoke>("Invoke")
        .done();
    camera.flags(kZarvikClassSealed)
        .static_field("onPreCull", &CameraStatics::onPreCull)
        .static_field("onPreRender", &CameraStatics::onPreRender)
        .static_field("onPostRender", &CameraStatics::onPostRender)
        .method<&Camera_ctor>(".ctor")
        .done();

    zarvik::ClassDef<Display> display(image, "KovexEngine", "Display");
    zarvik::ClassDef<DisplaysUpdatedDelegate>(image, "KovexEngine", "DisplaysUpdatedDelegate",
                                              zarvik::corlib().multicast_delegate)
        .flags(kZarvikClassSealed)
        .nested_in(Display::zarvik_class)
        .method<&DisplaysUpdatedDelegate_ctor>(".ctor")
        .method<&DisplaysUpdatedDelegate_Invoke>("Invoke")
        .done();
    display.flags(kZarvikClassSealed)
        .field("m_NativeDisplay", &Display::m_NativeDisplay, kZarvikFieldPrivate)
        .static_field("displays", &DisplayStatics::displays)
        .static_field("_mainDisplay", &DisplayStatics::_mainDisplay)
        .static_field("onDisplaysUpdated", &DisplayStatics::onDisplaysUpdated)
        .static_method<&Display_cctor>(".cctor")
        .method<&Display_ctor>(".ctor")
        .method<&Display_ctor_native>(".ctor")
        .method<&Display_get_renderingWidth>("get_renderingWidth")
        .method<&Display_get_renderingHeight>("get_renderingHeight")
        .method<&Display_get_systemWidth>("get_systemWidth")
        .method<&Display_get_systemHeight>("get_systemHeight")
        .static_method<&Display_RecreateDisplayList>("RecreateDisplayList")
        .static_method<&Display_FireDisplaysUpdated>("FireDisplaysUpdated")
        .done();

    DeclareCullingGroupEventClass(image);
    zarvik::ClassDef<CullingGroup> group(image, "KovexEngine", "CullingGroup");
    zarvik::ClassDef<CullingGroupStateChanged>(image, "KovexEngine", "StateChanged",
                                               zarvik::corlib().multicast_delegate)
        .flags(kZarvikClassSealed)
        .nested_in(CullingGroup::zarvik_class)
        .method<&CullingGroupStateChanged_ctor>(".ctor")
        .method<&CullingGroupStateChanged_Invoke>("Invoke")
        .done();
    group.flags(kZarvikClassSealed)
        .field("m_Ptr", &CullingGroup::m_Ptr, kZarvikFieldPrivate)
        .field("m_OnStateChanged", &CullingGroup::m_OnStateChanged, kZarvikFieldPrivate)
        .virtual_method<&CullingGroup_Finalize>("Finalize")
        .static_method<&CullingGroup_SendEvents>("SendEvents")
        .done();
    RegisterCullingGroupMethods();
}

void RegisterCamera(ZarvikImage* image)
{
    zarvik::ClassDef<Camera>::more()
        .method<&Camera_get_fieldOfView>("get_fieldOfView")
        .method<&Camera_set_fieldOfView>("set_fieldOfView")
        .method<&Camera_get_nearClipPlane>("get_nearClipPlane")
        .method<&Camera_set_nearClipPlane>("set_nearClipPlane")
        .method<&Camera_get_farClipPlane>("get_farClipPlane")
        .method<&Camera_set_farClipPlane>("set_farClipPlane")
        .method<&Camera_get_orthographicSize>("get_orthographicSize")
        .method<&Camera_set_orthographicSize>("set_orthographicSize")
        .method<&Camera_get_orthographic>("get_orthographic")
        .method<&Camera_set_orthographic>("set_orthographic")
        .method<&Camera_get_depth>("get_depth")
        .method<&Camera_set_aspect>("set_aspect")
        .method<&Camera_get_clearFlags>("get_clearFlags")
        .method<&Camera_get_cullingMask>("get_cullingMask")
        .method<&Camera_set_cullingMask>("set_cullingMask")
        .method<&Camera_get_eventMask>("get_eventMask")
        .method<&Camera_set_eventMask>("set_eventMask")
        .method<&Camera_get_rect>("get_rect")
        .method<&Camera_set_rect>("set_rect")
        .method<&Camera_get_pixelRect>("get_pixelRect")
        .method<&Camera_get_pixelWidth>("get_pixelWidth")
        .method<&Camera_get_pixelHeight>("get_pixelHeight")
        .method<&Camera_get_targetTexture>("get_targetTexture")
        .method<&Camera_set_targetTexture>("set_targetTexture")
        .method<&Camera_get_projectionMatrix>("get_projectionMatrix")
        .method<&Camera_set_projectionMatrix>("set_projectionMatrix")
        .method<&Camera_WorldToScreenPoint>("WorldToScreenPoint")
        .method<&Camera_WorldToViewportPoint>("WorldToViewportPoint")
        .method<&Camera_ViewportToWorldPoint>("ViewportToWorldPoint")
        .method<&Camera_ScreenToWorldPoint>("ScreenToWorldPoint")
        .method<&Camera_ScreenToViewportPoint>("ScreenToViewportPoint")
        .method<&Camera_ScreenPointToRay>("ScreenPointToRay")
        .static_method<&Camera_get_main>("get_main")
        .static_method<&Camera_get_current>("get_current")
        .static_method<&Camera_get_allCamerasCount>("get_allCamerasCount")
        .static_method<&Camera_GetAllCameras>("GetAllCameras")
        .method<&Camera_Render>("Render")
        .method<&Camera_RaycastTry>("RaycastTry")
        .method<&Camera_RaycastTry2D>("RaycastTry2D")
        .static_method<&Camera_FireOnPreCull>("FireOnPreCull")
        .static_method<&Camera_FireOnPreRender>("FireOnPreRender")
        .static_method<&Camera_FireOnPostRender>("FireOnPostRender");
    DeclareScreenClass(image);
}
}
