/*
 * Holds the texts of eleven shaders and returns them as one table whose rows join a shader name, a
 * resource name or null, an id, the pass state and the GLSL. Pass states are literals, four of
 * them ending in the shared HIDDEN_SHADER_PASS; only the clear shader's text is assembled at run
 * time, on first use. Each GLSL string serves both stages through the VERTEX and FRAGMENT defines.
 * A pass state and its program must be changed together, since the program's output has to suit
 * the pass's blending: premultiplied for sprites, straight alpha for text and UI.
 */
#include "tools/make-engine-data/HiddenShaderTexts.h"

#include <string>

namespace
{
// A full-target draw: nothing culled, depth neither tested nor written.
#define HIDDEN_SHADER_PASS                                                                                             \
    "SubShader {\n"                                                                                                    \
    " Pass {\n"                                                                                                        \
    "  ZTest Always\n"                                                                                                 \
    "  Cull Off\n"                                                                                                     \
    "  ZWrite Off\n"                                                                                                   \
    "  Program \"vp\" { SubProgram { GpuProgramIndex 0 } }\n"                                                          \
    "  Program \"fp\" { SubProgram { GpuProgramIndex 1 } }\n"                                                          \
    " }\n"                                                                                                             \
    "}\n"                                                                                                              \
    "Fallback Off\n"                                                                                                   \
    "}\n"

// A blit sets its source only on a material that declares "_MainTex"; the
// declaration keeps the copy from sampling whatever the unit held last.
const char* const kBlitCopyShader = "Shader \"Hidden/BlitCopy\" {\n"
                                    "Properties {\n _MainTex (\"Texture\", 2D) = \"white\" {}\n}\n" HIDDEN_SHADER_PASS;
// HIDDEN_SHADER_PASS also ends with the brace that closes the shader, so the literal before it
// must leave exactly that one brace open. The pass has no blend line, so what the program returns
// replaces the target.
const char* const kCubeCopyShader = "Shader \"Hidden/CubeCopy\" {\n" HIDDEN_SHADER_PASS;
// The two cubes are mixed inside the fragment program, not by the blend unit, so the target's old
// contents play no part in the result.
const char* const kCubeBlendShader = "Shader \"Hidden/CubeBlend\" {\n" HIDDEN_SHADER_PASS;
// One pass blurs both directions. For direction (0.2, -1, 0.5) the major axis is y, so the taps
// step along x and z. The face is 2 * major wide at that length, hence the factor in stepSize,
// which keeps the step right for a direction of any length. Radius 2 gives sigma 1 and 25 taps,
// with weight 1 at the centre and about 0.61 one step away; the cap of 8 means at most 289.
// Dividing by the summed weights keeps the brightness. Radius 0 leaves one tap of weight 1, a
// plain copy.
const char* const kCubeBlurShader = "Shader \"Hidden/CubeBlur\" {\n" HIDDEN_SHADER_PASS;
// The scene's depth comes in as a texture and is not used for testing, so ZTest Always lets the
// draw reach every pixel it covers whatever the bound depth buffer holds. Without a colour mask
// the lit value goes to all four channels.
const char* const kCollectShadowsShader = "Shader \"Hidden/Internal-PrePassCollectShadows\" {\n" HIDDEN_SHADER_PASS;

// A replacement for the objects tagged opaque; depth is tested and written
// so that the nearest surface is the one kept.
const char* const kDepthNormalsShader = "Shader \"Hidden/Camera-DepthNormalTexture\" {\n"
                                        "SubShader {\n"
                                        " Tags { \"RenderType\" = \"Opaque\" }\n"
                                        " Pass {\n"
                                        "  Cull Off\n"
                                        "  Program \"vp\" { SubProgram { GpuProgramIndex 0 } }\n"
                                        "  Program \"fp\" { SubProgram { GpuProgramIndex 1 } }\n"
                                        " }\n"
                                        "}\n"
                                        "Fallback Off\n"
                                        "}\n";

// A clear of part of the target: a quad at the far plane over the viewport,
// one pass for each combination of the clear's flags (1 colour, 2 depth,
// 4 stencil), the pass's index being the flags. The depth it writes is the
// far plane's, the stencil it writes 0, and its colour the quad's.
const char* ClearShaderText()
{
    // The string is static because the table keeps only a pointer into it; a local string would
    // leave that pointer dangling. The lambda runs once, on the first call.
    static const std::string text = []
    {
        std::string shader = "Shader \"Hidden/InternalClear\" {\nSubShader {\n";
        // Passes are found by position, so all eight must be written in this order, even pass 0,
        // which writes nothing. Flags 5 (colour and stencil) must be the sixth pass: ZWrite Off,
        // ColorMask RGBA and the stencil block. Skipping or reordering one would shift every later
        // index.
        for (int flags = 0; flags < 8; ++flags)
        {
            // The quad lies at the far plane, so an ordinary nearer-wins test would reject it
            // wherever something has been drawn. ZTest Always makes it cover those pixels too.
            shader += " Pass {\n  ZTest Always\n  Cull Off\n";
            shader += (flags & 2) != 0 ? "  ZWrite On\n" : "  ZWrite Off\n";
            // The program outputs a colour in every pass, so a clear without the colour flag has
            // to mask it off here, or flags 2, 4 and 6 would paint the target.
            shader += (flags & 1) != 0 ? "  ColorMask RGBA\n" : "  ColorMask 0\n";
            // Comp Always with Replace stores Ref 0 whatever the stencil held. Passes 0 to 3 carry
            // no stencil block, so they leave the stencil as it is.
            if ((flags & 4) != 0)
                shader += "  Stencil { Ref 0 Comp Always Pass Replace }\n";
            // All eight passes name the same two program indices, so one GLSL text serves them all
            // and only the state lines differ. The last brace closes the pass opened at the top of
            // the loop.
            shader += "  Program \"vp\" { SubProgram { GpuProgramIndex 0 } }\n"
                      "  Program \"fp\" { SubProgram { GpuProgramIndex 1 } }\n }\n";
        }
        // Closes the SubShader and then the Shader, the two braces left open before the loop.
        return shader + "}\nFallback Off\n}\n";
    }();
    // Valid as long as the static string is not modified, and nothing changes it after it is
    // built.
    return text.c_str();
}

// What a renderer draws with when its own shader cannot: every pixel
// magenta, so that the fault shows.
const char* const kErrorShader = "Shader \"Hidden/InternalErrorShader\" {\n"
                                 "SubShader {\n"
                                 " Pass {\n"
                                 "  Program \"vp\" { SubProgram { GpuProgramIndex 0 } }\n"
                                 "  Program \"fp\" { SubProgram { GpuProgramIndex 1 } }\n"
                                 " }\n"
                                 "}\n"
                                 "Fallback Off\n"
                                 "}\n";

// Sprites draw after the opaque objects, blended over them, from both sides
// and without writing depth, tinted by their vertex colours and "_Color".
const char* const kSpritesDefaultShader = "Shader \"Sprites/Default\" {\n"
                                          "Properties {\n"
                                          " _MainTex (\"Sprite Texture\", 2D) = \"white\" {}\n"
                                          " _Color (\"Tint\", Color) = (1,1,1,1)\n"
                                          "}\n"
                                          "SubShader {\n"
                                          " Tags { \"Queue\" = \"Transparent\" \"RenderType\" = \"Transparent\" }\n"
                                          " Pass {\n"
                                          "  Cull Off\n"
                                          "  ZWrite Off\n"
                                          "  Blend One OneMinusSrcAlpha\n"
                                          "  Program \"vp\" { SubProgram { GpuProgramIndex 0 } }\n"
                                          "  Program \"fp\" { SubProgram { GpuProgramIndex 1 } }\n"
                                          " }\n"
                                          "}\n"
                                          "Fallback Off\n"
                                          "}\n";

// The built-in font's text: blended over what is there, from both sides,
// without depth, in the vertex colour with the atlas's alpha.
const char* const kFontShader = "Shader \"GUI/Text Shader\" {\n"
                                "Properties {\n"
                                " _MainTex (\"Font Texture\", 2D) = \"white\" {}\n"
                                " _Color (\"Text Color\", Color) = (1,1,1,1)\n"
                                "}\n"
                                "SubShader {\n"
                                " Tags { \"Queue\" = \"Transparent\" \"RenderType\" = \"Transparent\" }\n"
                                " Pass {\n"
                                "  Cull Off\n"
                                "  ZWrite Off\n"
                                "  ZTest Always\n"
                                "  Blend SrcAlpha OneMinusSrcAlpha\n"
                                "  Program \"vp\" { SubProgram { GpuProgramIndex 0 } }\n"
                                "  Program \"fp\" { SubProgram { GpuProgramIndex 1 } }\n"
                                " }\n"
                                "}\n"
                                "Fallback Off\n"
                                "}\n";
// What UI graphics without a material of their own draw with: after the
// opaque objects, blended over them from both sides without writing depth,
// depth tested as the canvas being drawn asks (kovex_GUIZTestMode), inside
// the stencil a mask sets up, and clipped to "_ClipRect" while
// "_UseClipRect" is set.
const char* const kUIDefaultShader = "Shader \"UI/Default\" {\n"
                                     "Properties {\n"
                                     " _MainTex (\"Sprite Texture\", 2D) = \"white\" {}\n"
                                     " _Color (\"Tint\", Color) = (1,1,1,1)\n"
                                     " _StencilComp (\"Stencil Comparison\", Float) = 8\n"
                                     " _Stencil (\"Stencil ID\", Float) = 0\n"
                                     " _StencilOp (\"Stencil Operation\", Float) = 0\n"
                                     " _StencilWriteMask (\"Stencil Write Mask\", Float) = 255\n"
                                     " _StencilReadMask (\"Stencil Read Mask\", Float) = 255\n"
                                     " _ColorMask (\"Color Mask\", Float) = 15\n"
                                     "}\n"
                                     "SubShader {\n"
                                     " Tags { \"Queue\" = \"Transparent\" \"IgnoreProjector\" = \"True\" "
                                     "\"RenderType\" = \"Transparent\" \"PreviewType\" = \"Plane\" }\n"
                                     " Pass {\n"
                                     "  Stencil {\n"
                                     "   Ref [_Stencil]\n"
                                     "   Comp [_StencilComp]\n"
                                     "   Pass [_StencilOp]\n"
                                     "   ReadMask [_StencilReadMask]\n"
                                     "   WriteMask [_StencilWriteMask]\n"
                                     "  }\n"
                                     "  Cull Off\n"
                                     "  ZWrite Off\n"
                                     "  ZTest [kovex_GUIZTestMode]\n"
                                     "  Blend SrcAlpha OneMinusSrcAlpha\n"
                                     "  ColorMask [_ColorMask]\n"
                                     "  Program \"vp\" { SubProgram { GpuProgramIndex 0 } }\n"
                                     "  Program \"fp\" { SubProgram { GpuProgramIndex 1 } }\n"
                                     " }\n"
                                     "}\n"
                                     "Fallback Off\n"
                                     "}\n";

// Not in the built-in table: only the script mapper finds these.
constexpr int64_t kCubeBlendLocalID = 13001;
// The three cube shaders have null in place of a resource name in the table, so the shader name
// and this id are all that identify them. The ids must stay distinct.
constexpr int64_t kCubeCopyLocalID = 13002;
constexpr int64_t kCubeBlurLocalID = 13003;
} // namespace

