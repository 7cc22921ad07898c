/*
 * Builds a small demonstration level in memory and, on request, writes it out as an engine data
 * folder. MakeFirstLevelScene makes the meshes, textures, shaders and materials first, then the
 * level's settings and probes, and last the game objects that refer to them, collecting everything
 * in the caller's FirstLevelScene. DestroyFirstLevelScene takes that same structure apart, users
 * before the things they use. The classes must be registered before anything is made;
 * WriteFirstLevelSceneDataFolder sees to this by starting the object model with its own
 * registration hook and stopping it after the write. Positions and sizes of the floor, cube and
 * sun appear both in the level and in the floor's bake, so the two must change together.
 */
#include "tools/make-engine-data/FirstLevelScene.h"

#include <cmath>
#include <string>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistration.h"
#include "Runtime/Camera/RenderLoops/RenderLoopRegistration.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightingRegistration.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/RendererClasses.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Shaders/Runtime/ShaderAssetBuilder.h"
#include "Runtime/Textures/Texture2D.h"
#include "tools/make-engine-data/BakedFloorLightmap.h"
#include "tools/make-engine-data/BakedLightProbes.h"

namespace
{
// Texture times colour, lit by the main directional light over what the
// engine publishes for the object: its spherical harmonics (the scene's
// ambient, or the light probes' blend for an object lit by probes) and,
// with DYNAMICLIGHTMAP_ON, its realtime lightmap (RGBM, decoded with
// kovex_DynamicLightmap_HDR) at its realtime lightmap UVs (channel 2).
const char* const kProgram =
    "#version 300 es\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "uniform highp mat4 _Object2World;\n"
    "uniform highp vec4 kovex_DynamicLightmapST;\n"
    "#ifdef VERTEX\n"
    "in highp vec4 in_POSITION0;\n"
    "in highp vec3 in_NORMAL0;\n"
    "in highp vec2 in_TEXCOORD0;\n"
    "in highp vec2 in_TEXCOORD2;\n"
    "out highp vec3 worldNormal;\n"
    "out highp vec2 texcoord;\n"
    "out highp vec2 realtimecoord;\n"
    "void main() {\n"
    "  gl_Position = glstate_matrix_mvp * in_POSITION0;\n"
    "  worldNormal = (_Object2World * vec4(in_NORMAL0, 0.0)).xyz;\n"
    "  texcoord = in_TEXCOORD0;\n"
    "  realtimecoord = in_TEXCOORD2 * kovex_DynamicLightmapST.xy + kovex_DynamicLightmapST.zw;\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform lowp sampler2D _MainTex;\n"
    "#ifdef DYNAMICLIGHTMAP_ON\n"
    "uniform mediump sampler2D kovex_DynamicLightmap;\n"
    "#endif\n"
    "uniform mediump vec4 _Color;\n"
    "uniform highp vec4 _WorldSpaceLightPos0;\n"
    "uniform mediump vec4 _LightColor0;\n"
    "uniform mediump vec4 kovex_SHAr, kovex_SHAg, kovex_SHAb, kovex_SHBr, kovex_SHBg, kovex_SHBb, kovex_SHC;\n"
    "uniform mediump vec4 kovex_DynamicLightmap_HDR;\n"
    "in highp vec3 worldNormal;\n"
    "in highp vec2 texcoord;\n"
    "in highp vec2 realtimecoord;\n"
    "out mediump vec4 fragColor;\n"
    "mediump vec3 Harmonics(mediump vec3 n) {\n"
    "  mediump vec4 n1 = vec4(n, 1.0);\n"
    "  mediump vec4 b = n.xyzz * n.yzzx;\n"
    "  mediump vec3 l01 = vec3(dot(kovex_SHAr, n1), dot(kovex_SHAg, n1), dot(kovex_SHAb, n1));\n"
    "  mediump vec3 l2 = vec3(dot(kovex_SHBr, b), dot(kovex_SHBg, b), dot(kovex_SHBb, b));\n"
    "  return max(vec3(0.0), l01 + l2 + kovex_SHC.rgb * (n.x * n.x - n.y * n.y));\n"
    "}\n"
    "void main() {\n"
    "  highp vec3 n = normalize(worldNormal);\n"
    "  highp float lit = max(0.0, dot(n, normalize(_WorldSpaceLightPos0.xyz)));\n"
    "  mediump vec3 albedo = texture(_MainTex, texcoord).rgb * _Color.rgb;\n"
    "  mediump vec3 light = Harmonics(n) + _LightColor0.rgb * lit;\n"
    "#ifdef DYNAMICLIGHTMAP_ON\n"
    "  mediump vec4 rgbm = texture(kovex_DynamicLightmap, realtimecoord);\n"
    "  light += kovex_DynamicLightmap_HDR.x * pow(rgbm.a, kovex_DynamicLightmap_HDR.y) * rgbm.rgb;\n"
    "#endif\n"
    "  fragColor = vec4(albedo * light, 1.0);\n"
    "}\n"
    "#endif\n";

// The vectors and textures of the lit program.
const std::initializer_list<const char*> kLitVectors = {"_Color",
                                                        "_WorldSpaceLightPos0",
                                                        "_LightColor0",
                                                        "kovex_SHAr",
                                                        "kovex_SHAg",
                                                        "kovex_SHAb",
                                                        "kovex_SHBr",
                                                        "kovex_SHBg",
                                                        "kovex_SHBb",
                                                        "kovex_SHC",
                                                        "kovex_DynamicLightmap_HDR",
                                                        "kovex_DynamicLightmapST"};

// The baked floor: texture times colour times the lightmap, which holds all
// of the floor's light (the sun, the cube's shadow and the sky).
const char* const kLightmappedProgram =
    "#version 300 es\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "uniform highp vec4 kovex_LightmapST;\n"
    "#ifdef VERTEX\n"
    "in highp vec4 in_POSITION0;\n"
    "in highp vec2 in_TEXCOORD0;\n"
    "in highp vec2 in_TEXCOORD1;\n"
    "out highp vec2 texcoord;\n"
    "out highp vec2 lightmapcoord;\n"
    "void main() {\n"
    "  gl_Position = glstate_matrix_mvp * in_POSITION0;\n"
    "  texcoord = in_TEXCOORD0;\n"
    "  lightmapcoord = in_TEXCOORD1 * kovex_LightmapST.xy + kovex_LightmapST.zw;\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform lowp sampler2D _MainTex;\n"
    "uniform lowp sampler2D kovex_Lightmap;\n"
    "uniform mediump vec4 _Color;\n"
    "in highp vec2 texcoord;\n"
    "in highp vec2 lightmapcoord;\n"
    "out mediump vec4 fragColor;\n"
    "void main() {\n"
    "  mediump vec3 albedo = texture(_MainTex, texcoord).rgb * _Color.rgb;\n"
    "  fragColor = vec4(albedo * texture(kovex_Lightmap, lightmapcoord).rgb, 1.0);\n"
    "}\n"
    "#endif\n";

// What differs between the scene's one-pass shaders; the pass uses the two
// programs of its shader's blob, and with a variant keyword two more
// (programs 2 and 3) when that keyword is on.
struct OnePassShaderText
{
    // The name the shader text declares, "Velora/Sky Gradient" for example.
    const char* name;
    // A whole Properties block with its line break, or an empty string for a shader without
    // properties; DescribeShader pastes it in unchanged.
    const char* properties;
    // The SubShader's Tags line, or an empty string; it stands before the Pass, so it applies to
    // the SubShader.
    const char* subShaderTags;
    // Lines pasted at the head of the Pass, before its programs: its own tags and its render
    // state.
    const char* passState;
    // Null means no variant. MakeShader and DescribeShader both test this field, so the number of
    // programs in the blob and the indices in the text stay in step.
    const char* variantKeyword = nullptr;
    // The variant's fragment program's textures after the plain ones.
    const char* variantTexture = nullptr;
};

// The one shader here with a variant: programs 0 and 1 are the plain pair, 2 and 3 the pair with
// DYNAMICLIGHTMAP_ON, whose fragment program also samples kovex_DynamicLightmap.
const OnePassShaderText kLitShader{"Velora/Lit Texture",
                                   "Properties {\n"
                                   " _Color (\"Colour\", Color) = (1, 1, 1, 1)\n"
                                   " _MainTex (\"Texture\", 2D) = \"white\" {}\n"
                                   "}\n",
                                   " Tags { \"Queue\" = \"Geometry\" \"RenderType\" = \"Opaque\" }\n",
                                   "  Tags { \"LightMode\" = \"ForwardBase\" }\n"
                                   "  Cull Off\n",
                                   "DYNAMICLIGHTMAP_ON",
                                   "kovex_DynamicLightmap"};

// Puts the shader's text together from its parts. The GpuProgramIndex numbers in it are positions
// in the blob that MakeShader fills, so the numbering here and the order of MakeShader's loops
// depend on each other.
std::string DescribeShader(const OnePassShaderText& text)
{
    // Writes one Program block; plain is the index of the program without the keyword. For the lit
    // shader, "vp" with 0 lists the keyword's SubProgram with index 2 first and then the plain one
    // with index 0; "fp" with 1 lists 3, then 1.
    auto programs = [&](const char* kind, int plain)
    {
        std::string variant;
        // Without a keyword the variant text stays empty and the block names the plain program
        // alone.
        if (text.variantKeyword != nullptr)
            variant = std::string("SubProgram { Keywords { \"") + text.variantKeyword + "\" } GpuProgramIndex " +
                      std::to_string(plain + 2) + " } ";
        return std::string("  Program \"") + kind + "\" { " + variant + "SubProgram { GpuProgramIndex " +
               std::to_string(plain) + " } }\n";
    };
    return std::string("Shader \"") + text.name + "\" {\n" + text.properties + "SubShader {\n" + text.subShaderTags +
           " Pass {\n" + text.passState + programs("vp", 0) + programs("fp", 1) +
           " }\n"
           "}\n"
           "Fallback Off\n"
           "}\n";
}

// A sky from the zenith through the horizon to the ground below it, drawn
// around the camera on the skybox sphere; it sits at the far plane, so it
// neither writes depth nor hides anything.
const char* const kSkyProgram =
    "#version 300 es\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "#ifdef VERTEX\n"
    "in highp vec4 in_POSITION0;\n"
    "out highp vec3 direction;\n"
    "void main() {\n"
    "  gl_Position = glstate_matrix_mvp * in_POSITION0;\n"
    "  direction = in_POSITION0.xyz;\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "in highp vec3 direction;\n"
    "out mediump vec4 fragColor;\n"
    "void main() {\n"
    "  highp float up = normalize(direction).y;\n"
    "  mediump vec3 zenith = vec3(0.22, 0.42, 0.85);\n"
    "  mediump vec3 horizon = vec3(0.78, 0.86, 0.95);\n"
    "  mediump vec3 ground = vec3(0.36, 0.33, 0.30);\n"
    "  mediump vec3 sky = up >= 0.0 ? mix(horizon, zenith, sqrt(up)) : mix(horizon, ground, min(1.0, -up * 8.0));\n"
    "  fragColor = vec4(sky, 1.0);\n"
    "}\n"
    "#endif\n";

// The sky shader's gradient, for the probes' bake.
ColorRGBAf SkyRadiance(const Vector3f& direction)
{
    // The height is taken as it comes, while the shader normalizes first, so the two agree for
    // directions of unit length.
    const float up = direction.y;
    const Vector3f zenith(0.22f, 0.42f, 0.85f), horizon(0.78f, 0.86f, 0.95f), ground(0.36f, 0.33f, 0.30f);
    // The colours and the curve repeat kSkyProgram's and must change with it. At up = 0.25 the
    // square root is 0.5, halfway from horizon to zenith: (0.50, 0.64, 0.90). Below the horizon
    // the ground colour is reached in full at up = -0.125, since 0.125 * 8 = 1.
    const Vector3f c = up >= 0.0f ? horizon + (zenith - horizon) * std::sqrt(up)
                                  : horizon + (ground - horizon) * std::min(1.0f, -up * 8.0f);
    return ColorRGBAf(c.x, c.y, c.z, 1);
}

// Has no variant keyword, so its blob holds two programs. The properties match the lit shader's,
// so the floor's material is set up the same way with either shader.
const OnePassShaderText kLightmappedShader{"Velora/Lightmapped Texture",
                                           "Properties {\n"
                                           " _Color (\"Colour\", Color) = (1, 1, 1, 1)\n"
                                           " _MainTex (\"Texture\", 2D) = \"white\" {}\n"
                                           "}\n",
                                           " Tags { \"Queue\" = \"Geometry\" \"RenderType\" = \"Opaque\" }\n",
                                           "  Tags { \"LightMode\" = \"ForwardBase\" }\n"
                                           "  Cull Off\n"};

// No properties and no SubShader tags: the colours are constants in the program, so the sky
// material needs no values set.
const OnePassShaderText kSkyShader{"Velora/Sky Gradient", "", "", "  ZWrite Off\n  Cull Off\n"};

// Makes an object of the class ID and hands it back as T. The result is null when no object came
// back or when it is not a T, so callers test it before use.
template <class T>
T* Produce(int classID)
{
    return dynamic_cast<T*>(Object::Produce(classID, 0, MemLabel::BaseObject, kCreateObjectDefault));
}

// One vertex and one fragment program of the same text; the vector
// parameters in both, the textures (units 0, 1, ...) in the fragment program.
// A variant keyword adds the pair again with the keyword defined.
Shader* MakeShader(const char* program, const OnePassShaderText& text, std::initializer_list<const char*> vectors,
                   std::initializer_list<const char*> textures)
{
    // Collects the programs in the order added, which becomes their index: plain vertex 0, plain
    // fragment 1, keyword vertex 2, keyword fragment 3.
    ShaderAssetBuilder programs;
    const int variants = text.variantKeyword != nullptr ? 2 : 1;
    // The variant loop must stay outside the stage loop. Swapped, the keyword's vertex program
    // would land at index 1, where DescribeShader's text expects the plain fragment program.
    for (int variant = 0; variant < variants; ++variant)
        for (int stage = 0; stage < 2; ++stage)
        {
            SubProgramRecordBuilder record;
            record.programType = 4; // GLSL ES 3
            // A fresh copy for each record, so the define inserted for the variant does not reach
            // the plain programs.
            std::string code = program;
            if (variant == 1)
            {
                // After the version line, which must come first.
                code.insert(code.find('\n') + 1, std::string("#define ") + text.variantKeyword + "\n");
                // The record carries the same keyword that the shader text lists for this
                // SubProgram.
                record.keywords.push_back(EngineString(text.variantKeyword));
            }
            record.Code(code.c_str());
            // Numbers the vectors in list order, starting again at 0 for each program, so a name
            // has the same index in both stages: in the lit shader _Color is 0 and
            // _WorldSpaceLightPos0 is 1.
            uint32_t index = 0;
            for (const char* name : vectors)
                record.blocks[0].parameters.push_back({EngineString(name), index++, 1, 4, 0, 0});
            if (stage == 1)
            {
                // Units follow the list's order, and the variant's texture takes the next free
                // one. In the lit shader _MainTex is on unit 0 in both variants and
                // kovex_DynamicLightmap on unit 1.
                int32_t unit = 0;
                for (const char* texture : textures)
                    record.Texture(texture, uint32_t(unit), 2, unit), ++unit;
                if (variant == 1 && text.variantTexture != nullptr)
                    record.Texture(text.variantTexture, uint32_t(unit), 2, unit);
            }
            programs.Add(record);
        }
    Shader* shader = Produce<Shader>(kClassShader);
    if (shader == nullptr)
        return nullptr;
    // Blob and text belong together: the text refers to the blob's programs by index alone, so
    // both must come from the same OnePassShaderText.
    shader->SetCompiledBlob(programs.Compressed(), programs.DecodedSize());
    shader->SetScript(DescribeShader(text).c_str());
    return shader;
}

// A square texture whose texels alternate between the two colours like a chessboard. Passing the
// same colour twice gives a plain texture, as the 1 by 1 white one does.
Texture2D* MakeTexture(int size, const ColorRGBAf& a, const ColorRGBAf& b)
{
    Texture2D* texture = Produce<Texture2D>(Texture2D::kClassID);
    if (texture == nullptr || !texture->InitTexture(size, size, kTexFormatRGBA32, 0))
        return texture;
    // Row by row, x running fastest. Texel (0, 0) gets a, its neighbours (1, 0) and (0, 1) get b,
    // and (1, 1) gets a again.
    std::vector<ColorRGBAf> texels;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            texels.push_back(((x + y) & 1) == 0 ? a : b);
    texture->SetPixels(0, 0, size, size, int(texels.size()), texels.data(), 0, 0);
    texture->SetFilterMode(0);
    return texture;
}

// The rotation by an angle in degrees about an axis, which must have unit length for the
// quaternion to have it too.
Quaternionf AxisAngle(const Vector3f& axis, float degrees)
{
    // Half the angle in radians, hence 360 and not 180. For 20 degrees h is about 0.1745, which
    // about the x axis gives (0.174, 0, 0, 0.985).
    const float h = degrees * 3.14159265f / 360.0f;
    return Quaternionf(axis.x * std::sin(h), axis.y * std::sin(h), axis.z * std::sin(h), std::cos(h));
}

// Finds a component by T's class ID; null when the lookup yields no T. Callers that use the result
// untested have just named that component to CreateGameObject.
template <class T>
T* Get(Kovex::GameObject& gameObject)
{
    return dynamic_cast<T*>(gameObject.QueryComponentExactClassID(T::kClassID));
}

// Returns a reference without a test, so it may be used only on game objects that have a
// Transform.
Transform& TransformOf(Kovex::GameObject& gameObject)
{
    return *dynamic_cast<Transform*>(gameObject.GetTransform());
}

// Texels along each edge of the floor's top face. The whole lightmap is this wide but kSideRows
// taller: 64 by 72.
const int kFloorLightmapSize = 64;

// The sky's share of what lights a surface, as the floor's lightmap takes it.
const float kSkyShare = 0.5f;

// Two lamps, red on the left and blue on the right, whose light is baked into
// the probes only (they light nothing in real time).
struct SceneLamp
{
    // Becomes the name of the lamp's game object.
    const char* name;
    Vector3f position;
    ColorRGBAf colour;
    float intensity;
    // Goes to both the Light component and the probes' bake, so the lamp in the level describes
    // the light that was baked.
    float range;

