// The GUI's materials as scripts see them: the blit material over the
// built-in "Internal-GUITextureBlit.shader" and the clip (blend) material over
// "Internal-GUITextureClip.shader". Each is made on first use, hidden and kept
// across scenes, and made again when the kept one is gone; null while the
// built-in shader cannot be had. The GUI draws through its own program
// (GUIDrawing.h); these serve scripts that pass them to texture drawing.
#pragma once

namespace Kovex
{
class Material;
}

Kovex::Material* GetGUIBlitMaterial();
Kovex::Material* GetGUIClipMaterial();