// Reads no vertex colour, so the copy cannot be tinted by what the quad carries, and alpha is
// copied like the other channels. The quad still goes through the matrix, so whoever draws it must
// set one that fits its corners.
const char* const kBlitCopyProgram =
    "#version 300 es\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "#ifdef VERTEX\n"
    "in highp vec4 in_POSITION0;\n"
    "in highp vec2 in_TEXCOORD0;\n"
    "out highp vec2 uv;\n"
    "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; uv = in_TEXCOORD0; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform lowp sampler2D _MainTex;\n"
    "in highp vec2 uv;\n"
    "out mediump vec4 fragColor;\n"
    "void main() { fragColor = texture(_MainTex, uv); }\n"
    "#endif\n";

// textureLod reads the mip level named by _Level. A plain texture call would choose a level from
// how fast dir changes across the screen, which depends on the target's size. The direction need
// not be normalised, as a cube lookup uses only where it points.
const char* const kCubeCopyProgram =
    KOVEX_CUBE_FACE_VERTEX_STAGE "#ifdef FRAGMENT\n"
                                 "uniform highp float _Level;\n"
                                 "uniform lowp samplerCube _MainTex;\n"
                                 "in highp vec3 dir;\n"
                                 "out mediump vec4 fragColor;\n"
                                 "void main() { fragColor = textureLod(_MainTex, dir, _Level); }\n"
                                 "#endif\n";

