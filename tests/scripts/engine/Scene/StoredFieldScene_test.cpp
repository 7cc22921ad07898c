// A first level written by the engine's data writer whose game objects carry
// script behaviours with stored fields (a float, a string, an int, a
// Vector3 and a reference to the object's own Transform), set on the
// behaviours' instances before the file is written. The player boots from
// the folder with the engine's real assembly: the fields load into the
// script class, and its Start uses them through the engine's objects.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <ostream>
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
#include "tests/scripts/engine/Scene/SceneScriptingSupport.h"

namespace KovexEngine
{
namespace
{
// Sets fields on behaviours before a level is written and compares what their Start methods find
// after the player has loaded it. Fields, WeaponFields and BadgeFields build the callbacks that
// store the values, and the Start functions report into SeenByLabel or SeenByObject. One fixture
// loads two behaviours of a single class and also checks what their script did to the engine's
// objects; the other loads levels that mix three classes and compares one line of text per object.
// Both share the class registration and the two static maps, which PrepareSceneScripting empties
// before each level.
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
    // Stays false if the reference loads as null or as some other object's transform.
    bool anchorIsOwnTransform = false;
    // Counts the behaviour itself too, so a level with two of them should give 2 in both records.
    int32_t behavioursFound = 0;
    ::MonoBehaviour* native = nullptr;
};
// Keyed by the loaded label, so the key is itself part of the check: if the labels failed to load,
// both behaviours would share the key "<null>" and the test would find one record instead of two.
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
    // Creates the record on first use. A behaviour whose Start never ran therefore has no entry at
    // all, not one filled with defaults.
    Seen& seen = SeenByLabel()[UTF8(self->label)];
    seen.speed = self->speed;
    seen.count = self->count;
    seen.offset = self->offset;
    Transform* own = Component_get_transform(self, nullptr);
    // The null test comes first, so a reference that didn't load counts as a mismatch. The
    // comparison itself goes through the engine's equality operator and not through the wrapper
    // pointers.
    seen.anchorIsOwnTransform = self->anchor != nullptr && Object_op_Equality(nullptr, self->anchor, own, nullptr);
    const float n = static_cast<float>(self->count);
    // With offset (1, 2, -0.5) and count 3 the object lands on (3, 6, -1.5). A count of 0 puts it
    // at the origin whatever the offset.
    Transform_set_position(own, {self->offset.x * n, self->offset.y * n, self->offset.z * n}, nullptr);
    // From here on the game object goes by its label, so "First" becomes "alpha". Both tests
    // depend on this when they compare or look up names.
    Object_set_name(Component_get_gameObject(self, nullptr), self->label, nullptr);
    ZarvikArray* found = Object_FindObjectsOfType(nullptr, TypeOf(StoredScene::zarvik_class), nullptr);
    seen.behavioursFound = static_cast<int32_t>(zarvik_array_length32(found));
    // Keeps the native side of this behaviour, so that the test can read the name and position
    // from the engine's own objects after the loop and not through the script calls that set them.
    seen.native = static_cast<::MonoBehaviour*>(ScriptingWrapperGetCachedPtr(reinterpret_cast<ZarvikObject*>(self)));
}

// Two more classes whose stored fields share no name, type or place with
// StoredScene's, so that a level mixing them shows each class's own fields
// loading. Their constructors set defaults that differ from every value the
// writer stores.
struct StoredWeapon : MonoBehaviour
{
    int32_t damage;
    ZarvikString* title;
    float range;
    static inline ZarvikClass* zarvik_class;
};

// Holds two ints and two differently placed scalars, so a mix-up between fields of the same type
// shows as well: Gold stores rank 1 and stars 5, and swapping them would change its text.
struct StoredBadge : MonoBehaviour
{
    Vector3 tint;
    int32_t rank;
    ZarvikString* caption;
    float weight;
    int32_t stars;
    static inline ZarvikClass* zarvik_class;
};

// What a mixed level's behaviours saw in Start, by game object name: the
// class and its stored fields as text.
std::map<std::string, std::string>& SeenByObject()
{
    static std::map<std::string, std::string> seen;
    return seen;
}

// Gives the name the level was written with for weapons and badges, since their Start doesn't
// rename the object.
std::string ObjectName(Component* self)
{
    return UTF8(Object_get_name(Component_get_gameObject(self, nullptr), nullptr));
}

