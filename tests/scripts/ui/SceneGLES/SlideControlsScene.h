// The fixture of the tests that boot the slide-controls level
// (tests/support/UIScene) with graphics on llvmpipe, and press and drag its
// controls through the engine's touch input.
#pragma once

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "platform/uikit/UIWindow.h"
#include "scripts/engine/RectTransform.h"
#include "scripts/ui/ScrollbarComponents.h"
#include "scripts/ui/SliderComponents.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/UIScene/BootedUILevel.h"
#include "tests/support/UIScene/LevelObjects.h"
#include "tests/support/UIScene/SlideControlsLevel.h"

namespace KovexEngine::UI
{
namespace
{
using Testing::Named;
using Testing::Stored;

class SlideControlsSceneTest : public Testing::BootedUILevelTest
{
protected:
    SlideControlsSceneTest()
        : BootedUILevelTest(
              {"ui-slide-controls-gles", SlideControlsLevel::ScriptAssemblies(), &SlideControlsLevel::Objects})
    {
    }

    // The fill colour's pixels along the bar's middle row: the fill's
    // drawn width.
    static int FillWidthDrawn(const std::vector<uint8_t>& pixels)
    {
        const int y = int((SlideControlsLevel::kBar.yMin + SlideControlsLevel::kBar.yMax) / 2 * kScreenHeight);
        int width = 0;
        for (int x = 0; x < kScreenWidth; ++x)
        {
            const uint8_t* p = &pixels[(size_t(y) * kScreenWidth + size_t(x)) * 4];
            width += p[0] > 200 && p[1] > 120 && p[1] < 200 && p[2] < 60;
        }
        return width;
    }

    // The middle column of the handle's white pixels along that row; -1
    // for none.
    static float HandleCentreDrawn(const std::vector<uint8_t>& pixels)
    {
        const int y = int((SlideControlsLevel::kBar.yMin + SlideControlsLevel::kBar.yMax) / 2 * kScreenHeight);
        int count = 0, sum = 0;
        for (int x = 0; x < kScreenWidth; ++x)
        {
            const uint8_t* p = &pixels[(size_t(y) * kScreenWidth + size_t(x)) * 4];
            if (p[0] > 230 && p[1] > 230 && p[2] > 230)
                ++count, sum += x;
        }
        return count > 0 ? float(sum) / count + 0.5f : -1;
    }

    // The screen x of the point at the fraction along the bar.
    static float BarX(float fraction)
    {
        using SlideControlsLevel::kBar;
        return (kBar.xMin + (kBar.xMax - kBar.xMin) * fraction) * kScreenWidth;
    }

    // A point of the bar at the fraction along it, at its middle height, in
    // the window's points (top left origin).
    static CGPoint AlongBar(float fraction)
    {
        using SlideControlsLevel::kBar;
        return CGPointMake(BarX(fraction), kScreenHeight - (kBar.yMin + kBar.yMax) / 2 * kScreenHeight);
    }

    // The run of the scrollbar handle's light blue pixels along the
    // scrollbar's middle row: first column and count.
    static std::pair<int, int> ScrollHandleDrawn(const std::vector<uint8_t>& pixels)
    {
        const int y =
            int((SlideControlsLevel::kScrollbar.yMin + SlideControlsLevel::kScrollbar.yMax) / 2 * kScreenHeight);
        int first = -1, count = 0;
        for (int x = 0; x < kScreenWidth; ++x)
        {
            const uint8_t* p = &pixels[(size_t(y) * kScreenWidth + size_t(x)) * 4];
            if (std::abs(p[0] - 120) < 10 && std::abs(p[1] - 200) < 10 && p[2] > 240)
            {
                first = first < 0 ? x : first;
                ++count;
            }
        }
        return {first, count};
    }

    // A point of the scrollbar at the screen x, at its middle height.
    static CGPoint OnScrollbar(float x)
    {
        using SlideControlsLevel::kScrollbar;
        return CGPointMake(x, kScreenHeight - (kScrollbar.yMin + kScrollbar.yMax) / 2 * kScreenHeight);
    }

    static float BarWidth() { return (SlideControlsLevel::kBar.xMax - SlideControlsLevel::kBar.xMin) * kScreenWidth; }
};
}
}