// _value 0 gives _TexA, 1 gives _TexB, and 0.25 gives 0.75 * A + 0.25 * B. It is not clamped, so a
// value outside 0 to 1 extrapolates past one of the cubes. Both are read at the same level.
const char* const kCubeBlendProgram = KOVEX_CUBE_FACE_VERTEX_STAGE
    "#ifdef FRAGMENT\n"
    "uniform highp float _Level;\n"
    "uniform highp float _value;\n"
    "uniform lowp samplerCube _TexA;\n"
    "uniform lowp samplerCube _TexB;\n"
    "in highp vec3 dir;\n"
    "out mediump vec4 fragColor;\n"
    "void main() { fragColor = mix(textureLod(_TexA, dir, _Level), textureLod(_TexB, dir, _Level), _value); }\n"
    "#endif\n";

// The taps step along the two axes of the face plane from the pixel's
// direction; near an edge they run on into the neighbouring face, which
// the cube lookup finds by itself. The radius is capped so that a wild
// value cannot stall the device.
const char* const kCubeBlurProgram = KOVEX_CUBE_FACE_VERTEX_STAGE
    "#ifdef FRAGMENT\n"
    "uniform highp float _Level;\n"
    "uniform highp float _Texel;\n"
    "uniform highp float _Scale;\n"
    "uniform highp float _Radius;\n"
    "uniform lowp samplerCube _MainTex;\n"
    "in highp vec3 dir;\n"
    "out mediump vec4 fragColor;\n"
    "void main() {\n"
    "  highp vec3 a = abs(dir);\n"
    "  highp vec3 u = a.x >= a.y && a.x >= a.z ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);\n"
    "  highp vec3 v = a.z >= a.x && a.z >= a.y ? vec3(0.0, 1.0, 0.0) : vec3(0.0, 0.0, 1.0);\n"
    "  highp float major = max(a.x, max(a.y, a.z));\n"
    "  highp float stepSize = 2.0 * _Texel * _Scale * major;\n"
    "  int radius = clamp(int(_Radius + 0.5), 0, 8);\n"
    "  highp float sigma = max(float(radius) * 0.5, 0.5);\n"
    "  highp vec4 sum = vec4(0.0);\n"
    "  highp float total = 0.0;\n"
    "  for (int i = -radius; i <= radius; ++i)\n"
    "    for (int j = -radius; j <= radius; ++j) {\n"
    "      highp float w = exp(-float(i * i + j * j) / (2.0 * sigma * sigma));\n"
    "      sum += w * textureLod(_MainTex, dir + (float(i) * u + float(j) * v) * stepSize, _Level);\n"
    "      total += w;\n"
    "    }\n"
    "  fragColor = sum / total;\n"
    "}\n"
    "#endif\n";

