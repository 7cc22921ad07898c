// The script of the drawn-mesh scene, shared by the render loops' test
// world and the booted player: in the engine assembly's generated-code
// form it builds a quad mesh (positions, texture coordinates through
// SetUVs, triangles, recalculated normals and bounds), gives it a material
// whose colour and texture it sets by name, renders a camera into a render
// texture, reads the pixels into a Texture2D and encodes them as PNG. The
// check writes the PNG to the screens folder, decodes it with libpng and
// compares each quarter with the texel times the tint, worked by hand.
#pragma once

#include <array>
#include <string>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Shaders/Runtime/ShaderAssetBuilder.h"
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Camera.h"
#include "scripts/engine/Rendering.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"

namespace DrawnMeshScene
{
constexpr int kSize = 64;
extern const ColorRGBAf kBackground;
extern const KovexEngine::Color kTint;
// The checker the script sets, bottom row first.
const std::array<KovexEngine::Color32, 4>& Texels();
// The shader "Test/ScriptTinted" the script finds: its text and programs.
std::string ShaderText();
ShaderAssetBuilder ShaderPrograms();
// The script; the PNG's bytes, null when it could not encode.
ZarvikArray* DrawMeshFromScript(KovexEngine::Camera* camera, KovexEngine::MeshFilter* filter,
                                KovexEngine::Renderer* renderer);
// Writes the PNG as the screen of the name and checks its pixels (gtest
// failures on a mismatch).
void CheckDrawnMeshPNG(ZarvikArray* png, const std::string& screenName);
}
