// A first level written by the engine's data writer with a slider whose
// fill is a filled image (tests/support/UIScene), booted by the player
// with graphics on llvmpipe and the engine's and the UI's real assemblies.
// The slider finds the engine Image on its fill rect's game object: it
// shows the value by that image's fill amount and leaves the fill rect over
// the whole fill area, and the drawn fill follows the amount once the image
// has a sprite (the engine's white texture, given at run time): a quarter
// of the bar at 0.25, three quarters at 0.75, nothing at 0. The frame at
// 0.25 is the screen ui-slider-filled.png.
#include <utility>
#include <vector>

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "scripts/engine/RectTransform.h"
#include "scripts/ui/GraphicComponents.h"
#include "scripts/ui/SliderComponents.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/UIScene/BootedUILevel.h"
#include "tests/support/UIScene/FilledSliderLevel.h"
#include "tests/support/UIScene/LevelObjects.h"

namespace KovexEngine::UI
{
namespace
{
using FilledSliderLevel::kBar;
using Testing::Stored;

class UIFilledSliderSceneGLESTest : public Testing::BootedUILevelTest
{
protected:
    UIFilledSliderSceneGLESTest()
        : BootedUILevelTest(
              {"ui-filled-slider-gles", FilledSliderLevel::ScriptAssemblies(), &FilledSliderLevel::Objects})
    {
    }
    void TearDown() override
    {
        if (m_Sprite != nullptr)
            DestroySingleObject(m_Sprite);
        BootedUILevelTest::TearDown();
    }

    // The whole of the engine's white texture as a sprite.
    Object* WhiteSprite()
    {
        ::Texture2D* white = GetBuiltinWhiteTexture();
        if (white == nullptr)
            return nullptr;
        m_Sprite = dynamic_cast<::Sprite*>(
            ::Object::Produce(::Sprite::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        const Rectf whole(0, 0, float(white->GetGLWidth()), float(white->GetGLHeight()));
        m_Sprite->SetRect(whole);
        m_Sprite->GetRenderData().texture = PPtr<::Texture2D>(white);
        m_Sprite->GetRenderData().textureRect = whole;
        return reinterpret_cast<Object*>(GetOrCreateScriptingWrapper(m_Sprite));
    }

    // The run of the fill colour's pixels along the bar's middle row: its
    // first column and its length, the fill's drawn width.
    static std::pair<int, int> FillDrawn(const std::vector<uint8_t>& pixels)
    {
        const int y = int((kBar.yMin + kBar.yMax) / 2 * kScreenHeight);
        int first = -1, count = 0;
        for (int x = 0; x < kScreenWidth; ++x)
        {
            const uint8_t* p = &pixels[(size_t(y) * kScreenWidth + size_t(x)) * 4];
            if (p[0] > 200 && p[1] > 120 && p[1] < 200 && p[2] < 60)
            {
                first = first < 0 ? x : first;
                ++count;
            }
        }
        return {first, count};
    }

    ::Sprite* m_Sprite = nullptr;
};

TEST_F(UIFilledSliderSceneGLESTest, AFilledFillShowsTheValueByItsAmount)
{
    Frame();
    auto* stored = Stored<SliderObject>(FilledSliderLevel::kSliderName);
    ASSERT_NE(stored, nullptr);
    Slider* slider = SliderOf(stored);
    ASSERT_NE(slider, nullptr);
    auto* storedFill = Stored<ImageObject>(FilledSliderLevel::kFillName);
    ASSERT_NE(storedFill, nullptr);
    auto* fill = dynamic_cast<Image*>(GraphicOf(storedFill));
    ASSERT_NE(fill, nullptr);
    ASSERT_TRUE(Alive(stored->m_FillRect));
    // The fill rect's anchors as xMin, yMin, xMax, yMax.
    const auto anchors = [stored]
    {
        const Vector2 min = RectTransform_get_anchorMin(stored->m_FillRect, nullptr);
        const Vector2 max = RectTransform_get_anchorMax(stored->m_FillRect, nullptr);
        return std::vector<float>{min.x, min.y, max.x, max.y};
    };
    const std::vector<float> wholeArea{0, 0, 1, 1};

    // The enable gave the image the stored value as its amount and the fill
    // rect the whole area, where it started with no width.
    EXPECT_FLOAT_EQ(fill->fillAmount(), FilledSliderLevel::kStartValue);
    EXPECT_FLOAT_EQ(storedFill->m_FillAmount, FilledSliderLevel::kStartValue) << "the stored amount is the image's";
    EXPECT_EQ(anchors(), wholeArea);
    // The bar spans 0.1 to 0.9 of the 240-pixel screen: columns 24 to 215.
    constexpr int kBarLeft = 24, kBarWidth = 192;
    // Without a sprite the image is a plain quad over its rect.
    EXPECT_EQ(FillDrawn(DrawFrame()), std::pair(kBarLeft, kBarWidth));

    Object* sprite = WhiteSprite();
    ASSERT_NE(sprite, nullptr);
    fill->set_sprite(sprite);
    Frame();
    const std::vector<uint8_t> quarter = DrawFrame();
    WriteScreenPNG(quarter, kScreenWidth, kScreenHeight, "ui-slider-filled.png");
    EXPECT_EQ(FillDrawn(quarter), std::pair(kBarLeft, kBarWidth / 4));

    // Each value shows by the amount; the fill rect keeps the whole area.
    struct Case
    {
        float value;
        int drawn;
    };
    for (const Case c : {Case{0.75f, 144}, Case{0, 0}, Case{1, 192}, Case{0.5f, 96}})
    {
        slider->set_value(c.value);
        Frame();
        EXPECT_FLOAT_EQ(fill->fillAmount(), c.value);
        EXPECT_FLOAT_EQ(stored->m_Value, c.value);
        EXPECT_EQ(anchors(), wholeArea) << c.value;
        EXPECT_EQ(FillDrawn(DrawFrame()).second, c.drawn) << c.value;
    }
    fill->set_sprite(nullptr);
}
}
}
