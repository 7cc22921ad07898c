// The UI's vertex record is the engine assembly's UIVertex, the one layout
// the text generator fills and the canvas renderer reads.
#pragma once

#include "scripts/engine/UIVertex.h"

namespace KovexEngine::UI
{
using KovexEngine::UIVertex;

inline constexpr Vector3 kDefaultNormal{0.0f, 0.0f, -1.0f};
inline constexpr Vector4 kDefaultTangent{1.0f, 0.0f, 0.0f, -1.0f};

// The engine's colour-to-bytes conversion: each channel clamped to 0..1, times 255, truncated.
inline Color32 ToColor32(Color c)
{
    return Color32_op_ImplicitFromColor(nullptr, c, nullptr);
}
}
