// The hidden shaders as objects for the built-in resource file, each at its
// local ID there, and the script mapper entries that let the player find
// them by name.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Objects/PPtr.h"

class Object;
class ScriptMapper;
class Shader;

// A shader of one pass whose vertex and fragment programs (indices 0 and 1
// of its compiled blob) are compiled from one GLSL ES 3 text; null when the
// shader class is not registered.
Shader* MakeShaderOfOneProgram(const char* shaderText, const char* program);
// Nothing is made when the shader class is not registered.
void MakeHiddenShaders(std::vector<std::pair<int64_t, Object*>>& out);
// Adds every hidden shader among objects to the mapper under its name.
void AddHiddenShadersToScriptMapper(const std::vector<std::pair<int64_t, Object*>>& objects, ScriptMapper& mapper);
// The hidden shaders among objects that have the given names, in the
// names' order; a name of no hidden shader adds nothing.
void AddHiddenShadersNamed(const std::vector<std::pair<int64_t, Object*>>& objects,
                           const std::vector<std::string>& names, std::vector<PPtr<Shader>>& out);
