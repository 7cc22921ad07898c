/*
 * Builds the matrices that shadow maps are drawn and sampled with. For a directional light,
 * FitShadowCascade cuts a slice from the camera frustum, bounds it in light space, snaps the
 * result to texels and derives view, projection and texture matrices. CalculateShadowAtlasMatrices
 * then moves the valid cascades into their tiles, so it has to run after the fits. The valid flag
 * links the two: a cascade that could not be fitted leaves it false and its slot borrows another
 * matrix. The cube face functions at the end stand apart and share one basis table.
 */
#include "Runtime/Lighting/Shadows/ShadowCascadeFit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Lighting/Shadows/ShadowSettings.h"

namespace
{
// Gives the cascade harmless matrices but leaves valid false, so the atlas step passes it over.
void MakeUnfittedCascade(ShadowCascade& out)
{
    out.lightCamera.SetIdentity();
    out.projection.SetOrtho(-1, 1, -1, 1, 0.1f, 10.0f);
}

// Bounds along the light's right, up and forward axes. It starts inverted, so the first Add on an
// axis sets both ends. Centre and Size need at least one Add on their axis: before that, Centre
// would add opposite infinities and give NaN.
struct LightBox
{
    float minimum[3] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::infinity()};
    float maximum[3] = {-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity()};
    void Add(int axis, float value)
    {
        minimum[axis] = std::min(minimum[axis], value);
        maximum[axis] = std::max(maximum[axis], value);
    }
    float Centre(int axis) const { return (minimum[axis] + maximum[axis]) * 0.5f; }
    float Size(int axis) const { return maximum[axis] - minimum[axis]; }
};
} // namespace

MinMaxAABB EmptyShadowBounds()
{
    const float inf = std::numeric_limits<float>::infinity();
    return MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
}

// One inverted axis is enough to be empty. A flat box or a single point, where minimum equals
// maximum, is not.
bool IsEmptyShadowBounds(const MinMaxAABB& box)
{
    return box.m_Min.x > box.m_Max.x || box.m_Min.y > box.m_Max.y || box.m_Min.z > box.m_Max.z;
}

// Growing an empty box gives exactly the added box, and adding an empty box changes nothing,
// because the infinities lose every comparison.
void GrowShadowBounds(MinMaxAABB& box, const Vector3f& minimum, const Vector3f& maximum)
{
    box.m_Min =
        Vector3f(std::min(box.m_Min.x, minimum.x), std::min(box.m_Min.y, minimum.y), std::min(box.m_Min.z, minimum.z));
    box.m_Max =
        Vector3f(std::max(box.m_Max.x, maximum.x), std::max(box.m_Max.y, maximum.y), std::max(box.m_Max.z, maximum.z));
}

// Maps clip -1 to 0, 0 to 0.5 and 1 to 1.
Matrix4x4f ShadowClipToTexture()
{
    Matrix4x4f s;
    s.SetScale(Vector3f(0.5f, 0.5f, 0.5f));
    s.SetPosition(Vector3f(0.5f, 0.5f, 0.5f));
    return s;
}

