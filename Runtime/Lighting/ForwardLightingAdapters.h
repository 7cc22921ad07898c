// The lighting calls the forward render loop makes, over the byte blocks it
// keeps per object (every block a multiple of 8 bytes, so blocks appended
// one after another stay aligned). Each has the form the loop's hook record
// takes an entry of.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"

class Camera;
struct CullResults;
struct ShaderPassContext;
namespace Kovex
{
class Material;
}

void FindForwardLightsForNode(dynamic_array<uint8_t>& blocks, const CullResults& results, int visibleNodeIndex,
                              uint8_t objectFlags, int pixelLightLimit, const float ambientSH[27]);
int GetForwardBlockAdditiveLightCount(const uint8_t* block);
const float* GetForwardBlockSH(const uint8_t* block);
bool AreForwardBlocksEqual(const uint8_t* a, const uint8_t* b);
void SetupForwardBaseLightsForBlock(const uint8_t* block, ShaderPassContext& context);
void SetupForwardAddLightForBlock(const uint8_t* block, int additiveIndex, ShaderPassContext& context);
// Null clears the vertex lights.
void SetupVertexLitLightsForBlock(const uint8_t* block, ShaderPassContext& context);
void SetSceneAmbientToDevice();
void GetSceneAmbientSH(float out[27]);
Kovex::Material* GetSceneSkyboxMaterial();
void DrawCameraSkybox(Camera& camera, Kovex::Material& material);
