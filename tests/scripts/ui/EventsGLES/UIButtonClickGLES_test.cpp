// The canvas-button level booted by the player: a tap on the button runs
// its stored click call once, which shows the marker, and the drawn frame
// shows it; a press that ends beside the button, or begins there, does not
// click. The frame after a click is the screen ui-button-clicked.png.
#include "tests/scripts/ui/EventsGLES/UIButtonScene.h"

namespace KovexEngine::UI::Testing
{
namespace
{
// A finger's way: where it goes down, the moves after it (one a frame),
// and where it comes up; each point as a fraction of an area.
struct Step
{
    Area area;
    float fx, fy;
};
struct Gesture
{
    const char* name;
    std::vector<Step> path; // down, moves..., then up at the last point
    int clicks;
};

TEST_F(UIButtonSceneGLESTest, ATapOnTheButtonRunsItsStoredCallAndTheFrameShowsIt)
{
    using CanvasButtonLevel::kButton;
    using CanvasButtonLevel::kMarker;
    Frame();
    Button* button = LoadedButton();
    ASSERT_NE(button, nullptr) << "the level's button bound to its logic object";
    int clicks = 0;
    button->onClick().AddListener([&clicks] { ++clicks; });
    Kovex::GameObject* marker = Named("Marker");
    ASSERT_NE(marker, nullptr);
    ASSERT_FALSE(marker->IsSelfActive());

    std::vector<uint8_t> before = DrawFrame();
    ASSERT_EQ(before.size(), size_t(kScreenWidth) * kScreenHeight * 4);
    // The image has no material of its own: it draws with the UI's default.
    EXPECT_TRUE(Near(Middle(before, kButton), CanvasButtonLevel::kButtonColour, 4))
        << "button drawn " << Text(Middle(before, kButton));
    EXPECT_TRUE(Near(Middle(before, kMarker), Rgb{0, 0, 0}, 2)) << "no marker yet " << Text(Middle(before, kMarker));

    // Five pixels is the event system's drag threshold: a move of 3 stays a
    // tap, one of 40 is a drag. Nothing in the level handles drags, so a
    // drag that ends on the button still clicks it; one that ends beside it
    // does not.
    const float small = 3.0f / float(kScreenWidth) / (kButton.xMax - kButton.xMin);
    const float large = 40.0f / float(kScreenWidth) / (kButton.xMax - kButton.xMin);
    const Area outside{0.0f, 0.0f, 0.2f, 0.2f};
    const std::vector<Gesture> gestures = {
        {"dragged off the button and up beside it", {{kButton, 0.5f, 0.5f}, {outside, 0.5f, 0.5f}}, 0},
        {"a tap beside the button", {{outside, 0.5f, 0.5f}}, 0},
        {"down beside the button and up on it", {{outside, 0.5f, 0.5f}, {kButton, 0.5f, 0.5f}}, 0},
        {"dragged past the threshold and up on the button", {{kButton, 0.3f, 0.5f}, {kButton, 0.3f + large, 0.5f}}, 1},
        {"a tap that wobbles under the threshold", {{kButton, 0.5f, 0.5f}, {kButton, 0.5f + small, 0.5f}}, 1},
        {"a tap on the button", {{kButton, 0.5f, 0.5f}}, 1},
    };
    for (const Gesture& gesture : gestures)
    {
        SCOPED_TRACE(gesture.name);
        marker->SetActive(false);
        clicks = 0;
        auto finger = m_Window->touchDown(At(gesture.path[0].area, gesture.path[0].fx, gesture.path[0].fy));
        Frame();
        for (size_t i = 1; i < gesture.path.size(); ++i)
        {
            m_Window->touchMove(finger, At(gesture.path[i].area, gesture.path[i].fx, gesture.path[i].fy));
            Frame();
        }
        m_Window->touchUp(finger);
        Frame();
        Frame();
        EXPECT_EQ(clicks, gesture.clicks);
        EXPECT_EQ(marker->IsSelfActive(), gesture.clicks > 0) << "the stored call ran";
    }

    // The last gesture clicked: the frame shows the marker.
    std::vector<uint8_t> after = DrawFrame();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(Near(Middle(after, kMarker), CanvasButtonLevel::kMarkerColour, 4))
        << "the marker drawn " << Text(Middle(after, kMarker));
    WriteScreenPNG(after, kScreenWidth, kScreenHeight, "ui-button-clicked.png");
}

}
}