    // The baked form has no intensity of its own, so it is multiplied into the colour: the red
    // lamp's (1, 0.12, 0.08) at intensity 5 becomes (5, 0.6, 0.4). Alpha stays 1.
    BakedPointLight Baked() const
    {
        return {position, ColorRGBAf(colour.r * intensity, colour.g * intensity, colour.b * intensity, 1), range};
    }
};
// They hang in front of where the small cube goes, toward the camera, so
// that the sides it shows face them.
const SceneLamp kLamps[2] = {{"Red Lamp", Vector3f(-2.0f, 1.2f, -2.6f), ColorRGBAf(1.0f, 0.12f, 0.08f, 1), 5.0f, 6.0f},
                             {"Blue Lamp", Vector3f(2.0f, 1.2f, -2.6f), ColorRGBAf(0.08f, 0.2f, 1.0f, 1), 5.0f, 6.0f}};

// Adds the lamp's game object to the level. Its light reaches the probes by another way, through
// Baked() in MakeSceneProbes, so this call changes nothing about the bake.
void AddBakedLamp(FirstLevelScene& scene, const SceneLamp& lamp)
{
    Kovex::GameObject* gameObject = CreateGameObject(lamp.name, {"Light"});
    scene.roots.push_back(gameObject);
    TransformOf(*gameObject).SetPosition(lamp.position);
    if (Light* light = Get<Light>(*gameObject))
    {
        light->SetType(kLightPoint);
        light->SetColor(lamp.colour);
        light->SetIntensity(lamp.intensity);
        light->SetRange(lamp.range);
        light->SetLightmapping(kLightmappingBakedOnly);
        light->SetActuallyLightmapped(true);
    }
}

// The scene's probes over the floor, lit by the sky and the two lamps.
LightProbes* MakeSceneProbes(const SphericalHarmonicsL2& sky)
{
    // The probes get their positions first and are then baked in place. Null means the object
    // could not be made, and MakeFirstLevelScene then fails.
    LightProbes* probes = Produce<LightProbes>(LightProbes::kClassID);
    if (probes == nullptr)
        return nullptr;
    probes->SetName("LightProbes");
    // The coordinates reach 3 units each way, which is the floor's extent, and the z value -1.2 is
    // that of the small cube lit by the probes.
    MakeProbeGrid({-3.0f, -1.5f, 0.0f, 1.5f, 3.0f}, {0.0f, 2.5f}, {-3.0f, -1.2f, 1.0f, 3.0f}, *probes);
    BakeProbes(sky, {kLamps[0].Baked(), kLamps[1].Baked()}, *probes);
    return probes;
}

// The floor's lightmap: its top face in the first kFloorLightmapSize rows,
// then a strip of kSideRows rows in which each upright side has a quarter of
// the width (-x, +x, -z, +z from the left).
const int kSideRows = 8;
// The order is the order of the strips. SetFloorLightmapUVs and BakeFloor both index this table,
// so each side's vertices land on the texels computed for its normal.
const Vector3f kSideNormals[4] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 0, 1)};