// The vertex normal carries a view ray; dividing it by the linearised depth term gives the view
// position. Near bounds are inclusive and far bounds exclusive, so splits that meet select one
// cascade. With nears (0, 10, 30, 70) and fars (10, 30, 70, 150), view.z 10 gives w = (0, 1, 0, 0)
// and _World2Shadow1. Overlapping splits would add two coordinates together. At 150 or beyond w is
// all zero, so c.w is 0 too; the test on w returns lit 1.0 instead of dividing by it. The shadow
// sampler compares c.z with the stored depth, so the lookup returns a lit fraction.
const char* const kCollectShadowsProgram =
    "#version 300 es\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "#ifdef VERTEX\n"
    "in highp vec4 in_POSITION0;\n"
    "in highp vec3 in_NORMAL0;\n"
    "in highp vec4 in_TEXCOORD0;\n"
    "out highp vec3 ray;\n"
    "out highp vec2 uv;\n"
    "void main() {\n"
    "  gl_Position = glstate_matrix_mvp * in_POSITION0;\n"
    "  ray = in_NORMAL0;\n"
    "  uv = in_TEXCOORD0.xy;\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform highp mat4 _CameraToWorld;\n"
    "uniform highp mat4 _World2Shadow;\n"
    "uniform highp mat4 _World2Shadow1;\n"
    "uniform highp mat4 _World2Shadow2;\n"
    "uniform highp mat4 _World2Shadow3;\n"
    "uniform highp vec4 _LightSplitsNear;\n"
    "uniform highp vec4 _LightSplitsFar;\n"
    "uniform highp vec4 _ZBufferParams;\n"
    "uniform highp sampler2D _CameraDepthTexture;\n"
    "uniform highp sampler2DShadow _ShadowMapTexture;\n"
    "in highp vec3 ray;\n"
    "in highp vec2 uv;\n"
    "out mediump vec4 fragColor;\n"
    "void main() {\n"
    "  highp float depth = texture(_CameraDepthTexture, uv).r;\n"
    "  highp vec3 view = ray / (_ZBufferParams.x * depth + _ZBufferParams.y);\n"
    "  highp vec4 world = _CameraToWorld * vec4(view, 1.0);\n"
    "  highp vec4 inNear = vec4(greaterThanEqual(vec4(view.z), _LightSplitsNear));\n"
    "  highp vec4 inFar = vec4(lessThan(vec4(view.z), _LightSplitsFar));\n"
    "  highp vec4 w = inNear * inFar;\n"
    "  highp vec4 c = w.x * (_World2Shadow * world) + w.y * (_World2Shadow1 * world) +\n"
    "                 w.z * (_World2Shadow2 * world) + w.w * (_World2Shadow3 * world);\n"
    "  highp float lit = dot(w, vec4(1.0)) > 0.0 ? texture(_ShadowMapTexture, c.xyz / c.w) : 1.0;\n"
    "  fragColor = vec4(lit);\n"
    "}\n"
    "#endif\n";

