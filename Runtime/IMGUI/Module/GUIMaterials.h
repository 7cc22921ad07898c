// The GUI's materials: the blit material over the built-in
// "Internal-GUITextureBlit.shader", the clip (blend) material over
// "Internal-GUITextureClip.shader" and the clip-text material over
// "Internal-GUITextureClipText.shader". Each is made on first use, hidden
// and kept across scenes, and made again when the kept one is gone; null
// while the built-in shader cannot be had. Making any of them makes the
// clip texture they sample and sets it as the global "_GUIClipTexture"
// (with no device yet, the first draw does).
#pragma once

namespace Kovex
{
class Material;
}
class Texture2D;

Kovex::Material* GetGUIBlitMaterial();
Kovex::Material* GetGUIClipMaterial();
Kovex::Material* GetGUIClipTextMaterial();

// The 16 x 16 alpha texture "KovexGUIClip": 255 inside, 0 on its one-pixel
// border; made when missing (null while there is no device) and set as the
// global "_GUIClipTexture".
Texture2D* InitGUIClipTexture();
// Destroys the clip texture (the module's clean-up).
void DestroyGUIClipTexture();