// The floor's lightmap UVs (channel 1): the top face spread over its rows by
// position, x to u and z to v; each side's vertices on its strip, a texel in
// from the strip's edges so that filtering stays inside it.
void SetFloorLightmapUVs(Mesh& slab, float floorSize)
{
    // Works from the mesh's own positions and normals, so the slab must already have both, and
    // must be centred on the origin for the halves added below to map it onto 0 to 1.
    const int count = slab.GetVertexCount();
    dynamic_array<Vector3f> positions(MemLabel::TempAlloc), normals(MemLabel::TempAlloc);
    positions.resize_uninitialized(count);
    normals.resize_uninitialized(count);
    slab.GetVertices(positions.data());
    slab.GetNormals(normals.data());
    const float width = float(kFloorLightmapSize), height = float(kFloorLightmapSize + kSideRows);
    // Each side's share of the width, 64 / 4 = 16 texels.
    const float strip = width / 4;
    std::vector<float> uvs;
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& p = positions[i];
        int side = -1;
        // The slab's normals lie along the axes, so the dot product is 1 for the matching side and
        // 0 or -1 otherwise. The top and the bottom match none and keep -1.
        for (int k = 0; k < 4; ++k)
            if (Dot(normals[i], kSideNormals[k]) > 0.5f)
                side = k;
        // The bottom face is handled here too, so it shares the top's texels.
        if (side < 0)
        {
            // Its far edge half a texel short of the strip, which filtering would reach.
            uvs.push_back(p.x / floorSize + 0.5f);
            // Measured between texel centres: with floorSize 6, z = -3 gives 0.5 / 72, the middle
            // of row 0, and z = 3 gives 63.5 / 72, the middle of row 63, the last of the top face.
            uvs.push_back((0.5f + (p.z / floorSize + 0.5f) * (kFloorLightmapSize - 1.0f)) / height);
            continue;
        }
        // Along the side: the coordinate that varies over it; up: y.
        const float along = (side < 2 ? p.z : p.x) / floorSize + 0.5f;
        // The slab is centred on y = 0, so the sign tells its upper vertices from its lower ones.
        const float up = p.y > 0.0f ? 1.0f : 0.0f;
        // For the +x side (1) the strip covers texels 16 to 32: z = -3 gives 17 / 64 and z = 3
        // gives 31 / 64. Upwards, the lower edge is at 65 / 72 and the upper at 71 / 72.
        uvs.push_back((side * strip + 1.0f + along * (strip - 2.0f)) / width);
        uvs.push_back((kFloorLightmapSize + 1.0f + up * (kSideRows - 2.0f)) / height);
    }
    // Two floats for each vertex, in vertex order. The lightmapped program reads these as
    // in_TEXCOORD1.
    slab.SetUv(1, uvs.data(), 2, uint32_t(count));
}

