// A first level whose script behaviour, when it starts in the booted
// player, fills a local notification's user info with a table of texts,
// numbers and lists and reads it back, and wires three playables and reads
// a mixer's inputs and a source's outputs into lists: both come back as the
// class library's collections through the engine's calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/PlayableBindings.h"
#include "Runtime/Platform/iOS/NotificationBindings.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/StringText.h"
#include "scripts/engine/Behaviour.h"
#include "scripts/engine/IOSServices.h"
#include "scripts/engine/Playable.h"
#include "tests/Runtime/Player/Loop/PlayerLoopTestSupport.h"
#include "tests/scripts/engine/Scene/SceneScriptingSupport.h"

namespace KovexEngine
{
namespace
{
// Runs one script's Start inside a booted player and judges it by the text it leaves behind.
// Describe registers the class and lists one behaviour of it for the first level, PlayerLoop
// brings that behaviour to Start, and Start pushes one line for the user info and then one for the
// playables into ProbeTrace. The test body compares the whole list, so the order of the pushes and
// the exact wording both matter. ProbeTrace is static, so Describe empties it before the level
// runs.
struct CollectionsProbe : MonoBehaviour
{
    static inline ZarvikClass* zarvik_class;
};

std::vector<std::string>& ProbeTrace()
{
    static std::vector<std::string> trace;
    return trace;
}

// Gives a managed string the object type that the table and list calls take. The look-ups in Start
// pass a freshly made key instead of the one that was stored, so they depend on the table matching
// keys by their text.
ZarvikObject* Key(const char* text)
{
    return reinterpret_cast<ZarvikObject*>(zarvik_string_new(text));
}

void CollectionsProbe_ctor(CollectionsProbe*, const ZarvikMethod*) {}
void CollectionsProbe_Start(CollectionsProbe*, const ZarvikMethod*)
{
    auto* notification = reinterpret_cast<LocalNotification*>(zarvik_object_new(LocalNotification::zarvik_class));
    LocalNotification_ctor(notification, nullptr);
    zarvik::Hashtable* info = zarvik::new_hashtable();
    int32_t episode = 12;
    zarvik::Hashtable_Add(info, Key("star"), Key("Mina"));
    // The table holds object references, so the number goes in boxed, from the address of a local.
    // The read below has to unbox it and cast to the same int32_t.
    zarvik::Hashtable_Add(info, Key("episode"), zarvik_value_box(zarvik::corlib().int32, &episode));
    zarvik::ArrayList* tags = zarvik::new_array_list();
    zarvik::ArrayList_Add(tags, Key("vr"));
    zarvik::Hashtable_Add(info, Key("tags"), tags);
    LocalNotification_set_userInfo(notification, info, nullptr);
    // The reads below go through back and not info, so the trace tells what the notification
    // returns.
    zarvik::Hashtable* back = LocalNotification_get_userInfo(notification, nullptr);
    auto* star = reinterpret_cast<ZarvikString*>(zarvik::Hashtable_get_Item(back, Key("star")));
    auto* backTags = reinterpret_cast<zarvik::ArrayList*>(zarvik::Hashtable_get_Item(back, Key("tags")));
    // Three entries went in (star, episode, tags), so the line comes out as "userInfo 3 Mina 12
    // vr": the count, the text, the unboxed number and the first tag.
    ProbeTrace().push_back(
        "userInfo " + std::to_string(zarvik::Hashtable_get_Count(back)) + " " + zarvik::Utf8Of(star) + " " +
        std::to_string(*static_cast<int32_t*>(zarvik_object_unbox(zarvik::Hashtable_get_Item(back, Key("episode"))))) +
        " " + zarvik::Utf8Of(reinterpret_cast<ZarvikString*>(zarvik::ArrayList_get_Item(backTags, 0))));
    LocalNotification_Finalize(notification, nullptr);

    // Allocation and construction are separate calls, so the constructor has to run before the
    // playable is connected to anything.
    auto make = []
    {
        auto* playable = reinterpret_cast<Playable*>(zarvik_object_new(Playable::zarvik_class));
        Playable_ctor(playable, nullptr);
        return playable;
    };
    Playable* mixer = make();
    Playable* first = make();
    Playable* second = make();
    // The order of these two calls settles the input order checked below: first is expected at
    // input 0 and second at input 1.
    Playable_ConnectDefault(nullptr, first, mixer, nullptr);
    Playable_ConnectDefault(nullptr, second, mixer, nullptr);
    PlayableList* inputs = NewPlayableList();
    Playable_GetInputsList(mixer, inputs, nullptr);
    PlayableList* outputs = NewPlayableList();
    Playable_GetOutputsList(first, outputs, nullptr);
    // Each count is tested before the items of its list. As && stops at the first false term, a
    // list that is too short gives "not wired" instead of a read past its end.
    const bool same = zarvik::ObjectList_get_Count(inputs) == 2 && zarvik::ObjectList_get_Item(inputs, 0) == first &&
                      zarvik::ObjectList_get_Item(inputs, 1) == second && zarvik::ObjectList_get_Count(outputs) == 1 &&
                      zarvik::ObjectList_get_Item(outputs, 0) == mixer;
    ProbeTrace().push_back(std::string("playables ") + (same ? "wired" : "not wired"));
    for (Playable* playable : {mixer, first, second})
        Playable_Dispose(playable, nullptr);
}

// MonoBehaviour::zarvik_class is read as the parent when this runs, so the engine's assembly has
// to be registered first. PrepareScriptedFirstLevel keeps that order.
void RegisterCollectionsProbe()
{
    zarvik::ClassDef<CollectionsProbe>(zarvik::register_image("Assembly-CSharp.dll"), "Game", "CollectionsProbe",
                                       MonoBehaviour::zarvik_class)
        .method<&CollectionsProbe_ctor>(".ctor")
        .method<&CollectionsProbe_Start>("Start")
        .done();
}

class CollectionsSceneTest : public BootedPlayerTest
{
protected:
    void Describe(EngineDataDescription& description) override
    {
        ASSERT_TRUE(NotificationInternalCallsEntered());
        ASSERT_TRUE(PlayableInternalCallsEntered());
        PrepareScriptedFirstLevel(description, &RegisterCollectionsProbe);
        // The namespace, class and assembly names have to match those given to ClassDef, as they
        // are what ties the game object "Probe" to the class.
        description.firstLevelScripts = {{"Probe", "Game", "CollectionsProbe", "Assembly-CSharp.dll"}};
        ProbeTrace().clear();
    }
};

TEST_F(CollectionsSceneTest, AScriptsUserInfoAndPlayableListsComeBackAsCollections)
{
    PlayerLoop(false, true, nullptr);
    EXPECT_EQ(ProbeTrace(), (std::vector<std::string>{"userInfo 3 Mina 12 vr", "playables wired"}));
}
}
}
