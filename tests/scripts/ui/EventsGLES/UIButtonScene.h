// The booted canvas-button level the button scene tests share: the level
// (tests/support/UIScene) booted with graphics on llvmpipe, touched
// through the engine's touch input, its frames read back.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "platform/uikit/UIWindow.h"
#include "scripts/engine/Object.h"
#include "scripts/ui/Button.h"
#include "scripts/ui/SelectableComponents.h"
#include "scripts/ui/UIObjects.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/UIScene/BootedUILevel.h"
#include "tests/support/UIScene/CanvasButtonLevel.h"
#include "tests/support/UIScene/LevelObjects.h"

namespace KovexEngine::UI::Testing
{
// The level's button's logic object: the Button behaviour on "Button".
inline Button* LoadedButton()
{
    auto* stored = reinterpret_cast<SelectableObject*>(BehaviourOn("Button", ButtonObject::zarvik_class));
    return stored != nullptr ? dynamic_cast<Button*>(SelectableOf(stored)) : nullptr;
}

class UIButtonSceneGLESTest : public BootedUILevelTest
{
protected:
    UIButtonSceneGLESTest()
        : BootedUILevelTest({"ui-button-gles", CanvasButtonLevel::ScriptAssemblies(), &CanvasButtonLevel::Objects})
    {
    }
};

inline bool Near(Rgb a, Rgb b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline std::string Text(Rgb c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}
}
