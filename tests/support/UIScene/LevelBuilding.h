// What the UI levels build their objects from: the lookups and placements
// their entries' fields make while the level is written, entries for the
// UI assembly's classes, and the camera, event system and overlay canvas
// every level starts with.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "scripts/engine/Math/Color.h"
#include "scripts/engine/Object.h"
#include "scripts/engine/Transform.h"
#include "tests/support/UIScene/ScreenArea.h"
#include "tools/make-engine-data/EngineDataWriter.h"

namespace KovexEngine::UI::Testing
{
using LevelEntry = EngineDataDescription::ScriptedObject;

// The engine component of exactly the class T on the game object.
template <class T>
T* On(Kovex::GameObject& gameObject)
{
    return dynamic_cast<T*>(gameObject.QueryComponentExactClassID(T::kClassID));
}

Color ColourOf(Rgb rgb);

::UI::RectTransform* RectOf(Kovex::GameObject& gameObject);
// The managed side of the game object's rect, for a behaviour's stored
// reference to it.
KovexEngine::RectTransform* ManagedRectOf(Kovex::GameObject& gameObject);

// Stretched over the area of its parent.
void Place(Kovex::GameObject& gameObject, Area area);
// The same, inset by margin units each side.
void PlaceInset(Kovex::GameObject& gameObject, Area area, float margin);

// The behaviour of the class in the UI assembly on the game object of
// that name.
LevelEntry Entry(const char* name, const char* nameSpace, const char* className);
// An Image of the colour on a new rect under the parent, placed by the
// caller's component fields.
LevelEntry ColouredImage(const char* name, const char* parent, Rgb colour);
// The same stretched over the area of the parent.
LevelEntry PlacedImage(const char* name, const char* parent, Area area, Rgb colour);
// A game object with only a rect, stretched over its parent's.
LevelEntry StretchedRect(const char* name, const char* parent);

// The one font in memory while the level is written: the built-in one.
KovexEngine::Object* BuiltinFont();

// The assemblies the managed runtime and the scripting manager must know
// for a UI level: the engine's and the UI's.
std::vector<std::string> UIScriptAssemblies();

// A camera clearing to the colour.
LevelEntry ClearingCamera(Rgb background);
// A screen-space overlay canvas named "Canvas", the whole screen.
LevelEntry OverlayCanvas();
// A level the tests press through the engine's input: the camera clearing
// to the background, an event system with a standalone input module and
// the overlay canvas with a graphic raycaster, then the objects.
std::vector<LevelEntry> PressableLevel(Rgb background, const std::vector<LevelEntry>& objects);
}