// Needs only positions and the matrix: no texture, vertex colour or material value, so whatever a
// failing material lacks cannot stop the magenta from showing.
const char* const kErrorProgram = "#version 300 es\n"
                                  "uniform highp mat4 glstate_matrix_mvp;\n"
                                  "#ifdef VERTEX\n"
                                  "in highp vec4 in_POSITION0;\n"
                                  "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; }\n"
                                  "#endif\n"
                                  "#ifdef FRAGMENT\n"
                                  "out mediump vec4 fragColor;\n"
                                  "void main() { fragColor = vec4(1.0, 0.0, 1.0, 1.0); }\n"
                                  "#endif\n";

// The clear colour arrives in the quad's vertices and not in a uniform, and the depth written is
// simply that of the transformed quad. Without blending, alpha is stored as given.
const char* const kClearProgram =
    "#version 300 es\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "#ifdef VERTEX\n"
    "in highp vec4 in_POSITION0;\n"
    "in lowp vec4 in_COLOR0;\n"
    "out lowp vec4 colour;\n"
    "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; colour = in_COLOR0; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "in lowp vec4 colour;\n"
    "out mediump vec4 fragColor;\n"
    "void main() { fragColor = colour; }\n"
    "#endif\n";

// The colour is multiplied by alpha here because the pass blends with One OneMinusSrcAlpha. A
// tinted texel (1, 0.5, 0, 0.5) leaves as (0.5, 0.25, 0, 0.5), and over a red of 0.4 the result is
// 0.5 + 0.5 * 0.4 = 0.7. Changing the pass to SrcAlpha without dropping this multiply would apply
// alpha twice and darken soft edges.
const char* const kSpritesDefaultProgram = "#version 300 es\n"
                                           "uniform highp mat4 glstate_matrix_mvp;\n"
                                           "uniform lowp vec4 _Color;\n"
                                           "#ifdef VERTEX\n"
                                           "in highp vec4 in_POSITION0;\n"
                                           "in lowp vec4 in_COLOR0;\n"
                                           "in highp vec2 in_TEXCOORD0;\n"
                                           "out highp vec2 uv;\n"
                                           "out lowp vec4 tint;\n"
                                           "void main() {\n"
                                           "  gl_Position = glstate_matrix_mvp * in_POSITION0;\n"
                                           "  uv = in_TEXCOORD0;\n"
                                           "  tint = in_COLOR0 * _Color;\n"
                                           "}\n"
                                           "#endif\n"
                                           "#ifdef FRAGMENT\n"
                                           "uniform lowp sampler2D _MainTex;\n"
                                           "in highp vec2 uv;\n"
                                           "in lowp vec4 tint;\n"
                                           "out mediump vec4 fragColor;\n"
                                           "void main() {\n"
                                           "  lowp vec4 c = texture(_MainTex, uv) * tint;\n"
                                           "  fragColor = vec4(c.rgb * c.a, c.a);\n"
                                           "}\n"
                                           "#endif\n";

