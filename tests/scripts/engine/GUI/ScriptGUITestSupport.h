// What the scripted-GUI tests share: the engine's GUI module and the
// engine assembly over the real internal calls, a test assembly with the
// panel script (an area holding a row of a label, a flexible space and a
// button, a toggle, a slider and a scroll view of three labels, plus a
// window with a label and a button), a skin of fixed-size styles with
// margins of 4 installed as the default skin, and input events queued and
// dispatched through the player loop's GUI hooks.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Input/InputEvent.h"
#include "scripts/engine/GUI/GUITypes.h"

class TimeManager;
namespace Kovex
{
class GameObject;
}

namespace KovexEngine
{
// What the panel's OnGUI saw: the rectangles of its controls on the last
// non-layout pass of each event type, and the values its controls gave.
struct PanelRecord
{
    std::map<int, std::vector<Rect>> rects; // name, OK, toggle, slider, A, B, C
    int clicks = 0;
    int closeClicks = 0;
    bool toggle = false;
    float slider = 20;
    Vector2 scroll{0, 0};
    Rect window{350, 40, 200, 120};
    std::vector<Rect> windowRects; // the close button
};
extern PanelRecord g_Panel;
// 0: the panel; 1: BeginGroup without EndGroup; 2: EndGroup alone.
extern int g_ClipMode;
// When set, the panel's OnGUI runs this instead (inside the GUI pass).
extern std::function<void()> g_OnGUI;

void StartScripting();
GUISkin* TestSkin();

class ScriptGUIFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    void AddPanel();
    static InputEvent Mouse(int type, float x, float y);
    void Send(const InputEvent& event);
    void Draw();

    TimeManager* m_Time = nullptr;
    Kovex::GameObject* m_GameObject = nullptr;
};

bool Same(const Rect& a, const Rect& b);
std::string Show(const Rect& r);
}
