// KovexEngine.SendMouseEvents: once a frame, the object under the pointer in
// each camera (a GUI layer's element, a 3D collider's and a 2D collider's
// game object, each in its own slot) gets OnMouseDown, OnMouseDrag,
// OnMouseClick, OnMouseUp, OnMouseEnter, OnMouseOver and OnMouseExit by
// name. Cameras are reached through their internal calls (a camera is a
// Behaviour to this class); later cameras in the engine's lists win.
#pragma once

#include <cstdint>

#include "scripts/engine/Behaviour.h"

namespace KovexEngine
{
struct HitInfo
{
    GameObject* target;
    Behaviour* camera;
    static inline ZarvikClass* zarvik_class;
};

struct SendMouseEventsStatics
{
    bool s_MouseUsed;
    ZarvikArray* m_LastHit;      // HitInfo[3]
    ZarvikArray* m_MouseDownHit; // HitInfo[3]
    ZarvikArray* m_CurrentHit;   // HitInfo[3]
    ZarvikArray* m_Cameras;      // Camera[], reused while the count holds
};

inline constexpr int kMouseHitSlots = 3;

bool HitInfo_IsValid(const HitInfo& hit);
bool HitInfo_Compare(const HitInfo& lhs, const HitInfo& rhs);

SendMouseEventsStatics* SendMouseEvents_Statics();

void RegisterMouseEvents(ZarvikImage* image);
}

#include "scripts/engine/HitInfo.bindings.h"
#include "scripts/engine/SendMouseEvents.bindings.h"
