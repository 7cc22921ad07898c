// The device side of GUI drawing: textured rectangles (nine-sliced by a
// border) through the GUI's clip material and cached text meshes through
// its clip-text material, both faded outside the current clip rectangle by
// the 16 x 16 clip texture, and the projection a draw pass sets for the top
// clip entry. Where the built-in GUI shaders cannot be had (a host without
// the engine's data) one small program of the GUI's own draws the same,
// made on the first draw with a device.
#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/IMGUI/GUIStyle.h"

class Texture;
struct CachedTextMesh;
struct GUIClipEntry;
struct GUIState;

void DrawGUITextureWithBorders(const Rectf& rect, Texture* texture, const RectOffset& border, const ColorRGBAf& color);
void DrawGUITextMesh(const CachedTextMesh& record, const Rectf& textRect, const ColorRGBAf& color,
                     Texture* fontTexture);
// The draw-pass projection for the top clip entry (installed as the clip
// stack's device setup).
void SetupGUIDeviceForClip(GUIState& state, const GUIClipEntry& top);
// The target size a draw pass maps onto when no screen is present.
void SetGUIRenderTargetSize(int width, int height);
// Frees the program, its parameters, the quad mesh and the clip texture.
void CleanupGUIDrawing();
