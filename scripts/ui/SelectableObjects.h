// The selectable controls as the managed runtime lays them out: the
// selectable's stored fields in declaration order (navigation, transition,
// colour block, sprite state, animation triggers, interactable, target
// graphic), the records they hold, and the button's and toggle's own
// fields after them. Each keeps its logic object in m_Peer (run time only).
#pragma once

#include "platform/zarvik/Registry.h"
#include "scripts/engine/Events.h"
#include "scripts/ui/ColorBlock.h"
#include "scripts/ui/EventObjects.h"
#include "scripts/ui/Selectable.h"

namespace KovexEngine::UI
{
struct SelectableObject;

struct NavigationObject
{
    int32_t m_Mode; // formerly "mode"
    SelectableObject* m_SelectOnUp;
    SelectableObject* m_SelectOnDown;
    SelectableObject* m_SelectOnLeft;
    SelectableObject* m_SelectOnRight;
    static inline ZarvikClass* zarvik_class;
};

struct AnimationTriggersObject : ZarvikObject
{
    ZarvikString* m_NormalTrigger;
    ZarvikString* m_HighlightedTrigger;
    ZarvikString* m_PressedTrigger;
    ZarvikString* m_DisabledTrigger;
    static inline ZarvikClass* zarvik_class;
};

struct SelectableObject : UIBehaviourObject
{
    NavigationObject m_Navigation;
    int32_t m_Transition;
    ColorBlock m_Colors;
    SpriteState m_SpriteState;
    AnimationTriggersObject* m_AnimationTriggers;
    bool m_Interactable;
    GraphicObject* m_TargetGraphic; // formerly "highlightGraphic", "m_HighlightGraphic"
    void* m_Peer;                   // run time only: the logic object
    static inline ZarvikClass* zarvik_class;
};

// The button's parameterless click event, stored with its persistent calls.
struct ButtonClickedEventObject : ScriptEvent
{
    static inline ZarvikClass* zarvik_class;
};

struct ButtonObject : SelectableObject
{
    ButtonClickedEventObject* m_OnClick; // formerly "onClick"
    static inline ZarvikClass* zarvik_class;
};

// The toggle's value event, an event of one bool.
struct ToggleEventObject : ScriptEventOf<1>
{
    static const ZarvikClass* ArgumentClass() { return zarvik::corlib().boolean; }
    static inline ZarvikClass* zarvik_class;
};

struct ToggleObject : SelectableObject
{
    int32_t toggleTransition;
    GraphicObject* graphic;
    ToggleGroupObject* m_Group;
    ToggleEventObject* onValueChanged;
    bool m_IsOn; // formerly "m_IsActive"
    static inline ZarvikClass* zarvik_class;
};

struct AxisEventDataObject; // ScriptAxisData.h
}

#include "scripts/ui/AnimationTriggers.bindings.h"
#include "scripts/ui/Button.bindings.h"
#include "scripts/ui/ButtonClickedEvent.bindings.h"
#include "scripts/ui/ColorBlock.bindings.h"
#include "scripts/ui/Navigation.bindings.h"
#include "scripts/ui/Selectable.bindings.h"
#include "scripts/ui/SpriteState.bindings.h"
#include "scripts/ui/Toggle.bindings.h"
#include "scripts/ui/ToggleEvent.bindings.h"

namespace KovexEngine::UI
{
void SelectableObject_ctor(SelectableObject* self, const ZarvikMethod*);
void ButtonObject_ctor(ButtonObject* self, const ZarvikMethod*);
void ToggleObject_ctor(ToggleObject* self, const ZarvikMethod*);
}
