// Drawing a camera's skybox: the sky geometry at the camera, scaled past the
// far plane, with a projection whose far plane is at infinity so it never
// clips; lit by the scene's sun alone and without ambient.
#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"

class Camera;
class GfxDevice;
namespace Kovex
{
class Material;
}

// Nothing for a null material.
void RenderSkybox(Kovex::Material* material, const Camera& camera);
// The world and projection matrices the sky is drawn with; false when the
// projection is to stay as it is (a camera rendering in stereo keeps each
// eye's own, and its sky is scaled to fit inside the far plane instead).
bool CalculateSkyboxMatrices(const Camera& camera, Matrix4x4f& world, Matrix4x4f& projection);
void SetupSkyboxLighting(GfxDevice& device);
void DrawSkyboxFace(Kovex::Material& material, int face);
void DrawSkyboxMesh(Kovex::Material& material);
