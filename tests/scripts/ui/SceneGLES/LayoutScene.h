// The fixture of the tests that boot the layout level (tests/support/
// UIScene) with graphics on llvmpipe and look at what its layout groups,
// fitters and canvas scaler made of the engine's rects and the frame. The
// UI logs no error and no exception meanwhile: a layout that asked for
// itself again while it was being laid out would be refused with an error.
#pragma once

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "scripts/engine/Behaviour.h"
#include "scripts/engine/Canvas.h"
#include "scripts/engine/RectTransform.h"
#include "scripts/ui/EngineRectNodes.h"
#include "scripts/ui/LayoutAndMaskObjects.h"
#include "scripts/ui/LayoutComponents.h"
#include "scripts/ui/UIObjects.h"
#include "tests/scripts/ui/UITestLog.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/UIScene/BootedUILevel.h"
#include "tests/support/UIScene/LayoutLevel.h"
#include "tests/support/UIScene/LevelObjects.h"

namespace KovexEngine::UI
{
namespace
{
using Testing::Rgb;
using Testing::Stored;

class LayoutSceneTest : public Testing::BootedUILevelTest
{
protected:
    LayoutSceneTest()
        : BootedUILevelTest({"ui-layout-gles", LayoutLevel::ScriptAssemblies(), &LayoutLevel::Objects,
                             /*textClasses=*/true})
    {
    }
    void TearDown() override
    {
        EXPECT_EQ(m_Log.errors, std::vector<std::string>{});
        EXPECT_EQ(m_Log.exceptions, std::vector<std::string>{});
        BootedUILevelTest::TearDown();
    }

    // Every object of the level carries an image: the rect and object
    // through it.
    static ImageObject* ImageOn(const char* name) { return Stored<ImageObject>(name); }
    static RectTransform* RectOn(const char* name)
    {
        ImageObject* image = ImageOn(name);
        return image != nullptr ? RectTransformOf(Component_get_transform(image, nullptr)) : nullptr;
    }
    static GameObject* ObjectOn(const char* name)
    {
        ImageObject* image = ImageOn(name);
        return image != nullptr ? Component_get_gameObject(image, nullptr) : nullptr;
    }

    // What a layout sets on a child's engine rect.
    struct PlacedRect
    {
        Vector2 anchorMin, anchorMax, sizeDelta, anchoredPosition;
    };
    static PlacedRect PlacedOf(RectTransform* rect)
    {
        return {RectTransform_get_anchorMin(rect, nullptr), RectTransform_get_anchorMax(rect, nullptr),
                RectTransform_get_sizeDelta(rect, nullptr), RectTransform_get_anchoredPosition(rect, nullptr)};
    }
    // A child placed from its parent's top left corner, its pivot in its
    // middle: size delta (w, h), anchored position (left + w / 2, -(top +
    // h / 2)).
    static void ExpectPlacedFromTopLeft(const char* name, float left, float top, float width, float height)
    {
        RectTransform* rect = RectOn(name);
        ASSERT_NE(rect, nullptr) << name;
        const PlacedRect placed = PlacedOf(rect);
        EXPECT_EQ(placed.anchorMin.x, 0) << name;
        EXPECT_EQ(placed.anchorMin.y, 1) << name;
        EXPECT_EQ(placed.anchorMax.x, 0) << name;
        EXPECT_EQ(placed.anchorMax.y, 1) << name;
        EXPECT_FLOAT_EQ(placed.sizeDelta.x, width) << name;
        EXPECT_FLOAT_EQ(placed.sizeDelta.y, height) << name;
        EXPECT_FLOAT_EQ(placed.anchoredPosition.x, left + width / 2) << name;
        EXPECT_FLOAT_EQ(placed.anchoredPosition.y, -(top + height / 2)) << name;
    }

    static bool Near(const uint8_t* p, Rgb rgb)
    {
        return std::abs(p[0] - rgb.r) < 10 && std::abs(p[1] - rgb.g) < 10 && std::abs(p[2] - rgb.b) < 10;
    }
    static const uint8_t* PixelAt(const std::vector<uint8_t>& pixels, int column, int row)
    {
        return &pixels[(size_t(row) * kScreenWidth + size_t(column)) * 4];
    }
    // The runs of the colour's pixels along a screen row (bottom origin):
    // first column and length of each, left to right.
    static std::vector<std::pair<int, int>> RunsInRow(const std::vector<uint8_t>& pixels, int row, Rgb rgb)
    {
        std::vector<std::pair<int, int>> runs;
        for (int x = 0; x < kScreenWidth; ++x)
            if (Near(PixelAt(pixels, x, row), rgb))
            {
                if (runs.empty() || runs.back().first + runs.back().second != x)
                    runs.push_back({x, 0});
                ++runs.back().second;
            }
        return runs;
    }
    // The same down a screen column: lowest row and length, bottom up.
    static std::vector<std::pair<int, int>> RunsInColumn(const std::vector<uint8_t>& pixels, int column, Rgb rgb)
    {
        std::vector<std::pair<int, int>> runs;
        for (int y = 0; y < kScreenHeight; ++y)
            if (Near(PixelAt(pixels, column, y), rgb))
            {
                if (runs.empty() || runs.back().first + runs.back().second != y)
                    runs.push_back({y, 0});
                ++runs.back().second;
            }
        return runs;
    }
    static int CountOf(const std::vector<uint8_t>& pixels, Rgb rgb)
    {
        int count = 0;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                count += Near(PixelAt(pixels, x, y), rgb) ? 1 : 0;
        return count;
    }
    using Runs = std::vector<std::pair<int, int>>;

    UITestLog m_Log;
};
}
}