// Computes the floor's lightmap, makes it lightmap 0 of the level's
// lightmap settings and points the floor's renderer at it.
bool BakeFloor(FirstLevelScene& scene, Mesh& slab, MeshRenderer& floor, const Quaternionf& sunRotation)
{
    // These numbers describe the level as MakeFirstLevelScene places it: a slab 6 wide and 0.1
    // thick around the origin, so its top is at 0.05, and a unit cube at height 0.6 turned by 35
    // degrees. If either place changes alone, the baked shadow no longer fits the cube.
    FloorLightmapScene bake;
    bake.floorSize = 6.0f;
    bake.floorTop = 0.05f;
    bake.cubeCentre = Vector3f(0, 0.6f, 0);
    bake.cubeSize = 1.0f;
    bake.cubeYawDegrees = 35.0f;
    // The sun shines along its local +z, so the way back to it is the rotated -z. With the level's
    // sun this is about (0.32, 0.77, -0.56): above the floor and on the camera's side.
    bake.towardSun = RotateVectorByQuat(sunRotation, Vector3f(0, 0, -1));
    // The sun as the realtime light gives it (intensity 1 over the sky's
    // ambient in the lit shader), a little dimmer so the shadow reads.
    bake.sunColour = ColorRGBAf(0.85f, 0.8f, 0.72f, 1);
    bake.skyColour = ColorRGBAf(0.26f, 0.29f, 0.36f, 1);
    std::vector<ColorRGBAf> texels = ComputeFloorLightmap(kFloorLightmapSize, bake);
    // The side strips follow the top face's rows, which puts them at the row numbers
    // SetFloorLightmapUVs assumes. column * 4 / 64 picks the side: columns 0 to 15 give -x, 16 to
    // 31 give +x. The light is the same all over a side.
    for (int row = 0; row < kSideRows; ++row)
        for (int column = 0; column < kFloorLightmapSize; ++column)
            texels.push_back(ComputeFloorSideLight(kSideNormals[column * 4 / kFloorLightmapSize], bake));
    const int height = kFloorLightmapSize + kSideRows;
    Texture2D* lightmap = Produce<Texture2D>(Texture2D::kClassID);
    if (lightmap == nullptr || !lightmap->InitTexture(kFloorLightmapSize, height, kTexFormatRGBA32, 0))
        return false;
    lightmap->SetName("Lightmap-0_comp_light");
    lightmap->SetPixels(0, 0, kFloorLightmapSize, height, int(texels.size()), texels.data(), 0, 0);
    // At the front of the list, so DestroyFirstLevelScene, which goes through the assets
    // backwards, destroys it after the others.
    scene.assets.insert(scene.assets.begin(), lightmap);
    SetFloorLightmapUVs(slab, bake.floorSize);
    // Index 0 is the position of the single entry put into lightmaps below.
    floor.SetLightmapIndices(0, kNoLightmap);
    // Scale 1 and offset 0: the floor has the lightmap to itself, so the shader uses the mesh's
    // UVs unchanged.
    floor.SetLightmapST(Vector4f(1, 1, 0, 0));
    dynamic_array<LightmapData> lightmaps(MemLabel::TempAlloc);
    LightmapData data;
    data.m_Lightmap = PPtr<Texture2D>(lightmap);
    lightmaps.push_back(data);
    // The cast is unchecked and the pointer is used at once, so the level's LightmapSettings must
    // be stored in scene before this function is called.
    static_cast<LightmapSettings*>(scene.lightmapSettings)->SetLightmaps(lightmaps);
    return true;
}
} // namespace

