/*
 * Generates the vertices of a cube and of a unit sphere on the CPU and keeps one device vertex
 * buffer of each. Both are plain triangle lists without indices, so a corner shared by several
 * triangles is repeated. The vertex tables are function-local statics, made at the first request
 * and kept from then on. The buffer getters upload a table when its buffer is missing or the
 * device has changed; the two buffers share one record of the device they belong to.
 * ReleaseSkyboxMeshes drops them, after which a getter makes them again.
 */
#include "Runtime/Lighting/SkyboxMeshes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Core/Memory/MemLabel.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/VertexData.h"

namespace
{
const uint32_t kWhite = 0xFFFFFFFFu;

VertexBuffer* g_CubeBuffer = nullptr;
VertexBuffer* g_SphereBuffer = nullptr;
// The device both buffers above were made on; their pointers mean something only while this
// matches the device in use.
GfxDevice* g_BuffersDevice = nullptr;

struct CubeData
{
    SkyboxCubeVertex vertices[kSkyboxCubeVertexCount];
    CubeData()
    {
        // A, B, C, D of each face; triangles (A, B, C) and (A, C, D).
        static const float kCorners[6][4][3] = {
            {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}}, {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
            {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}}, {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
            {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}, {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
        };
        static const float kUV[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        static const int kOrder[6] = {0, 1, 2, 0, 2, 3};
        for (int f = 0; f < 6; ++f)
            for (int k = 0; k < 6; ++k)
            {
                // Face 2 with k = 4 takes corner 2 (C) and fills vertex 16: position (1, -1, -1),
                // uv (1, 0).
                const int c = kOrder[k];
                SkyboxCubeVertex& v = vertices[f * 6 + k];
                v.position = Vector3f(kCorners[f][c][0], kCorners[f][c][1], kCorners[f][c][2]);
                v.color = kWhite;
                v.uv = Vector2f(kUV[c][0], kUV[c][1]);
            }
    }
};

struct Triangle
{
    Vector3f a, b, c;
};

// Normalizing pushes the middle of the chord out onto the unit sphere. The sum is the same
// whichever end comes first, so two triangles that split a shared edge get the same new point.
// Opposite points would sum to zero, but the octahedron's edges span only 90 degrees.
Vector3f Midpoint(const Vector3f& a, const Vector3f& b)
{
    return Normalize((a + b) * 0.5f);
}

// Replaces each triangle by four, one at each corner and one in the middle, all with the winding
// of the original.
void Subdivide(std::vector<Triangle>& triangles)
{
    std::vector<Triangle> out;
    out.reserve(triangles.size() * 4);
    for (const Triangle& t : triangles)
    {
        const Vector3f ab = Midpoint(t.a, t.b), ac = Midpoint(t.a, t.c), bc = Midpoint(t.b, t.c);
        out.push_back({t.a, ab, ac});
        out.push_back({ab, t.b, bc});
        out.push_back({bc, ac, ab});
        out.push_back({t.c, ac, bc});
    }
    triangles.swap(out);
}

// Triangles with no vertex above the threshold are cut into three: the
// corner at the vertex opposite the edge whose ends differ least in height,
// and the rest along its shorter diagonal.
void SubdivideHorizon(std::vector<Triangle>& triangles, float threshold)
{
    std::vector<Triangle> out;
    out.reserve(triangles.size() * 3);
    for (const Triangle& t : triangles)
    {
        // The height is taken without its sign, so the band reaches equally far above and below y
        // = 0. One vertex outside it is enough to keep the triangle whole.
        if (std::fabs(t.a.y) > threshold || std::fabs(t.b.y) > threshold || std::fabs(t.c.y) > threshold)
        {
            out.push_back(t);
            continue;
        }
        // Rotate so that v0 is opposite the flattest edge, keeping the winding.
        const Vector3f v[3] = {t.a, t.b, t.c};
        int apex = 0;
        // Apex 0 faces the edge from 1 to 2, and a tie keeps the earlier apex. With heights 0.2,
        // 0, 0 that edge changes by 0, so apex 0 stays: the two sloping edges are halved and the
        // level one is left whole.
        float flattest = std::fabs(v[1].y - v[2].y);
        for (int k = 1; k < 3; ++k)
        {
            const float change = std::fabs(v[(k + 1) % 3].y - v[(k + 2) % 3].y);
            if (change < flattest)
            {
                flattest = change;
                apex = k;
            }
        }
        const Vector3f p0 = v[apex], p1 = v[(apex + 1) % 3], p2 = v[(apex + 2) % 3];
        const Vector3f m1 = Midpoint(p0, p1), m2 = Midpoint(p0, p2);
        out.push_back({p0, m1, m2});
        // The quadrilateral m1, p1, p2, m2.
        if (SqrMagnitude(m1 - p2) <= SqrMagnitude(p1 - m2))
        {
            // Either diagonal keeps the order m1, p1, p2, m2 around the quadrilateral, and with it
            // the winding.
            out.push_back({m1, p1, p2});
            out.push_back({m1, p2, m2});
        }
        else
        {
            out.push_back({m1, p1, m2});
            out.push_back({p1, p2, m2});
        }
    }
    triangles.swap(out);
}

// Starts from the eight faces of an octahedron; the rounds of four-way splits give 32, 128, then
// 512 triangles, and each triangle a horizon pass cuts adds two more.
dynamic_array<SkyboxSphereVertex> BuildSphere()
{
    const Vector3f up(0, 1, 0), down(0, -1, 0), px(1, 0, 0), nx(-1, 0, 0), pz(0, 0, 1), nz(0, 0, -1);
    std::vector<Triangle> triangles = {{up, nz, px},   {up, px, pz},   {up, pz, nx},   {up, nx, nz},
                                       {down, px, nz}, {down, pz, px}, {down, nx, pz}, {down, nz, nx}};
    for (int round = 0; round < 3; ++round)
        Subdivide(triangles);
    // The wider band goes first, so the triangles nearest the horizon are cut in both passes.
    SubdivideHorizon(triangles, 0.5f);
    SubdivideHorizon(triangles, 0.25f);
    dynamic_array<SkyboxSphereVertex> vertices(MemLabel::Geometry);
    vertices.reserve(triangles.size() * 3);
    // The texture coordinate repeats the position, which on a unit sphere is also the direction
    // from its centre.
    for (const Triangle& t : triangles)
        for (const Vector3f& p : {t.a, t.b, t.c})
            vertices.push_back(SkyboxSphereVertex{p, kWhite, p});
    return vertices;
}

// Only the component count of texture coordinate 0 departs from the default formats: 2 for the
// cube's uv, 3 for the sphere's direction. It has to agree with the vertex structs, whose bytes
// are uploaded as they are.
VertexDeclaration* Declaration(GfxDevice& device, int uvDimension)
{
    ChannelFormats formats;
    std::copy(DefaultChannelFormats, DefaultChannelFormats + kShaderChannelCount, formats);
    formats[kShaderChannelTexCoord0].dimension = static_cast<uint8_t>(uvDimension);
    VertexChannelsLayout layout{};
    MakeDefaultChannelLayout(kSkyboxChannels, formats, layout);
    return device.GetVertexDeclaration(layout);
}

VertexBuffer* MakeBuffer(GfxDevice& device, const void* data, size_t size)
{
    if (g_BuffersDevice != &device)
    {
        // Buffers of another device are not this one's to use.
        g_CubeBuffer = g_SphereBuffer = nullptr;
        // Both pointers are cleared, not just the one being made: once the new device is recorded
        // here, the other buffer would pass for one of its own.
        g_BuffersDevice = &device;
    }
    VertexBuffer* buffer = device.CreateVertexBuffer();
    // Without a buffer the getter stores null and tries again at its next call.
    if (buffer != nullptr)
        device.UpdateBuffer(buffer, 0, static_cast<int>(MemLabel::TempLabels), size, data, 0);
    return buffer;
}
}

const SkyboxCubeVertex* GetSkyboxCubeVertices()
{
    static const CubeData cube;
    return cube.vertices;
}

const dynamic_array<SkyboxSphereVertex>& GetSkyboxSphereVertices()
{
    static const dynamic_array<SkyboxSphereVertex> sphere = BuildSphere();
    return sphere;
}

int GetSkyboxSphereVertexCount()
{
    return static_cast<int>(GetSkyboxSphereVertices().size());
}

VertexBuffer* SkyboxCubeVertexBuffer(GfxDevice& device)
{
    if (g_CubeBuffer == nullptr || g_BuffersDevice != &device)
        g_CubeBuffer = MakeBuffer(device, GetSkyboxCubeVertices(), sizeof(SkyboxCubeVertex) * kSkyboxCubeVertexCount);
    return g_CubeBuffer;
}

VertexBuffer* SkyboxSphereVertexBuffer(GfxDevice& device)
{
    if (g_SphereBuffer == nullptr || g_BuffersDevice != &device)
    {
        const dynamic_array<SkyboxSphereVertex>& sphere = GetSkyboxSphereVertices();
        g_SphereBuffer = MakeBuffer(device, sphere.data(), sizeof(SkyboxSphereVertex) * sphere.size());
    }
    return g_SphereBuffer;
}

VertexDeclaration* SkyboxCubeVertexDeclaration(GfxDevice& device)
{
    return Declaration(device, 2);
}
VertexDeclaration* SkyboxSphereVertexDeclaration(GfxDevice& device)
{
    return Declaration(device, 3);
}

void ReleaseSkyboxMeshes()
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // Only the device that made the buffers is asked to delete them; the pointers are dropped in
    // either case.
    if (g_BuffersDevice == &device)
    {
        if (g_CubeBuffer != nullptr)
            device.DeleteBuffer(g_CubeBuffer);
        if (g_SphereBuffer != nullptr)
            device.DeleteBuffer(g_SphereBuffer);
    }
    g_CubeBuffer = g_SphereBuffer = nullptr;
    g_BuffersDevice = nullptr;
}