// %g drops trailing zeros, so 30.0 gives "30" and -0.5 gives "-0.5", where std::to_string would
// give "30.000000". The expected texts are written in this short form. It keeps six significant
// digits, which the stored values fit.
std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

// A field that the load passes over keeps its value from here and shows up in Start's text as -1
// or "unset", so the failure names the field.
void StoredWeapon_ctor(StoredWeapon* self, const ZarvikMethod*)
{
    self->damage = -1;
    self->title = zarvik_string_new("unset");
    self->range = -1.0f;
}

// The wording and the field order have to stay in step with the expected texts in MixedLevels,
// which are compared as whole strings.
void StoredWeapon_Start(StoredWeapon* self, const ZarvikMethod*)
{
    SeenByObject()[ObjectName(self)] = "StoredWeapon damage=" + std::to_string(self->damage) +
                                       " title=" + UTF8(self->title) + " range=" + Number(self->range);
}

void StoredBadge_ctor(StoredBadge* self, const ZarvikMethod*)
{
    self->tint = {-1.0f, -1.0f, -1.0f};
    self->rank = -1;
    self->caption = zarvik_string_new("unset");
    self->weight = -1.0f;
    self->stars = -1;
}

// The three parts of tint are joined by commas without spaces, as in "tint=1,0.75,0", and the
// expected texts follow that form exactly.
void StoredBadge_Start(StoredBadge* self, const ZarvikMethod*)
{
    SeenByObject()[ObjectName(self)] = "StoredBadge tint=" + Number(self->tint.x) + "," + Number(self->tint.y) + "," +
                                       Number(self->tint.z) + " rank=" + std::to_string(self->rank) +
                                       " caption=" + UTF8(self->caption) + " weight=" + Number(self->weight) +
                                       " stars=" + std::to_string(self->stars);
}

// This is the function bound as StoredScene's Start, so both fixtures run it. It fills SeenByLabel
// through StoredScene_Start and then adds the text form, which the test with a single class leaves
// unread.
void StoredScene_StartInMixedLevel(StoredScene* self, const ZarvikMethod* method)
{
    StoredScene_Start(self, method);
    // Start renamed the game object after the label.
    SeenByObject()[UTF8(self->label)] = "StoredScene speed=" + Number(self->speed) + " label=" + UTF8(self->label) +
                                        " count=" + std::to_string(self->count) + " offset=" + Number(self->offset.x) +
                                        "," + Number(self->offset.y) + "," + Number(self->offset.z);
}

// Passed by address to PrepareScriptedFirstLevel, which runs a given registration function once
// per process. Both fixtures pass this same function, so the classes aren't registered again for
// the second one.
void RegisterSceneScripts()
{
    ZarvikImage* image = zarvik::register_image("Assembly-CSharp.dll");
    // A stored value reaches the file and comes back only through a field listed here, so a member
    // added to the struct needs its own line too.
    zarvik::ClassDef<StoredScene>(image, "Game", "StoredScene", MonoBehaviour::zarvik_class)
        .field("speed", &StoredScene::speed)
        .field("label", &StoredScene::label)
        .field("count", &StoredScene::count)
        .field("offset", &StoredScene::offset)
        .field("anchor", &StoredScene::anchor)
        .method<&StoredScene_ctor>(".ctor")
        .method<&StoredScene_StartInMixedLevel>("Start")
        .done();
    zarvik::ClassDef<StoredWeapon>(image, "Game", "StoredWeapon", MonoBehaviour::zarvik_class)
        .field("damage", &StoredWeapon::damage)
        .field("title", &StoredWeapon::title)
        .field("range", &StoredWeapon::range)
        .method<&StoredWeapon_ctor>(".ctor")
        .method<&StoredWeapon_Start>("Start")
        .done();
    zarvik::ClassDef<StoredBadge>(image, "Game", "StoredBadge", MonoBehaviour::zarvik_class)
        .field("tint", &StoredBadge::tint)
        .field("rank", &StoredBadge::rank)
        .field("caption", &StoredBadge::caption)
        .field("weight", &StoredBadge::weight)
        .field("stars", &StoredBadge::stars)
        .method<&StoredBadge_ctor>(".ctor")
        .method<&StoredBadge_Start>("Start")
        .done();
}