void FitShadowCascade(int c, const ShadowFitCamera& camera, const ShadowFitLight& light,
                      const ShadowFitSettings& settings, const float normalizedSplits[5],
                      const MinMaxAABB& casterBounds, const MinMaxAABB& receiverBounds, ShadowCascade& out)
{
    // Clears whatever an earlier fit left, so an early return cannot leave valid set.
    out = ShadowCascade();
    out.worldToTexture.SetIdentity();
    if (IsEmptyShadowBounds(casterBounds))
    {
        MakeUnfittedCascade(out);
        return;
    }
    const float nearClip = camera.nearClip, farClip = camera.farClip;
    // Projection 1 bounds the slice with a sphere. Projection 0 bounds the part of the slice
    // clipped to the receivers, and other values bound the whole slice with a box.
    const bool stable = settings.shadowProjection == 1;
    float f = 1.0f;
    if (stable)
    {
        Matrix4x4f inverse;
        Matrix4x4f::InvertFull(camera.projection, inverse);
        const float* m = inverse.m_Data;
        // Summing the rows of the inverse projection transforms clip point (1, 1, 1, 1), the far
        // corner of the frustum; dividing by w gives its view-space position.
        const float qx = m[0] + m[4] + m[8] + m[12], qy = m[1] + m[5] + m[9] + m[13];
        const float qz = m[2] + m[6] + m[10] + m[14], qw = m[3] + m[7] + m[11] + m[15];
        if (std::fabs(qw) > 1e-7f)
        {
            const Vector3f q(qx / qw, qy / qw, qz / qw);
            const float k = std::sqrt(Dot(q, q)) / farClip;
            const float a = GetShadowSphereOffset(camera.orthographic, camera.fieldOfView);
            // Finds where the frustum's corner ray leaves a sphere centred at a times the shadow
            // distance, with radius (1 - a) times that distance. This is the positive root of k²f²
            // - 2af - (1 - 2a) = 0. With a = 0 and k = 1.25, f is 0.8: for a shadow distance of
            // 100 the slices end at depth 80, where the corner is 100 from the eye.
            f = (a + std::sqrt(a * a + k * k * (1.0f - 2.0f * a))) / (k * k);
        }
    }
    const float t = (camera.shadowDistance * f - nearClip) / (farClip - nearClip);
    // Written as a negation so that NaN is turned away too.
    if (!(t > 1e-5f))
        return;
    Vector3f corners[8], slice[8];
    CalculateFrustumCorners(camera.clipToWorld, corners);
    // With near 1, far 101 and a reach of 51, t is 0.5, and a split at 0.2 lies at 1 + 100 * 0.5 *
    // 0.2 = 11.
    out.nearSplit = nearClip + (farClip - nearClip) * t * normalizedSplits[c];
    out.farSplit = nearClip + (farClip - nearClip) * t * normalizedSplits[c + 1];
    CalculateFrustumSlice(corners, t * normalizedSplits[c], t * normalizedSplits[c + 1], slice);

    dynamic_array<Vector3f> clipped(MemLabel::TempAlloc);
    if (settings.shadowProjection == 0)
    {
        ClipFrustumToAABB(slice, light.forward, receiverBounds, clipped);
        // No points means no receiver area in this slice, and a box built from nothing would have
        // infinite ends.
        if (clipped.empty())
        {
            MakeUnfittedCascade(out);
            return;
        }
    }

    const Vector3f casterCentre = (casterBounds.m_Min + casterBounds.m_Max) * 0.5f;
    const Vector3f casterSize = casterBounds.m_Max - casterBounds.m_Min;
    const float r = std::sqrt(Dot(casterSize, casterSize)) * 0.5f;
    // The light-space origin, 1.2 radii behind the casters' centre. With r = 10 it stands 12 back,
    // so the caster corners lie 2 to 22 ahead of it. It depends on the caster bounds and the light
    // alone, not on the cascade.
    const Vector3f position = casterCentre - light.forward * (r * 1.2f);

    // Depth has to span receivers as well as casters, or a receiver behind the last caster could
    // fall past the far plane.
    MinMaxAABB all = casterBounds;
    if (!IsEmptyShadowBounds(receiverBounds))
        GrowShadowBounds(all, receiverBounds.m_Min, receiverBounds.m_Max);
    Vector3f boxCorners[8];
    GetMinMaxAABBCorners(all, boxCorners);
    float zMin = std::numeric_limits<float>::infinity(), zMax = -std::numeric_limits<float>::infinity();
    for (const Vector3f& corner : boxCorners)
    {
        const float z = Dot(corner - position, light.forward);
        zMin = std::min(zMin, z);
        zMax = std::max(zMax, z);
    }
    const float zMid = (zMin + zMax) * 0.5f, halfZ = (zMax - zMin) * 0.5f;

    auto lightSpace = [&](const Vector3f& p, int axis)
    {
        const Vector3f d = p - position;
        return axis == 0 ? Dot(d, light.right) : axis == 1 ? Dot(d, light.up) : Dot(d, light.forward);
    };
    LightBox box;
    float width, height;
    if (stable)
    {
        Vector3f local[8];
        // The sphere is found in camera space, where the slice's shape does not depend on where
        // the camera stands or looks. Its radius, and with it the texel size, therefore stays the
        // same up to rounding while the camera moves.
        for (int i = 0; i < 8; ++i)
            local[i] = camera.worldToCamera.MultiplyPoint3(slice[i]);
        Vector3f centre;
        float radius;
        CalculateFrustumBoundingSphere(local, centre, radius);
        // The sphere reaches past the slice, so the far split moves to its farthest depth, capped
        // at the shadow distance: centre depth 30 and radius 25 give 55, cut to 50 when the
        // distance is 50.
        out.farSplit = std::min(camera.shadowDistance, std::fabs(centre.z) + radius);
        const Vector3f worldCentre = camera.cameraToWorld.MultiplyPoint3(centre);
        out.sphereCenter = worldCentre;
        out.sphereRadius = radius;
        const float x = lightSpace(worldCentre, 0), y = lightSpace(worldCentre, 1);
        box.Add(0, x - radius);
        box.Add(0, x + radius);
        box.Add(1, y - radius);
        box.Add(1, y + radius);
        // Only the centre of this axis is read later; the depth range itself comes from halfZ.
        box.Add(2, zMid - radius);
        box.Add(2, zMid + radius);
        width = height = 2.0f * radius;
    }
    else
    {
        const Vector3f* points = settings.shadowProjection == 0 ? clipped.data() : slice;
        const size_t count = settings.shadowProjection == 0 ? clipped.size() : 8;
        for (size_t i = 0; i < count; ++i)
            for (int axis = 0; axis < (settings.shadowProjection == 0 ? 2 : 3); ++axis)
                box.Add(axis, lightSpace(points[i], axis));
        // A single value makes minimum and maximum equal, so Centre(2) is zMid.
        if (settings.shadowProjection == 0)
            box.Add(2, zMid);
        width = box.Size(0);
        height = box.Size(1);
    }
    if (settings.cascadeCount > 1 && settings.tileWidth > 0 && settings.tileHeight > 0)
    {
        // Adds ten texels' width in all, about five on each side, as a margin against the
        // neighbouring tile. A width of 100 on a 1000-texel tile becomes 101.
        width += width / float(settings.tileWidth) * 10.0f;
        height += height / float(settings.tileHeight) * 10.0f;
    }
    // Taken after the margin, so snapping uses the texel size the map really has. Without a tile
    // size the whole width counts as one texel, which avoids dividing by zero.
    out.texelSizeX = settings.tileWidth > 0 ? width / float(settings.tileWidth) : width;
    out.texelSizeY = settings.tileHeight > 0 ? height / float(settings.tileHeight) : height;

    Vector3f p = position + light.right * box.Centre(0) + light.up * box.Centre(1) + light.forward * box.Centre(2);
    // Whole texels along right and up keep the map still while the camera
    // moves by less than a texel.
    const double ox = out.texelSizeX > 0.0f ? std::fmod(double(Dot(p, light.right)), double(out.texelSizeX)) : 0.0;
    const double oy = out.texelSizeY > 0.0f ? std::fmod(double(Dot(p, light.up)), double(out.texelSizeY)) : 0.0;
    // Removes the part-texel remainders, so 10.37 along up with a texel of 0.25 becomes 10.25,
    // then backs off by 1.1 halfZ to put the camera in front of the depth range.
    for (int axis = 0; axis < 3; ++axis)
        (&p.x)[axis] = float(double((&p.x)[axis]) - double((&light.right.x)[axis]) * ox -
                             double((&light.up.x)[axis]) * oy - double((&light.forward.x)[axis]) * halfZ * 1.1);
    out.lightCamera.SetPositionAndBasis(p, light.right, light.up, light.forward);

    // With halfZ 10 the camera stands 11 before the centre, so the range lies at depths 1 to 21
    // between planes 1 and 22. An offset of 2 moves the near plane to -1, which takes in casters
    // behind the camera.
    out.nearPlane = halfZ * 0.1f - std::max(0.0f, settings.nearPlaneOffset);
    out.farPlane = halfZ * 2.2f;
    out.projection.SetOrtho(-width / 2, width / 2, -height / 2, height / 2, out.nearPlane, out.farPlane);
    // The view looks down its negative z axis, so forward is negated here, while lightCamera keeps
    // the light's own forward.
    Matrix4x4f looking;
    looking.SetPositionAndBasis(p, light.right, light.up, -light.forward);
    Matrix4x4f::InvertFull(looking, out.view);
    out.worldToClip = out.projection;
    out.worldToClip *= out.view;
    out.worldToTexture = ShadowClipToTexture();
    out.worldToTexture *= out.worldToClip;
    out.valid = true;
}

