// Guarded immediate destruction: components others need stay unless
// forced, the Transform stays unless forced and the RectTransform always,
// nothing is destroyed twice or while its GameObject is being activated or
// deactivated. A GameObject takes its whole hierarchy with it, in batches.
#pragma once

#include <string>

class Object;
namespace Kovex
{
class Component;
class GameObject;
}

void DestroyObjectImmediateChecked(Object* object, bool force);
bool CanRemoveComponent(Kovex::Component& component, std::string* error);
void DestroyGameObjectHierarchy(Kovex::GameObject& gameObject);
