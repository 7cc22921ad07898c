// Components from script code: the searches with their flags, the fast path
// of the generic getters, filling a list, adding and removing, game objects
// made with components, tags, and messages with and without receivers.
#include <gtest/gtest.h>

#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/TagManager.h"
#include "platform/zarvik/Registry.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"

namespace KovexEngine
{
namespace
{
// Root (Receiver) > Child (Receiver, DerivedReceiver) > Sleeper (inactive, Receiver).
class ComponentApiTest : public EngineScriptsTest
{
protected:
    void SetUp() override
    {
        EngineScriptsTest::SetUp();
        const ApiTestScripts& scripts = GetApiTestScripts();
        m_Root = MakeGameObject("Root");
        m_Child = MakeGameObject("Child");
        m_Sleeper = MakeGameObject("Sleeper");
        TransformOf(*m_Child)->SetParent(TransformOf(*m_Root));
        TransformOf(*m_Sleeper)->SetParent(TransformOf(*m_Child));
        AddScript(*m_Root, scripts.receiver);
        AddScript(*m_Child, scripts.receiver);
        AddScript(*m_Child, scripts.derivedReceiver);
        AddScript(*m_Sleeper, scripts.receiver);
        m_Sleeper->SetActive(false);
    }
    void TearDown() override
    {
        if (InstanceIDToObject(m_RootID) != nullptr)
            DestroyObjectImmediateChecked(m_Root, false);
        EngineScriptsTest::TearDown();
    }
    std::vector<std::string> NamesOf(ZarvikArray* components)
    {
        std::vector<std::string> names;
        for (int32_t i = 0; components != nullptr && i < zarvik_array_length32(components); ++i)
        {
            auto* component = zarvik::ArrayAt<Component*>(components, i);
            names.push_back(FromText(Object_get_name(component, nullptr)) + ":" + component->klass->name);
        }
        return names;
    }

