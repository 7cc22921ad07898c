#include "scripts/engine/Camera.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
namespace
{
void InvokeIfSet(CameraCallback* callback, Camera* camera)
{
    if (callback != nullptr)
        CameraCallback_Invoke(callback, camera, nullptr);
}
}

#include "scripts/engine/Camera.bindings.inc"
#include "scripts/engine/CameraCallback.bindings.inc"
#include "scripts/engine/CullingGroup.bindings.inc"
#include "scripts/engine/CullingGroupEvent.bindings.inc"
#include "scripts/engine/CullingGroupStateChanged.bindings.inc"
#include "scripts/engine/Display.bindings.inc"
#include "scripts/engine/DisplaysUpdatedDelegate.bindings.inc"
#include "scripts/engine/QueryTriggerInteraction.bindings.inc"
#include "scripts/engine/Screen.bindings.inc"
#include "scripts/engine/ScreenOrientation.bindings.inc"

CameraStatics& GetCameraStatics()
{
    return *zarvik::Statics<CameraStatics>(Camera::zarvik_class);
}

DisplayStatics& GetDisplayStatics()
{
    return *zarvik::Statics<DisplayStatics>(Display::zarvik_class);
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
void Display_ctor(Display* self, const ZarvikMethod*)
{
    zarvik::NullCheck(self)->m_NativeDisplay = nullptr;
}

namespace
{
Display* NewDisplay(void* nativeDisplay)
{
    auto* display = reinterpret_cast<Display*>(zarvik_object_new(Display::zarvik_class));
    Display_ctor_native(display, nativeDisplay, nullptr);
    return display;
}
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

namespace
{
int32_t Extent(Display* self, bool rendering, bool width)
{
    zarvik::ClassInit(Display::zarvik_class);
    int32_t w = 0, h = 0;
    auto* const extent = rendering ? &Display_GetRenderingExtImpl : &Display_GetSystemExtImpl;
    extent(zarvik::NullCheck(self)->m_NativeDisplay, &w, &h);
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

// Each delegate nested in its class, declared while the outer class is
// open so that the outer class's fields can name it (their tables).
void DeclareCamera(ZarvikImage* image)
{
    DeclareScreenOrientationClass(image);
    DeclareQueryTriggerInteractionClass(image);
    DeclareCameraClass(image);

    DeclareDisplaysUpdatedDelegateClass(image);
    DeclareDisplayClass(image);
    RegisterDisplayMethods();

    DeclareCullingGroupEventClass(image);
    DeclareCullingGroupClass(image);
    RegisterCullingGroupMethods();
}

void RegisterCamera(ZarvikImage* image)
{
    RegisterCameraMethods();
    DeclareScreenClass(image);
}
}
