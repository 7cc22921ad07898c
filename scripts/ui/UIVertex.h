// UIVertex: the UI's vertex record, 60 bytes in the order the canvas
// renderer's stream operations read and write (position, normal, 8-bit
// colour, two texture coordinates, tangent).
#pragma once

#include <cstddef>

#include "scripts/engine/Math/Color.h"
#include "scripts/engine/Math/Vector4.h"

namespace KovexEngine::UI
{
struct UIVertex
{
    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector3 normal{0.0f, 0.0f, -1.0f};
    Color32 color{255, 255, 255, 255};
    Vector2 uv0{0.0f, 0.0f};
    Vector2 uv1{0.0f, 0.0f};
    Vector4 tangent{1.0f, 0.0f, 0.0f, -1.0f};
    static inline ZarvikClass* zarvik_class;
};
static_assert(sizeof(UIVertex) == 60);
static_assert(offsetof(UIVertex, color) == 24 && offsetof(UIVertex, uv0) == 28 && offsetof(UIVertex, tangent) == 44);

inline constexpr Vector3 kDefaultNormal{0.0f, 0.0f, -1.0f};
inline constexpr Vector4 kDefaultTangent{1.0f, 0.0f, 0.0f, -1.0f};

// The engine's colour-to-bytes conversion: each channel clamped to 0..1, times 255, truncated.
inline Color32 ToColor32(Color c)
{
    return Color32_op_ImplicitFromColor(nullptr, c, nullptr);
}
}
