// The animation bindings of renderers: which material sits in a slot
// (binding type 21) and the shader properties of the materials (type 22),
// both for class 25, and the sprite a SpriteRenderer draws (type 23, class
// 212). Animated property values go into the renderer's own property
// sheet, never into the shared materials. Registered while the animation
// module is present; without it renderer curves do not bind.
#pragma once

#include <cstdint>

#include "Runtime/Objects/AnimationBindingInterface.h"

constexpr int32_t kRendererMaterialSlotBinding = 21;
constexpr int32_t kRendererMaterialPropertyBinding = 22;
constexpr int32_t kSpriteRendererSpriteBinding = 23;

// Attribute word of a material-property binding: the property (a 28-bit
// name hash from BindAttributeName, the property ID after BindCurve), the
// vector component in bits 28-29, bit 30 for a colour letter, bit 31 for a
// plain float.
constexpr uint32_t kMaterialPropertyIDMask = 0x0FFFFFFFu;
constexpr uint32_t kMaterialPropertyColorLetter = 0x40000000u;
constexpr uint32_t kMaterialPropertyPlainFloat = 0x80000000u;

const IAnimationBinding& GetRendererMaterialSlotBinding();
const IAnimationBinding& GetRendererMaterialPropertyBinding();
const IAnimationBinding& GetSpriteRendererSpriteBinding();

// Through the animation module when it is present.
void RegisterRendererAnimationBindings();
void UnregisterRendererAnimationBindings();
void RegisterSpriteRendererAnimationBinding();
void UnregisterSpriteRendererAnimationBinding();
