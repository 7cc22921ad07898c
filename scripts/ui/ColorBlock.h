// The two small records every selectable carries for its transitions: the
// tint per state with a multiplier and fade duration (ColorBlock), and the
// animator trigger name per state (AnimationTriggers).
#pragma once

#include <string>

#include "platform/zarvik/ManagedCode.h"
#include "scripts/engine/Math/Color.h"

namespace KovexEngine::UI
{
// A plain aggregate without default values: a block declared without an initializer holds
// indeterminate floats, so start from defaultColorBlock. The order of the fields matters, because
// that function fills them by position.
struct ColorBlock
{
    Color m_NormalColor;
    Color m_HighlightedColor;
    Color m_PressedColor;
    Color m_DisabledColor;
    float m_ColorMultiplier;
    float m_FadeDuration;
    // Static, so it is shared by all blocks and takes no part in the positional initialization or
    // in operator==.
    static inline ZarvikClass* zarvik_class; // the managed value type

    Color normalColor() const { return m_NormalColor; }
    Color highlightedColor() const { return m_HighlightedColor; }
    Color pressedColor() const { return m_PressedColor; }
    Color disabledColor() const { return m_DisabledColor; }
    float colorMultiplier() const { return m_ColorMultiplier; }
    void set_colorMultiplier(float value) { m_ColorMultiplier = value; }
    float fadeDuration() const { return m_FadeDuration; }
    void set_fadeDuration(float value) { m_FadeDuration = value; }

    // The defaults, from 8-bit channels divided by 255.
    static ColorBlock defaultColorBlock()
    {
        // Dividing by 255.0f keeps this out of integer division, which would cut 245 to 0: 245
        // gives about 0.961, 200 about 0.784 and the disabled alpha of 128 about 0.502.
        auto eight = [](int r, int g, int b, int a) { return Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; };
        return {eight(255, 255, 255, 255),
                eight(245, 245, 245, 255),
                eight(200, 200, 200, 255),
                eight(200, 200, 200, 128),
                1.0f,
                0.1f};
    }
    bool operator==(const ColorBlock& other) const
    {
        // Compares floats exactly, with no tolerance, so fade durations of 0.1f and 0.1001f make
        // two blocks unequal.
        auto same = [](Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
        return same(m_NormalColor, other.m_NormalColor) && same(m_HighlightedColor, other.m_HighlightedColor) &&
               same(m_PressedColor, other.m_PressedColor) && same(m_DisabledColor, other.m_DisabledColor) &&
               m_ColorMultiplier == other.m_ColorMultiplier && m_FadeDuration == other.m_FadeDuration;
    }
};

// Unlike a ColorBlock, a new object already holds usable values.
class AnimationTriggers
{
public:
    std::string m_NormalTrigger = "Normal";
    std::string m_HighlightedTrigger = "Highlighted";
    std::string m_PressedTrigger = "Pressed";
    std::string m_DisabledTrigger = "Disabled";

    // The getters return references to the fields: they show later changes and must not outlive
    // the object.
    const std::string& normalTrigger() const { return m_NormalTrigger; }
    const std::string& highlightedTrigger() const { return m_HighlightedTrigger; }
    const std::string& pressedTrigger() const { return m_PressedTrigger; }
    const std::string& disabledTrigger() const { return m_DisabledTrigger; }
};
}
