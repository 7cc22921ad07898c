// Stand-in for what the shader code needs of the player settings and the time
// manager until those land: the active colour space (1 linear) and the time
// values SetBuiltinTimeParams reads. The real player code replaces this file.
#pragma once

int GetActiveColorSpace();
void SetActiveColorSpace(int colorSpace);

struct ShaderTimeSource
{
    double currentTime = 0.0;
    double levelLoadOffset = 0.0;
    float deltaTime = 0.0f;
    float smoothDeltaTime = 0.0f;
};
ShaderTimeSource& GetShaderTimeSource();
