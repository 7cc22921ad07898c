// The scripts' list of displays when the engine first shows: the screens
// connected at launch reach it, not only those connected later. A managed
// KovexEngine.Display of the test's own counts the lists it is given.
#include "tests/Classes/ControllerFixture.h"

#include "platform/uikit/UIScreen.h"

namespace
{
struct TestDisplay : ZarvikObject
{
    static inline ZarvikClass* zarvik_class;
};

// Each call of RecreateDisplayList adds an entry, so the vector shows how many lists came and how
// long each was. A null array is recorded as -1 to keep it apart from an empty one, which gives 0.
std::vector<int32_t> g_ListLengths;
int g_UpdatesFired = 0;

void TestDisplay_RecreateDisplayList(ZarvikObject*, ZarvikArray* displays, const ZarvikMethod*)
{
    g_ListLengths.push_back(displays != nullptr ? zarvik_array_length32(displays) : -1);
}
void TestDisplay_FireDisplaysUpdated(ZarvikObject*, const ZarvikMethod*)
{
    ++g_UpdatesFired;
}

void DefineTestDisplayOnce()
{
    // The initializer of a function-local static runs once per process, so the class is defined a
    // single time however many tests call this.
    static const bool defined = []
    {
        zarvik::ClassDef<TestDisplay>(GetTestEngineClasses().image, "KovexEngine", "Display")
            .static_method<&TestDisplay_RecreateDisplayList>("RecreateDisplayList")
            .static_method<&TestDisplay_FireDisplaysUpdated>("FireDisplaysUpdated")
            .done();
        return true;
    }();
    (void)defined;
}

class StartDisplayListTest : public ControllerTest
{
protected:
    void SetUp() override
    {
        // The screen is connected before the base SetUp so that it is already there at launch.
        // Connected afterwards, it would test the later-connection path instead.
        m_External = std::make_shared<UIScreen>(CGSize{64, 36}, 1);
        UIScreen::connectScreen(m_External);
        ControllerTest::SetUp();
        DefineTestDisplayOnce();
        // The records are globals and outlive a test, so they start again from zero here.
        g_ListLengths.clear();
        g_UpdatesFired = 0;
    }
    void TearDown() override
    {
        ControllerTest::TearDown();
        UIScreen::disconnectScreen(m_External);
    }
    std::shared_ptr<UIScreen> m_External;
};

TEST_F(StartDisplayListTest, ScreensConnectedAtLaunchReachTheScriptsWhenTheEngineStarts)
{
    EXPECT_TRUE(g_ListLengths.empty()) << "no list before graphics start";
    StartAndShowTheEngine();
    // The comparison covers the number of calls too: a second list would add an element and fail.
    EXPECT_EQ(g_ListLengths, (std::vector<int32_t>{2})) << "the main screen and the one connected at launch";
    EXPECT_EQ(g_UpdatesFired, 1) << "told once, at the first frame";
    Controller().repaint();
    EXPECT_EQ(g_UpdatesFired, 1);
}
} // namespace
