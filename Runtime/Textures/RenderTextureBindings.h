// The internal calls of the managed RenderTexture: creation from scripts,
// size, depth and colour formats, sRGB, the active target and the
// temporary pool (registered at start-up).
#pragma once

bool RenderTextureInternalCallsEntered();

// Depth-buffer bits as scripts give them: none, 16-bit, or with stencil.
int DepthFormatFromBits(int bits);