    Kovex::GameObject* m_Root = nullptr;
    Kovex::GameObject* m_Child = nullptr;
    Kovex::GameObject* m_Sleeper = nullptr;
    int32_t m_RootID = 0;
};

using Names = std::vector<std::string>;

// One search: what it is, the array it found and the names expected in it.
struct SearchCase
{
    const char* what;
    ZarvikArray* found;
    Names expected;
};

TEST_F(ComponentApiTest, SearchesFollowTheirFlags)
{
    m_RootID = m_Root->GetInstanceID();
    GameObject* root = Wrap(m_Root);
    GameObject* child = Wrap(m_Child);
    ZarvikObject* receiver = TypeOf(GetApiTestScripts().receiver);
    ZarvikObject* derived = TypeOf(GetApiTestScripts().derivedReceiver);
    const SearchCase cases[] = {
        {"in children, active only",
         GameObject_GetComponentsInChildren(root, receiver, false, nullptr),
         {"Root:Receiver", "Child:Receiver", "Child:DerivedReceiver"}},
        {"in children, inactive too",
         GameObject_GetComponentsInChildren(root, receiver, true, nullptr),
         {"Root:Receiver", "Child:Receiver", "Child:DerivedReceiver", "Sleeper:Receiver"}},
        {"derived class only",
         GameObject_GetComponentsInChildren(root, derived, true, nullptr),
         {"Child:DerivedReceiver"}},
        {"in parents",
         GameObject_GetComponentsInParent(child, receiver, false, nullptr),
         {"Child:Receiver", "Child:DerivedReceiver", "Root:Receiver"}},
        {"the game object alone",
         GameObject_GetComponents(child, receiver, nullptr),
         {"Child:Receiver", "Child:DerivedReceiver"}},
        {"engine class",
         GameObject_GetComponentsInChildren(root, TypeOf<Transform>(), false, nullptr),
         {"Root:Transform", "Child:Transform"}},
        {"typed result",
         GameObject_GetComponentsInChildrenT<Transform>(root, true),
         {"Root:Transform", "Child:Transform", "Sleeper:Transform"}},
        {"from a component",
         Component_GetComponentsInChildren(GameObject_get_transform(child, nullptr), receiver, false, nullptr),
         {"Child:Receiver", "Child:DerivedReceiver"}},
    };
    for (const SearchCase& c : cases)
        EXPECT_EQ(NamesOf(c.found), c.expected) << c.what;
    // Untyped results are arrays of Component, typed ones of T.
    EXPECT_EQ(cases[0].found->header.klass->element_class, Component::zarvik_class);
    EXPECT_EQ(cases[6].found->header.klass->element_class, Transform::zarvik_class);

    Component* first = GameObject_GetComponentInChildren(root, derived, false, nullptr);
    EXPECT_EQ(NamesOf(nullptr), Names{});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(FromText(Object_get_name(first, nullptr)), "Child");
    EXPECT_NE(GameObject_GetComponentInChildren(Wrap(m_Sleeper), receiver, false, nullptr), nullptr)
        << "the searched object itself is searched, active or not";
    EXPECT_EQ(GameObject_GetComponentInParent(child, TypeOf<RectTransform>(), nullptr), nullptr);
    EXPECT_EQ(ManagedExceptionRaisedBy([root] { GameObject_GetComponent(root, nullptr, nullptr); }),
              "ArgumentException: Type cannot be null.");
}

// A component's typed searches are its game object's, with inactive
// children left out unless asked for; a component of no game object raises.
TEST_F(ComponentApiTest, AComponentsTypedSearchesAskItsGameObject)
{
    m_RootID = m_Root->GetInstanceID();
    Transform* rootTransform = GameObject_get_transform(Wrap(m_Root), nullptr);
    Transform* childTransform = GameObject_get_transform(Wrap(m_Child), nullptr);
    const SearchCase cases[] = {
        {"in children, active only",
         Component_GetComponentsInChildrenT<Transform>(rootTransform),
         {"Root:Transform", "Child:Transform"}},
        {"in children, inactive too",
         Component_GetComponentsInChildrenT<Transform>(rootTransform, true),
         {"Root:Transform", "Child:Transform", "Sleeper:Transform"}},
        {"in parents",
         Component_GetComponentsInParentT<Transform>(childTransform),
         {"Child:Transform", "Root:Transform"}},
        {"the game object alone", Component_GetComponentsT<Transform>(childTransform), {"Child:Transform"}},
    };
    for (const SearchCase& c : cases)
    {
        EXPECT_EQ(NamesOf(c.found), c.expected) << c.what;
        ASSERT_NE(c.found, nullptr) << c.what;
        EXPECT_EQ(c.found->header.klass->element_class, Transform::zarvik_class) << c.what << ": typed";
    }
    Transform* found = Component_GetComponentInChildrenT<Transform>(rootTransform);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(FromText(Object_get_name(found, nullptr)), "Root");
    EXPECT_EQ(Component_GetComponentInChildrenT<RectTransform>(rootTransform, true), nullptr);
    EXPECT_EQ(ManagedExceptionRaisedBy([] { Component_GetComponentsInChildrenT<Transform>(nullptr); }),
              "NullReferenceException: ");
}

// A component's searches given a type alone leave inactive children out;
// the overloads with true take them in.
TEST_F(ComponentApiTest, AComponentsSearchesOfATypeAloneLeaveInactiveChildrenOut)
{
    m_RootID = m_Root->GetInstanceID();
    Transform* rootTransform = GameObject_get_transform(Wrap(m_Root), nullptr);
    Transform* childTransform = GameObject_get_transform(Wrap(m_Child), nullptr);
    ZarvikObject* transformType = TypeOf<Transform>();
    const SearchCase cases[] = {
        {"in children",
         Component_GetComponentsInChildrenActive(rootTransform, transformType, nullptr),
         {"Root:Transform", "Child:Transform"}},
        {"in children, inactive too",
         Component_GetComponentsInChildren(rootTransform, transformType, true, nullptr),
         {"Root:Transform", "Child:Transform", "Sleeper:Transform"}},
        {"in parents",
         Component_GetComponentsInParentActive(childTransform, transformType, nullptr),
         {"Child:Transform", "Root:Transform"}},
    };
    for (const SearchCase& c : cases)
        EXPECT_EQ(NamesOf(c.found), c.expected) << c.what;
    ZarvikObject* receiver = TypeOf(GetApiTestScripts().receiver);
    Component* first = Component_GetComponentInChildrenActive(rootTransform, receiver, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(FromText(Object_get_name(first, nullptr)), "Root");
}

// Below an inactive object, a child whose own flag is set is entered; one
// whose own flag is clear is not, nor anything below it.
TEST_F(ComponentApiTest, ChildrenAreEnteredByTheirOwnActiveFlag)
{
    m_RootID = m_Root->GetInstanceID();
    Kovex::GameObject* awake = MakeGameObject("Awake");
    Kovex::GameObject* below = MakeGameObject("Below");
    TransformOf(*awake)->SetParent(TransformOf(*m_Sleeper));
    TransformOf(*below)->SetParent(TransformOf(*awake));
    ZarvikObject* receiver = TypeOf(GetApiTestScripts().receiver);
    AddScript(*awake, GetApiTestScripts().receiver);
    AddScript(*below, GetApiTestScripts().receiver);
    EXPECT_EQ(NamesOf(GameObject_GetComponentsInChildren(Wrap(m_Sleeper), receiver, false, nullptr)),
              (Names{"Sleeper:Receiver", "Awake:Receiver", "Below:Receiver"}));
    EXPECT_EQ(NamesOf(GameObject_GetComponentsInChildren(Wrap(m_Child), receiver, false, nullptr)),
              (Names{"Child:Receiver", "Child:DerivedReceiver"}))
        << "the sleeper's own flag is clear: it and all below it are left out";
    EXPECT_EQ(NamesOf(GameObject_GetComponentsInParent(Wrap(below), receiver, false, nullptr)),
              (Names{"Child:Receiver", "Child:DerivedReceiver", "Root:Receiver"}))
        << "upwards, objects inactive in the hierarchy add nothing but their parents are visited";
}

// By name: an engine component class, or the class of a behaviour with that
// script name; the first behaviour of that class or a derived one answers.
TEST_F(ComponentApiTest, ComponentByNameMatchesDerivedScriptClasses)
{
    m_RootID = m_Root->GetInstanceID();
    Kovex::GameObject* mixed = MakeGameObject("Mixed");
    TransformOf(*mixed)->SetParent(TransformOf(*m_Root));
    AddScript(*mixed, GetApiTestScripts().derivedReceiver);
    AddScript(*mixed, GetApiTestScripts().receiver);
    Transform* transform = GameObject_get_transform(Wrap(mixed), nullptr);
    struct Case
    {
        const char* name;
        std::string found; // the answer's class, or "none"
    };
    const Case cases[] = {
        {"Receiver", "DerivedReceiver"},
        {"DerivedReceiver", "DerivedReceiver"},
        {"Transform", "Transform"},
        {"Camera", "none"},
        {"Nobody", "none"},
        {"", "none"},
    };
    for (const Case& c : cases)
    {
        Component* found = Component_GetComponentByName(transform, Text(c.name), nullptr);
        EXPECT_EQ(found != nullptr ? std::string(found->klass->name) : "none", c.found) << c.name;
    }
}

TEST_F(ComponentApiTest, FastPathFindsOrWritesNull)
{
    m_RootID = m_Root->GetInstanceID();
    GameObject* root = Wrap(m_Root);
    Transform* transform = GameObject_GetComponentT<Transform>(root);
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(transform->m_CachedPtr, TransformOf(*m_Root));
    EXPECT_EQ(GameObject_GetComponentT<RectTransform>(root), nullptr) << "none: null, nothing raised";
    EXPECT_EQ(Component_GetComponentT<Transform>(transform), transform);
    // A script class takes the search path.
    struct
    {
        ZarvikObject* result;
        void* extra;
    } cell = {reinterpret_cast<ZarvikObject*>(root), nullptr};
    GameObject_GetComponentFastPath(root, TypeOf(GetApiTestScripts().receiver), &cell.extra);
    ASSERT_NE(cell.result, nullptr);
    EXPECT_EQ(cell.result->klass, GetApiTestScripts().receiver);

    // A destroyed receiver: null is written before the exception.
    Kovex::GameObject* gone = MakeGameObject("Gone");
    GameObject* goneWrapper = Wrap(gone);
    DestroyObjectImmediateChecked(gone, false);
    cell.result = reinterpret_cast<ZarvikObject*>(root);
    EXPECT_EQ(ManagedExceptionRaisedBy(
                  [&] { GameObject_GetComponentFastPath(goneWrapper, TypeOf<Transform>(), &cell.extra); }),
              "NullReferenceException: ");
    EXPECT_EQ(cell.result, nullptr);
    EXPECT_EQ(ManagedExceptionRaisedBy([] { GameObject_GetComponentT<Transform>(nullptr); }),
              "NullReferenceException: ");
}

TEST_F(ComponentApiTest, ListsAreReusedAndFilled)
{
    m_RootID = m_Root->GetInstanceID();
    GameObject* child = Wrap(m_Child);
    auto* list = reinterpret_cast<ManagedList*>(zarvik_object_new(GetApiTestScripts().list));
    list->items = zarvik_array_new(Component::zarvik_class, 4);
    zarvik::ArrayStore(list->items, 3, reinterpret_cast<ZarvikObject*>(GameObject_get_transform(child, nullptr)));
    ZarvikArray* kept = list->items;
    GameObject_GetComponentsT<MonoBehaviour>(child, list);
    EXPECT_EQ(list->items, kept) << "a large enough array is kept";
    EXPECT_EQ(list->size, 2);
    EXPECT_EQ(list->version, 1);
    EXPECT_EQ(zarvik::ArrayAt<ZarvikObject*>(list->items, 2), nullptr);
    EXPECT_EQ(zarvik::ArrayAt<ZarvikObject*>(list->items, 3), nullptr) << "beyond the count: null";
    GameObject_GetComponentsInChildrenT<Transform>(Wrap(m_Root), true, list);
    EXPECT_EQ(list->size, 3);
    ZarvikArray* first = GameObject_GetComponents(child, TypeOf<Transform>(), nullptr);
    EXPECT_NE(GameObject_GetComponents(child, TypeOf<Transform>(), nullptr), first) << "a new array each time";
    list->items = nullptr;
    list->size = 0;
    Component_GetComponentsT<Transform>(GameObject_get_transform(child, nullptr), list);
    ASSERT_NE(list->items, nullptr);
    EXPECT_EQ(zarvik_array_length32(list->items), 1) << "grown to exactly the matches";
}

TEST_F(ComponentApiTest, AddingAndRemovingComponents)
{
    m_RootID = m_Root->GetInstanceID();
    ZarvikArray* types = zarvik_array_new(zarvik::corlib().type, 2);
    zarvik::ArrayStore(types, 0, TypeOf(GetApiTestScripts().derivedReceiver));
    zarvik::ArrayStore(types, 1, TypeOf(GetApiTestScripts().receiver));
    auto* made = reinterpret_cast<GameObject*>(zarvik_object_new(GameObject::zarvik_class));
    GameObject_ctor_with_components(made, Text("Made"), types, nullptr);
    EXPECT_EQ(NamesOf(GameObject_GetComponents(made, TypeOf<Component>(), nullptr)),
              (Names{"Made:Transform", "Made:DerivedReceiver", "Made:Receiver"}))
        << "the components in the given order, after the Transform";

    auto* unnamed = reinterpret_cast<GameObject*>(zarvik_object_new(GameObject::zarvik_class));
    GameObject_ctor_unnamed(unnamed, nullptr);
    EXPECT_EQ(FromText(Object_get_name(unnamed, nullptr)), "New Game Object");
    EXPECT_EQ(zarvik_array_length32(GameObject_GetComponents(unnamed, TypeOf<Component>(), nullptr)), 1);
    auto* failing = reinterpret_cast<GameObject*>(zarvik_object_new(GameObject::zarvik_class));
    EXPECT_EQ(ManagedExceptionRaisedBy([failing]
                                       { GameObject_ctor_with_components(failing, Text("Half"), nullptr, nullptr); }),
              "NullReferenceException: ");
    EXPECT_NE(failing->m_CachedPtr, nullptr) << "the game object exists before the null array is read";

    // AddComponent<T> hands back the new component as a T; removing it
    // leaves a wrapper equal to null.
    Component* receiver = GameObject_AddComponent(unnamed, TypeOf(GetApiTestScripts().receiver), nullptr);
    ASSERT_NE(receiver, nullptr);
    EXPECT_EQ(GameObject_GetComponent(unnamed, TypeOf(GetApiTestScripts().receiver), nullptr), receiver);
    Object_DestroyImmediateNoAssets(nullptr, receiver, nullptr);
    EXPECT_TRUE(Object_op_Equality(nullptr, receiver, nullptr, nullptr));
    EXPECT_EQ(GameObject_GetComponent(unnamed, TypeOf(GetApiTestScripts().receiver), nullptr), nullptr);
    for (GameObject* gameObject : {made, unnamed, failing})
        Object_DestroyImmediateNoAssets(nullptr, gameObject, nullptr);
}

TEST_F(ComponentApiTest, MessagesReachTheirReceiversOnly)
{
    m_RootID = m_Root->GetInstanceID();
    GameObject* root = Wrap(m_Root);
    Component* childTransform = GameObject_get_transform(Wrap(m_Child), nullptr);
    ZarvikObject* argument = reinterpret_cast<ZarvikObject*>(Text("x"));
    struct Case
    {
        const char* what;
        std::function<void()> send;
        std::vector<std::string> trace;
    };
    const Case cases[] = {
        {"to a game object with a receiver",
         [&] { GameObject_SendMessage(root, Text("OnHit"), argument, 0, nullptr); },
         {"Root.OnHit(x)"}},
        {"without receivers, whatever the options",
         [&] { GameObject_SendMessage(root, Text("Missing"), nullptr, 0, nullptr); },
         {}},
        {"to every script of the component's object",
         [&] { Component_SendMessage(childTransform, Text("Ping"), nullptr, 1, nullptr); },
         {"Child.Ping", "Child.Ping"}},
        {"upwards from the child",
         [&] { Component_SendMessageUpwards(childTransform, Text("OnHit"), argument, 0, nullptr); },
         {"Child.OnHit(x)", "Child.OnHit(x)", "Root.OnHit(x)"}},
        {"broadcast skips the inactive object",
         [&]
         { Component_BroadcastMessage(GameObject_get_transform(root, nullptr), Text("Ping"), nullptr, 0, nullptr); },
         {"Root.Ping", "Child.Ping", "Child.Ping"}},
        {"to an inactive object: none",
         [&] { GameObject_SendMessage(Wrap(m_Sleeper), Text("Ping"), nullptr, 1, nullptr); },
         {}},
    };
    for (const Case& c : cases)
    {
        ApiTrace().clear();
        LogCapture capture;
        c.send();
        EXPECT_EQ(ApiTrace(), c.trace) << c.what;
        EXPECT_TRUE(capture.Empty()) << c.what << ": a missing receiver is not reported";
    }
    // A receiver that destroys its object ends the message there.
    ApiTrace().clear();
    Component_SendMessage(childTransform, Text("Vanish"), nullptr, 0, nullptr);
    EXPECT_EQ(ApiTrace(), (std::vector<std::string>{"Child.Vanish"}));
    EXPECT_TRUE(Object_op_Equality(nullptr, childTransform, nullptr, nullptr));
}

TEST_F(ComponentApiTest, TagsAreNamedThroughTheTagManager)
{
    m_RootID = m_Root->GetInstanceID();
    TagManager* made = nullptr;
    if (GetTagManager() == nullptr)
    {
        made = MakeObject<TagManager>();
        made->Reset();
        SetGlobalManager(kTagManager, made);
    }
    GameObject* root = Wrap(m_Root);
    Component* transform = GameObject_get_transform(root, nullptr);
    EXPECT_EQ(FromText(GameObject_get_tag(root, nullptr)), "Untagged") << "a new game object's tag";
    GameObject_set_tag(root, Text("Player"), nullptr);
    EXPECT_EQ(FromText(Component_get_tag(transform, nullptr)), "Player") << "a component reads its game object's";
    struct Case
    {
        const char* tag;
        bool same;
    };
    for (const Case& c : {Case{"Player", true}, Case{"Untagged", false}, Case{"MainCamera", false}})
        EXPECT_EQ(Component_CompareTag(transform, Text(c.tag), nullptr), c.same) << c.tag;
    Component_set_tag(transform, Text("Respawn"), nullptr);
    EXPECT_EQ(FromText(GameObject_get_tag(root, nullptr)), "Respawn");
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { GameObject_set_tag(root, Text("Nope"), nullptr); }),
              "KovexException: Tag: Nope is not defined.");
    EXPECT_EQ(FromText(GameObject_get_tag(root, nullptr)), "Respawn") << "an undefined tag changes nothing";
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { Component_CompareTag(transform, nullptr, nullptr); }),
              "NullReferenceException: Tag: tag name is null.");
    if (made != nullptr)
    {
        SetGlobalManager(kTagManager, nullptr);
        DestroySingleObject(made);
    }
}
}
}
