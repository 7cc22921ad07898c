// The rules scripts add to adding components: a RequireComponent script
// brings what it requires first (engine classes, and scripts the player
// has), a DisallowMultipleComponent script is refused a second time, and a
// script is added by its class name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"

namespace
{
class AddComponentRulesTest : public EngineScriptsTest
{
protected:
    void TearDown() override
    {
        for (int32_t id : m_Made)
            if (Object* object = InstanceIDToObject(id))
            {
                if (auto* gameObject = dynamic_cast<Kovex::GameObject*>(object))
                    DestroyObjectImmediateChecked(gameObject, false);
                else
                    DestroySingleObject(object);
            }
        EngineScriptsTest::TearDown();
    }

    Kovex::GameObject* Made(Kovex::GameObject* gameObject)
    {
        m_Made.push_back(gameObject->GetInstanceID());
        return gameObject;
    }

    // The player's script of the class, as a loaded level registers it.
    void RegisterScript(ZarvikClass* klass)
    {
        MonoScript* script = MonoScript::CreateForClass(klass);
        script->SetName(zarvik_class_get_name(klass));
        m_Made.push_back(script->GetInstanceID());
        RegisterMonoScript(GetScriptingManager().GetScripts(), script);
    }

    // Adding a behaviour of a class the player has no script for makes and
    // registers one; this forgets those of the class that earlier tests made.
    static void ForgetScripts(ZarvikClass* klass)
    {
        MonoScriptSet& scripts = GetScriptingManager().GetScripts();
        while (MonoScript* script = FindMonoScriptForClass(scripts, klass))
            scripts.erase(PPtr<MonoScript>(script));
    }

    // Each component as its class, a script behaviour as its script's class.
    static std::vector<std::string> ComponentNames(Kovex::GameObject& gameObject)
    {
        std::vector<std::string> names;
        const dynamic_array<Kovex::ComponentPair>& components = gameObject.GetComponentContainer();
        for (size_t i = 0; i < components.size(); ++i)
        {
            auto* behaviour = dynamic_cast<MonoBehaviour*>(components[i].component);
            names.push_back(behaviour != nullptr ? behaviour->GetScriptClassName()
                                                 : Object::ClassIDToString(components[i].classID));
        }
        return names;
    }

    std::vector<std::string> Messages() const
    {
        std::vector<std::string> messages;
        for (const ApiLogEntry& entry : Entries())
            messages.push_back(entry.message);
        return messages;
    }

    std::vector<int32_t> m_Made;
};

using Names = std::vector<std::string>;

TEST_F(AddComponentRulesTest, RequiredComponentsAreAddedFirst)
{
    const ApiTestScripts& s = GetApiTestScripts();
    RegisterScript(s.receiver);
    // RequiredChild requires Transform and RectTransform, its base Required
    // the Receiver script: the rect replaces the Transform, the Receiver
    // comes before the behaviour that needs it.
    Kovex::GameObject* panel = Made(MakeGameObject("Panel"));
    MonoBehaviour* added = AddScript(*panel, s.requiredChild);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(ComponentNames(*panel), (Names{"RectTransform", "Receiver", "RequiredChild"}));
    EXPECT_NE(panel->QueryComponentExactClassID(kClassRectTransform), nullptr);
    EXPECT_EQ(added->GetScriptClass(), s.requiredChild);

    // Requirements already met are not added again.
    Kovex::GameObject* second = Made(MakeGameObject("Second"));
    ASSERT_NE(AddScript(*second, s.receiver), nullptr);
    ASSERT_NE(AddScript(*second, s.required), nullptr);
    EXPECT_EQ(ComponentNames(*second), (Names{"Transform", "Receiver", "Required"}));
}

TEST_F(AddComponentRulesTest, RequiredScriptWithoutPlayerScriptIsSkipped)
{
    // No script of the Receiver class in the player: the requirement is
    // skipped silently, the behaviour still added.
    ForgetScripts(GetApiTestScripts().receiver);
    Kovex::GameObject* lone = Made(MakeGameObject("Lone"));
    ASSERT_NE(AddScript(*lone, GetApiTestScripts().required), nullptr);
    EXPECT_EQ(ComponentNames(*lone), (Names{"Transform", "Required"}));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(AddComponentRulesTest, SecondSingleInstanceScriptIsRefused)
{
    const ApiTestScripts& s = GetApiTestScripts();
    struct Case
    {
        const char* what;
        ZarvikClass* first;
        ZarvikClass* second;
        const char* message;
    };
    const Case cases[] = {
        {"the same class", s.single, s.single,
         "Can't add 'Single' to Solo because a 'Single' is already added to the game object!"},
        {"a subclass of the forbidding class", s.singleChild, s.single,
         "Can't add 'Single' to Solo because a 'SingleChild' is already added to the game object!\nA GameObject can "
         "only contain one 'Single' component."},
        {"a class below one that carries it", s.single, s.singleGrandchild,
         "Can't add 'SingleGrandchild' to Solo because a 'Single' is already added to the game object!"},
    };
    for (const Case& c : cases)
    {
        Kovex::GameObject* solo = Made(MakeGameObject("Solo"));
        ASSERT_NE(AddScript(*solo, c.first), nullptr) << c.what;
        const size_t before = Entries().size();
        EXPECT_EQ(AddScript(*solo, c.second), nullptr) << c.what;
        const std::vector<std::string> messages = Messages();
        ASSERT_EQ(messages.size(), before + 1) << c.what;
        EXPECT_EQ(messages.back(), c.message) << c.what;
        EXPECT_EQ(solo->GetComponentCount(), 2) << c.what << ": nothing added";
    }
    // A script without the attribute may come twice.
    Kovex::GameObject* many = Made(MakeGameObject("Many"));
    EXPECT_NE(AddScript(*many, s.receiver), nullptr);
    EXPECT_NE(AddScript(*many, s.receiver), nullptr);
    EXPECT_EQ(many->GetComponentCount(), 3);
}

TEST_F(AddComponentRulesTest, ScriptIsAddedByClassName)
{
    const ApiTestScripts& s = GetApiTestScripts();
    RegisterScript(s.receiver);
    Kovex::GameObject* named = Made(CreateGameObject("Named", {"Transform", "Receiver"}));
    EXPECT_EQ(ComponentNames(*named), (Names{"Transform", "Receiver"}));
    auto* behaviour = dynamic_cast<MonoBehaviour*>(&named->GetComponentAtIndex(1));
    ASSERT_NE(behaviour, nullptr);
    EXPECT_NE(behaviour->GetInstance(), nullptr) << "the script's managed object runs";

    // The script rules hold by name too.
    RegisterScript(s.single);
    std::string error;
    ASSERT_NE(AddComponentByClassName(*named, "Single", &error), nullptr) << error;
    EXPECT_EQ(AddComponentByClassName(*named, "Single", &error), nullptr);
    EXPECT_EQ(error, "Can't add 'Single' to Named because a 'Single' is already added to the game object!");
    EXPECT_EQ(AddComponentByClassName(*named, "NoSuchScript", &error), nullptr);
    EXPECT_EQ(error, "Can't add component because class 'NoSuchScript' doesn't exist!");
}
}
