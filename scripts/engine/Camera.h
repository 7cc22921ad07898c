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
void DeclareCamera(ZarvikImage* image);
void RegisterCamera(ZarvikImage* image);
}

// The members of Camera, Display, Screen and CullingGroup with their nested
// delegates and records (their .bindings tables).
#include "scripts/engine/Camera.bindings.h"
#include "scripts/engine/CameraCallback.bindings.h"
#include "scripts/engine/CullingGroup.bindings.h"
#include "scripts/engine/CullingGroupEvent.bindings.h"
#include "scripts/engine/CullingGroupStateChanged.bindings.h"
#include "scripts/engine/Display.bindings.h"
#include "scripts/engine/DisplaysUpdatedDelegate.bindings.h"
#include "scripts/engine/QueryTriggerInteraction.bindings.h"
#include "scripts/engine/Screen.bindings.h"
#include "scripts/engine/ScreenOrientation.bindings.h"