// Fills scene, which must come in with no assets, and returns false as soon as a needed object
// cannot be made. What was stored in scene by then stays there, so the caller can pass it to
// DestroyFirstLevelScene in either case.
bool MakeFirstLevelScene(FirstLevelScene& scene, bool bakedFloor)
{
    // A device that is already set is used and left alone. Otherwise scene owns a null device, and
    // its presence in scene.device later tells DestroyFirstLevelScene to unset it.
    if (!IsGfxDevice())
    {
        scene.device = std::make_unique<NullGfxDevice>();
        SetGfxDevice(scene.device.get());
    }
    // Property names need their registry; started here it stays, so that
    // names met now keep their indices when the runtime starts.
    FastPropertyName::InitRegistry();
    // The three sizes recur elsewhere: the unit cube and the slab in BakeFloor's numbers, the
    // half-unit cube in the height at which it is placed.
    Mesh* box = MakeBoxMesh(Vector3f(1, 1, 1));
    Mesh* slab = MakeBoxMesh(Vector3f(6, 0.1f, 6));
    Mesh* small = MakeBoxMesh(Vector3f(0.5f, 0.5f, 0.5f));
    Texture2D* white = MakeTexture(1, ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 1, 1, 1));
    Texture2D* checker = MakeTexture(8, ColorRGBAf(0.9f, 0.9f, 0.9f, 1), ColorRGBAf(0.25f, 0.45f, 0.8f, 1));
    Shader* shader = MakeShader(kProgram, kLitShader, kLitVectors, {"_MainTex"});
    Shader* skyShader = MakeShader(kSkyProgram, kSkyShader, {}, {});
    // Null results are left out, so the count below tells whether all seven were made. An asset
    // added to this list needs the 7 changed with it.
    for (Object* asset : std::initializer_list<Object*>{box, slab, small, white, checker, shader, skyShader})
        if (asset != nullptr)
            scene.assets.push_back(asset);
    if (scene.assets.size() != 7)
        return false;
    const FastPropertyName colour(FastPropertyName::GetID("_Color"));
    const FastPropertyName mainTex(FastPropertyName::GetID("_MainTex"));
    Kovex::Material* orange = Kovex::Material::CreateMaterial(*shader, 0);
    orange->SetName("Cube");
    orange->SetColor(colour, ColorRGBAf(0.95f, 0.5f, 0.15f, 1));
    orange->SetTexture(mainTex, white, white->GetInstanceID());
    // Without the bake the floor shares the lit shader and is lit in real time. With it the floor
    // gets a shader that reads all its light from the lightmap.
    Shader* floorShader = shader;
    if (bakedFloor)
    {
        floorShader = MakeShader(kLightmappedProgram, kLightmappedShader, {"_Color", "kovex_LightmapST"},
                                 {"_MainTex", "kovex_Lightmap"});
        if (floorShader == nullptr)
            return false;
        scene.assets.push_back(floorShader);
    }
    Kovex::Material* floor = Kovex::Material::CreateMaterial(*floorShader, 0);
    floor->SetName("Floor");
    floor->SetTexture(mainTex, checker, checker->GetInstanceID());
    Kovex::Material* pale = Kovex::Material::CreateMaterial(*shader, 0);
    pale->SetName("Probe Cube");
    pale->SetColor(colour, ColorRGBAf(0.55f, 0.55f, 0.55f, 1));
    pale->SetTexture(mainTex, white, white->GetInstanceID());
    Kovex::Material* sky = Kovex::Material::CreateMaterial(*skyShader, 0);
    sky->SetName("Sky");
    // Materials come after the shaders and textures they refer to, so the backwards walk in
    // DestroyFirstLevelScene removes the materials first.
    scene.assets.push_back(orange);
    scene.assets.push_back(pale);
    scene.assets.push_back(floor);
    scene.assets.push_back(sky);
    RenderSettings* settings = Produce<RenderSettings>(RenderSettings::kClassID);
    LightmapSettings* lightmapSettings = Produce<LightmapSettings>(LightmapSettings::kClassID);
    if (settings == nullptr || lightmapSettings == nullptr)
        return false;
    // Reset comes before the level's own values are set, so that it cannot undo them.
    settings->Reset();
    settings->m_SkyboxMaterial.SetInstanceID(sky->GetInstanceID());
    // The sky at half strength as spherical harmonics. The horizon's (0.78, 0.86, 0.95) counts as
    // (0.39, 0.43, 0.475). The same result serves as the ambient light and as the probes' sky, so
    // objects lit either way agree on it.
    const SphericalHarmonicsL2 skyLight = ProjectSky(
        [](const Vector3f& direction)
        {
            const ColorRGBAf c = SkyRadiance(direction);
            return ColorRGBAf(c.r * kSkyShare, c.g * kSkyShare, c.b * kSkyShare, 1);
        });
    settings->m_AmbientProbe = skyLight;
    scene.renderSettings = settings;
    lightmapSettings->Reset();
    // Stored here, ahead of the floor's bake, because BakeFloor finds the settings through scene.
    scene.lightmapSettings = lightmapSettings;
    LightProbes* probes = MakeSceneProbes(skyLight);
    if (probes == nullptr)
        return false;
    scene.assets.push_back(probes);
    lightmapSettings->SetLightProbes(probes);

    Kovex::GameObject* camera = CreateGameObject("Main Camera", {"Camera"});
    scene.roots.push_back(camera);
    TransformOf(*camera).SetPosition(Vector3f(0, 2.2f, -5));
    // Tilted down by 20 degrees: from height 2.2 and 5 units back, the middle of the view passes z
    // = 0 at a height of about 0.38, which is inside the cube.
    TransformOf(*camera).SetRotation(AxisAngle(Vector3f(1, 0, 0), 20.0f));
    if (Camera* c = Get<Camera>(*camera))
    {
        c->SetClearFlags(kClearSkybox);
        c->SetBackgroundColor(ColorRGBAf(0.12f, 0.12f, 0.2f, 1));
    }

    Kovex::GameObject* sun = CreateGameObject("Directional Light", {"Light"});
    scene.roots.push_back(sun);
    // The right-hand factor acts first: tilt down by 50 degrees, then turn by -30 about the
    // vertical. Kept in a variable because BakeFloor needs the same rotation for the shadow.
    const Quaternionf sunRotation = AxisAngle(Vector3f(0, 1, 0), -30.0f) * AxisAngle(Vector3f(1, 0, 0), 50.0f);
    TransformOf(*sun).SetRotation(sunRotation);
    if (Light* light = Get<Light>(*sun))
    {
        light->SetType(kLightDirectional);
        light->SetColor(ColorRGBAf(1, 0.95f, 0.9f, 1));
        light->SetIntensity(1.0f);
    }

    // Makes a root object that draws one mesh with one material and returns it, so that the caller
    // can turn it and set its probe usage. Mesh and material are referred to by instance ID and
    // stay owned by scene.assets.
    auto addRenderer = [&](const char* name, Mesh& mesh, Kovex::Material& material, const Vector3f& position)
    {
        Kovex::GameObject* gameObject = CreateGameObject(name, {"MeshFilter", "MeshRenderer"});
        scene.roots.push_back(gameObject);
        Get<MeshFilter>(*gameObject)->SetSharedMesh(mesh.GetInstanceID());
        MeshRenderer* renderer = Get<MeshRenderer>(*gameObject);
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(material.GetInstanceID(), 0);
        TransformOf(*gameObject).SetPosition(position);
        return gameObject;
    };
    // Centred at 0.6 with a size of 1, the cube spans heights 0.1 to 1.1, just above the floor's
    // top at 0.05.
    Kovex::GameObject* cube = addRenderer("Cube", *box, *orange, Vector3f(0, 0.6f, 0));
    TransformOf(*cube).SetRotation(AxisAngle(Vector3f(0, 1, 0), 35.0f));
    Kovex::GameObject* floorObject = addRenderer("Floor", *slab, *floor, Vector3f(0, 0, 0));
    // The cube and the floor take the scene's ambient; the small white cube
    // in the red lamp's light takes the probes'.
    Get<MeshRenderer>(*cube)->SetLightProbeUsage(0);
    Get<MeshRenderer>(*floorObject)->SetLightProbeUsage(0);
    // Half a unit high and centred at 0.3, it stands exactly on the floor's top: 0.3 - 0.25 =
    // 0.05.
    Kovex::GameObject* probeCube = addRenderer("Probe Cube", *small, *pale, Vector3f(-1.8f, 0.3f, -1.2f));
    TransformOf(*probeCube).SetRotation(AxisAngle(Vector3f(0, 1, 0), 35.0f));
    Get<MeshRenderer>(*probeCube)->SetLightProbeUsage(1);
    for (const SceneLamp& lamp : kLamps)
        AddBakedLamp(scene, lamp);
    // Comes last because it needs the floor's renderer, the slab and the lightmap settings. It
    // also adds a UV channel to the slab mesh.
    if (bakedFloor && !BakeFloor(scene, *slab, *Get<MeshRenderer>(*floorObject), sunRotation))
        return false;
    return true;
}

