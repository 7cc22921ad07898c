// The built-in parameter name tables. Their order fixes the identifiers
// of the built-in names, so entries are only ever appended.
#include "Runtime/GfxDevice/Base/BuiltinShaderParamNames.h"

#include <cstring>

namespace
{
// Ties a second spelling to the index of an entry in the matching names table, so that both
// spellings reach the same built-in value.
struct BuiltinAlias
{
    const char* name;
    // Zero-based position in that table, written by hand: the compiler does not compare it with
    // the name found there.
    int index;
};

// The first 32 entries are four runs of eight, one entry per light: light n has its color at n,
// position at 8 + n, spot direction at 16 + n and attenuation at 24 + n, so light 3 uses 3, 11, 19
// and 27. Header enumerators repeat some positions as plain numbers, for example
// kBuiltinVectorTime is 70 and kBuiltinVectorFogStart is 79, and must keep matching this order.
const char* const kVectorNames[] = {
    "kovex_LightColor0",
    "kovex_LightColor1",
    "kovex_LightColor2",
    "kovex_LightColor3",
    "kovex_LightColor4",
    "kovex_LightColor5",
    "kovex_LightColor6",
    "kovex_LightColor7",
    "kovex_LightPosition0",
    "kovex_LightPosition1",
    "kovex_LightPosition2",
    "kovex_LightPosition3",
    "kovex_LightPosition4",
    "kovex_LightPosition5",
    "kovex_LightPosition6",
    "kovex_LightPosition7",
    "kovex_SpotDirection0",
    "kovex_SpotDirection1",
    "kovex_SpotDirection2",
    "kovex_SpotDirection3",
    "kovex_SpotDirection4",
    "kovex_SpotDirection5",
    "kovex_SpotDirection6",
    "kovex_SpotDirection7",
    "kovex_LightAtten0",
    "kovex_LightAtten1",
    "kovex_LightAtten2",
    "kovex_LightAtten3",
    "kovex_LightAtten4",
    "kovex_LightAtten5",
    "kovex_LightAtten6",
    "kovex_LightAtten7",
    "kovex_VertexLightParams",
    "glstate_lightmodel_ambient",
    "_WorldSpaceLightPos0",
    "_LightColor0",
    "_WorldSpaceCameraPos",
    "kovex_WorldTransformParams",
    "_ProjectionParams",
    "_ScreenParams",
    "_ZBufferParams",
    "kovex_OrthoParams",
    "_LightPositionRange",
    "kovex_Ambient",
    "kovex_LightmapFade",
    "_ShadowOffsets0",
    "_ShadowOffsets1",
    "_ShadowOffsets2",
    "_ShadowOffsets3",
    "_LightShadowData",
    "kovex_LightShadowBias",
    "_LightSplitsNear",
    "_LightSplitsFar",
    "kovex_ShadowSplitSpheres0",
    "kovex_ShadowSplitSpheres1",
    "kovex_ShadowSplitSpheres2",
    "kovex_ShadowSplitSpheres3",
    "kovex_ShadowSplitSqRadii",
    "kovex_ShadowCascadeScales",
    "kovex_ShadowFadeCenterAndType",
    "kovex_LODFade",
    "kovex_LightmapST",
    "kovex_DynamicLightmapST",
    "kovex_SHAr",
    "kovex_SHAg",
    "kovex_SHAb",
    "kovex_SHBr",
    "kovex_SHBg",
    "kovex_SHBb",
    "kovex_SHC",
    "_Time",
    "_SinTime",
    "_CosTime",
    "_PiTime",
    "kovex_DeltaTime",
    "kovex_4LightPosX0",
    "kovex_4LightPosY0",
    "kovex_4LightPosZ0",
    "kovex_4LightAtten0",
    "kovex_FogStart",
    "kovex_FogEnd",
    "kovex_FogDensity",
    "kovex_FogColor",
    "kovex_FogParams",
    "kovex_ColorSpaceGrey",
    "kovex_ColorSpaceDouble",
    "kovex_ColorSpaceLuminance",
    "kovex_NPOTScale",
    "kovex_CameraWorldClipPlanes0",
    "kovex_CameraWorldClipPlanes1",
    "kovex_CameraWorldClipPlanes2",
    "kovex_CameraWorldClipPlanes3",
    "kovex_CameraWorldClipPlanes4",
    "kovex_CameraWorldClipPlanes5",
    "kovex_AmbientSky",
    "kovex_AmbientEquator",
    "kovex_AmbientGround",
    "kovex_ColorSpaceDielectricSpec",
    "_PlanarReflection0",
    "_PlanarReflection1",
    "_PlanarReflection2",
    "_PlanarReflectionTangent0",
    "_PlanarReflectionTangent1",
    "_PlanarReflectionTangent2",
    "_PlanarReflectionBiTangent0",
    "_PlanarReflectionBiTangent1",
    "_PlanarReflectionBiTangent2",
    "kovex_SpecCube0_HDR",
    "kovex_SpecCube0_BoxMax",
    "kovex_SpecCube0_BoxMin",
    "kovex_SpecCube0_ProbePosition",
    "kovex_SpecCube1_HDR",
    "kovex_SpecCube1_BoxMax",
    "kovex_SpecCube1_BoxMin",
    "kovex_SpecCube1_ProbePosition",
    "kovex_BillboardNormal",
    "kovex_BillboardTangent",
    "kovex_BillboardCameraParams",
};
// Second spellings exist for lights 0 to 3 only. The index follows the runs of eight above:
// glstate_light2_position is 8 + 2 = 10, which reads back as kovex_LightPosition2.
const BuiltinAlias kVectorAliases[] = {
    {"glstate_light0_diffuse", 0},        {"glstate_light1_diffuse", 1},        {"glstate_light2_diffuse", 2},
    {"glstate_light3_diffuse", 3},        {"glstate_light0_position", 8},       {"glstate_light1_position", 9},
    {"glstate_light2_position", 10},      {"glstate_light3_position", 11},      {"glstate_light0_spotDirection", 16},
    {"glstate_light1_spotDirection", 17}, {"glstate_light2_spotDirection", 18}, {"glstate_light3_spotDirection", 19},
    {"glstate_light0_attenuation", 24},   {"glstate_light1_attenuation", 25},   {"glstate_light2_attenuation", 26},
    {"glstate_light3_attenuation", 27},
};
// glstate_matrix_projection has to stay at 1, the value of kBuiltinMatrixProjection.
const char* const kMatrixNames[] = {
    "kovex_MatrixV",
    "glstate_matrix_projection",
    "kovex_MatrixVP",
    "_WorldToCamera",
    "_CameraToWorld",
    "_World2Shadow",
    "_World2Shadow1",
    "_World2Shadow2",
    "_World2Shadow3",
    "kovex_LightmapMatrix",
    "_Projector",
    "_ProjectorDistance",
    "_ProjectorClip",
    "_GUIClipTextureMatrix",
    "_LightMatrix0",
    "kovex_CameraProjection",
    "kovex_CameraInvProjection",
};
// The shadow matrices start at index 5, and the first of them has two aliases, with and without
// the trailing 0. The others add their number: kovex_World2Shadow2 is 5 + 2 = 7.
const BuiltinAlias kMatrixAliases[] = {
    {"kovex_World2Shadow", 5},  {"kovex_World2Shadow0", 5}, {"kovex_World2Shadow1", 6},
    {"kovex_World2Shadow2", 7}, {"kovex_World2Shadow3", 8},
};
// Variant spellings are full entries here, not aliases: gray is 3 and grey is 4, so they get
// different identifiers and each reads back as it was written.
const char* const kTextureNames[] = {
    "white",
    "black",
    "red",
    "gray",
    "grey",
    "grayscaleRamp",
    "greyscaleRamp",
    "bump",
    "blackCube",
    "lightmap",
    "kovex_Lightmap",
    "kovex_LightmapInd",
    "kovex_DynamicLightmap",
    "kovex_DynamicDirectionality",
    "kovex_DynamicNormal",
    "_DitherMaskLOD",
    "_DitherMaskLOD2D",
    "kovex_RandomRotation16",
    "kovex_NHxRoughness",
    "kovex_SpecCube0",
    "kovex_SpecCube1",
    "_PlanarReflectionTex0",
    "_PlanarReflectionTex1",
    "_PlanarReflectionTex2",
};

// Ties each table's length to the count the getters use as their bound. A missing comma, which
// would join two names into one literal, also fails here. The check covers length only, not order
// or alias indices.
static_assert(sizeof(kVectorNames) / sizeof(kVectorNames[0]) == kBuiltinVectorParamCount);
static_assert(sizeof(kMatrixNames) / sizeof(kMatrixNames[0]) == kBuiltinMatrixParamCount);
static_assert(sizeof(kTextureNames) / sizeof(kTextureNames[0]) == kBuiltinTextureParamCount);

// Both array lengths are deduced from the arguments, so a longer table needs no change here. The
// scan is linear, which suits FastPropertyName::Init: it asks only for names its map does not hold
// yet. The name must not be null, since strcmp reads it.
template <size_t N, size_t M>
int Find(const char* name, const char* const (&names)[N], const BuiltinAlias (&aliases)[M])
{
    for (size_t i = 0; i < N; ++i)
        if (strcmp(names[i], name) == 0)
            return static_cast<int>(i);
    // Reached only when no table entry matched, so a table name wins over an alias with the same
    // text. The result is the aliased entry's index, not the position in the alias array.
    for (size_t i = 0; i < M; ++i)
        if (strcmp(aliases[i].name, name) == 0)
            return aliases[i].index;
    return -1;
}

// For a table without aliases: standard C++ has no zero-length array that could be passed as an
// empty alias list.
template <size_t N>
int Find(const char* name, const char* const (&names)[N])
{
    for (size_t i = 0; i < N; ++i)
        if (strcmp(names[i], name) == 0)
            return static_cast<int>(i);
    return -1;
}
}

// The range check matters because FastPropertyName::GetName passes whatever index bits an
// identifier holds; it turns the null into its placeholder name. The returned text is a string
// literal, so it stays valid for the whole run and must not be freed.
const char* GetBuiltinVectorParamName(int index)
{
    return index >= 0 && index < kBuiltinVectorParamCount ? kVectorNames[index] : nullptr;
}

const char* GetBuiltinMatrixParamName(int index)
{
    return index >= 0 && index < kBuiltinMatrixParamCount ? kMatrixNames[index] : nullptr;
}

const char* GetBuiltinTextureParamName(int index)
{
    return index >= 0 && index < kBuiltinTextureParamCount ? kTextureNames[index] : nullptr;
}

// The result is a bare index that does not say which table it came from. BuiltinIdentifier adds
// the kind bits, and it asks for vectors first, then matrices, then textures, so a name present in
// two tables would resolve to the earlier kind.
int FindBuiltinVectorParam(const char* name)
{
    return Find(name, kVectorNames, kVectorAliases);
}
int FindBuiltinMatrixParam(const char* name)
{
    return Find(name, kMatrixNames, kMatrixAliases);
}
int FindBuiltinTextureParam(const char* name)
{
    return Find(name, kTextureNames);
}