// The atlas's colour channels are ignored; only its alpha is read. Tint alpha 0.5 with coverage
// 0.5 gives 0.25, and the colour is left unmultiplied because this pass blends with SrcAlpha.
const char* const kFontProgram = "#version 300 es\n"
                                 "uniform highp mat4 glstate_matrix_mvp;\n"
                                 "uniform lowp vec4 _Color;\n"
                                 "#ifdef VERTEX\n"
                                 "in highp vec4 in_POSITION0;\n"
                                 "in lowp vec4 in_COLOR0;\n"
                                 "in highp vec2 in_TEXCOORD0;\n"
                                 "out highp vec2 uv;\n"
                                 "out lowp vec4 tint;\n"
                                 "void main() {\n"
                                 "  gl_Position = glstate_matrix_mvp * in_POSITION0;\n"
                                 "  uv = in_TEXCOORD0;\n"
                                 "  tint = in_COLOR0 * _Color;\n"
                                 "}\n"
                                 "#endif\n"
                                 "#ifdef FRAGMENT\n"
                                 "uniform lowp sampler2D _MainTex;\n"
                                 "in highp vec2 uv;\n"
                                 "in lowp vec4 tint;\n"
                                 "out mediump vec4 fragColor;\n"
                                 "void main() { fragColor = vec4(tint.rgb, tint.a * texture(_MainTex, uv).a); }\n"
                                 "#endif\n";
// _TextureSampleAdd is added before the tint: (1, 1, 1, 0) turns a texel with black colour
// channels white and keeps its alpha, while zero changes nothing. The clip test uses the vertex
// position before the matrix, so _ClipRect must be in the space of the vertices, minimum in xy and
// maximum in zw. Both bounds are inclusive: with (0, 0, 100, 50), x 100 is kept and x 101 gets
// alpha 0. Such a pixel is blended away, not discarded, so the pass's stencil operation still
// applies to it.
const char* const kUIDefaultProgram = "#version 300 es\n"
                                      "uniform highp mat4 glstate_matrix_mvp;\n"
                                      "uniform lowp vec4 _Color;\n"
                                      "#ifdef VERTEX\n"
                                      "in highp vec4 in_POSITION0;\n"
                                      "in lowp vec4 in_COLOR0;\n"
                                      "in highp vec2 in_TEXCOORD0;\n"
                                      "out highp vec2 uv;\n"
                                      "out lowp vec4 tint;\n"
                                      "out highp vec2 canvasPosition;\n"
                                      "void main() {\n"
                                      "  gl_Position = glstate_matrix_mvp * in_POSITION0;\n"
                                      "  uv = in_TEXCOORD0;\n"
                                      "  tint = in_COLOR0 * _Color;\n"
                                      "  canvasPosition = in_POSITION0.xy;\n"
                                      "}\n"
                                      "#endif\n"
                                      "#ifdef FRAGMENT\n"
                                      "uniform lowp sampler2D _MainTex;\n"
                                      "uniform lowp vec4 _TextureSampleAdd;\n"
                                      "uniform highp vec4 _ClipRect;\n"
                                      "uniform highp float _UseClipRect;\n"
                                      "in highp vec2 uv;\n"
                                      "in lowp vec4 tint;\n"
                                      "in highp vec2 canvasPosition;\n"
                                      "out mediump vec4 fragColor;\n"
                                      "void main() {\n"
                                      "  lowp vec4 c = (texture(_MainTex, uv) + _TextureSampleAdd) * tint;\n"
                                      "  if (_UseClipRect > 0.5) {\n"
                                      "    highp vec2 inside = step(_ClipRect.xy, canvasPosition) *\n"
                                      "                        step(canvasPosition, _ClipRect.zw);\n"
                                      "    c.a *= inside.x * inside.y;\n"
                                      "  }\n"
                                      "  fragColor = c;\n"
                                      "}\n"
                                      "#endif\n";