// Does the whole job from starting the object model to stopping it. Hooks and description are
// taken by value, so the changes made here do not reach the caller's copies.
bool WriteFirstLevelSceneDataFolder(const std::string& folder, ObjectModelStartupHooks hooks,
                                    EngineDataDescription description, std::string& error)
{
    // Replaces whatever registration hook the caller passed; the other hooks are kept.
    hooks.registerClasses = &RegisterFirstLevelSceneClasses;
    InitializeObjectModel(hooks);
    description.firstLevelScene = true;
    // The result is held back so that the object model is shut down after a failed write as well.
    const bool written = WriteEngineDataFolder(folder, description, error);
    CleanupObjectModel();
    return written;
}

// One text for both stages, chosen by defining VERTEX or FRAGMENT. The string is a constant that
// lives as long as the program; callers must not free it.
const char* FirstLevelSkyProgram()
{
    return kSkyProgram;
}

// The text as MakeShader receives it, without the define for DYNAMICLIGHTMAP_ON, which is inserted
// only into the variant's copies.
const char* FirstLevelLitProgram()
{
    return kProgram;
}

// Also takes a scene that MakeFirstLevelScene left half made, since missing settings and an absent
// device are skipped. Afterwards scene is empty, so a second call does nothing and the structure
// can be filled again.
void DestroyFirstLevelScene(FirstLevelScene& scene)
{
    // Game objects go first, because their renderers and mesh filters refer to the assets
    // destroyed next.
    for (Kovex::GameObject* root : scene.roots)
        DestroyObjectImmediateChecked(root, true);
    // Newest first, so the materials go before their textures and shaders.
    for (auto it = scene.assets.rbegin(); it != scene.assets.rend(); ++it)
        DestroySingleObject(*it);
    if (scene.renderSettings != nullptr)
        DestroySingleObject(scene.renderSettings);
    if (scene.lightmapSettings != nullptr)
        DestroySingleObject(scene.lightmapSettings);
    scene.renderSettings = nullptr;
    scene.lightmapSettings = nullptr;
    scene.roots.clear();
    scene.assets.clear();
    // Only a device that scene itself owns is taken down. It is unset before it is freed, so the
    // engine is not left holding a pointer to a dead device.
    if (scene.device != nullptr)
    {
        SetGfxDevice(nullptr);
        scene.device.reset();
    }
}

