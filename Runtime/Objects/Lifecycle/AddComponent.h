// Adding components under the engine's rules: the whole plan (the requested
// class and, depth first, every class it requires) is checked before
// anything is created; then requirements are created before the request.
#pragma once

#include <initializer_list>
#include <string>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Lifecycle/ComponentPlan.h"

class MonoScript;

Kovex::Component* AddComponent(Kovex::GameObject& gameObject, int classID, ScriptingClassPtr scriptClass,
                               std::string* error);
Kovex::Component* AddComponentByClassName(Kovex::GameObject& gameObject, const char* className, std::string* error);
bool AddComponentChecked(Kovex::GameObject& gameObject, int classID, ScriptingClassPtr scriptClass,
                         ComponentPlan& addList, ComponentPlan& pending, std::string* error);
// A script behaviour gets the given script, else the player's script of
// its class.
Kovex::Component* ProduceAndAddComponent(Kovex::GameObject& gameObject, int classID, ScriptingClassPtr scriptClass,
                                         MonoScript* script, std::string* error);
// A refusal of the add: replaces the caller's error text (nothing is built
// without one) and answers false.
bool RefuseAddComponent(std::string* error, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool CheckRequiredClassIsConcrete(Kovex::GameObject& gameObject, int classID, std::string* error);

void AddComponents(Kovex::GameObject& gameObject, std::initializer_list<const char*> classNames);
Kovex::GameObject* CreateGameObject(const char* name, std::initializer_list<const char*> classNames);
Kovex::GameObject* CreateGameObjectWithHideFlags(const char* name, bool activate, uint32_t hideFlags,
                                                 std::initializer_list<const char*> classNames);
