// The fixture of the tests that boot the mask level (tests/support/UIScene)
// with graphics on llvmpipe, look at what its masks let through and tap
// their children through the engine's input.
#pragma once

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "Runtime/Objects/GameObject.h"
#include "platform/uikit/UIWindow.h"
#include "scripts/engine/Canvas.h"
#include "scripts/engine/RectTransform.h"
#include "scripts/ui/Button.h"
#include "scripts/ui/EngineRectNodes.h"
#include "scripts/ui/GraphicComponents.h"
#include "scripts/ui/MaskComponents.h"
#include "scripts/ui/SelectableComponents.h"
#include "scripts/ui/SelectableObjects.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/UIScene/BootedUILevel.h"
#include "tests/support/UIScene/LevelObjects.h"
#include "tests/support/UIScene/MaskLevel.h"

namespace KovexEngine::UI
{
namespace
{
using Testing::Named;
using Testing::Stored;

class MaskSceneTest : public Testing::BootedUILevelTest
{
protected:
    MaskSceneTest() : BootedUILevelTest({"ui-mask-gles", MaskLevel::ScriptAssemblies(), &MaskLevel::Objects}) {}

    // A screen row (bottom origin) of the screen column, in the window's
    // points (top left origin).
    static CGPoint ScreenPoint(float column, float row) { return CGPointMake(column, kScreenHeight - row); }

    static bool Near(const uint8_t* p, Testing::Rgb rgb)
    {
        return std::abs(p[0] - rgb.r) < 10 && std::abs(p[1] - rgb.g) < 10 && std::abs(p[2] - rgb.b) < 10;
    }
    static const uint8_t* PixelAt(const std::vector<uint8_t>& pixels, int column, int row)
    {
        return &pixels[(size_t(row) * kScreenWidth + size_t(column)) * 4];
    }
    // The run of the colour's pixels along the row: first column and count.
    static std::pair<int, int> RunInRow(const std::vector<uint8_t>& pixels, int row, Testing::Rgb rgb)
    {
        int first = -1, count = 0;
        for (int x = 0; x < kScreenWidth; ++x)
            if (Near(PixelAt(pixels, x, row), rgb))
            {
                first = first < 0 ? x : first;
                ++count;
            }
        return {first, count};
    }
    // The run of the colour's pixels down the column: lowest row and count.
    static std::pair<int, int> RunInColumn(const std::vector<uint8_t>& pixels, int column, Testing::Rgb rgb)
    {
        int lowest = -1, count = 0;
        for (int y = 0; y < kScreenHeight; ++y)
            if (Near(PixelAt(pixels, column, y), rgb))
            {
                lowest = lowest < 0 ? y : lowest;
                ++count;
            }
        return {lowest, count};
    }
    // The colour's pixels anywhere on the screen.
    static int CountOf(const std::vector<uint8_t>& pixels, Testing::Rgb rgb)
    {
        int count = 0;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                count += Near(PixelAt(pixels, x, y), rgb) ? 1 : 0;
        return count;
    }

    // The image on the named object, its rect and its engine renderer.
    static ImageObject* ImageOn(const char* name) { return Stored<ImageObject>(name); }
    static RectTransform* RectOn(const char* name)
    {
        ImageObject* image = ImageOn(name);
        return image != nullptr ? RectTransformOf(Component_get_transform(image, nullptr)) : nullptr;
    }
    static CanvasRenderer* RendererOn(const char* name)
    {
        ImageObject* image = ImageOn(name);
        return image != nullptr ? Component_GetComponentT<CanvasRenderer>(image) : nullptr;
    }
    // The button on the named object, counting its clicks.
    static Button* ButtonOn(const char* name)
    {
        return dynamic_cast<Button*>(SelectableOf(Stored<ButtonObject>(name)));
    }
};
}
}
