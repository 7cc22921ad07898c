// The controller's buttons over the AR scene's camera view in the booted
// player: a click on zoom in moves the zoom target by its step and opens
// no menu, zoom out moves it back, and the screenshot button writes the
// screen as a PNG file whose path goes to the photo album (the frame with
// the buttons is the screen ar-buttons.png).
#include "tests/scripts/app/SceneGLES/ArScreensFixture.h"

namespace AppScripts::Testing
{
// The controller's buttons over the camera view: a click on zoom in moves
// the zoom target by its step and opens no menu; a click on the screenshot
// button writes the screen as a PNG file and hands its path to the photo
// album (its frame is the screen ar-buttons.png).
TEST_F(ArScreensGLESTest, TheButtonsZoomAndSaveAScreenshotToTheAlbum)
{
    ScriptedVideoPlugin& bridge = ScriptedVideoPlugin::Get();
    OpenCameraView();
    ASSERT_EQ(ArScreenManager::screenState, ScreenState::CameraView);
    const std::vector<uint8_t> camera = DrawScreen();
    ASSERT_FALSE(camera.empty());
    WriteOpaqueScreen(camera, "ar-buttons.png");
    // The buttons' dark backs with their white captions, over the picture.
    const auto [zoomX, zoomY] = ControllerButton(0);
    const Rgb back = At(camera, int(zoomX - 0.08f * m_Width), int(zoomY));
    EXPECT_LT(back.r + back.g + back.b, 3 * 90) << "the zoom button's back";
    int captionPixels = 0;
    for (int x = int(zoomX - 0.08f * m_Width); x < int(zoomX + 0.08f * m_Width); ++x)
    {
        const Rgb p = At(camera, x, int(zoomY));
        captionPixels += p.r > 200 && p.g > 200 && p.b > 200;
    }
    EXPECT_GT(captionPixels, 3) << "the zoom button's caption";

    TargetZoom::targetScale = 1.0f;
    Tap(zoomX, zoomY);
    EXPECT_FLOAT_EQ(TargetZoom::targetScale, 1.15f);
    EXPECT_EQ(ArScreenManager::screenState, ScreenState::CameraView) << "the button's click opens no menu";
    const auto [outX, outY] = ControllerButton(1);
    Tap(outX, outY);
    Tap(outX, outY);
    EXPECT_FLOAT_EQ(TargetZoom::targetScale, 0.85f);

    ASSERT_TRUE(bridge.albumPaths.empty());
    const auto [shotX, shotY] = ControllerButton(2);
    Tap(shotX, shotY);
    EXPECT_EQ(ArScreenManager::screenState, ScreenState::CameraView);
    ASSERT_EQ(bridge.albumPaths.size(), 1u) << "the screenshot went to the album";
    const std::string path(bridge.albumPaths[0].begin(), bridge.albumPaths[0].end());
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file.good()) << path;
    std::string signature(8, '\0');
    file.read(signature.data(), 8);
    EXPECT_EQ(signature, std::string("\x89PNG\r\n\x1a\n", 8)) << path;
    TargetZoom::targetScale = 1.0f;
}
}
