// The hidden shaders as objects for the built-in resource file, each at its
// local ID there, and the script mapper entries that let the player find
// them by name.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class Object;
class ScriptMapper;

// Nothing is made when the shader class is not registered.
void MakeHiddenShaders(std::vector<std::pair<int64_t, Object*>>& out);
// Adds every hidden shader among objects to the mapper under its name.
void AddHiddenShadersToScriptMapper(const std::vector<std::pair<int64_t, Object*>>& objects, ScriptMapper& mapper);
