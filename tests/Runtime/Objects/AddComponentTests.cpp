/*
 * Exercises adding a component in two stages: a check that applies the rules on requirements,
 * conflicts, duplicates and abstract classes and fills a plan, and a creation step that produces
 * the components. Bare GameObjects, some with entries faked by class ID, give the rules a known
 * starting point, and results are compared by plan order, component count and exact error text. A
 * refusal by the check leaves the count unchanged, while a failure during creation can leave
 * requirements that were made before it.
 */
#include <gtest/gtest.h>

#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Lifecycle/ComponentRules.h"
#include "tests/Runtime/Objects/TransformTestSupport.h"

using Kovex::GameObject;

namespace
{
// Reduces a plan to its class IDs in plan order, so that a mismatch prints as a plain list of
// numbers.
std::vector<int> PlanClasses(const ComponentPlan& plan)
{
    std::vector<int> classes;
    for (size_t i = 0; i < plan.size(); ++i)
        classes.push_back(plan[i].classID);
    return classes;
}

// Stands in for a component of a class this runtime cannot produce yet:
// the rules read the class ID of the GameObject's entry.
void AppendEntryAs(GameObject& gameObject, int classID)
{
    TestComponent* component = MakeObject<TestComponent>();
    gameObject.AppendComponentEntry(component);
    // Only the entry's class ID changes; the object behind it is still a TestComponent, so a
    // lookup by entry can return a real pointer to compare.
    gameObject.GetComponentContainerInternal().back().classID = classID;
}

// The result has no components, not even a Transform, so a requirement for one really has to be
// planned or created.
GameObject* MakeBareGameObject(const char* name)
{
    GameObject* gameObject = MakeObject<GameObject>();
    gameObject->Reset();
    gameObject->SetName(name);
    return gameObject;
}
}

TEST(AddComponentRules, RulesHoldForDerivedClasses)
{
    EXPECT_EQ(GetRequiredComponentClasses(kClassMeshRenderer), std::vector<int>{kClassTransform});
    EXPECT_EQ(GetRequiredComponentClasses(kClassBoxCollider), std::vector<int>{kClassTransform});
    EXPECT_EQ(GetRequiredComponentClasses(kClassFlareLayer), std::vector<int>{kClassCamera});
    EXPECT_EQ(GetConflictingComponentClasses(kClassSpriteRenderer),
              (std::vector<int>{kClassMeshRenderer, kClassMeshFilter}));
    // The Collider2D conflict reaches MeshCollider as one kind of collider; the BoxCollider case
    // further down meets the same rule from the other side.
    EXPECT_EQ(GetConflictingComponentClasses(kClassMeshCollider), std::vector<int>{kClassCollider2D});
    // Allowing several is asked of the exact class here: BoxCollider says yes although Collider
    // says no.
    EXPECT_TRUE(ComponentAllowsMultiple(kClassBoxCollider));
    EXPECT_FALSE(ComponentAllowsMultiple(kClassCollider));
}

TEST(AddComponentRules, RequirementsArePlannedBeforeTheRequest)
{
    GameObject* gameObject = MakeBareGameObject("Lens");
    ComponentPlan addList(MemLabel::TempAlloc), pending(MemLabel::TempAlloc);
    std::string error;
    ASSERT_TRUE(AddComponentChecked(*gameObject, kClassFlareLayer, nullptr, addList, pending, &error)) << error;
    // FlareLayer needs Camera and Camera needs Transform. The add list is in creation order,
    // deepest requirement first, while pending keeps the order in which the classes were visited,
    // starting from the request.
    EXPECT_EQ(PlanClasses(addList), (std::vector<int>{kClassTransform, kClassCamera, kClassFlareLayer}));
    EXPECT_EQ(PlanClasses(pending), (std::vector<int>{kClassFlareLayer, kClassCamera, kClassTransform}));
    DestroyGameObject(gameObject);
}

TEST(AddComponentRules, AddComponentCreatesRequirementsInOrder)
{
    // Canvas needs a RectTransform; the canvas itself is not produced by this
    // runtime, which the creation step reports after the RectTransform exists.
    GameObject* gameObject = MakeBareGameObject("Canvas");
    std::string error;
    EXPECT_EQ(AddComponent(*gameObject, kClassCanvas, nullptr, &error), nullptr);
    EXPECT_EQ(error, "Can't add component because the component 'Canvas' can't be produced.");
    // The failed Canvas is not rolled back: the RectTransform made for it stays as the single
    // component.
    ASSERT_EQ(gameObject->GetComponentCount(), 1);
    EXPECT_EQ(gameObject->GetComponentClassIDAtIndex(0), kClassRectTransform);

    Kovex::Component* listener = AddComponent(*gameObject, kClassTestTransformListener, nullptr, &error);
    ASSERT_NE(listener, nullptr);
    // The listener lands at index 1, directly after the RectTransform, so no second transform was
    // created in between.
    EXPECT_EQ(&gameObject->GetComponentAtIndex(1), listener);
    DestroyGameObject(gameObject);
}

