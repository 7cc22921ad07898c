// Script objects from script code: CreateInstance by type and by class
// name, and the native half of one made with "new", which warns and binds
// that very instance. A created object is a MonoBehaviour engine object
// of no game object whose Awake has run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Object.h"
#include "scripts/engine/ScriptableObject.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"
#include "tests/support/Log/LogCapture.h"

namespace KovexEngine
{
namespace
{
// Native layout of a script class that adds no fields of its own. The static class pointer is read
// by the tests only after SetUpTestSuite has registered the class.
struct GameSettings : ScriptableObject
{
    static inline ZarvikClass* zarvik_class;
};

// Gets one entry per Awake call and is emptied in SetUp, so comparing it with a single "Awake"
// proves both that Awake ran and that it ran only once in that test.
std::vector<std::string> g_Awakened;
// Hands over to the base constructor, which is where an instance made with "new" gets its engine
// object. A derived constructor that skipped this call would leave the instance unbound.
void GameSettings_ctor(GameSettings* self, const ZarvikMethod*)
{
    ScriptableObject_ctor(self, nullptr);
}
void GameSettings_Awake(GameSettings*, const ZarvikMethod*)
{
    g_Awakened.push_back("Awake");
}

class ScriptableObjectApiTest : public EngineScriptsTest
{
protected:
    // Hides the base fixture's static function of the same name, so the base version has to be
    // called by hand, and first.
    static void SetUpTestSuite()
    {
        EngineScriptsTest::SetUpTestSuite();
        // The initializer of a local static runs once per process. The class is therefore
        // registered a single time even if the suite is set up again, as when gtest repeats its
        // tests.
        static const bool registered = []
        {
            zarvik::ClassDef<GameSettings>(zarvik::register_image("Assembly-CSharp.dll"), "Game", "GameSettings",
                                           ScriptableObject::zarvik_class)
                .method<&GameSettings_ctor>(".ctor")
                .method<&GameSettings_Awake>("Awake")
                .done();
            return true;
        }();
        (void)registered;
    }
    void SetUp() override
    {
        EngineScriptsTest::SetUp();
        g_Awakened.clear();
    }
    // Destroys the engine objects before the base fixture is torn down. An instance whose cached
    // pointer is null has nothing to destroy and is skipped.
    void TearDown() override
    {
        for (ScriptableObject* made : m_Made)
            if (auto* native = static_cast<::Object*>(ScriptingWrapperGetCachedPtr(made)))
                DestroyObjectImmediateChecked(native, false);
        EngineScriptsTest::TearDown();
    }

