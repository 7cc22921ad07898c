// A weighted mix of two cubes drawn into every mip level and face of a
// cube render texture; with weight 1 it copies a finished probe cube.
#pragma once

class RenderTexture;
class Texture;

// weight is clamped to 0..1 (0 gives a, 1 gives b). False when the hidden
// shader "Hidden/CubeBlend" cannot be found or a texture is missing.
bool CubeBlend(Texture* a, Texture* b, RenderTexture* target, float weight);
