// The slide-controls level booted by the player: an animation writes its
// slider's stored value and calls the component's hook.
#include "scripts/ui/SelectableObjects.h"
#include "tests/scripts/ui/SceneGLES/SlideControlsScene.h"

namespace KovexEngine::UI
{
namespace
{
using UISliderAnimatedSceneGLESTest = SlideControlsSceneTest;

// An animation writes the slider's stored value and then calls the
// component's hook: the value written goes through the logic, clamped to
// the range, raised and shown by the fill and the handle.
TEST_F(UISliderAnimatedSceneGLESTest, AnAnimatedStoredValueIsClampedRaisedAndShown)
{
    Frame();
    auto* stored = Stored<SliderObject>(SlideControlsLevel::kSliderName);
    ASSERT_NE(stored, nullptr);
    Slider* slider = SliderOf(stored);
    ASSERT_NE(slider, nullptr);
    std::vector<float> raised;
    slider->onValueChanged().AddListener([&raised](float value) { raised.push_back(value); });
    struct Written
    {
        float written, value;
    };
    for (const Written& c : {Written{7, 7}, Written{12, SlideControlsLevel::kMaxValue}, Written{7, 7}})
    {
        SCOPED_TRACE(testing::Message() << "written " << c.written);
        raised.clear();
        stored->m_Value = c.written; // as the animation writes it
        Selectable_OnDidApplyAnimationProperties(stored, nullptr);
        EXPECT_FLOAT_EQ(slider->value(), c.value);
        EXPECT_FLOAT_EQ(stored->m_Value, c.value) << "the stored value keeps what the logic has";
        EXPECT_EQ(raised, std::vector<float>{c.value});
        const float shown = c.value / SlideControlsLevel::kMaxValue;
        EXPECT_NEAR(RectTransform_get_anchorMax(stored->m_FillRect, nullptr).x, shown, 1e-5f);
        EXPECT_NEAR(RectTransform_get_anchorMin(stored->m_HandleRect, nullptr).x, shown, 1e-5f);
    }
    // The value it already has: nothing raised.
    raised.clear();
    Selectable_OnDidApplyAnimationProperties(stored, nullptr);
    EXPECT_TRUE(raised.empty());
}
}
}
