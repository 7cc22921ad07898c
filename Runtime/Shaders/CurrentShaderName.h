// The name of the shader being parsed, built or validated: the parser sets
// it when it reads the shader's name, and every message about the shader
// quotes it.
#pragma once

const char* GetCurrentShaderName();
void SetCurrentShaderName(const char* name);
