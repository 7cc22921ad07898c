// The scripting tests' fixture: the runtime started once with the test
// engine and script assemblies, a virtual clock with a time manager and a
// delayed-call manager in their slots, frames driven stage by stage, and a
// record of the log's entries with their modes and instance IDs.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Runtime/Objects/GameObject.h"
#include "platform/zarvik/Zarvik.h"

class MonoBehaviour;
class TimeManager;
class DelayedCallManager;
class VirtualClock;

struct LoggedEntry
{
    std::string message;
    int mode;
    int instanceID;
    bool operator==(const LoggedEntry& other) const
    {
        return message == other.message && mode == other.mode && instanceID == other.instanceID;
    }
};
std::ostream& operator<<(std::ostream& out, const LoggedEntry& entry);

class ScriptingFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // One frame of the player loop's script stages after the clock moved.
    void Frame(double seconds);
    // AddComponent with the script class's type, as a script does it.
    MonoBehaviour* AddScript(Kovex::GameObject& gameObject, ZarvikClass* klass);
    // Entries logged with an object or as exceptions since SetUp.
    std::vector<LoggedEntry> Entries() const;

    std::unique_ptr<VirtualClock> m_Clock;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
};
