// The event system's components as the managed runtime lays them out: the
// stored fields in declaration order, below the UI behaviour base, with
// the defaults their constructors give. What the engine's serializer
// reads and writes of an event system, its input modules and raycasters.
#pragma once

#include "scripts/engine/Component.h"
#include "scripts/engine/Math/Bounds.h"
#include "scripts/ui/UIObjects.h"

namespace KovexEngine
{
struct Camera; // the graphic raycaster's event camera's type
struct Canvas; // its canvas's
}

namespace KovexEngine::UI
{
struct EventSystemObject : UIBehaviourObject
{
    GameObject* m_FirstSelected; // formerly "m_Selected"
    bool m_sendNavigationEvents;
    int32_t m_DragThreshold;
    void* m_Peer; // run time only: the logic object
    static inline ZarvikClass* zarvik_class;
};

struct BaseInputModuleObject : UIBehaviourObject
{
    void* m_Peer; // run time only: the logic object
    static inline ZarvikClass* zarvik_class;
};

struct PointerInputModuleObject : BaseInputModuleObject
{
    static inline ZarvikClass* zarvik_class;
};

struct StandaloneInputModuleObject : PointerInputModuleObject
{
    ZarvikString* m_HorizontalAxis;
    ZarvikString* m_VerticalAxis;
    ZarvikString* m_SubmitButton;
    ZarvikString* m_CancelButton;
    float m_InputActionsPerSecond;
    float m_RepeatDelay;
    bool m_ForceModuleActive; // formerly "m_AllowActivationOnMobileDevice"
    static inline ZarvikClass* zarvik_class;
};

struct TouchInputModuleObject : PointerInputModuleObject
{
    bool m_ForceModuleActive; // formerly "m_AllowActivationOnStandalone"
    static inline ZarvikClass* zarvik_class;
};

struct BaseRaycasterObject : UIBehaviourObject
{
    void* m_Peer; // run time only: the logic object
    static inline ZarvikClass* zarvik_class;
};

struct PhysicsRaycasterObject : BaseRaycasterObject
{
    LayerMask m_EventMask;
    static inline ZarvikClass* zarvik_class;
};

struct Physics2DRaycasterObject : PhysicsRaycasterObject
{
    static inline ZarvikClass* zarvik_class;
};

struct GraphicRaycasterObject : BaseRaycasterObject
{
    bool m_IgnoreReversedGraphics; // formerly "ignoreReversedGraphics"
    int32_t m_BlockingObjects;     // formerly "blockingObjects"
    LayerMask m_BlockingMask;
    static inline ZarvikClass* zarvik_class;
};

struct ToggleGroupObject : UIBehaviourObject
{
    bool m_AllowSwitchOff;
    void* m_Peer; // run time only: the logic object
    static inline ZarvikClass* zarvik_class;
};

}

#include "scripts/ui/BaseInputModule.bindings.h"
#include "scripts/ui/BaseRaycaster.bindings.h"
#include "scripts/ui/EventSystem.bindings.h"
#include "scripts/ui/GraphicRaycaster.bindings.h"
#include "scripts/ui/Physics2DRaycaster.bindings.h"
#include "scripts/ui/PhysicsRaycaster.bindings.h"
#include "scripts/ui/PointerInputModule.bindings.h"
#include "scripts/ui/StandaloneInputModule.bindings.h"
#include "scripts/ui/ToggleGroup.bindings.h"
#include "scripts/ui/TouchInputModule.bindings.h"

namespace KovexEngine::UI
{
void EventSystemObject_ctor(EventSystemObject* self, const ZarvikMethod*);
void StandaloneInputModuleObject_ctor(StandaloneInputModuleObject* self, const ZarvikMethod*);
void TouchInputModuleObject_ctor(TouchInputModuleObject* self, const ZarvikMethod*);
void PhysicsRaycasterObject_ctor(PhysicsRaycasterObject* self, const ZarvikMethod*);
void GraphicRaycasterObject_ctor(GraphicRaycasterObject* self, const ZarvikMethod*);
void ToggleGroupObject_ctor(ToggleGroupObject* self, const ZarvikMethod*);

// Registers the classes above in the UI assembly (after the behaviour base).
void RegisterEventClasses(ZarvikImage* image);
}