    // The engine object behind a script object, which must be a script
    // behaviour bound to the instance.
    ::MonoBehaviour* Native(ScriptableObject* instance)
    {
        // Recorded before the checks, so TearDown still destroys the object when one of them
        // fails.
        m_Made.push_back(instance);
        // The dynamic_cast gives null for an unbound instance as well as for an engine object of
        // another type, so one expectation covers both.
        auto* native = dynamic_cast<::MonoBehaviour*>(static_cast<::Object*>(ScriptingWrapperGetCachedPtr(instance)));
        EXPECT_NE(native, nullptr);
        if (native != nullptr)
        {
            // Checks the link from the engine side too: the cached pointer led here, and this
            // object must lead back to the same instance and carry the same id.
            EXPECT_EQ(native->GetInstance(), instance);
            EXPECT_EQ(native->GetInstanceID(), instance->m_InstanceID);
            EXPECT_EQ(native->GetGameObjectPtr(), nullptr);
        }
        return native;
    }
    std::vector<ScriptableObject*> m_Made;
};

ZarvikObject* TypeOfSettings()
{
    return zarvik_type_get_object(&GameSettings::zarvik_class->byval_arg);
}

TEST_F(ScriptableObjectApiTest, CreateInstanceByTypeMakesAnAwakenedScriptObject)
{
    ScriptableObject* made = ScriptableObject_CreateInstanceFromType(nullptr, TypeOfSettings(), nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->klass, GameSettings::zarvik_class);
    Native(made);
    // Compared before the next creation, which would add a second entry.
    EXPECT_EQ(g_Awakened, std::vector<std::string>{"Awake"});

    GameSettings* typed = ScriptableObject_CreateInstanceT<GameSettings>();
    ASSERT_NE(typed, nullptr);
    EXPECT_NE(typed, made) << "a new object every time";
    Native(typed);
    EXPECT_EQ(ScriptableObject_CreateInstanceFromType(nullptr, nullptr, nullptr), nullptr) << "no type, no object";
}

// A script object lives on no game object, yet it is a live object of its
// scene: the lookup by type finds it.
TEST_F(ScriptableObjectApiTest, FindObjectsOfTypeFindsACreatedInstance)
{
    ScriptableObject* made = ScriptableObject_CreateInstanceFromType(nullptr, TypeOfSettings(), nullptr);
    ASSERT_NE(made, nullptr);
    Native(made);
    ZarvikArray* found = Object_FindObjectsOfType(nullptr, TypeOfSettings(), nullptr);
    ASSERT_NE(found, nullptr);
    // Exactly one match also relies on earlier tests having cleaned up: a leftover GameSettings
    // object would be counted here. That is why each created instance goes through Native.
    ASSERT_EQ(zarvik_array_length32(found), 1);
    EXPECT_EQ(zarvik::ArrayAt<ScriptableObject*>(found, 0), made);
    EXPECT_EQ(Object_FindObjectOfType(nullptr, TypeOfSettings(), nullptr), made);
}

TEST_F(ScriptableObjectApiTest, AClassNameFindsItsScriptAndAnythingElseIsReportedAndGivesNull)
{
    ::MonoScript* settings = ::MonoScript::CreateForClass(GameSettings::zarvik_class);
    ::MonoScript* behaviour = ::MonoScript::CreateForClass(GetApiTestScripts().receiver);
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(behaviour, nullptr);
    ScriptableObject* made = ScriptableObject_CreateInstance(nullptr, Text("GameSettings"), nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->klass, GameSettings::zarvik_class);
    EXPECT_EQ(Native(made)->GetScript(), settings) << "bound through its script";
    EXPECT_EQ(g_Awakened, std::vector<std::string>{"Awake"});

    // This class has a script, so its name passes the lookup and is refused for its base class
    // instead, unlike the first case.
    const std::string receiver = zarvik_class_get_name(GetApiTestScripts().receiver);
    struct Case
    {
        std::string name;
        std::string logged;
    };
    const Case cases[] = {
        {"NoSuchSettings", "Instance of NoSuchSettings couldn't be created because there is no script with that name."},
        {receiver, "Instance of " + receiver +
                       " couldn't be created. The the script class needs to derive from ScriptableObject."},
    };
    for (const Case& c : cases)
    {
        // A fresh capture per case, so the comparison below demands exactly one message from this
        // call alone.
        LogCapture capture;
        EXPECT_EQ(ScriptableObject_CreateInstance(nullptr, Text(c.name.c_str()), nullptr), nullptr) << c.name;
        EXPECT_EQ(capture.Messages(), std::vector<std::string>{c.logged});
    }
    // TearDown only knows the instances in m_Made, so the test destroys its two scripts itself.
    DestroySingleObject(settings);
    DestroySingleObject(behaviour);
}

TEST_F(ScriptableObjectApiTest, NewBindsTheInstanceUnderConstructionAndWarns)
{
    // Does "new" in its two steps: allocation here, then the constructor called by hand, so the
    // log can be captured around the constructor alone.
    auto* instance = reinterpret_cast<GameSettings*>(zarvik_object_new(GameSettings::zarvik_class));
    {
        LogCapture capture;
        GameSettings_ctor(instance, nullptr);
        EXPECT_EQ(capture.Count("Game.GameSettings must be instantiated using the ScriptableObject.CreateInstance "
                                "method instead of new GameSettings."),
                  1u);
    }
    ::MonoBehaviour* native = Native(instance);
    EXPECT_EQ(g_Awakened, std::vector<std::string>{"Awake"});
    const int32_t id = instance->m_InstanceID;
    {
        LogCapture capture;
        // Runs the base constructor a second time on the instance that is already bound. The id
        // and engine object noted before must both be unchanged afterwards.
        ScriptableObject_ctor(instance, nullptr);
        EXPECT_TRUE(capture.Empty()) << "a bound instance is left alone";
    }
    EXPECT_EQ(instance->m_InstanceID, id);
    EXPECT_EQ(static_cast<::Object*>(ScriptingWrapperGetCachedPtr(instance)), static_cast<::Object*>(native));
}
}
}
