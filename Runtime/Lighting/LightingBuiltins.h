// The device built-ins the lighting code writes, looked up by name once.
#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

struct LightingBuiltins
{
    int lightColor[8];
    int lightPosition[8];
    int spotDirection[8];
    int lightAtten[8];
    int vertexLightParams;
    int lightModelAmbient;
    int worldSpaceLightPos0;
    int lightColor0;
    int lightPosX4, lightPosY4, lightPosZ4, lightAtten4;
    int fogStart, fogEnd, fogDensity, fogColor, fogParams;
    int ambientSky, ambientEquator, ambientGround;
    int sh[7];
    int lightMatrix0;
};

const LightingBuiltins& GetLightingBuiltins();
// The current device's value (the process-wide block before one exists).
Vector4f& BuiltinVector(int index);
Matrix4x4f& BuiltinMatrix(int index);
