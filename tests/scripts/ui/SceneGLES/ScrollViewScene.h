// The fixture of the tests that boot the scroll-view level
// (tests/support/UIScene) with graphics on llvmpipe, and drag, flick and
// scroll its scroll view and scrollbar through the engine's input.
#pragma once

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "platform/uikit/UIWindow.h"
#include "scripts/engine/RectTransform.h"
#include "scripts/ui/ScrollRectComponents.h"
#include "scripts/ui/ScrollbarComponents.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/UIScene/BootedUILevel.h"
#include "tests/support/UIScene/LevelObjects.h"
#include "tests/support/UIScene/ScrollViewLevel.h"

namespace KovexEngine::UI
{
namespace
{
using Testing::Named;
using Testing::Stored;

class ScrollViewSceneTest : public Testing::BootedUILevelTest
{
protected:
    ScrollViewSceneTest()
        : BootedUILevelTest({"ui-scroll-view-gles", ScrollViewLevel::ScriptAssemblies(), &ScrollViewLevel::Objects})
    {
    }

    // A screen row (bottom origin) of the screen column, in the window's
    // points (top left origin).
    static CGPoint ScreenPoint(float column, float row) { return CGPointMake(column, kScreenHeight - row); }
};
}
}
