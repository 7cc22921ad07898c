// A first level written by the engine's data writer whose script behaviours
// hold stored references to engine objects: the behaviour's own game object,
// the behaviour itself (typed MonoBehaviour and KovexEngine.Object), and a
// behaviour of another object typed by its script class. The player boots
// from the folder with the engine's real assembly; each reference loads to
// the live object it named when the file was written, in a field or an
// array's elements.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ObjectScriptingBridge.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Behaviour.h"
#include "scripts/engine/Component.h"
#include "scripts/engine/KovexEngineAssembly.h"
#include "tests/Runtime/Player/Loop/PlayerLoopTestSupport.h"
#include "tests/scripts/engine/Scene/SceneScriptingSupport.h"

namespace KovexEngine
{
namespace
{
struct RefOwner : MonoBehaviour
{
    GameObject* owner;
    MonoBehaviour* asBehaviour;
    Object* asObject;
    static inline ZarvikClass* zarvik_class;
};

struct RefUser : MonoBehaviour
{
    RefOwner* peer;
    ZarvikArray* peers; // RefOwner[]
    static inline ZarvikClass* zarvik_class;
};

// What each behaviour's Start found, by what it checked.
std::map<std::string, bool>& RefSeen()
{
    static std::map<std::string, bool> seen;
    return seen;
}

RefOwner* g_StartedOwner = nullptr;

bool Same(Object* a, Object* b)
{
    return a != nullptr && b != nullptr && Object_op_Equality(nullptr, a, b, nullptr);
}

void RefOwner_ctor(RefOwner*, const ZarvikMethod*) {}
void RefOwner_Start(RefOwner* self, const ZarvikMethod*)
{
    g_StartedOwner = self;
    RefSeen()["owner is own game object"] = Same(self->owner, Component_get_gameObject(self, nullptr));
    RefSeen()["asBehaviour is itself"] = Same(self->asBehaviour, self);
    RefSeen()["asObject is itself"] = Same(self->asObject, self);
}

void RefUser_ctor(RefUser*, const ZarvikMethod*) {}
RefOwner* g_SeenPeer = nullptr;
void RefUser_Start(RefUser* self, const ZarvikMethod*)
{
    g_SeenPeer = self->peer;
    RefSeen()["peer loaded"] = self->peer != nullptr;
    const uint32_t count = self->peers != nullptr ? zarvik_array_length(self->peers) : 0;
    bool same = count == 2;
    for (uint32_t i = 0; i < count; ++i)
        same = same && Same(zarvik::ArrayAt<RefOwner*>(self->peers, i), self->peer);
    RefSeen()["peers hold the peer twice"] = same;
}

void RegisterReferenceScripts()
{
    ZarvikImage* image = zarvik::register_image("Assembly-CSharp.dll");
    zarvik::ClassDef<RefOwner>(image, "Game", "RefOwner", MonoBehaviour::zarvik_class)
        .field("owner", &RefOwner::owner)
        .field("asBehaviour", &RefOwner::asBehaviour)
        .field("asObject", &RefOwner::asObject)
        .method<&RefOwner_ctor>(".ctor")
        .method<&RefOwner_Start>("Start")
        .done();
    zarvik::ClassDef<RefUser>(image, "Game", "RefUser", MonoBehaviour::zarvik_class)
        .field("peer", &RefUser::peer)
        .field("peers", &RefUser::peers)
        .method<&RefUser_ctor>(".ctor")
        .method<&RefUser_Start>("Start")
        .done();
    // Stored as a RefOwner[]: the serializer reads the element class from the
    // field's type.
    if (ZarvikField* peers = zarvik_class_get_field_from_name(RefUser::zarvik_class, "peers"))
        peers->type = &zarvik_array_class_get(RefOwner::zarvik_class, 1)->byval_arg;
}

// What the level's behaviours store: the owner's reference to its own game
// object, its references to itself, and the user's to the owner (the user
// written before or after the owner in the file).
struct StoredReferences
{
    bool ownGameObject = false;
    bool self = false;
    bool peer = false;
    bool userFirst = false;
};

class StoredReferenceSceneTest : public BootedPlayerTest
{
protected:
    virtual StoredReferences Stored() const = 0;

