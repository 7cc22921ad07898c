// The engine's default GUI skin "GameSkin/GameSkin.guiskin": a scripted
// object of the engine assembly's GUISkin class whose twenty styles draw
// with small textures drawn here (rounded button backgrounds, toggle boxes,
// slider track and thumb, scrollbar track and thumb, window frame, text
// field) and the built-in font. Made only while the managed runtime knows
// the engine assembly and the GUI module is running, since the styles are
// the managed skin's stored fields.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Math/Color.h"

class Object;

// Width, height and top-down RGBA pixels of the skin texture of that name
// (one of the built-in GameSkin texture names); empty for another name.
struct SkinImage
{
    int width = 0;
    int height = 0;
    std::vector<ColorRGBA32> pixels; // row 0 is the top row
};
SkinImage DrawSkinImage(const std::string& name);

// Whether the skin can be made in this process (the GUISkin class is
// known, the GUI module runs, textures and scripts can be made).
bool CanMakeBuiltinSkin();
// Appends the skin's textures, its script and the skin itself, users after
// what they use; font (the built-in font; may be null) becomes the skin's font. False with
// error set when the skin's script cannot be bound.
bool MakeBuiltinSkin(std::vector<std::pair<int64_t, Object*>>& objects, Object* font, std::string& error);
