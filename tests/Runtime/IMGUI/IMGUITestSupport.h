// What the GUI tests share: the object model with the texture, mesh and
// text classes and the engine's modules (text and GUI), scripting started
// with the test assemblies plus a few GUI script classes whose OnGUI is
// written here, and input events queued as the input layer queues them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Input/InputEvent.h"
#include "Runtime/Objects/GameObject.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/zarvik/Zarvik.h"

class MonoBehaviour;
class TimeManager;

// Script classes for the dispatch tests. Each OnGUI appends
// "<tag>:<event type>" to GUITrace(); the tag, the number of keyboard-
// focusable controls asked for and what to use are fields of the script.
struct GUITestScripts
{
    ZarvikClass* recorder;              // display mask 1
    ZarvikClass* secondDisplayRecorder; // GUITarget: display 1 only (mask 2)
    ZarvikClass* thrower;               // OnGUI raises after pushing a clip rectangle (using a MouseDown first)
    ZarvikClass* guiContent;            // KovexEngine.GUIContent
    ZarvikClass* authorizationDialog;   // a recorder named as the player's "UserAuthorizationDialog" script
};
const GUITestScripts& GetGUITestScripts();
// The scripting runtime with the test scripts and every script call
// registered: each GUI test suite starts from it, whichever runs first.
void StartGUITestScripting();

struct GUIRecorderSettings
{
    int tag = 0;
    int controls = 0;     // focusable control IDs asked for per call
    int useMouseDown = 0; // 1: uses every MouseDown it sees
    int useKeyDown = 0;   // 1: uses every KeyDown it sees
    int window = 0;       // not 0: declares a window of that ID at (0, 0, 100, 100) in every layout pass
};

std::vector<std::string>& GUITrace();

class IMGUITest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    MonoBehaviour* AddRecorder(const GUIRecorderSettings& settings, ZarvikClass* klass = nullptr);
    MonoBehaviour* AddScript(ZarvikClass* klass);
    static InputEvent MakeEvent(int type, float x = 0, float y = 0, int display = 0);

    std::unique_ptr<VirtualClock> clock;
    TimeManager* time = nullptr;
    std::vector<Kovex::GameObject*> gameObjects;
};
