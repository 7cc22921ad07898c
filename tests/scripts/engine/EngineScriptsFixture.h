// The fixture of the script API tests: the runtime started once with the
// engine's real assembly and a small script assembly of the tests' own, a
// virtual clock with a time manager and a delayed-call manager, frames
// driven stage by stage, and the log's entries with their modes and
// instance IDs.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Objects/GameObject.h"
#include "platform/dispatch/VirtualClock.h"
#include "scripts/engine/Behaviour.h"
#include "scripts/engine/Transform.h"
#include "tests/support/Scripting/ScriptFrames.h"

class MonoBehaviour;
class TimeManager;
class DelayedCallManager;

struct ApiLogEntry
{
    std::string message;
    std::string stackTrace;
    int mode;
    int instanceID;
};

// The test assembly ("Assembly-CSharp.dll").
struct ApiTestScripts
{
    ZarvikClass* receiver;        // OnHit(object) and Ping() trace "<name>.OnHit(<arg>)" / "<name>.Ping"
    ZarvikClass* derivedReceiver; // a Receiver subclass
    ZarvikClass* updateThrower;   // Update raises KovexException "update failed" from ThrowDeep
    ZarvikClass* awakeThrower;    // Awake raises InvalidOperationException; OnEnable would trace
    ZarvikClass* required;        // RequireComponent(Receiver) right below MonoBehaviour
    ZarvikClass* requiredChild;   // below Required, RequireComponent(Transform, RectTransform)
    ZarvikClass* single;          // DisallowMultipleComponent
    ZarvikClass* singleChild;     // below Single, DisallowMultipleComponent too
    ZarvikClass* singleGrandchild;
    ZarvikClass* editorRun; // ExecuteInEditMode, and its subclass below
    ZarvikClass* editorRunChild;
    ZarvikClass* guiTarget; // OnGUI with GUITargetAttribute(6)
    ZarvikClass* stored;    // stored fields: speed (float), label (string), count (int)
    ZarvikClass* list;      // List<Component>-shaped class
    ZarvikClass* routine;   // an enumerator: yields null once, then ends
};
const ApiTestScripts& GetApiTestScripts();
std::vector<std::string>& ApiTrace();

class EngineScriptsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    void Frame(double seconds);
    // AddComponent with a script class's type, through the managed call.
    MonoBehaviour* AddScript(Kovex::GameObject& gameObject, ZarvikClass* klass);
    std::vector<ApiLogEntry> Entries() const;

    std::unique_ptr<VirtualClock> m_Clock;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
};

// Managed helpers for the tests.
ZarvikString* Text(const char* utf8);
std::string FromText(ZarvikString* text);
KovexEngine::GameObject* Wrap(Kovex::GameObject* gameObject);
