// The input manager's key codes: an index 0..569 into a constant table of
// key names ("space", "mouse 0", "joystick 2 button 5" ...), 0 meaning no
// key. Names are looked up exactly, with case.
#pragma once

#include <string>

constexpr int kKeyCodeCount = 570;
// Mouse button b is key kMouseButtonKey + b; "joystick button b" of all
// controllers combined is kJoystickButtonKey + b.
constexpr int kMouseButtonKey = 323;
constexpr int kJoystickButtonKey = 330;

// 0 for an empty name or one not in the table.
int StringToKey(const std::string& name);
// The name; empty for codes without one and for codes outside the table.
std::string KeyToString(int code);
// Fills the name-to-code map, once per process.
void BuildKeyNameMap();
void DestroyKeyNameMap();