// Sets the stored fields on the instance the writer bound.
std::function<void(::MonoBehaviour&)> Fields(float speed, const char* label, int32_t count, Vector3 offset)
{
    // The callback runs later, while the level is being written, so it captures by value. For
    // label that copies just the pointer: callers have to pass text that lives on, as the string
    // literals here do.
    return [=](::MonoBehaviour& behaviour)
    {
        auto* instance = reinterpret_cast<StoredScene*>(behaviour.GetInstance());
        instance->speed = speed;
        // The managed string is made inside the callback because it needs a running runtime.
        // MixedLevels calls these builders when the tests are set up, before a fixture has started
        // it.
        instance->label = zarvik_string_new(label);
        instance->count = count;
        instance->offset = offset;
        // Points at the transform of the behaviour's own game object, through its managed wrapper.
        // The reference therefore stays within the level's file, and Start can compare it with the
        // object's own transform.
        instance->anchor =
            reinterpret_cast<Transform*>(GetOrCreateScriptingWrapper(behaviour.GetGameObject().GetTransform()));
    };
}

// The cast inside is unchecked, so this callback may be paired only with an entry whose class is
// StoredWeapon. The same holds for Fields with StoredScene and BadgeFields with StoredBadge.
std::function<void(::MonoBehaviour&)> WeaponFields(int32_t damage, const char* title, float range)
{
    return [=](::MonoBehaviour& behaviour)
    {
        auto* instance = reinterpret_cast<StoredWeapon*>(behaviour.GetInstance());
        instance->damage = damage;
        instance->title = zarvik_string_new(title);
        instance->range = range;
    };
}

std::function<void(::MonoBehaviour&)> BadgeFields(Vector3 tint, int32_t rank, const char* caption, float weight,
                                                  int32_t stars)
{
    return [=](::MonoBehaviour& behaviour)
    {
        auto* instance = reinterpret_cast<StoredBadge*>(behaviour.GetInstance());
        instance->tint = tint;
        instance->rank = rank;
        instance->caption = zarvik_string_new(caption);
        instance->weight = weight;
        instance->stars = stars;
    };
}

// The data is written with the runtime already knowing the classes, so the
// writer binds the behaviours and writes their fields.
void PrepareSceneScripting(EngineDataDescription& description)
{
    // Has to run before firstLevelScripts is put to use, as the writer can bind behaviours only to
    // classes that are already registered.
    PrepareScriptedFirstLevel(description, &RegisterSceneScripts);
    // The maps outlive each test. Records left from an earlier level would upset the size checks
    // and could stand in for a behaviour that never started.
    SeenByLabel().clear();
    SeenByObject().clear();
}

class StoredFieldSceneTest : public BootedPlayerTest
{
protected:
    void Describe(EngineDataDescription& description) override
    {
        PrepareSceneScripting(description);
        // The two entries differ in each plain field, so values loaded into the wrong behaviour
        // can't pass. The second one's count of 0 also covers a product that wipes out a nonzero
        // offset.
        description.firstLevelScripts = {
            {"First", "Game", "StoredScene", "Assembly-CSharp.dll", Fields(2.5f, "alpha", 3, {1.0f, 2.0f, -0.5f})},
            {"Second", "Game", "StoredScene", "Assembly-CSharp.dll", Fields(-1.0f, "beta", 0, {0.0f, 0.0f, 7.0f})},
        };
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
        // Checked first because at() throws for a missing key.
        ASSERT_EQ(seen.count(c.label), 1u) << c.label;
        const Seen& s = seen.at(c.label);
        // Exact comparison works for these floats: 2.5, -1, 0.5 and their products with small
        // whole numbers have exact binary forms, so storing and multiplying them loses nothing.
        EXPECT_EQ(s.speed, c.speed) << c.label;
        EXPECT_EQ(s.count, c.count) << c.label;
        EXPECT_TRUE(s.offset == c.offset) << c.label;
        EXPECT_TRUE(s.anchorIsOwnTransform) << c.label << ": the reference within the file loads as the object's own";
        EXPECT_EQ(s.behavioursFound, 2) << c.label;
        ASSERT_NE(s.native, nullptr);
        Kovex::GameObject& gameObject = s.native->GetGameObject();
        // Read from the native object, so this shows that the name set by the script reached the
        // engine. The name given in the level, "First" or "Second", is gone by now.
        EXPECT_STREQ(gameObject.GetName(), c.label) << c.gameObject << " renamed by its script";
        const Vector3f position = static_cast<::Transform*>(gameObject.GetTransform())->GetPosition();
        EXPECT_EQ(position.x, c.position.x) << c.label;
        EXPECT_EQ(position.y, c.position.y) << c.label;
        EXPECT_EQ(position.z, c.position.z) << c.label;
    }
}