void ShadowCascadeGrid(int cascadeCount, int& columns, int& rows)
{
    columns = cascadeCount == 4 || cascadeCount == 2 ? 2 : 1;
    rows = cascadeCount == 4 ? 2 : 1;
}

void CalculateShadowAtlasMatrices(const ShadowCascade cascades[4], int cascadeCount, Matrix4x4f worldToShadow[4])
{
    int columns, rows;
    ShadowCascadeGrid(cascadeCount, columns, rows);
    bool valid[4] = {};
    for (int i = 0; i < 4; ++i)
        worldToShadow[i].SetIdentity();
    for (int r = 0; r < rows; ++r)
        for (int q = 0; q < columns; ++q)
        {
            const int c = r * columns + q;
            if (!cascades[c].valid)
                continue;
            Matrix4x4f tile;
            // Cascade 2 of four has q = 0 and r = 1, so its texture centre (0.5, 0.5) lands at
            // (0.25, 0.75). Depth is left unscaled.
            tile.SetScale(Vector3f(1.0f / float(columns), 1.0f / float(rows), 1.0f));
            tile.SetPosition(Vector3f(float(q) / float(columns), float(r) / float(rows), 0.0f));
            worldToShadow[c] = tile;
            worldToShadow[c] *= cascades[c].worldToTexture;
            valid[c] = true;
        }
    // When no cascade is valid, slot 3 still holds the identity, and so do the others after the
    // copy.
    int first = 3;
    for (int c = 0; c < 4; ++c)
        if (valid[c])
        {
            first = c;
            break;
        }
    for (int c = 0; c < 4; ++c)
        if (!valid[c])
            worldToShadow[c] = worldToShadow[first];
}

