// A first level whose game objects carry script behaviours, loaded by the
// player from the written data folder and run frame by frame by the player
// loop on the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "tests/Runtime/Player/Loop/PlayerLoopTestSupport.h"
#include "tests/support/Scripting/TestScripts.h"

namespace
{
class ScriptedLevelTest : public BootedPlayerTest
{
protected:
    void Describe(EngineDataDescription& description) override
    {
        description.scriptAssemblies = {"KovexEngine.dll", "Assembly-CSharp.dll"};
        description.firstLevelScripts = {{"Spinning", "", "Spinner", "Assembly-CSharp.dll", {}},
                                         {"Traced", "", "Tracer", "Assembly-CSharp.dll", {}}};
    }
    // As the shell does it: the runtime with its internal calls before the
    // engine, the script classes already known to it.
    void BeforeEngineStart() override
    {
        GetTestScriptClasses();
        const std::string managed = m_App + "/Data/Managed";
        const char* argv[] = {""};
        ASSERT_TRUE(InitializeZarvik(managed.c_str(), managed.c_str(), 1, argv));
        ScriptTrace().clear();
    }

    // Frames of 0.02 s, one fixed step each (the first, after the time
    // reset at load, one as well).
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            if (m_Frames++ > 0)
                m_Clock->advance(0.02);
            PlayerLoop(false, true, nullptr);
        }
    }

    static std::vector<std::string> Of(const std::string& who)
    {
        std::vector<std::string> kept;
        for (const std::string& line : ScriptTrace())
            if (line.find(who) != std::string::npos)
                kept.push_back(line);
        return kept;
    }

    int m_Frames = 0;
};

TEST_F(ScriptedLevelTest, TheLevelsScriptStartsOnceAndUpdatesEveryFrame)
{
    EXPECT_TRUE(Of("Spinner").empty()) << "neither Start nor Update before the first frame";
    Frames(3);
    EXPECT_EQ(Of("Spinner"), (std::vector<std::string>{"1 Spinner.Start", "1 Spinner.Update", "2 Spinner.Update",
                                                       "3 Spinner.Update"}));
}

TEST_F(ScriptedLevelTest, EventsAndCoroutineStepsFollowTheLoopsStages)
{
    Frames(6);
    // The WaitForSeconds(0.05) yielded at time 0 is due in frame 4 (0.06).
    std::vector<std::string> traced;
    for (const std::string& line : ScriptTrace())
        if (line.find("Spinner") == std::string::npos)
            traced.push_back(line);
    EXPECT_EQ(traced, ExpectedTracerFrames());
}
}
