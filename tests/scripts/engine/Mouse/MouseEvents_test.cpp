// The mouse-event pass from script code: per slot, OnMouseDown on the press,
// OnMouseDrag while held, OnMouseClick then OnMouseUp on the release over the
// same object, OnMouseExit before OnMouseEnter and OnMouseOver when the
// pointer moves; across two cameras the later one wins, and one that hits
// nothing keeps the earlier hit unless it clears the screen. The cameras,
// their rays and hits, the GUI layer and the mouse are described by the
// test through internal-call bodies of its own; the camera stand-ins are
// live behaviours, the targets script behaviours that trace what they get.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/KovexEngineAssembly.h"
#include "scripts/engine/Math/Bounds.h"
#include "scripts/engine/Math/Rect.h"
#include "scripts/engine/MouseEvents.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"

namespace KovexEngine
{
namespace
{
struct FakeCamera
{
    Rect pixelRect{0, 0, 100, 100};
    // All bits set, so the mask shuts out no layer. A mask of 0 takes the camera out of the pass.
    int32_t eventMask = -1;
    int32_t clearFlags = 1;
    bool rendersToTexture = false;
    GameObject* hit3D = nullptr;
    GameObject* hit2D = nullptr;
    // Written by Fake_RaycastTry, so a test can read back the ray length the pass worked out.
    float lastDistance = 0;
    Vector3 direction{0, 0, 1};
};

// Kept in a global because the internal-call bodies are plain functions with no context argument.
// The order of cameras is the order in which the pass sees them, and state is keyed by the same
// wrapper pointer.
struct FakeWorld
{
    std::vector<Behaviour*> cameras;
    std::map<Behaviour*, FakeCamera> state;
    // Lies inside the default 100 by 100 rectangle, so a new camera is under the pointer without
    // further set-up.
    Vector3 mouse{10, 10, 0};
    bool down = false, held = false;
    Object* texture = nullptr;
} g_World;

std::vector<std::string>& Messages()
{
    static std::vector<std::string> messages;
    return messages;
}

int32_t Fake_CameraCount()
{
    return static_cast<int32_t>(g_World.cameras.size());
}
// Fills the caller's array in list order, which decides which camera is the later one. The array
// needs room for as many entries as Fake_CameraCount gives.
int32_t Fake_AllCameras(ZarvikArray* cameras)
{
    for (size_t i = 0; i < g_World.cameras.size(); ++i)
        zarvik::ArrayAt<Behaviour*>(cameras, static_cast<int64_t>(i)) = g_World.cameras[i];
    return Fake_CameraCount();
}
Object* Fake_TargetTexture(Behaviour* camera)
{
    return g_World.state[camera].rendersToTexture ? g_World.texture : nullptr;
}
void Fake_PixelRect(Behaviour* camera, Rect* rect)
{
    *rect = g_World.state[camera].pixelRect;
}
int32_t Fake_EventMask(Behaviour* camera)
{
    return g_World.state[camera].eventMask;
}
// Lets all layers through, so the event mask is the one mask the tests vary.
int32_t Fake_CullingMask(Behaviour*)
{
    return -1;
}
int32_t Fake_ClearFlags(Behaviour* camera)
{
    return g_World.state[camera].clearFlags;
}
// Together with the near plane at 1 this gives a depth of 100, a round number for the ray length
// checks.
float Fake_Far(Behaviour*)
{
    return 101.0f;
}
float Fake_Near(Behaviour*)
{
    return 1.0f;
}
void Fake_ScreenPointToRay(Behaviour* camera, Vector3* point, Ray* ray)
{
    *ray = Ray{{point->x, point->y, 0}, g_World.state[camera].direction};
}
// Ignores the ray and the mask: the test decides what is hit. The distance is noted even when the
// answer is null.
GameObject* Fake_RaycastTry(Behaviour* camera, Ray*, float distance, int32_t, int32_t)
{
    g_World.state[camera].lastDistance = distance;
    return g_World.state[camera].hit3D;
}
// Kept apart from the 3D hit, so one camera can report a different object for each of the two
// slots in the same pass.
GameObject* Fake_RaycastTry2D(Behaviour* camera, Ray*, float, int32_t)
{
    return g_World.state[camera].hit2D;
}
void Fake_MousePosition(Vector3* position)
{
    *position = g_World.mouse;
}
// True for the frame of the press, while held stays true until the release. Both answer for button
// 0 alone, so the other buttons look idle.
bool Fake_MouseButtonDown(int32_t button)
{
    return button == 0 && g_World.down;
}
bool Fake_MouseButton(int32_t button)
{
    return button == 0 && g_World.held;
}

struct MouseScript : MonoBehaviour
{
    static inline ZarvikClass* zarvik_class;
};
void MouseScript_ctor(MonoBehaviour*, const ZarvikMethod*) {}
// The message name is a template argument, so each message gets a function of its own to register.
// An entry reads "A.Down": the object's name, a dot, the message.
template <const char* Name>
void Record(MonoBehaviour* self, const ZarvikMethod*)
{
    Messages().push_back(FromText(Object_get_name(self, nullptr)) + "." + Name);
}
// Named arrays, because a string literal can't be a template argument.
constexpr char kDown[] = "Down", kUp[] = "Up", kClick[] = "Click", kDrag[] = "Drag", kEnter[] = "Enter",
               kOver[] = "Over", kExit[] = "Exit";

ZarvikClass* ReceiverClass()
{
    static ZarvikClass* klass = zarvik::ClassDef<MouseScript>(zarvik::register_image("Assembly-CSharp.dll"), "Game",
                                                              "MouseReceiver", MonoBehaviour::zarvik_class)
                                    .method<&MouseScript_ctor>(".ctor")
                                    .method<&Record<kDown>>("OnMouseDown")
                                    .method<&Record<kUp>>("OnMouseUp")
                                    .method<&Record<kClick>>("OnMouseClick")
                                    .method<&Record<kDrag>>("OnMouseDrag")
                                    .method<&Record<kEnter>>("OnMouseEnter")
                                    .method<&Record<kOver>>("OnMouseOver")
                                    .method<&Record<kExit>>("OnMouseExit")
                                    .done();
    return klass;
}

template <class F>
void Enter(const char* key, F function)
{
    zarvik_add_internal_call(key, reinterpret_cast<const void*>(function));
}

class MouseEventsTest : public EngineScriptsTest
{
protected:
    // The engine assembly and the receiver class are registered before the base set-up, the fakes
    // entered after it. Nothing in this fixture takes the fakes out again.
    static void SetUpTestSuite()
    {
        RegisterKovexEngineAssembly();
        ReceiverClass();
        EngineScriptsTest::SetUpTestSuite();
        Enter("KovexEngine.Camera::get_allCamerasCount", &Fake_CameraCount);
        Enter("KovexEngine.Camera::GetAllCameras", &Fake_AllCameras);
        Enter("KovexEngine.Camera::get_targetTexture", &Fake_TargetTexture);
        Enter("KovexEngine.Camera::INTERNAL_get_pixelRect", &Fake_PixelRect);
        Enter("KovexEngine.Camera::get_eventMask", &Fake_EventMask);
        Enter("KovexEngine.Camera::get_cullingMask", &Fake_CullingMask);
        Enter("KovexEngine.Camera::get_clearFlags", &Fake_ClearFlags);
        Enter("KovexEngine.Camera::get_farClipPlane", &Fake_Far);
        Enter("KovexEngine.Camera::get_nearClipPlane", &Fake_Near);
        Enter("KovexEngine.Camera::INTERNAL_CALL_ScreenPointToRay", &Fake_ScreenPointToRay);
        Enter("KovexEngine.Camera::INTERNAL_CALL_RaycastTry", &Fake_RaycastTry);
        Enter("KovexEngine.Camera::INTERNAL_CALL_RaycastTry2D", &Fake_RaycastTry2D);
        Enter("KovexEngine.Input::INTERNAL_get_mousePosition", &Fake_MousePosition);
        Enter("KovexEngine.Input::GetMouseButtonDown", &Fake_MouseButtonDown);
        Enter("KovexEngine.Input::GetMouseButton", &Fake_MouseButton);
    }
    void SetUp() override
    {
        EngineScriptsTest::SetUp();
        Messages().clear();
        // The pass remembers pressed and hovered objects between calls. A world with no cameras
        // and no button down makes the next pass drop them.
        g_World = FakeWorld{};
        // Whatever an earlier test left pressed or hovered is let go first.
        Pass();
        // Discards what that pass sent, so a test starts with an empty trace.
        Messages().clear();
    }
    void TearDown() override
    {
        // The world is emptied and a pass run before the objects are destroyed, so remembered
        // targets are still alive when they get their last messages.
        g_World = FakeWorld{};
        Pass();
        // Holds what Script made. An object that a test destroys itself must stay out of this
        // list, or it would be destroyed twice.
        for (Kovex::GameObject* made : m_Made)
            DestroyObjectImmediateChecked(made, false);
        EngineScriptsTest::TearDown();
    }