namespace
{
// Rows of each face's view basis; the face looks along minus its third row.
const float kCubeFaceBasis[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},  {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};
} // namespace

Matrix4x4f ShadowCubeFaceView(int face, const Vector3f& lightPosition)
{
    const float(*b)[3] = kCubeFaceBasis[std::clamp(face, 0, 5)];
    Matrix4x4f basis;
    basis.SetBasisTransposed(Vector3f(b[0][0], b[0][1], b[0][2]), Vector3f(b[1][0], b[1][1], b[1][2]),
                             Vector3f(b[2][0], b[2][1], b[2][2]));
    Matrix4x4f translate;
    translate.SetTranslate(-lightPosition);
    // The translation is multiplied on the right, so the light is moved to the origin before the
    // rotation.
    basis *= translate;
    return basis;
}

// Faces 0 to 5 look along +x, -x, +y, -y, +z and -z; other numbers are clamped to that range.
Vector3f ShadowCubeFaceDirection(int face)
{
    const float* c = kCubeFaceBasis[std::clamp(face, 0, 5)][2];
    return Vector3f(-c[0], -c[1], -c[2]);
}

Matrix4x4f ShadowCubeFaceProjection(float lightNearPlane, float range)
{
    Matrix4x4f projection;
    // Six square 90 degree views meet without gaps around the light. The near plane is kept at 0.1
    // or more because a perspective needs it above zero, and the far plane lies 1% past the range:
    // 10 becomes 10.1.
    projection.SetPerspective(90.0f, 1.0f, std::max(0.1f, lightNearPlane), range * 1.01f);
    return projection;
}
