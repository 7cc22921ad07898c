// Small services over objects and the GameObject hierarchy shared by the
// script bindings, the physics messages, the UI and animation: the text
// form of an object, the main camera, hierarchy paths for messages,
// component searches up the hierarchy and by script class, and the
// reset-and-awake sequence for freshly made components.
#pragma once

#include <string>

#include "Runtime/Objects/GameObject.h"

class Behaviour;
class MonoScript;

// "null", or "<name> (<type>)": the script's full class name for a
// behaviour script, else "KovexEngine.<class name>".
std::string ObjectToString(Object* object);

// The enabled Camera of the first active GameObject tagged "MainCamera",
// in the order of the tagged active list; null when there is none. The
// camera class is a Behaviour.
Behaviour* FindMainCamera();

// Root-first names of the Transform chain of a GameObject (or of a
// component's GameObject), joined by "/"; "" for anything else or without
// a Transform.
std::string GetSceneHierarchyPath(Object* object);
// "Scene hierarchy path \"<path>\"", or "" for an empty path.
std::string FormatSceneHierarchyPath(Object* object);

// The first component of exactly classID on the GameObject, then on each
// parent up the Transform chain.
Kovex::Component* FindComponentExactInParents(Kovex::GameObject& gameObject, int classID);

// For MonoBehaviour, the first behaviour whose managed class is the
// script's class or derives from it (null without a script); for any other
// class, the first component derived from it.
Kovex::Component* QueryComponentOfClassOrScript(Kovex::GameObject& gameObject, int classID, MonoScript* script);

// Reset, ResetToContextDefaults, AwakeAfterLoad(0).
void ResetAndAwake(Object& object);
