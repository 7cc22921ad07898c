// Adding components under the engine's rules: the whole plan (the requested
// class and, depth first, every class it requires) is checked before
// anything is created; then requirements are created before the request.
#pragma once

#include <initializer_list>
#include <string>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Objects/GameObject.h"

struct ComponentPlanEntry
{
    int32_t classID;
    ScriptingClassPtr scriptClass;
};
typedef dynamic_array<ComponentPlanEntry> ComponentPlan;

Kovex::Component* AddComponent(Kovex::GameObject& gameObject, int classID, ScriptingClassPtr scriptClass,
                               std::string* error);
Kovex::Component* AddComponentByClassName(Kovex::GameObject& gameObject, const char* className, std::string* error);
bool AddComponentChecked(Kovex::GameObject& gameObject, int classID, ScriptingClassPtr scriptClass,
                         ComponentPlan& addList, ComponentPlan& pending, std::string* error);
Kovex::Component* ProduceAndAddComponent(Kovex::GameObject& gameObject, int classID, ScriptingClassPtr scriptClass,
                                         std::string* error);
bool CheckRequiredClassIsConcrete(Kovex::GameObject& gameObject, int classID, std::string* error);

void AddComponents(Kovex::GameObject& gameObject, std::initializer_list<const char*> classNames);
Kovex::GameObject* CreateGameObject(const char* name, std::initializer_list<const char*> classNames);
Kovex::GameObject* CreateGameObjectWithHideFlags(const char* name, bool activate, uint32_t hideFlags,
                                                 std::initializer_list<const char*> classNames);
