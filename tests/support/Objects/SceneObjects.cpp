/*
 * Reads the names of test objects and takes those objects apart by hand. DestroyGameObject cuts
 * the links between a game object and its components before it frees either, so neither is left
 * pointing at the other.
 */
#include "tests/support/Objects/SceneObjects.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"

const char* GameObjectNameOf(const Kovex::Component* component)
{
    return component != nullptr && component->GetGameObjectPtr() != nullptr ? component->GetGameObjectPtr()->GetName()
                                                                            : "?";
}

void DeactivateComponents(Kovex::GameObject& gameObject)
{
    // Counting down keeps the lower indexes valid even if the list shrinks behind them.
    for (int i = gameObject.GetComponentCount() - 1; i >= 0; --i)
    {
        Kovex::Component& component = gameObject.GetComponentAtIndex(i);
        if (component.GetClassID() != kClassTransform)
            component.Deactivate(1);
    }
}

void DestroyGameObject(Kovex::GameObject* gameObject)
{
    if (gameObject == nullptr)
        return;
    // A copy, because the object's own list is emptied before the loop runs.
    dynamic_array<Kovex::ComponentPair> components = gameObject->GetComponentContainer();
    gameObject->GetComponentContainerInternal().clear();
    for (size_t i = 0; i < components.size(); ++i)
        if (components[i].component != nullptr)
        {
            components[i].component->SetGameObjectInternal(nullptr);
            DestroySingleObject(components[i].component);
        }
    DestroySingleObject(gameObject);
}
