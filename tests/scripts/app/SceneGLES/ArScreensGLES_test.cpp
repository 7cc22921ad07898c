// The AR scene's screens in the booted player, graphics on llvmpipe (OpenGL
// ES), with the scene's real assembly, its written pictures and the
// device's AR kit: fingers on a window reach the engine as touches, as the
// engine view hands them over. The splash gives way to the about page,
// whose start button opens the camera view; a tap there opens the options
// menu (drawn over the camera's picture, kept as the screen ar-menu.png),
// its close button closes it; the back key walks back from the menu to the
// camera view, to the about page, and from there to the application (the
// bridge's hide-window call).
#include "tests/scripts/app/SceneGLES/ArScreensFixture.h"

namespace AppScripts::Testing
{
TEST_F(ArScreensGLESTest, TapsOpenAndCloseTheMenuAndBackWalksToTheApplication)
{
    ScriptedVideoPlugin& bridge = ScriptedVideoPlugin::Get();
    Frames(1.0f);
    ASSERT_EQ(ArScreenManager::screenState, ScreenState::Splash);
    {
        const std::vector<uint8_t> splash = DrawScreen();
        ASSERT_FALSE(splash.empty());
        EXPECT_TRUE(Near(At(splash, m_Width / 2, 1), kPink, 16)) << "the splash's gradient starts at the top";
    }
    // Neither a tap nor the back key changes the splash.
    Tap(m_Width / 2.0f, m_Height / 2.0f);
    Back();
    EXPECT_EQ(ArScreenManager::screenState, ScreenState::Splash);
    EXPECT_EQ(bridge.hideWindowCalls, 0);
    for (int frame = 0; frame < 120 && ArScreenManager::screenState == ScreenState::Splash; ++frame)
        Frame();
    ASSERT_EQ(ArScreenManager::screenState, ScreenState::About) << "the about page follows the splash";

    // The about page: its pink title bar and its start button, centred at
    // the bottom, over a light page.
    const float s = std::min(m_Width, m_Height) / 480.0f;
    const float buttonHeight = 48 * s;
    const int buttonMiddle = int(m_Height - 10 * s - buttonHeight / 2);
    {
        const std::vector<uint8_t> about = DrawScreen();
        ASSERT_FALSE(about.empty());
        EXPECT_TRUE(Near(At(about, m_Width - 5, int(40 * s)), kPink));
        EXPECT_TRUE(Near(At(about, m_Width / 2 - int(m_Width / 3.0f) + 10, buttonMiddle), kPink));
        EXPECT_TRUE(Near(At(about, 5, buttonMiddle), kRow));
    }
    Tap(m_Width / 2.0f, float(buttonMiddle));
    ASSERT_EQ(ArScreenManager::screenState, ScreenState::CameraView);

    // The camera view: the camera's picture, no page over it.
    auto pageCovered = [&](const std::vector<uint8_t>& pixels)
    {
        int covered = 0, all = 0;
        for (int y = 0; y < m_Height; y += 8)
            for (int x = 0; x < m_Width; x += 8, ++all)
                covered += Near(At(pixels, x, y), kMenuBackground) || Near(At(pixels, x, y), kRow, 4);
        return double(covered) / all;
    };
    const std::vector<uint8_t> camera = DrawScreen();
    ASSERT_FALSE(camera.empty());
    EXPECT_LT(pageCovered(camera), 0.1);

    // A tap on the camera view: the menu, half a second later, over it all.
    Tap(m_Width / 2.0f, m_Height / 3.0f);
    ASSERT_EQ(ArScreenManager::screenState, ScreenState::Menu);
    const std::vector<uint8_t> menu = DrawScreen();
    ASSERT_FALSE(menu.empty());
    WriteOpaqueScreen(menu, "ar-menu.png");
    // Rows from the top in design units: the title (90), the about row
    // (80), then the toggles (80 each, 2 apart); the close button at the
    // bottom; the page's dark background between.
    const float aboutTop = 90, extendedTop = 172, autofocusTop = 254;
    EXPECT_TRUE(Near(At(menu, m_Width - 5, int(Design(45))), kTitleRow));
    EXPECT_TRUE(Near(At(menu, m_Width - 5, int(Design(aboutTop + 40))), kRow));
    EXPECT_GT(TextPixels(menu, aboutTop, 80, kRow), 40) << "the about row's text";
    EXPECT_GT(TextPixels(menu, autofocusTop, 80, kRow), 40) << "the autofocus row's text";
    // The kit started with continuous autofocus: that toggle shows on, the
    // extended tracking one off.
    const int boxX = int(m_Width * 0.925f);
    EXPECT_TRUE(Near(At(menu, boxX, int(Design(autofocusTop + 40))), kOn));
    EXPECT_TRUE(Near(At(menu, boxX, int(Design(extendedTop + 40))), kRow));
    EXPECT_TRUE(Near(At(menu, m_Width / 2, m_Height * 3 / 4), kMenuBackground));
    const float closeTop = m_Height - m_Width * 100.0f / 800.0f, closeHeight = m_Width * 70.0f / 800.0f;
    EXPECT_TRUE(Near(At(menu, m_Width / 4, int(closeTop + closeHeight / 2)), kPink));
    EXPECT_GT(pageCovered(menu), 0.3);

    // A tap on the page's background is the page's: the menu stays.
    Tap(m_Width / 2.0f, m_Height * 3.0f / 4.0f);
    EXPECT_EQ(ArScreenManager::screenState, ScreenState::Menu);
    // Its close button closes it: the camera's picture again.
    Tap(m_Width / 2.0f, closeTop + closeHeight / 2);
    ASSERT_EQ(ArScreenManager::screenState, ScreenState::CameraView);
    const std::vector<uint8_t> closed = DrawScreen();
    ASSERT_FALSE(closed.empty());
    EXPECT_LT(pageCovered(closed), 0.1);

    // Back walks: menu to camera view, to the about page, to the
    // application (the bridge's hide-window call).
    Tap(m_Width / 2.0f, m_Height / 3.0f);
    ASSERT_EQ(ArScreenManager::screenState, ScreenState::Menu);
    Back();
    EXPECT_EQ(ArScreenManager::screenState, ScreenState::CameraView);
    Back();
    EXPECT_EQ(ArScreenManager::screenState, ScreenState::About);
    EXPECT_EQ(bridge.hideWindowCalls, 0);
    Back();
    EXPECT_EQ(bridge.hideWindowCalls, 1) << "back from the about page returns to the application";
    EXPECT_EQ(ArScreenManager::screenState, ScreenState::About);
}
}
