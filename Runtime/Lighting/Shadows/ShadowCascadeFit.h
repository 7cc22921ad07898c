// The shadow cameras of a light: cascades of a directional light fitted to
// slices of the camera frustum (stable sphere fit or close box fit, snapped
// to whole texels), their places in the map's tile grid, the six cube faces
// of a point light and the frustum of a spot light.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Objects/Geometry/AABBUtility.h"

struct ShadowCascade
{
    bool valid = false;
    Matrix4x4f lightCamera;
    Matrix4x4f view;
    Matrix4x4f projection;
    Matrix4x4f worldToClip;
    Matrix4x4f worldToTexture;
    Vector3f sphereCenter = Vector3f(0, 0, 0);
    float sphereRadius = -1e9f;
    float texelSizeX = 0.0f, texelSizeY = 0.0f;
    float nearSplit = 0.0f, farSplit = 0.0f;
    float nearPlane = 0.0f, farPlane = 0.0f;
};

// The camera as the fit sees it.
struct ShadowFitCamera
{
    float nearClip = 0.3f, farClip = 1000.0f;
    float shadowDistance = 0.0f;
    bool orthographic = false;
    float fieldOfView = 60.0f;
    // The projection for (near, far), the camera's world-to-camera and
    // camera-to-world matrices, and the inverse of its world-to-clip.
    Matrix4x4f projection;
    Matrix4x4f worldToCamera;
    Matrix4x4f cameraToWorld;
    Matrix4x4f clipToWorld;
};

struct ShadowFitLight
{
    Vector3f right = Vector3f(1, 0, 0), up = Vector3f(0, 1, 0), forward = Vector3f(0, 0, 1);
};

struct ShadowFitSettings
{
    int shadowProjection = 1;
    float nearPlaneOffset = 2.0f;
    int cascadeCount = 1;
    int tileWidth = 0, tileHeight = 0;
};

// An empty box: +infinity minimum, -infinity maximum.
MinMaxAABB EmptyShadowBounds();
bool IsEmptyShadowBounds(const MinMaxAABB& box);
void GrowShadowBounds(MinMaxAABB& box, const Vector3f& minimum, const Vector3f& maximum);

// Scale 0.5 and offset 0.5 on x, y and z: clip space to texture space.
Matrix4x4f ShadowClipToTexture();

// Fits cascade c of the normalised splits (5 entries).
void FitShadowCascade(int c, const ShadowFitCamera& camera, const ShadowFitLight& light,
                      const ShadowFitSettings& settings, const float normalizedSplits[5],
                      const MinMaxAABB& casterBounds, const MinMaxAABB& receiverBounds, ShadowCascade& out);

// The tile grid of a cascade count: 2 x 2, 2 x 1 or 1 x 1.
void ShadowCascadeGrid(int cascadeCount, int& columns, int& rows);
// worldToShadow per slot: each valid cascade's texture matrix moved into its
// tile; slots without a valid cascade take the first valid one's matrix.
void CalculateShadowAtlasMatrices(const ShadowCascade cascades[4], int cascadeCount, Matrix4x4f worldToShadow[4]);

// Point light cube face f: view and the face's direction.
Matrix4x4f ShadowCubeFaceView(int face, const Vector3f& lightPosition);
Vector3f ShadowCubeFaceDirection(int face);
Matrix4x4f ShadowCubeFaceProjection(float lightNearPlane, float range);
