/*
 * Resolves the names of the shader built-ins that lighting writes into integer indices, and turns
 * such an index into a writable value. The first call of GetLightingBuiltins fills the whole
 * table; later calls return the same one. Callers take an index from that table and pass it to
 * BuiltinVector or BuiltinMatrix, which look up the value block again on every call.
 */
#include "Runtime/Lighting/LightingBuiltins.h"

#include <string>

#include "Runtime/GfxDevice/Base/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParams.h"

namespace
{
// Appends the decimal index to the stem, so "kovex_LightColor" with 3 looks up
// "kovex_LightColor3". The temporary string lives until the lookup has returned.
int Numbered(const char* stem, int i)
{
    return FindBuiltinVectorParam((std::string(stem) + std::to_string(i)).c_str());
}

LightingBuiltins MakeLightingBuiltins()
{
    LightingBuiltins b;
    for (int i = 0; i < 8; ++i)
    {
        b.lightColor[i] = Numbered("kovex_LightColor", i);
        b.lightPosition[i] = Numbered("kovex_LightPosition", i);
        b.spotDirection[i] = Numbered("kovex_SpotDirection", i);
        b.lightAtten[i] = Numbered("kovex_LightAtten", i);
    }
    b.vertexLightParams = FindBuiltinVectorParam("kovex_VertexLightParams");
    b.lightModelAmbient = FindBuiltinVectorParam("glstate_lightmodel_ambient");
    b.worldSpaceLightPos0 = FindBuiltinVectorParam("_WorldSpaceLightPos0");
    b.lightColor0 = FindBuiltinVectorParam("_LightColor0");
    b.lightPosX4 = FindBuiltinVectorParam("kovex_4LightPosX0");
    b.lightPosY4 = FindBuiltinVectorParam("kovex_4LightPosY0");
    b.lightPosZ4 = FindBuiltinVectorParam("kovex_4LightPosZ0");
    b.lightAtten4 = FindBuiltinVectorParam("kovex_4LightAtten0");
    b.fogStart = FindBuiltinVectorParam("kovex_FogStart");
    b.fogEnd = FindBuiltinVectorParam("kovex_FogEnd");
    b.fogDensity = FindBuiltinVectorParam("kovex_FogDensity");
    b.fogColor = FindBuiltinVectorParam("kovex_FogColor");
    b.fogParams = FindBuiltinVectorParam("kovex_FogParams");
    b.ambientSky = FindBuiltinVectorParam("kovex_AmbientSky");
    b.ambientEquator = FindBuiltinVectorParam("kovex_AmbientEquator");
    b.ambientGround = FindBuiltinVectorParam("kovex_AmbientGround");
    // The position in this list is the index in b.sh, so code that writes sh[0] to sh[6] depends
    // on this order.
    static const char* const kSH[7] = {"kovex_SHAr", "kovex_SHAg", "kovex_SHAb", "kovex_SHBr",
                                       "kovex_SHBg", "kovex_SHBb", "kovex_SHC"};
    for (int i = 0; i < 7; ++i)
        b.sh[i] = FindBuiltinVectorParam(kSH[i]);
    b.lightMatrix0 = FindBuiltinMatrixParam("_LightMatrix0");
    return b;
}
}

const LightingBuiltins& GetLightingBuiltins()
{
    // A function-local static is initialised once, even when several threads make the first call
    // together.
    static const LightingBuiltins builtins = MakeLightingBuiltins();
    return builtins;
}

// Vectors and matrices are separate arrays, so an index from a vector lookup must not go to
// BuiltinMatrix. The index is used unchecked.
Vector4f& BuiltinVector(int index)
{
    return GetBuiltinShaderParamValues().vectors[index];
}
Matrix4x4f& BuiltinMatrix(int index)
{
    return GetBuiltinShaderParamValues().matrices[index];
}
