// A first level with two planks, each resting across a narrow post whose
// top lies one unit right of the plank's middle. The script behaviour on
// one of them moves its body's centre of mass over the post as the level
// awakes (and sets its collision settings and tensor rotation, and has a
// flat inertia tensor refused); booted by the player, that plank stays
// balanced on its post through two seconds of frames while the other tips
// off its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Dynamics/Collider.h"
#include "Runtime/Physics/Dynamics/PhysicsRegistration.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Behaviour.h"
#include "scripts/engine/Physics.h"
#include "tests/Runtime/Player/Loop/PlayerLoopTestSupport.h"
#include "tests/scripts/engine/Scene/SceneScriptingSupport.h"

namespace KovexEngine
{
namespace
{
constexpr float kPostOffset = 1.0f;
constexpr float kPlankY = 1.1f;
// The data writer makes the level's bodies before the player starts.
const bool g_PhysicsClassesProvided = (RegisterPhysicsClasses(), true);

struct Balancer : MonoBehaviour
{
    static inline ZarvikClass* zarvik_class;
};

std::vector<std::string>& BalancerTrace()
{
    static std::vector<std::string> trace;
    return trace;
}

std::string Text(const Vector3& v)
{
    char text[64];
    std::snprintf(text, sizeof(text), "(%g, %g, %g)", v.x, v.y, v.z);
    return text;
}

void Balancer_ctor(Balancer*, const ZarvikMethod*) {}
void Balancer_Awake(Balancer* self, const ZarvikMethod*)
{
    Rigidbody* body = Component_GetComponentT<Rigidbody>(self);
    Rigidbody_set_centerOfMass(body, Vector3{kPostOffset, 0, 0}, nullptr);
    Rigidbody_set_collisionDetectionMode(body, 1, nullptr);
    Rigidbody_set_detectCollisions(body, true, nullptr);
    Rigidbody_set_inertiaTensorRotation(body, Quaternion{0, 0, 0, 1}, nullptr);
    const Vector3 tensor = Rigidbody_get_inertiaTensor(body, nullptr);
    Rigidbody_set_inertiaTensor(body, Vector3{0, 1, 1}, nullptr);
    const Vector3 kept = Rigidbody_get_inertiaTensor(body, nullptr);
    BalancerTrace().push_back("centre " + Text(Rigidbody_get_centerOfMass(body, nullptr)));
    BalancerTrace().push_back("mode " + std::to_string(Rigidbody_get_collisionDetectionMode(body, nullptr)) +
                              " detect " + std::to_string(Rigidbody_get_detectCollisions(body, nullptr)));
    BalancerTrace().push_back(std::string("flat tensor ") +
                              (kept.x == tensor.x && kept.y == tensor.y && kept.z == tensor.z ? "refused" : "taken"));
}

void RegisterBalancer()
{
    zarvik::ClassDef<Balancer>(zarvik::register_image("Assembly-CSharp.dll"), "Game", "Balancer",
                               MonoBehaviour::zarvik_class)
        .method<&Balancer_ctor>(".ctor")
        .method<&Balancer_Awake>("Awake")
        .done();
}

void Place(Kovex::GameObject& gameObject, const Vector3f& position, const Vector3f& size)
{
    dynamic_cast<::Transform*>(gameObject.GetTransform())->SetPosition(position);
    static_cast<::BoxCollider*>(gameObject.QueryComponentDerivedFrom(kClassBoxCollider))->SetSize(size);
}

// A post at depth z and the plank across it, balanced by the script or not.
void AddPlankOnPost(EngineDataDescription& description, const std::string& name, float z, bool balanced)
{
    EngineDataDescription::ScriptedObject post;
    post.name = name + " post";
    post.components = {"BoxCollider"};
    post.componentFields = [z](Kovex::GameObject& gameObject)
    { Place(gameObject, Vector3f(kPostOffset, 0.5f, z), Vector3f(0.2f, 1, 1)); };
    EngineDataDescription::ScriptedObject plank;
    plank.name = name;
    plank.components = {"Rigidbody", "BoxCollider"};
    if (balanced)
    {
        plank.nameSpace = "Game";
        plank.className = "Balancer";
        plank.assembly = "Assembly-CSharp.dll";
    }
    plank.componentFields = [z](Kovex::GameObject& gameObject)
    { Place(gameObject, Vector3f(0, kPlankY, z), Vector3f(4, 0.2f, 0.4f)); };
    description.firstLevelScripts.push_back(post);
    description.firstLevelScripts.push_back(plank);
}

class RigidbodySceneTest : public BootedPlayerTest
{
protected:
    void Describe(EngineDataDescription& description) override
    {
        PrepareScriptedFirstLevel(description, &RegisterBalancer);
        AddPlankOnPost(description, "Balanced", 0, true);
        AddPlankOnPost(description, "Left alone", 3, false);
        BalancerTrace().clear();
    }
    static ::Transform* Named(const char* name)
    {
        dynamic_array<::Object*> found(MemLabel::DynamicArray);
        ::Object::FindObjectsOfType(kClassGameObject, found);
        for (::Object* object : found)
            if (std::string(static_cast<Kovex::GameObject*>(object)->GetName()) == name)
                return dynamic_cast<::Transform*>(static_cast<Kovex::GameObject*>(object)->GetTransform());
        return nullptr;
    }
};

// The turn about z, in degrees.
float RollDegrees(const Quaternionf& q)
{
    return 2.0f * std::atan2(q.z, q.w) * 180.0f / 3.14159265f;
}

TEST_F(RigidbodySceneTest, APlankWhoseScriptMovedItsCentreOfMassOverThePostBalancesThere)
{
    EXPECT_EQ(BalancerTrace(),
              (std::vector<std::string>{"centre (1, 0, 0)", "mode 1 detect 1", "flat tensor refused"}));
    for (int frame = 0; frame < 120; ++frame)
    {
        m_Clock->advance(1.0 / 60.0);
        PlayerLoop(false, true, nullptr);
    }
    ::Transform* balanced = Named("Balanced");
    ::Transform* alone = Named("Left alone");
    ASSERT_NE(balanced, nullptr);
    ASSERT_NE(alone, nullptr);
    EXPECT_NEAR(balanced->GetPosition().y, kPlankY, 0.05f);
    EXPECT_NEAR(balanced->GetPosition().x, 0.0f, 0.05f);
    EXPECT_NEAR(RollDegrees(balanced->GetRotation()), 0.0f, 2.0f);
    // Its middle a unit left of the post, the other turns off it.
    EXPECT_GT(std::fabs(RollDegrees(alone->GetRotation())), 30.0f);
    EXPECT_LT(alone->GetPosition().y, kPlankY - 0.3f);
}
} // namespace
} // namespace KovexEngine