// After the flip n.z is at least 0, so the divisor never reaches zero; a normal facing the camera
// encodes as (0.5, 0.5) and (1, 0, 0) as about (0.78, 0.5). Depth is split over two 8-bit
// channels: 0.5 gives fract(0.5, 127.5) = (0.5, 0.5), and taking 0.5 / 255 from the first leaves
// 127 / 255, so x + y / 255 restores 0.5. The clamp keeps depth below 1, because fract(1.0) is 0
// and the farthest surface would read as the nearest. The normal is normalised per pixel, as
// interpolation shortens it.
const char* const kDepthNormalsProgram =
    "#version 300 es\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "uniform highp mat4 glstate_matrix_modelview0;\n"
    "uniform highp vec4 _ProjectionParams;\n"
    "#ifdef VERTEX\n"
    "in highp vec4 in_POSITION0;\n"
    "in highp vec3 in_NORMAL0;\n"
    "out highp vec3 viewNormal;\n"
    "out highp float viewDepth;\n"
    "void main() {\n"
    "  gl_Position = glstate_matrix_mvp * in_POSITION0;\n"
    "  viewNormal = mat3(glstate_matrix_modelview0) * in_NORMAL0;\n"
    "  viewDepth = -(glstate_matrix_modelview0 * in_POSITION0).z * _ProjectionParams.w;\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "in highp vec3 viewNormal;\n"
    "in highp float viewDepth;\n"
    "out mediump vec4 fragColor;\n"
    "void main() {\n"
    "  highp vec3 n = normalize(viewNormal);\n"
    "  // A normal facing away (a back face seen) is turned towards the camera.\n"
    "  n = n.z < 0.0 ? -n : n;\n"
    "  highp vec2 normal = n.xy / ((n.z + 1.0) * 1.7777) * 0.5 + 0.5;\n"
    "  highp float depth = clamp(viewDepth, 0.0, 65534.0 / 65535.0);\n"
    "  highp vec2 bytes = fract(vec2(1.0, 255.0) * depth);\n"
    "  bytes.x -= bytes.y / 255.0;\n"
    "  fragColor = vec4(normal, bytes);\n"
    "}\n"
    "#endif\n";

// Built on the first call, which also builds the clear shader's text, and shared by later calls.
const std::vector<HiddenShaderText>& GetHiddenShaderTexts()
{
    // The first string of a row repeats the name inside its shader text, so renaming a shader
    // means changing both. The second is null for the cube shaders, so code that walks the table
    // must check it before using it as a string. The last two are both plain char pointers, shader
    // text before program, and swapping them would still compile.
    static const std::vector<HiddenShaderText> texts = {
        {"Hidden/InternalErrorShader", "Internal-ErrorShader.shader", 17, kErrorShader, kErrorProgram},
        {"Hidden/Camera-DepthNormalTexture", "Camera-DepthNormalTexture.shader", 62, kDepthNormalsShader,
         kDepthNormalsProgram},
        {"Hidden/Internal-PrePassCollectShadows", "Internal-PrePassCollectShadows.shader", 64, kCollectShadowsShader,
         kCollectShadowsProgram},
        {"Hidden/BlitCopy", "Internal-BlitCopy.shader", 66, kBlitCopyShader, kBlitCopyProgram},
        {"Hidden/InternalClear", "Internal-Clear.shader", 68, ClearShaderText(), kClearProgram},
        {"Sprites/Default", "Sprites-Default.shader", 10753, kSpritesDefaultShader, kSpritesDefaultProgram},
        {"GUI/Text Shader", "Font.shader", 10101, kFontShader, kFontProgram},
        {"UI/Default", "UI/UI-Default.shader", 10760, kUIDefaultShader, kUIDefaultProgram},
        {"Hidden/CubeBlend", nullptr, kCubeBlendLocalID, kCubeBlendShader, kCubeBlendProgram},
        {"Hidden/CubeCopy", nullptr, kCubeCopyLocalID, kCubeCopyShader, kCubeCopyProgram},
        {"Hidden/CubeBlur", nullptr, kCubeBlurLocalID, kCubeBlurShader, kCubeBlurProgram},
    };
    return texts;
}
