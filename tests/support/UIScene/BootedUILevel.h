// The fixture of the tests that boot a UI level with graphics on llvmpipe
// and press, drag and look at it: the level written by the engine's data
// writer with the engine's and the UI's real assemblies, booted by the
// player as the shell boots it, a 240 x 360 screen, and a window whose view
// hands its touches to the engine's touch input, as the engine view does.
// Each test program boots once: a second boot in one process faults in the
// GLES device, and the native canvas keeps the vertex declarations of the
// device that drew it first.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/Player/ScreenManager.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/UIScene/ScreenArea.h"
#include "tests/support/sandbox/TemporaryFolder.h"
#include "tools/make-engine-data/EngineDataWriter.h"

namespace KovexEngine::UI::Testing
{
// The level a test boots.
struct UILevel
{
    std::string folderName; // of the test's temporary folder
    // The assemblies the scripting manager opens, the writer's and the
    // player's.
    std::vector<std::string> scriptAssemblies;
    // The first level's objects, asked for once the managed runtime runs.
    std::function<std::vector<EngineDataDescription::ScriptedObject>()> objects;
    // The text classes registered beside the level's and the UI's, for a
    // level whose texts use the built-in font.
    bool textClasses = false;
};

class BootedUILevelTest : public ::testing::Test
{
public:
    // The headless player has no screen: the test's is 240 x 360 pixels,
    // and the view one point a pixel.
    static constexpr int kScreenWidth = 240, kScreenHeight = 360;

protected:
    explicit BootedUILevelTest(UILevel level);
    void SetUp() override;
    void TearDown() override;

    // One frame as the shell runs it: the touches delivered, then the
    // player loop with its drawing (the event system's Update among the
    // behaviours', the canvases placed and batched), then the clock a
    // thirtieth of a second on.
    void Frame();
    // A finger down and up again on the point, a frame each, and a frame
    // after.
    void Tap(CGPoint point);
    // The view's point (top left origin) at the area's fraction (fx, fy)
    // from its bottom left.
    CGPoint At(Area area, float fx, float fy) const;
    // The canvases drawn over a black target of the screen's size, read
    // back bottom row first, four bytes a pixel; empty when the device
    // could not.
    std::vector<uint8_t> DrawFrame();
    // The pixel in the middle of the area.
    Rgb Middle(const std::vector<uint8_t>& pixels, Area area) const;

    std::shared_ptr<UIWindow> m_Window;
    std::shared_ptr<UIView> m_View;
    std::optional<VirtualClock> m_Clock;

private:
    class TestScreen : public ScreenManager
    {
    public:
        int GetWidth() const override { return kScreenWidth; }
        int GetHeight() const override { return kScreenHeight; }
    };

    // The level written with the managed runtime knowing the engine's and
    // the UI's assemblies and the scripting manager opening the level's, so
    // that the writer binds its behaviours and writes their stored fields.
    bool WriteLevel(const std::string& dataFolder, std::string& error);

    UILevel m_Level;
    std::optional<TemporaryFolder> m_Folder;
    TestScreen m_Screen;
};
}
