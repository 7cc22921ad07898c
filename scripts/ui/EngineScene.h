// The event side's view of the engine's scene. The event system, the
// raycasters and the controls work over UIGameObject; each engine game
// object that a bound UI component sits on, or that lies above one, has a
// mirror made on first use and read from the engine again each frame
// (world transform, rect, active flag, parent, name). A mirror carries a
// CanvasView for the engine canvas on its object and a CanvasGroupView
// for a canvas group, and the logic objects of the bound components.
//
// A mirror whose engine object is gone is destroyed but kept, so that a
// reference to it still compares as none through Alive.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "scripts/engine/Behaviour.h"
#include "scripts/engine/Component.h"
#include "scripts/ui/UIGameObject.h"

namespace KovexEngine
{
struct Camera;
}

namespace KovexEngine::UI
{
class EventCamera;

// An engine object's name as text.
std::string NameOf(Object* object);

// The mirror of the engine game object, made with those of its parents;
// null for none or a destroyed one.
UIGameObject* MirrorOf(GameObject* gameObject);
// The mirror of a component's game object.
UIGameObject* MirrorOf(Component* component);
// The engine game object a mirror stands for; null for none or a
// destroyed one.
GameObject* EngineObjectOf(const UIGameObject* mirror);
// The event camera on the mirror of the engine camera's object, read from
// the camera now; none for none or a destroyed one.
EventCamera* CameraMirrorOf(Camera* camera);
// The engine camera an event camera mirrors; none for a camera that stands
// for no engine camera.
Camera* EngineCameraOf(const EventCamera* camera);
// Reads every mirror from the engine again; mirrors of destroyed objects
// are destroyed.
void SyncMirrors();
// Reads the active flags of the object's mirror and its parents' mirrors.
void SyncActiveFlags(GameObject* gameObject);
// Reads the canvas groups of the object's mirror and its parents' mirrors.
void SyncCanvasGroups(GameObject* gameObject);

// A managed component's logic object, kept in its run-time peer field and
// owned by the mirror of its game object.
template <class Logic>
Logic* PeerLogic(void* peer)
{
    return static_cast<Logic*>(static_cast<SceneComponent*>(peer));
}

// The component's logic object, made by make on first use (its fields
// filled there, before it wakes) and put on the mirror disabled; null when
// the component or its game object is gone.
SceneComponent* BindComponent(Behaviour* component, void*& peer,
                              const std::function<std::unique_ptr<SceneComponent>(UIGameObject&)>& make);

// The engine's hooks of a bound component: enabling reads the active
// flags above it and enables the logic object, disabling disables it, and
// destruction destroys it and clears the peer.
void EnableBound(Behaviour* component, void* peer);
void DisableBound(Behaviour* component, void* peer);
void DestroyBound(void*& peer);
}
