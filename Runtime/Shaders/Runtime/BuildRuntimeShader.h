// Turns parsed shader text into a runtime shader: passes with their state
// and programs (variants loaded from the text or from the asset's compiled
// block), UsePass and grab passes, the default property sheet, fallback and
// dependency resolution.
#pragma once

#include <cstddef>
#include <vector>

#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/Prismel/ParserStructures.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"

class Shader;
class ShaderErrors;

// The UsePass shader name buffer: 255 characters and the terminator.
const size_t kUsePassShaderNameCapacity = 255;

typedef std::vector<PPtr<Shader>> ShaderDependencyList;

Prismel::RuntimeShader* CreateShaderFromText(const char* text, size_t length, ShaderDependencyList& dependencies,
                                             bool useListOnly, Prismel::ParserShader*& parsedShader,
                                             ShaderErrors& errors, int rendererID, Shader* shaderObject);
Prismel::RuntimeShader* BuildRuntimeShader(const Prismel::ParserShader& parsed, ShaderDependencyList& dependencies,
                                           bool useListOnly, ShaderErrors& errors, Shader* shaderObject);
Prismel::Program* BuildProgram(const Prismel::ParserProgram& parsed, int stage, int gpuProgramID,
                               std::vector<int32_t>& referencedNames, Shader* shaderObject);
Prismel::SubProgram* LoadSubProgram(const Prismel::ParserSubProgram& parsed, std::vector<int32_t>& referencedNames,
                                    Shader* shaderObject);
bool CheckProgramTypeSupported(int programType, Shader* shaderObject);
