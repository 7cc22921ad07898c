// Stand-in for what the shader code needs of the time manager until it
// lands: the time values SetBuiltinTimeParams reads. The real time code
// replaces this file.
#pragma once

struct ShaderTimeSource
{
    double currentTime = 0.0;
    double levelLoadOffset = 0.0;
    float deltaTime = 0.0f;
    float smoothDeltaTime = 0.0f;
};
ShaderTimeSource& GetShaderTimeSource();
