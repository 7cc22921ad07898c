/*
 * Lights a square floor on the CPU. For each texel, sixteen points spread over it are tested for
 * the cube's shadow along the sun's direction and dimmed by their distance to the cube; the
 * averages then weigh the sun's and the sky's colours. Both helpers turn points into the cube's
 * frame by the same inverse yaw, so shadow and dimming stay aligned. The floor's sides use a
 * simpler sum with no cube in it.
 */
#include "tools/make-engine-data/BakedFloorLightmap.h"

#include <algorithm>
#include <cmath>

namespace
{
// Whether the ray from origin along direction meets the cube (slab test in
// the cube's own turned frame).
bool RayHitsTurnedCube(const Vector3f& origin, const Vector3f& direction, const FloorLightmapScene& scene)
{
    const float yaw = scene.cubeYawDegrees * 3.14159265f / 180.0f;
    const float c = std::cos(yaw), s = std::sin(yaw);
    // Into the cube's frame: undo the turn about y.
    auto local = [&](const Vector3f& v) { return Vector3f(c * v.x - s * v.z, v.y, s * v.x + c * v.z); };
    const Vector3f o = local(origin - scene.cubeCentre), d = local(direction);
    const float half = scene.cubeSize * 0.5f;
    // Starting at 0 keeps a cube behind the origin from counting as a hit; the far end is
    // practically unbounded.
    float enter = 0.0f, leave = 1e30f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float oa = (&o.x)[axis], da = (&d.x)[axis];
        // A ray parallel to this pair of faces never crosses them, so it can only hit if it starts
        // between them; this also avoids dividing by almost zero.
        if (std::fabs(da) < 1e-8f)
        {
            if (oa < -half || oa > half)
                return false;
            continue;
        }
        float t0 = (-half - oa) / da, t1 = (half - oa) / da;
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        // The stretches inside the slabs no longer overlap, so the ray misses.
        if (enter > leave)
            return false;
    }
    return true;
}

// Distance on the floor from p to the cube's turned footprint.
float DistanceToFootprint(float x, float z, const FloorLightmapScene& scene)
{
    const float yaw = scene.cubeYawDegrees * 3.14159265f / 180.0f;
    const float c = std::cos(yaw), s = std::sin(yaw);
    const float dx = x - scene.cubeCentre.x, dz = z - scene.cubeCentre.z;
    const float lx = c * dx - s * dz, lz = s * dx + c * dz;
    const float half = scene.cubeSize * 0.5f;
    // Zero under the cube; its height plays no part. With an unturned unit cube, offsets of 0.8
    // and 0.9 leave 0.3 and 0.4, a distance of 0.5.
    const float ox = std::max(0.0f, std::fabs(lx) - half), oz = std::max(0.0f, std::fabs(lz) - half);
    return std::sqrt(ox * ox + oz * oz);
}
} // namespace

std::vector<ColorRGBAf> ComputeFloorLightmap(int size, const FloorLightmapScene& scene)
{
    const int kSamples = 4;
    std::vector<ColorRGBAf> texels;
    texels.reserve(size_t(size) * size);
    const float facing = std::max(0.0f, scene.towardSun.y);
    for (int row = 0; row < size; ++row)
        for (int column = 0; column < size; ++column)
        {
            float lit = 0.0f, sky = 0.0f;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                {
                    // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the texel, none on its
                    // border.
                    const float u = (column + (sx + 0.5f) / kSamples) / size;
                    const float v = (row + (sy + 0.5f) / kSamples) / size;
                    const float x = (u - 0.5f) * scene.floorSize, z = (v - 0.5f) * scene.floorSize;
                    const Vector3f point(x, scene.floorTop, z);
                    lit += RayHitsTurnedCube(point, scene.towardSun, scene) ? 0.0f : 1.0f;
                    // The sky is hidden more the nearer the cube stands.
                    const float d = DistanceToFootprint(x, z, scene);
                    // A quarter of the sky remains at the cube's foot, about 0.83 of it one unit
                    // away.
                    sky += 1.0f - 0.75f * std::exp(-1.5f * d);
                }
            lit /= kSamples * kSamples;
            sky /= kSamples * kSamples;
            auto channel = [&](float sun, float ambient) { return std::min(1.0f, sun * facing * lit + ambient * sky); };
            texels.push_back(ColorRGBAf(channel(scene.sunColour.r, scene.skyColour.r),
                                        channel(scene.sunColour.g, scene.skyColour.g),
                                        channel(scene.sunColour.b, scene.skyColour.b), 1.0f));
        }
    return texels;
}

ColorRGBAf ComputeFloorSideLight(const Vector3f& normal, const FloorLightmapScene& scene)
{
    // The normal must be a unit vector; a side turned away from the sun keeps only the ambient
    // half.
    const float facing = std::max(0.0f, Dot(normal, scene.towardSun));
    auto channel = [&](float sun, float ambient) { return std::min(1.0f, sun * facing + ambient * 0.5f); };
    return ColorRGBAf(channel(scene.sunColour.r, scene.skyColour.r), channel(scene.sunColour.g, scene.skyColour.g),
                      channel(scene.sunColour.b, scene.skyColour.b), 1.0f);
}