// A box of the given size around the origin with 24 vertices and 12 triangles. Each face has four
// vertices of its own, since the three faces meeting at a corner need different normals and UVs
// there. Returns null when the mesh cannot be made.
Mesh* MakeBoxMesh(const Vector3f& size)
{
    std::vector<Vector3f> positions, normals;
    std::vector<float> uvs;
    std::vector<uint32_t> indices;
    // The corners in order around the face; the two triangles below rely on this order.
    static const float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2)
        {
            // n points out of the face, u and v run along it. Taking the next two axes in turn
            // makes u x v equal n on the positive side: for axis 0, y x z = x.
            Vector3f n(0, 0, 0), u(0, 0, 0), v(0, 0, 0);
            (&n.x)[axis] = float(sign);
            (&u.x)[(axis + 1) % 3] = 1.0f;
            (&v.x)[(axis + 2) % 3] = 1.0f;
            // On the negative side the swap reverses the cross product, so it points outwards
            // again and all six faces wind the same way seen from outside.
            if (sign < 0)
                std::swap(u, v);
            // Taken before the face's vertices are added, so it is the index of the first of them:
            // 0, 4, 8 and so on up to 20.
            const uint32_t base = uint32_t(positions.size());
            for (const float* c : kCorners)
            {
                // First a corner of the unit cube, then stretched. For the slab's top face the
                // first corner is (-0.5, 0.5, -0.5), which size (6, 0.1, 6) turns into (-3, 0.05,
                // -3).
                const Vector3f p = (n + u * c[0] + v * c[1]) * 0.5f;
                positions.push_back(Vector3f(p.x * size.x, p.y * size.y, p.z * size.z));
                normals.push_back(n);
                // Maps -1 and 1 to 0 and 1, so each face shows the whole texture whatever its
                // size. On the floor, 8 checker texels over 6 units make squares of 0.75.
                uvs.push_back(c[0] * 0.5f + 0.5f);
                uvs.push_back(c[1] * 0.5f + 0.5f);
            }
            // Splits the face along the diagonal from its first to its third corner.
            indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    Mesh* mesh = dynamic_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    if (mesh == nullptr)
        return nullptr;
    mesh->SetVertices(positions.data(), int(positions.size()));
    mesh->SetNormals(normals.data(), uint32_t(normals.size()));
    // The UVs are single floats, two to a vertex, so the count is halved: 48 floats for 24
    // vertices.
    mesh->SetUv(0, uvs.data(), 2, uint32_t(uvs.size() / 2));
    // Submesh 0 is set up before the indices are assigned to it.
    mesh->SetSubMeshCount(1, false);
    mesh->SetIndices(indices.data(), int(indices.size()), 0, kPrimitiveTriangles, 0);
    return mesh;
}

// Registers the classes behind the level's objects. WriteFirstLevelSceneDataFolder passes it as a
// startup hook; other callers must see that it has run before MakeFirstLevelScene, or the objects
// cannot be made.
void RegisterFirstLevelSceneClasses()
{
    RegisterShaderRuntimeClasses();
    RegisterTextureClasses();
    RegisterMeshClasses();
    RegisterRendererClasses();
    RegisterCameraClasses();
    RegisterRenderLoopClasses();
    RegisterLightingClasses();
}
