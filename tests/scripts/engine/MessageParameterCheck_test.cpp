// An engine message that carries a managed object reaches a script method
// only when the object fits the method's parameter: null, the parameter's
// class or one below it. Any other object is refused with an error that
// names the method and both classes, and the method is not called.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "platform/zarvik/ClassDef.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"

namespace KovexEngine
{
namespace
{
// The three records hold no data, so a test object is told apart by its class alone.
struct HitRecord : ZarvikObject
{
    static inline ZarvikClass* zarvik_class;
};
struct SubRecord : HitRecord
{
    // Hides the static inherited from HitRecord. Without it both definitions would share one slot,
    // and SubRecord::zarvik_class would name the parent's class.
    static inline ZarvikClass* zarvik_class;
};
struct OtherRecord : ZarvikObject
{
    static inline ZarvikClass* zarvik_class;
};
struct HitListener : MonoBehaviour
{
    static inline ZarvikClass* zarvik_class;
};

void HitListener_ctor(HitListener*, const ZarvikMethod*) {}
void HitListener_OnControllerColliderHit(HitListener*, HitRecord* hit, const ZarvikMethod*)
{
    // Writes the class of the object itself, not of the declared parameter, so a passed SubRecord
    // shows as "hit SubRecord".
    ApiTrace().push_back(hit != nullptr ? std::string("hit ") + hit->klass->name : "hit null");
}

ZarvikClass* HitListenerClass()
{
    // Built on the first call and kept for the process, so the classes are registered once.
    // HitRecord has to be done before SubRecord, which takes HitRecord::zarvik_class as its
    // parent.
    static ZarvikClass* made = []
    {
        ZarvikImage* image = zarvik::register_image("Assembly-CSharp.dll");
        zarvik::ClassDef<HitRecord>(image, "", "HitRecord").done();
        zarvik::ClassDef<SubRecord>(image, "", "SubRecord", HitRecord::zarvik_class).done();
        zarvik::ClassDef<OtherRecord>(image, "", "OtherRecord").done();
        return zarvik::ClassDef<HitListener>(image, "", "HitListener", MonoBehaviour::zarvik_class)
            .method<&HitListener_ctor>(".ctor")
            .method<&HitListener_OnControllerColliderHit>("OnControllerColliderHit")
            .done();
    }();
    return made;
}

class MessageParameterCheckTest : public EngineScriptsTest
{
};

TEST_F(MessageParameterCheckTest, AnObjectArgumentMustFitTheParameter)
{
    ZarvikClass* listener = HitListenerClass();
    Kovex::GameObject* gameObject = MakeGameObject("Walker");
    ASSERT_NE(AddScript(*gameObject, listener), nullptr);
    struct Case
    {
        ZarvikClass* given; // null: no object
        std::vector<std::string> trace;
        const char* error; // null: none
    };
    const Case cases[] = {
        {HitRecord::zarvik_class, {"hit HitRecord"}, nullptr},
        {SubRecord::zarvik_class, {"hit SubRecord"}, nullptr},
        {nullptr, {"hit null"}, nullptr},
        {OtherRecord::zarvik_class,
         {},
         "OnControllerColliderHit couldn't be called because the expected parameter HitRecord doesn't match "
         "OtherRecord."},
    };
    for (const Case& c : cases)
    {
        const std::string what = c.given != nullptr ? c.given->name : "null";
        ApiTrace().clear();
        // Errors are counted from here, so entries logged earlier don't matter: a fitting argument
        // must add none, the misfit exactly one.
        const size_t before = Entries().size();
        MessageData data;
        data.type = kMessageDataScriptObject;
        data.scriptObject = c.given != nullptr ? zarvik_object_new(c.given) : nullptr;
        gameObject->SendMessage(kOnControllerColliderHit, data);
        EXPECT_EQ(ApiTrace(), c.trace) << what;
        const std::vector<ApiLogEntry> entries = Entries();
        if (c.error == nullptr)
        {
            EXPECT_EQ(entries.size(), before) << what;
            continue;
        }
        // Stops the test when no entry was added, because back() on an empty vector is undefined.
        ASSERT_EQ(entries.size(), before + 1) << what;
        EXPECT_EQ(entries.back().message, c.error);
        // The error is tied to the script component, expected at index 1 of the game object, and
        // not to the game object that was sent the message.
        EXPECT_EQ(entries.back().instanceID, gameObject->GetComponentAtIndex(1).GetInstanceID());
    }
    DestroyObjectImmediateChecked(gameObject, false);
}
}
}
