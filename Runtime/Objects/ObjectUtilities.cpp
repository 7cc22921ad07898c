/*
 * Answers questions about objects by walking structures kept elsewhere: the tagged active list for
 * the main camera, and the chain of Transform parents for paths and upward searches. Script types
 * are left to the scripting interface, and the code falls back to the engine class or null when
 * none is published.
 */
#include "Runtime/Objects/ObjectUtilities.h"

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectScripting.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
// The default tag "MainCamera".
constexpr uint16_t kMainCameraTag = 5;

// Accepts a GameObject or one of its components. Any other object gives null, as does a component
// whose own GameObject pointer is null.
Kovex::GameObject* GameObjectOf(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (Kovex::GameObject* gameObject = dynamic_cast<Kovex::GameObject*>(object))
        return gameObject;
    if (Kovex::Component* component = dynamic_cast<Kovex::Component*>(object))
        return component->GetGameObjectPtr();
    return nullptr;
}
}

std::string ObjectToString(Object* object)
{
    if (object == nullptr)
        return "null";
    std::string type;
    IObjectScripting* scripting = GetIObjectScripting();
    // The class ID is tested first, so the scripting layer is asked only about MonoBehaviour
    // objects. One that it does not recognise as a script behaviour is named by its engine class.
    if (scripting != nullptr && IsDerivedFrom(object->GetClassID(), kClassMonoBehaviour) &&
        scripting->IsScriptBehaviour(*object))
        type = scripting->GetScriptFullClassName(*object);
    else
        type = std::string("KovexEngine.") + object->GetClassName();
    return std::string(object->GetName()) + " (" + type + ")";
}

Behaviour* FindMainCamera()
{
    Kovex::ActiveListLink* head = Kovex::GameObject::GetTaggedActiveList();
    if (head == nullptr)
        return nullptr;
    // The list is circular and its head only marks the end, so an empty list stops at once.
    for (Kovex::ActiveListLink* link = head->next; link != head; link = link->next)
    {
        Kovex::GameObject* gameObject = link->owner;
        if (gameObject == nullptr || gameObject->GetTag() != kMainCameraTag)
            continue;
        Behaviour* camera = dynamic_cast<Behaviour*>(gameObject->QueryComponentExactClassID(kClassCamera));
        // A disabled camera does not end the search; a later tagged object can still supply one.
        if (camera != nullptr && camera->GetEnabled())
            return camera;
    }
    return nullptr;
}

std::string GetSceneHierarchyPath(Object* object)
{
    Kovex::GameObject* gameObject = GameObjectOf(object);
    if (gameObject == nullptr)
        return std::string();
    const Transform* transform = dynamic_cast<const Transform*>(gameObject->GetTransform());
    std::string path;
    // The walk goes from leaf to root, so each name is put in front: "Hand", then "Arm/Hand", then
    // "Body/Arm/Hand".
    for (const Transform* up = transform; up != nullptr; up = up->GetParent())
    {
        // A Transform without a GameObject adds an empty name but keeps its separator.
        const char* name = up->GetGameObjectPtr() != nullptr ? up->GetGameObject().GetName() : "";
        path = up == transform ? std::string(name) : std::string(name) + "/" + path;
    }
    return path;
}

std::string FormatSceneHierarchyPath(Object* object)
{
    const std::string path = GetSceneHierarchyPath(object);
    if (path.empty())
        return path;
    return "Scene hierarchy path \"" + path + "\"";
}

Kovex::Component* FindComponentExactInParents(Kovex::GameObject& gameObject, int classID)
{
    for (const Transform* up = dynamic_cast<const Transform*>(gameObject.GetTransform()); up != nullptr;
         up = up->GetParent())
    {
        // A Transform without a GameObject is passed over, and the search goes on with its parent.
        Kovex::GameObject* owner = up->GetGameObjectPtr();
        if (owner == nullptr)
            continue;
        if (Kovex::Component* found = owner->QueryComponentExactClassID(classID))
            return found;
    }
    return nullptr;
}

Kovex::Component* QueryComponentOfClassOrScript(Kovex::GameObject& gameObject, int classID, MonoScript* script)
{
    // Every script behaviour shares this one class ID, so the ID alone cannot tell scripts apart.
    if (classID != kClassMonoBehaviour)
        return gameObject.QueryComponentDerivedFrom(classID);
    IObjectScripting* scripting = GetIObjectScripting();
    if (script == nullptr || scripting == nullptr)
        return nullptr;
    return scripting->FindBehaviourOfScript(gameObject, *script);
}

void ResetAndAwake(Object& object)
{
    object.Reset();
    object.ResetToContextDefaults();
    object.AwakeAfterLoad(0);
}
