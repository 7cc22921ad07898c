// A first level written by the engine's data writer whose game objects carry
// script behaviours with stored fields (a float, a string, an int, a
// Vector3 and a reference to the object's own Transform), set on the
// behaviours' instances before the file is written. The player boots from
// the folder with the engine's real assembly: the fields load into the
// script class, and its Start uses them through the engine's objects.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ObjectScriptingBridge.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Behaviour.h"
#include "scripts/engine/Component.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/engine/KovexEngineAssembly.h"
#include "scripts/engine/Transform.h"
#include "tests/Runtime/Player/Loop/PlayerLoopTestSupport.h"

namespace KovexEngine
{
namespace
{
struct StoredScene : MonoBehaviour
{
    float speed;
    ZarvikString* label;
    int32_t count;
    Vector3 offset;
    Transform* anchor;
    static inline ZarvikClass* zarvik_class;
};

// What each behaviour's Start saw, by the label it loaded.
struct Seen
{
    float speed = 0;
    int32_t count = 0;
    Vector3 offset{};
    bool anchorIsOwnTransform = false;
    int32_t behavioursFound = 0;
    ::MonoBehaviour* native = nullptr;
};
std::map<std::string, Seen>& SeenByLabel()
{
    static std::map<std::string, Seen> seen;
    return seen;
}

std::string UTF8(ZarvikString* text)
{
    return text != nullptr ? std::string(ScriptingStringToUTF8(text).c_str()) : std::string("<null>");
}

void StoredScene_ctor(StoredScene*, const ZarvikMethod*) {}

// Start moves the transform to offset * count, names the game object after
// the label, and counts the scene's behaviours of its class.
void StoredScene_Start(StoredScene* self, const ZarvikMethod*)
{
    Seen& seen = SeenByLabel()[UTF8(self->label)];
    seen.speed = self->speed;
    seen.count = self->count;
    seen.offset = self->offset;
    Transform* own = Component_get_transform(self, nullptr);
    seen.anchorIsOwnTransform = self->anchor != nullptr && Object_op_Equality(nullptr, self->anchor, own, nullptr);
    const float n = static_cast<float>(self->count);
    Transform_set_position(own, {self->offset.x * n, self->offset.y * n, self->offset.z * n}, nullptr);
    Object_set_name(Component_get_gameObject(self, nullptr), self->label, nullptr);
    ZarvikArray* found = Object_FindObjectsOfType(nullptr, TypeOf(StoredScene::zarvik_class), nullptr);
    seen.behavioursFound = static_cast<int32_t>(zarvik_array_length32(found));
    seen.native = static_cast<::MonoBehaviour*>(ScriptingWrapperGetCachedPtr(reinterpret_cast<ZarvikObject*>(self)));
}

void RegisterSceneScripts()
{
    ZarvikImage* image = zarvik::register_image("Assembly-CSharp.dll");
    zarvik::ClassDef<StoredScene>(image, "Game", "StoredScene", MonoBehaviour::zarvik_class)
        .field("speed", &StoredScene::speed)
        .field("label", &StoredScene::label)
        .field("count", &StoredScene::count)
        .field("offset", &StoredScene::offset)
        .field("anchor", &StoredScene::anchor)
        .method<&StoredScene_ctor>(".ctor")
        .method<&StoredScene_Start>("Start")
        .done();
}

// Sets the stored fields on the instance the writer bound.
std::function<void(::MonoBehaviour&)> Fields(float speed, const char* label, int32_t count, Vector3 offset)
{
    return [=](::MonoBehaviour& behaviour)
    {
        auto* instance = reinterpret_cast<StoredScene*>(behaviour.GetInstance());
        instance->speed = speed;
        instance->label = zarvik_string_new(label);
        instance->count = count;
        instance->offset = offset;
        instance->anchor =
            reinterpret_cast<Transform*>(GetOrCreateScriptingWrapper(behaviour.GetGameObject().GetTransform()));
    };
}

class StoredFieldSceneTest : public BootedPlayerTest
{
protected:
    // The data is written with the runtime already knowing the classes, so
    // the writer binds the behaviours and writes their fields.
    void Describe(EngineDataDescription& description) override
    {
        static const bool registered = []
        {
            RegisterKovexEngineAssembly();
            RegisterSceneScripts();
            return true;
        }();
        (void)registered;
        if (!zarvik_is_initialized())
        {
            const char* argv[] = {""};
            ASSERT_TRUE(InitializeZarvik("", "", 1, argv));
        }
        PublishObjectScripting();
        MonoManager* manager = GetMonoManagerPtr();
        if (manager == nullptr)
            manager = static_cast<MonoManager*>(
                ::Object::Produce(kClassMonoManager, 0, MemLabel::BaseObject, kCreateObjectDefault));
        std::vector<EngineString>& names = manager->GetAssemblyNames();
        names.clear();
        names.push_back(EngineString("KovexEngine.dll"));
        names.push_back(EngineString("Assembly-CSharp.dll"));
        manager->AwakeFromLoad(0);

        description.scriptAssemblies = {"KovexEngine.dll", "Assembly-CSharp.dll"};
        description.firstLevelScripts = {
            {"First", "Game", "StoredScene", "Assembly-CSharp.dll", Fields(2.5f, "alpha", 3, {1.0f, 2.0f, -0.5f})},
            {"Second", "Game", "StoredScene", "Assembly-CSharp.dll", Fields(-1.0f, "beta", 0, {0.0f, 0.0f, 7.0f})},
        };
        SeenByLabel().clear();
    }
};

TEST_F(StoredFieldSceneTest, StoredFieldsLoadAndTheScriptsUseThemThroughTheEngineObjects)
{
    PlayerLoop(false, true, nullptr);
    const std::map<std::string, Seen>& seen = SeenByLabel();
    ASSERT_EQ(seen.size(), 2u) << "both behaviours started, each with its own label";
    struct Case
    {
        const char* label;
        const char* gameObject;
        float speed;
        int32_t count;
        Vector3 offset;
        Vector3 position; // offset * count, worked by hand
    };
    const Case cases[] = {
        {"alpha", "First", 2.5f, 3, {1.0f, 2.0f, -0.5f}, {3.0f, 6.0f, -1.5f}},
        {"beta", "Second", -1.0f, 0, {0.0f, 0.0f, 7.0f}, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(seen.count(c.label), 1u) << c.label;
        const Seen& s = seen.at(c.label);
        EXPECT_EQ(s.speed, c.speed) << c.label;
        EXPECT_EQ(s.count, c.count) << c.label;
        EXPECT_TRUE(s.offset == c.offset) << c.label;
        EXPECT_TRUE(s.anchorIsOwnTransform) << c.label << ": the reference within the file loads as the object's own";
        EXPECT_EQ(s.behavioursFound, 2) << c.label;
        ASSERT_NE(s.native, nullptr);
        Kovex::GameObject& gameObject = s.native->GetGameObject();
        EXPECT_STREQ(gameObject.GetName(), c.label) << c.gameObject << " renamed by its script";
        const Vector3f position = static_cast<::Transform*>(gameObject.GetTransform())->GetPosition();
        EXPECT_EQ(position.x, c.position.x) << c.label;
        EXPECT_EQ(position.y, c.position.y) << c.label;
        EXPECT_EQ(position.z, c.position.z) << c.label;
    }
}
}
}