TEST(AddComponentRules, RefusalsGiveTheirMessages)
{
    GameObject* gameObject = MakeBareGameObject("Thing");
    // These three entries provoke the refusals below: MeshFilter blocks SpriteRenderer, Camera
    // blocks a second Camera, and BoxCollider blocks Collider2D.
    AppendEntryAs(*gameObject, kClassMeshFilter);
    AppendEntryAs(*gameObject, kClassCamera);
    AppendEntryAs(*gameObject, kClassBoxCollider);
    struct Case
    {
        int classID;
        const char* message;
    };
    for (const Case& test : {
             Case{kClassSpriteRenderer,
                  "Can't add component 'SpriteRenderer' to Thing because it conflicts with the existing 'MeshFilter' "
                  "derived component!"},
             Case{kClassCamera,
                  "Can't add component 'Camera' to Thing because such a component is already added to the game "
                  "object!"},
             Case{kClassRenderer,
                  "Cannot add component of type 'Renderer' because it is abstract. Add component of type that is "
                  "derived from 'Renderer' instead."},
             Case{kClassMesh, "Can't add component because 'Mesh' is not derived from Component."},
             Case{kClassCollider2D,
                  "Can't add component 'Collider2D' to Thing because it conflicts with the existing 'BoxCollider' "
                  "derived component!"},
         })
    {
        std::string error;
        const int before = gameObject->GetComponentCount();
        EXPECT_EQ(AddComponent(*gameObject, test.classID, nullptr, &error), nullptr);
        EXPECT_EQ(error, test.message);
        // The error pointer is optional; without it the same refusal must come back as a plain
        // null.
        EXPECT_EQ(AddComponent(*gameObject, test.classID, nullptr, nullptr), nullptr);
        // Still three entries after both attempts, so a refused request adds neither the component
        // nor anything it requires.
        EXPECT_EQ(gameObject->GetComponentCount(), before);
    }

    ComponentPlan addList(MemLabel::TempAlloc), pending(MemLabel::TempAlloc);
    // A BoxCollider is already present, yet the check accepts another because this class allows
    // several.
    EXPECT_TRUE(AddComponentChecked(*gameObject, kClassBoxCollider, nullptr, addList, pending, nullptr));
    DestroyGameObject(gameObject);
}

TEST(AddComponentRules, ConflictingComponentIsFirstInListOrder)
{
    GameObject* gameObject = MakeBareGameObject("Mixed");
    AppendEntryAs(*gameObject, kClassCamera);
    AppendEntryAs(*gameObject, kClassMeshFilter);   // 33
    AppendEntryAs(*gameObject, kClassMeshRenderer); // 23: first in the conflict set, second in the list
    AppendEntryAs(*gameObject, kClassBoxCollider);
    // Taken by list position: Camera is 0, MeshFilter 1, MeshRenderer 2 and BoxCollider 3.
    Kovex::Component* meshFilter = &gameObject->GetComponentAtIndex(1);
    Kovex::Component* boxCollider = &gameObject->GetComponentAtIndex(3);
    struct Case
    {
        int classID;
        Kovex::Component* expected;
    };
    // SpriteRenderer conflicts with the entries at 1 and 2, and the one at 1 wins. Camera gives
    // null although one is present, because a duplicate is a separate rule and not a conflict.
    for (const Case& test : {Case{kClassSpriteRenderer, meshFilter}, Case{kClassCollider2D, boxCollider},
                             Case{kClassRigidbody, nullptr}, Case{kClassCamera, nullptr}})
        EXPECT_EQ(gameObject->FindConflictingComponent(test.classID), test.expected) << "class " << test.classID;

    // The refusal names the same component: the first in list order, not
    // the lowest conflicting class.
    std::string error;
    EXPECT_EQ(AddComponent(*gameObject, kClassSpriteRenderer, nullptr, &error), nullptr);
    EXPECT_EQ(error, "Can't add component 'SpriteRenderer' to Mixed because it conflicts with the existing "
                     "'MeshFilter' derived component!");
    DestroyGameObject(gameObject);
}

TEST(AddComponentRules, AbstractRequirementListsConcreteClasses)
{
    GameObject* gameObject = MakeBareGameObject("Body");
    std::string error;
    // An abstract requirement cannot be created automatically, so the check fails and the message
    // offers the concrete classes to choose from.
    EXPECT_FALSE(CheckRequiredClassIsConcrete(*gameObject, kClassCollider, &error));
    EXPECT_EQ(error, "Adding component failed. Add required component of type 'MeshCollider' or 'BoxCollider' to the "
                     "game object 'Body' first.");
    EXPECT_TRUE(CheckRequiredClassIsConcrete(*gameObject, kClassTransform, &error));
    DestroyGameObject(gameObject);
}

TEST(AddComponentRules, SecondTransformIsRefusedByCheckAndCreation)
{
    GameObject* gameObject = CreateGameObject("Made", {"Transform", "KovexEngine.TestTransformListener"});
    ASSERT_EQ(gameObject->GetComponentCount(), 2);
    EXPECT_EQ(gameObject->GetComponentClassIDAtIndex(0), kClassTransform);
    EXPECT_TRUE(gameObject->IsActive());

    std::string error;
    EXPECT_EQ(AddComponent(*gameObject, kClassTransform, nullptr, &error), nullptr);
    EXPECT_EQ(error, "Can't add component 'Transform' to Made because such a component is already added to the game "
                     "object!");
    // This call skips the check and goes straight to creation, which has its own guard against a
    // second Transform; the different message shows which of the two refused.
    EXPECT_EQ(ProduceAndAddComponent(*gameObject, kClassTransform, nullptr, nullptr, &error), nullptr);
    EXPECT_EQ(error, "Can't add a Transform component because one is already added.");

    // An unknown name fails at the lookup, whereas Mesh is found by name and then refused by the
    // component rule.
    EXPECT_EQ(AddComponentByClassName(*gameObject, "NoSuchThing", &error), nullptr);
    EXPECT_EQ(error, "Can't add component because class 'NoSuchThing' doesn't exist!");
    EXPECT_EQ(AddComponentByClassName(*gameObject, "Mesh", &error), nullptr);
    EXPECT_EQ(error, "Can't add component because 'Mesh' is not derived from Component.");
    DestroyGameObject(gameObject);
}
