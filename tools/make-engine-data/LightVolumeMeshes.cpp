#include "tools/make-engine-data/LightVolumeMeshes.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/BuiltinResourceManager.h"

namespace
{
Vector3f Normalized(const Vector3f& v)
{
    const float length = std::sqrt(Dot(v, v));
    return length > 0.0f ? v * (1.0f / length) : v;
}

// Makes every face point away from the origin.
void WindOutward(LightVolumeGeometry& geometry)
{
    for (size_t t = 0; t + 2 < geometry.indices.size(); t += 3)
    {
        const Vector3f& a = geometry.positions[geometry.indices[t]];
        const Vector3f& b = geometry.positions[geometry.indices[t + 1]];
        const Vector3f& c = geometry.positions[geometry.indices[t + 2]];
        if (Dot(Cross(b - a, c - a), a + b + c) < 0.0f)
            std::swap(geometry.indices[t + 1], geometry.indices[t + 2]);
    }
}

// The nearest a face plane comes to the origin.
float SmallestFaceDistance(const LightVolumeGeometry& geometry)
{
    float smallest = 1e30f;
    for (size_t t = 0; t + 2 < geometry.indices.size(); t += 3)
    {
        const Vector3f& a = geometry.positions[geometry.indices[t]];
        const Vector3f& b = geometry.positions[geometry.indices[t + 1]];
        const Vector3f& c = geometry.positions[geometry.indices[t + 2]];
        smallest = std::min(smallest, std::fabs(Dot(Normalized(Cross(b - a, c - a)), a)));
    }
    return smallest;
}

Mesh* MakeMesh(const LightVolumeGeometry& geometry, const char* name)
{
    Mesh* mesh = dynamic_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    if (mesh == nullptr)
        return nullptr;
    mesh->Reset();
    mesh->SetName(name);
    mesh->SetVertices(geometry.positions.data(), int(geometry.positions.size()));
    mesh->SetNormals(geometry.normals.data(), uint32_t(geometry.normals.size()));
    mesh->SetSubMeshCount(1, false);
    mesh->SetIndices(geometry.indices.data(), int(geometry.indices.size()), 0, kPrimitiveTriangles, 0);
    return mesh;
}
} // namespace

LightVolumeGeometry MakeLightVolumeSphere(int subdivisions)
{
    LightVolumeGeometry geometry;
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    const float corners[12][3] = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                                  {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (const float* c : corners)
        geometry.positions.push_back(Normalized(Vector3f(c[0], c[1], c[2])));
    geometry.indices = {0, 11, 5,  0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                        4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
                        6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};
    for (int level = 0; level < subdivisions; ++level)
    {
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> middles;
        auto middle = [&](uint32_t a, uint32_t b)
        {
            const std::pair<uint32_t, uint32_t> key(std::min(a, b), std::max(a, b));
            auto found = middles.find(key);
            if (found != middles.end())
                return found->second;
            const uint32_t index = uint32_t(geometry.positions.size());
            geometry.positions.push_back(Normalized(geometry.positions[a] + geometry.positions[b]));
            middles.emplace(key, index);
            return index;
        };
        std::vector<uint32_t> split;
        for (size_t i = 0; i + 2 < geometry.indices.size(); i += 3)
        {
            const uint32_t a = geometry.indices[i], b = geometry.indices[i + 1], c = geometry.indices[i + 2];
            const uint32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
            split.insert(split.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        geometry.indices = std::move(split);
    }
    WindOutward(geometry);
    // Grown until no face cuts into the unit sphere, so the volume covers
    // all the light reaches.
    const float grow = 1.0f / SmallestFaceDistance(geometry);
    for (Vector3f& p : geometry.positions)
    {
        geometry.normals.push_back(p);
        p = p * grow;
    }
    return geometry;
}

LightVolumeGeometry MakeLightVolumePyramid()
{
    LightVolumeGeometry geometry;
    geometry.positions = {Vector3f(0, 0, 0), Vector3f(-1, -1, 1), Vector3f(1, -1, 1), Vector3f(1, 1, 1),
                          Vector3f(-1, 1, 1)};
    geometry.indices = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 1, 3, 2, 1, 4, 3};
    // Outward for a shape around its centre (0, 0, 0.75), not the apex.
    const Vector3f centre(0, 0, 0.75f);
    for (size_t t = 0; t + 2 < geometry.indices.size(); t += 3)
    {
        const Vector3f& a = geometry.positions[geometry.indices[t]];
        const Vector3f& b = geometry.positions[geometry.indices[t + 1]];
        const Vector3f& c = geometry.positions[geometry.indices[t + 2]];
        if (Dot(Cross(b - a, c - a), (a + b + c) * (1.0f / 3.0f) - centre) < 0.0f)
            std::swap(geometry.indices[t + 1], geometry.indices[t + 2]);
    }
    for (const Vector3f& p : geometry.positions)
        geometry.normals.push_back(Normalized(p - centre));
    return geometry;
}

void MakeLightVolumeMeshes(std::vector<std::pair<int64_t, Object*>>& out)
{
    const RTTI* rtti = Object::ClassIDToRTTI(Mesh::kClassID);
    if (rtti == nullptr || rtti->factory == nullptr)
        return;
    const std::pair<const char*, LightVolumeGeometry> meshes[3] = {{"icosahedron.fbx", MakeLightVolumeSphere(0)},
                                                                   {"icosphere.fbx", MakeLightVolumeSphere(2)},
                                                                   {"pyramid.fbx", MakeLightVolumePyramid()}};
    for (const auto& entry : meshes)
    {
        std::string name(entry.first);
        name.resize(name.size() - 4);
        if (Mesh* mesh = MakeMesh(entry.second, name.c_str()))
            out.emplace_back(GetBuiltinResourceLocalID(entry.first, Mesh::kClassID), mesh);
    }
}
