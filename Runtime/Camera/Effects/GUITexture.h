// Draws a texture into a pixel rectangle, optionally as a nine-slice whose
// borders keep their pixel size while the middle stretches.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"

class Texture;
namespace Kovex
{
class Material;
}

// The default GUI texture material, made on first use from the built-in
// GUI texture shader and kept for the life of the program; null without it.
Kovex::Material* GetGUITextureMaterial();
// Replaces the kept default material; null forgets it (engine clean-up,
// and hosts without the built-in resources).
void SetGUITextureMaterial(Kovex::Material* material);

void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Kovex::Material* material);
void DrawGUITextureWithBorders(const Rectf& screenRect, Texture* texture, int left, int right, int top, int bottom,
                               ColorRGBA32 color, Kovex::Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int left, int right, int top,
                    int bottom, ColorRGBA32 color, Kovex::Material* material);

struct EffectVertex;
// The vertices and indices of the drawn rectangle: 4 and 6 without
// borders, 16 and 54 with any; answers the vertex count.
int BuildGUITextureMesh(const Rectf& screenRect, int textureWidth, int textureHeight, const Rectf& sourceRect, int left,
                        int right, int top, int bottom, ColorRGBA32 color, EffectVertex vertices[16],
                        uint16_t indices[54], int& indexCount);