// A first level whose scripted objects are of different classes, in the
// order given; each object's Start reports its own class's fields.
struct MixedObject
{
    const char* name; // the game object's name once its Start ran
    const char* className;
    // Run on the bound behaviour before the file is written, and it has to be the builder that
    // belongs to className.
    std::function<void(::MonoBehaviour&)> storedFields;
    const char* seen; // worked by hand from the stored values
};
struct MixedLevel
{
    const char* title;
    // Their order is the order in which Describe lists them for the level.
    std::vector<MixedObject> objects;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MixedLevel. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const MixedLevel& level, std::ostream* out)
{
    *out << level.title;
}

// A StoredScene object is entered under its label, since its Start renames it, and the others
// under their given names. Names have to be unique within a level, because they are the keys of
// SeenByObject. "Sword" and its title "sword" differ in case, so a name can't pass for a title.
std::vector<MixedLevel> MixedLevels()
{
    const MixedObject scene = {"alpha", "StoredScene", Fields(2.5f, "alpha", 3, {1.0f, 2.0f, -0.5f}),
                               "StoredScene speed=2.5 label=alpha count=3 offset=1,2,-0.5"};
    const MixedObject otherScene = {"beta", "StoredScene", Fields(-1.0f, "beta", 0, {0.0f, 0.0f, 7.0f}),
                                    "StoredScene speed=-1 label=beta count=0 offset=0,0,7"};
    const MixedObject weapon = {"Sword", "StoredWeapon", WeaponFields(40, "sword", 1.5f),
                                "StoredWeapon damage=40 title=sword range=1.5"};
    const MixedObject otherWeapon = {"Bow", "StoredWeapon", WeaponFields(12, "bow", 30.0f),
                                     "StoredWeapon damage=12 title=bow range=30"};
    const MixedObject badge = {"Gold", "StoredBadge", BadgeFields({1.0f, 0.75f, 0.0f}, 1, "gold", 0.25f, 5),
                               "StoredBadge tint=1,0.75,0 rank=1 caption=gold weight=0.25 stars=5"};
    const MixedObject otherBadge = {"Tin", "StoredBadge", BadgeFields({0.5f, 0.5f, 0.5f}, 9, "tin", 2.0f, 0),
                                    "StoredBadge tint=0.5,0.5,0.5 rank=9 caption=tin weight=2 stars=0"};
    // The first two levels hold the same objects in opposite order, so a result that depends on
    // which class loads first shows up. The third sets no two objects of one class next to each
    // other, so the class changes at each step.
    return {
        {"TwoClasses", {scene, weapon}},
        {"TwoClassesOtherFirst", {weapon, scene}},
        {"ThreeClassesInterleaved", {scene, weapon, badge, otherWeapon, otherScene, otherBadge}},
    };
}

class MixedStoredFieldSceneTest : public BootedPlayerTest, public ::testing::WithParamInterface<MixedLevel>
{
protected:
    void Describe(EngineDataDescription& description) override
    {
        PrepareSceneScripting(description);
        // Appends to the list, one entry per object. PrepareSceneScripting has already cleared the
        // maps and registered all three classes, whichever of them this level uses.
        for (const MixedObject& object : GetParam().objects)
            description.firstLevelScripts.push_back(
                {object.name, "Game", object.className, "Assembly-CSharp.dll", object.storedFields});
    }
};

TEST_P(MixedStoredFieldSceneTest, EveryBehaviourLoadsItsOwnClassesStoredFields)
{
    PlayerLoop(false, true, nullptr);
    const std::map<std::string, std::string>& seen = SeenByObject();
    // Two objects that reported under one name would leave the map smaller than the level, so this
    // catches a clash as well as a missing Start.
    EXPECT_EQ(seen.size(), GetParam().objects.size()) << "every behaviour started";
    for (const MixedObject& object : GetParam().objects)
    {
        auto found = seen.find(object.name);
        // Stops before found is dereferenced. The message prints the whole map, so an object that
        // reported under an unexpected name can be spotted there.
        ASSERT_NE(found, seen.end()) << object.name << " did not start (or kept its default label); "
                                     << testing::PrintToString(seen);
        EXPECT_EQ(found->second, object.seen) << object.name;
    }
}

// The title becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Levels, MixedStoredFieldSceneTest, ::testing::ValuesIn(MixedLevels()),
                         [](const ::testing::TestParamInfo<MixedLevel>& info) { return info.param.title; });
}
}
