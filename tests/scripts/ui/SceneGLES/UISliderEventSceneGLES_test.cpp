// The value-events level booted by the player: the slider's stored value
// event loads with its one persistent call, the gauge image's fill amount
// setter bound to the event's value. A tap a quarter of the way along the
// bar sets the value 0.25 and, through that call, the gauge's fill amount
// 0.25; the gauge, given a sprite at run time, draws a quarter of its
// width. A second tap at three quarters raises the call once more.
#include <vector>

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "scripts/ui/GraphicComponents.h"
#include "scripts/ui/SliderComponents.h"
#include "tests/scripts/ui/SceneGLES/ValueEventsScene.h"

namespace KovexEngine::UI
{
namespace
{
using ValueEventsLevel::kBar;
using ValueEventsLevel::kGauge;

class UISliderEventSceneGLESTest : public ValueEventsSceneTest
{
protected:
    void TearDown() override
    {
        if (m_Sprite != nullptr)
            DestroySingleObject(m_Sprite);
        ValueEventsSceneTest::TearDown();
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

    // The gauge colour's pixels along the gauge's middle row.
    static int GaugeWidthDrawn(const std::vector<uint8_t>& pixels)
    {
        const int y = int((kGauge.yMin + kGauge.yMax) / 2 * kScreenHeight);
        int width = 0;
        for (int x = 0; x < kScreenWidth; ++x)
        {
            const uint8_t* p = &pixels[(size_t(y) * kScreenWidth + size_t(x)) * 4];
            width += Near(Testing::Rgb{p[0], p[1], p[2]}, ValueEventsLevel::kGaugeColour);
        }
        return width;
    }

    ::Sprite* m_Sprite = nullptr;
};

TEST_F(UISliderEventSceneGLESTest, ATapOnTheBarSetsTheGaugesFillAmountThroughTheStoredCall)
{
    Frame();
    auto* slider = Stored<SliderObject>(ValueEventsLevel::kSliderName);
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(SliderOf(slider), nullptr) << "the level's slider bound to its logic object";
    auto* storedGauge = Stored<ImageObject>(ValueEventsLevel::kGaugeName);
    ASSERT_NE(storedGauge, nullptr);
    auto* gauge = dynamic_cast<Image*>(GraphicOf(storedGauge));
    ASSERT_NE(gauge, nullptr);
    ExpectOneCallWithTheValue(slider->m_OnValueChanged, storedGauge, "set_fillAmount");
    EXPECT_FLOAT_EQ(gauge->fillAmount(), 1) << "enabling the slider raises nothing";

    Object* sprite = WhiteSprite();
    ASSERT_NE(sprite, nullptr);
    gauge->set_sprite(sprite);

    // The bar spans columns 60 to 180 of the 240-pixel screen: the tap at
    // a quarter of it, column 90, lies 30 of its 120 pixels along, 0.25.
    Tap(At(kBar, 0.25f, 0.5f));
    EXPECT_FLOAT_EQ(slider->m_Value, 0.25f);
    EXPECT_FLOAT_EQ(gauge->fillAmount(), 0.25f) << "the stored call ran with the value";
    EXPECT_FLOAT_EQ(storedGauge->m_FillAmount, 0.25f);
    // The gauge spans the same columns: a quarter of it is 30 pixels.
    EXPECT_EQ(GaugeWidthDrawn(DrawFrame()), 30);

    // Column 150: 90 of 120 pixels, 0.75.
    Tap(At(kBar, 0.75f, 0.5f));
    EXPECT_FLOAT_EQ(slider->m_Value, 0.75f);
    EXPECT_FLOAT_EQ(gauge->fillAmount(), 0.75f);
    EXPECT_EQ(GaugeWidthDrawn(DrawFrame()), 90);
    gauge->set_sprite(nullptr);
}
}
}