    // A live behaviour standing for a camera, last in the camera list.
    Behaviour* Camera(const char* name)
    {
        // The wrapper is a script's, used through its Behaviour base. Its address is also the key
        // under which the fakes find the camera's state.
        auto* camera = reinterpret_cast<Behaviour*>(Script(name));
        g_World.cameras.push_back(camera);
        g_World.state[camera] = FakeCamera{};
        return camera;
    }
    // Returns the managed game object, the form in which the raycast fakes report a hit.
    GameObject* Target(const char* name) { return Component_get_gameObject(Script(name), nullptr); }
    MonoBehaviour* Script(const char* name)
    {
        Kovex::GameObject* go = MakeGameObject(name);
        m_Made.push_back(go);
        return reinterpret_cast<MonoBehaviour*>(
            GetOrCreateScriptingWrapper(reinterpret_cast<::Object*>(AddScript(*go, ReceiverClass()))));
    }
    static void Pass() { SendMouseEvents_DoSendMouseEvents(nullptr, 1, nullptr); }
    // Empties the trace as it reads it, so an expectation covers just the passes run since the
    // previous Take.
    static std::vector<std::string> Take()
    {
        std::vector<std::string> taken = Messages();
        Messages().clear();
        return taken;
    }

    std::vector<Kovex::GameObject*> m_Made;
};

using Trace = std::vector<std::string>;

TEST_F(MouseEventsTest, PressDragAndReleaseOverOneCollider)
{
    Behaviour* camera = Camera("Camera");
    GameObject* a = Target("A");
    g_World.state[camera].hit3D = a;
    Pass();
    EXPECT_EQ(Take(), (Trace{"A.Enter", "A.Over"}));
    // The press frame has both flags set and gives Down without Drag. There is no Enter, since A
    // was already hovered.
    g_World.down = g_World.held = true;
    Pass();
    EXPECT_EQ(Take(), (Trace{"A.Down", "A.Over"}));
    // Still held but no longer newly pressed, so each of the two passes below sends one Drag.
    g_World.down = false;
    Pass();
    Pass();
    EXPECT_EQ(Take(), (Trace{"A.Drag", "A.Over", "A.Drag", "A.Over"}));
    g_World.held = false;
    Pass();
    EXPECT_EQ(Take(), (Trace{"A.Click", "A.Up", "A.Over"}));
    g_World.state[camera].hit3D = nullptr;
    Pass();
    EXPECT_EQ(Take(), (Trace{"A.Exit"}));
}

TEST_F(MouseEventsTest, PressOverOneReleaseOverAnotherGivesNoClick)
{
    Behaviour* camera = Camera("Camera");
    GameObject* a = Target("A");
    GameObject* b = Target("B");
    g_World.state[camera].hit3D = a;
    // Pressed in the very first pass, before A was hovered: Down comes ahead of Enter because the
    // button part runs before the hover part.
    g_World.down = g_World.held = true;
    Pass();
    EXPECT_EQ(Take(), (Trace{"A.Down", "A.Enter", "A.Over"}));
    g_World.down = g_World.held = false;
    // The release and the move to B fall into the same pass. The object under the pointer is no
    // longer the pressed one, so A gets Up without Click.
    g_World.state[camera].hit3D = b;
    Pass();
    // The button part first (A's release), then the move from A to B.
    EXPECT_EQ(Take(), (Trace{"A.Up", "A.Exit", "B.Enter", "B.Over"}));
}

TEST_F(MouseEventsTest, TheLaterCameraWinsAndOnlyClearingCamerasForgetAHit)
{
    Behaviour* first = Camera("First");
    Behaviour* second = Camera("Second");
    GameObject* a = Target("A");
    GameObject* b = Target("B");
    g_World.state[first].hit3D = a;
    // Both cameras hit, and the second one's object replaces the first one's before any message
    // goes out, so A gets nothing.
    g_World.state[second].hit3D = b;
    Pass();
    EXPECT_EQ(Take(), (Trace{"B.Enter", "B.Over"}));
    struct Case
    {
        int32_t clearFlags;
        Trace expected;
    };
    // The second camera hits nothing: depth-only and nothing-clearing
    // cameras (3, 4) keep the first camera's hit; skybox and colour (1, 2)
    // clear it.
    const Case cases[] = {
        {3, {"B.Exit", "A.Enter", "A.Over"}},
        {4, {"A.Over"}},
        {1, {"A.Exit"}},
        {2, {}},
    };
    g_World.state[second].hit3D = nullptr;
    // The cases depend on their order, as each starts from the hover the last one left. B is
    // hovered before flag 3, so it exits and A enters; with 4, A is merely still hovered; 1 drops
    // A; by 2 nothing is hovered, so the trace is empty.
    for (const Case& c : cases)
    {
        g_World.state[second].clearFlags = c.clearFlags;
        Pass();
        EXPECT_EQ(Take(), c.expected) << c.clearFlags;
    }
    // A camera rendering into a texture is passed over, even under the pointer.
    g_World.texture = Component_get_gameObject(first, nullptr);
    g_World.state[second].hit3D = b;
    // The second camera still has clear flags 2 from the last case. That A is hit shows the camera
    // is skipped as a whole: it neither offers B nor clears A.
    g_World.state[second].rendersToTexture = true;
    Pass();
    EXPECT_EQ(Take(), (Trace{"A.Enter", "A.Over"}));
    // So is one whose rectangle does not hold the pointer (its right edge is
    // outside), and one whose event mask is 0.
    g_World.state[second].rendersToTexture = false;
    // Covers x from 50 up to but not including 60, so a pointer at x = 60 is just outside, while
    // the first camera's rectangle, 0 to 100, still holds it.
    g_World.state[second].pixelRect = Rect{50, 0, 10, 100};
    g_World.mouse = Vector3{60, 10, 0};
    g_World.state[first].pixelRect = Rect{0, 0, 100, 100};
    Pass();
    EXPECT_EQ(Take(), (Trace{"A.Over"}));
    g_World.state[second].pixelRect = Rect{0, 0, 100, 100};
    // The rectangle is back to full size and the camera still hits B, so the mask alone keeps it
    // out.
    g_World.state[second].eventMask = 0;
    Pass();
    EXPECT_EQ(Take(), (Trace{"A.Over"}));
}

TEST_F(MouseEventsTest, SlotsAreIndependentAndRaysAlongTheScreenAreEndless)
{
    Behaviour* camera = Camera("Camera");
    GameObject* a = Target("A");
    GameObject* b = Target("B");
    g_World.state[camera].hit3D = a;
    // The 3D and 2D hits fill separate slots, so neither displaces the other; the 3D slot's
    // messages come first.
    g_World.state[camera].hit2D = b;
    Pass();
    EXPECT_EQ(Take(), (Trace{"A.Enter", "A.Over", "B.Enter", "B.Over"}));
    EXPECT_FLOAT_EQ(g_World.state[camera].lastDistance, 100.0f) << "|(101 - 1) / 1|";
    // The ray length is the depth between the planes divided by the ray's z, taken without its
    // sign: 100 / -2 gives 50.
    g_World.state[camera].direction = Vector3{1, 0, -2};
    Pass();
    EXPECT_FLOAT_EQ(g_World.state[camera].lastDistance, 50.0f) << "|(101 - 1) / -2|";
    // A ray with z = 0 runs parallel to the planes and would divide by zero, so the length has to
    // be infinity.
    g_World.state[camera].direction = Vector3{1, 0, 0};
    Pass();
    EXPECT_EQ(g_World.state[camera].lastDistance, std::numeric_limits<float>::infinity());
}

TEST_F(MouseEventsTest, AFrameInWhichTheGUIUsedTheMouseHitsNothing)
{
    Behaviour* camera = Camera("Camera");
    GameObject* a = Target("A");
    g_World.state[camera].hit3D = a;
    g_World.down = g_World.held = true;
    Pass();
    // Drops the messages of the press, which aren't what this test is about.
    Take();
    g_World.down = g_World.held = false;
    // Marks the mouse as used for the coming pass. The camera still reports A, yet the pass acts
    // as if nothing were hit, so A gets Up and Exit but no Click.
    SendMouseEvents_SetMouseMoved(nullptr, nullptr);
    Pass();
    EXPECT_EQ(Take(), (Trace{"A.Up", "A.Exit"})) << "released without a click";
    // The pass itself resets the mark, so it lasts for one pass and A is entered again in the
    // next.
    EXPECT_FALSE(SendMouseEvents_Statics()->s_MouseUsed);
    Pass();
    EXPECT_EQ(Take(), (Trace{"A.Enter", "A.Over"}));
}

TEST_F(MouseEventsTest, DestroyedTargetsGetNoMessages)
{
    Behaviour* camera = Camera("Camera");
    // Made without Target, so that the object isn't in m_Made and TearDown won't destroy it a
    // second time.
    Kovex::GameObject* goneObject = MakeGameObject("Gone");
    auto* goneScript = reinterpret_cast<MonoBehaviour*>(
        GetOrCreateScriptingWrapper(reinterpret_cast<::Object*>(AddScript(*goneObject, ReceiverClass()))));
    g_World.state[camera].hit3D = Component_get_gameObject(goneScript, nullptr);
    Pass();
    EXPECT_EQ(Take(), (Trace{"Gone.Enter", "Gone.Over"}));
    // The camera stops reporting the object before it is destroyed. What is left is the hover the
    // pass remembers, which would normally bring an Exit.
    g_World.state[camera].hit3D = nullptr;
    DestroyObjectImmediateChecked(goneObject, false);
    Pass();
    EXPECT_TRUE(Take().empty());
}
}
}
