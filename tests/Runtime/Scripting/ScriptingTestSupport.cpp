#include "tests/Runtime/Scripting/ScriptingTestSupport.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/Creation/ScriptedCreation.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ObjectModelBindings.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "platform/dispatch/VirtualClock.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/support/Scripting/TestScripts.h"
#include "tests/support/Scripting/ScriptFrames.h"

namespace
{
std::vector<LoggedEntry>* g_Entries = nullptr;

void ObserveEntry(const char* message, int mode, int instanceID)
{
    if (g_Entries != nullptr && (mode == kLogManagedExceptionMode || instanceID != 0))
        g_Entries->push_back({message, mode, instanceID});
}
}

std::ostream& operator<<(std::ostream& out, const LoggedEntry& entry)
{
    return out << "{\"" << entry.message << "\", 0x" << std::hex << entry.mode << std::dec << ", " << entry.instanceID
               << "}";
}

void ScriptingFixture::SetUpTestSuite()
{
    GetTestScriptClasses();
    StartTestScripting({"Assembly-CSharp.dll"});
}

void ScriptingFixture::SetUp()
{
    // The field-serialization tests of this executable install a record of
    // their own engine classes.
    FillCoreScriptingClasses();
    m_Clock = std::make_unique<VirtualClock>();
    m_Time = MakeObject<TimeManager>();
    m_Time->Reset();
    m_Calls = MakeObject<DelayedCallManager>();
    SetGlobalManager(kTimeManager, m_Time);
    SetGlobalManager(kDelayedCallManager, m_Calls);
    ScriptTrace().clear();
    g_Entries = new std::vector<LoggedEntry>();
    SetLogEntryObserver(&ObserveEntry);
}

void ScriptingFixture::TearDown()
{
    SetLogEntryObserver(nullptr);
    delete g_Entries;
    g_Entries = nullptr;
    SetGlobalManager(kDelayedCallManager, nullptr);
    SetGlobalManager(kTimeManager, nullptr);
    DestroySingleObject(m_Calls);
    DestroySingleObject(m_Time);
    m_Clock.reset();
}

void ScriptingFixture::Frame(double seconds)
{
    RunScriptFrame(*m_Clock, *m_Time, *m_Calls, seconds);
}

MonoBehaviour* ScriptingFixture::AddScript(Kovex::GameObject& gameObject, ZarvikClass* klass)
{
    ScriptingObjectPtr instance = AddComponentByScriptingType(gameObject, scripting_class_get_type_object(klass));
    return static_cast<MonoBehaviour*>(ScriptingWrapperGetCachedPtr(instance));
}

std::vector<LoggedEntry> ScriptingFixture::Entries() const
{
    return g_Entries != nullptr ? *g_Entries : std::vector<LoggedEntry>();
}
