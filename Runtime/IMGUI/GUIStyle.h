// The native style record of the immediate-mode GUI: how a piece of GUI
// text or a box is drawn in each of its eight states. Script fields of the
// managed GUIStyle and RectOffset classes are stored through these records.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Strings/EngineString.h"

struct RectOffset
{
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;

    bool operator==(const RectOffset&) const = default;
};

struct GUIStyleState
{
    int32_t background = 0; // instance ID of a Texture2D
    ColorRGBAf textColor{0.0f, 0.0f, 0.0f, 1.0f};

    bool operator==(const GUIStyleState&) const = default;
};

struct GUIStyle
{
    enum StateIndex
    {
        kNormal,
        kHover,
        kActive,
        kFocused,
        kOnNormal,
        kOnHover,
        kOnActive,
        kOnFocused,
        kStateCount
    };

    EngineString name;
    GUIStyleState states[kStateCount];
    RectOffset border, margin, padding, overflow;
    int32_t font = 0; // instance ID of a Font
    int32_t fontSize = 0;
    int32_t fontStyle = 0;
    int32_t alignment = 0;
    bool wordWrap = false;
    bool richText = true;
    int32_t textClipping = 0;
    int32_t imagePosition = 0;
    Vector2f contentOffset{0.0f, 0.0f};
    Vector2f clipOffset{0.0f, 0.0f}; // set while drawing scrolled text; never stored
    float fixedWidth = 0.0f;
    float fixedHeight = 0.0f;
    bool stretchWidth = true;
    bool stretchHeight = false;

    bool operator==(const GUIStyle&) const = default;
};