    void Describe(EngineDataDescription& description) override
    {
        PrepareScriptedFirstLevel(description, &RegisterReferenceScripts);
        static StoredReferences stored;
        stored = Stored();
        static RefOwner* writtenOwner;
        static RefUser* writtenUser;
        writtenOwner = nullptr;
        writtenUser = nullptr;
        // Whichever of the two is bound second links the user to the owner.
        auto link = []
        {
            if (!stored.peer || writtenOwner == nullptr || writtenUser == nullptr)
                return;
            writtenUser->peer = writtenOwner;
            writtenUser->peers = zarvik_array_new(RefOwner::zarvik_class, 2);
            zarvik::ArrayAt<RefOwner*>(writtenUser->peers, 0) = writtenOwner;
            zarvik::ArrayAt<RefOwner*>(writtenUser->peers, 1) = writtenOwner;
        };
        EngineDataDescription::ScriptedObject owner{"Owner", "Game", "RefOwner", "Assembly-CSharp.dll",
                                                    [link](::MonoBehaviour& behaviour)
                                                    {
                                                        auto* self =
                                                            reinterpret_cast<RefOwner*>(behaviour.GetInstance());
                                                        if (stored.ownGameObject)
                                                            self->owner = Component_get_gameObject(self, nullptr);
                                                        if (stored.self)
                                                        {
                                                            self->asBehaviour = self;
                                                            self->asObject = self;
                                                        }
                                                        writtenOwner = self;
                                                        link();
                                                    }};
        EngineDataDescription::ScriptedObject user{"User", "Game", "RefUser", "Assembly-CSharp.dll",
                                                   [link](::MonoBehaviour& behaviour)
                                                   {
                                                       writtenUser =
                                                           reinterpret_cast<RefUser*>(behaviour.GetInstance());
                                                       link();
                                                   }};
        if (stored.userFirst)
            description.firstLevelScripts = {user, owner};
        else
            description.firstLevelScripts = {owner, user};
        RefSeen().clear();
        g_StartedOwner = nullptr;
        g_SeenPeer = nullptr;
    }

    // Boots the level and checks what the behaviours' Start found.
    void ExpectLoaded()
    {
        PlayerLoop(false, true, nullptr);
        const StoredReferences stored = Stored();
        const std::map<std::string, bool> expected = {{"owner is own game object", stored.ownGameObject},
                                                      {"asBehaviour is itself", stored.self},
                                                      {"asObject is itself", stored.self},
                                                      {"peer loaded", stored.peer},
                                                      {"peers hold the peer twice", stored.peer}};
        EXPECT_EQ(RefSeen(), expected);
        ASSERT_NE(g_StartedOwner, nullptr);
        if (stored.peer)
        {
            EXPECT_TRUE(Same(g_SeenPeer, g_StartedOwner)) << "the peer is the loaded owner behaviour";
        }
    }
};

// A behaviour's reference to its own game object: the load must not
// integrate the game object early (it was destroyed with the old world
// while the load still held it).
struct OwnGameObjectReferenceTest : StoredReferenceSceneTest
{
    StoredReferences Stored() const override { return {true, false, false, false}; }
};
TEST_F(OwnGameObjectReferenceTest, TheReferenceToTheOwnGameObjectLoads)
{
    ExpectLoaded();
}

// References to script behaviours, typed MonoBehaviour, KovexEngine.Object
// and the script class.
struct BehaviourReferenceTest : StoredReferenceSceneTest
{
    StoredReferences Stored() const override { return {false, true, true, false}; }
};
TEST_F(BehaviourReferenceTest, ReferencesToBehavioursLoad)
{
    ExpectLoaded();
}

// The user is read before the behaviour it references.
struct ForwardBehaviourReferenceTest : StoredReferenceSceneTest
{
    StoredReferences Stored() const override { return {false, false, true, true}; }
};
TEST_F(ForwardBehaviourReferenceTest, AReferenceToABehaviourReadLaterLoads)
{
    ExpectLoaded();
}

struct AllReferencesTest : StoredReferenceSceneTest
{
    StoredReferences Stored() const override { return {true, true, true, false}; }
};
TEST_F(AllReferencesTest, EveryStoredReferenceLoads)
{
    ExpectLoaded();
}
}
}
