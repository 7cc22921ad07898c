// The selectable controls bound to engine objects: a Selectable, Button,
// Toggle or ToggleGroup component keeps its logic object in its m_Peer,
// made on first use on the mirror of its game object (EngineScene.h). On
// every enable the selectable's stored fields are read into it: the
// navigation (its links as the linked components' logic objects), the
// transition, colours, sprites and triggers, the interactable flag and
// the target graphic (the graphic on the same object when none is set).
//
// Further controls register a kind: the class, how its logic object is
// made over the stored fields, and what it reads of them on each enable.
// The most derived registered class of a component decides its kind.
#pragma once

#include <functional>
#include <memory>

#include "platform/zarvik/ClassDef.h"
#include "scripts/ui/SelectableObjects.h"

namespace KovexEngine::UI
{
class ToggleGroup;

struct SelectableKind
{
    std::function<std::unique_ptr<Selectable>(UIGameObject& mirror, SelectableObject& stored)> make;
    // What the control reads of its own fields on each enable, after the
    // selectable's; may be empty.
    std::function<void(SelectableObject& stored, Selectable& logic)> fill;
};
void RegisterSelectableKind(ZarvikClass* klass, SelectableKind kind);

// The component's logic object, made on first use; null when the
// component is gone or its class has no kind.
Selectable* SelectableOf(SelectableObject* component);
ToggleGroup* ToggleGroupOf(ToggleGroupObject* component);

// A graphic about to be freed: the enabled controls that show their state
// or check mark on it let it go.
void ForgetGraphicInControls(const Graphic* graphic);

// Registers the selectable's records and classes (Selectable, Button,
// Toggle) in the UI assembly, with their kinds.
void RegisterSelectableClasses(ZarvikImage* image);
// The selectable's, the button's and the toggle's kinds, once their
// classes exist.
void RegisterSelectableKinds();
}
