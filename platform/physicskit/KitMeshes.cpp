/*
 * Cooks points and triangles into byte streams, and turns such streams, or a grid of height
 * samples, into reference-counted meshes that Bullet can collide with. The readers check counts,
 * indices and coordinates again, so they do not rely on the cook step having run. A mesh starts
 * with its creator's reference, a Shape adds its own, and the last release deletes the mesh.
 * MakeMeshShape then gives one shape its scaled view; triangle meshes and height fields share a
 * single Bullet tree among their users.
 */
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cstring>

#include "platform/physicskit/KitInternal.h"

namespace physicskit {
namespace {
constexpr uint8_t kMagic[4] = {'V', 'K', 'M', '1'};
constexpr uint8_t kConvexKind = 0, kTriangleKind = 1;
// Magic, kind, point count and triangle count: 13 bytes. The points follow as three floats each
// (12 bytes), then the triangles as three 16-bit indices each (6 bytes).
constexpr size_t kHeaderSize = 4 + 1 + 4 + 4;

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Least significant byte first, matching PutU32, and read bytewise because the counts sit at
// offsets 5 and 9, which need not be aligned.
uint32_t GetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void WriteHeader(std::vector<uint8_t>& out, uint8_t kind, uint32_t points, uint32_t triangles) {
    out.assign(kMagic, kMagic + 4);
    out.push_back(kind);
    PutU32(out, points);
    PutU32(out, triangles);
}

void AppendBytes(std::vector<uint8_t>& out, const void* data, size_t n) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + n);
}

// Checks the header and that the counts describe exactly the bytes given.
bool ReadHeader(const uint8_t* bytes, size_t byteCount, uint8_t kind, uint32_t& points, uint32_t& triangles) {
    if (bytes == nullptr || byteCount < kHeaderSize || std::memcmp(bytes, kMagic, 4) != 0 || bytes[4] != kind)
        return false;
    points = GetU32(bytes + 5);
    triangles = GetU32(bytes + 9);
    // Worked in 64 bits so that large counts cannot wrap round to a matching size. Four points and
    // two triangles need 13 + 48 + 12 = 73 bytes. The exact match also bounds what the readers
    // allocate and copy by the bytes they were given.
    const uint64_t expected = kHeaderSize + uint64_t(points) * 12 + uint64_t(triangles) * 6;
    return expected == byteCount && points > 0;
}

bool AllFinite(const float* values, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) return false;
    return true;
}

// A triangle without area (two corners the same, or all three on a line, to
// float precision): nothing can rest on it, and a mesh of many costs the
// narrow phase for nothing.
bool IsDegenerate(const float* points, uint32_t a, uint32_t b, uint32_t c) {
    if (a == b || b == c || a == c) return true;
    const btVector3 pa(points[a * 3], points[a * 3 + 1], points[a * 3 + 2]);
    const btVector3 pb(points[b * 3], points[b * 3 + 1], points[b * 3 + 2]);
    const btVector3 pc(points[c * 3], points[c * 3 + 1], points[c * 3 + 2]);
    const btVector3 ab = pb - pa, ac = pc - pa, bc = pc - pb;
    // Corners (0, 0, 0), (1, 0, 0) and (2, 0.000001, 0) give a cross length of 0.000001 against a
    // limit of about 0.000004, so the triangle counts as degenerate. The test below is negated so
    // that a NaN does too.
    const btScalar longest = std::max({ab.length2(), ac.length2(), bc.length2()});
    // Twice the area against the longest edge squared: the sine of the
    // triangle's widest spread, near 0 for a sliver along a line.
    return !(ab.cross(ac).length() > btScalar(1e-6) * longest);
}
}  // namespace

// The first reference belongs to whoever created the mesh. The virtual destructor lets a mesh be
// deleted through this base and gives the dynamic casts below a run-time type to go by. The count
// is a plain int, so retaining and releasing one mesh must not overlap between threads.
class MeshObject : public KitRecord {
public:
    virtual ~MeshObject() = default;
    int references = 1;
};

class ConvexMesh : public MeshObject {
public:
    std::vector<float> points;
};

// Bullet's array points into the two vectors, and the shape points to the array, without copies.
// The vectors must therefore not be resized once the array is made, and the member order matters:
// destruction runs from the shape back to the points, so nothing goes while something still refers
// to it.
class TriangleMesh : public MeshObject {
public:
    std::vector<float> points;
    std::vector<int> indices;          // of the triangles kept, three each
    std::vector<int> sourceTriangles;  // each kept triangle's index in the source
    std::unique_ptr<btTriangleIndexVertexArray> arrays;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

// The grid is kept as a triangle mesh, so that rays and contacts take the
// mesh path; the shape's scale is the geometry's three scales.
class HeightField : public MeshObject {
public:
    std::vector<float> points;  // unscaled: (row, sample, column)
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> arrays;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

HeightField* CreateHeightField(const HeightFieldDesc& desc) {
    const uint64_t sampleCount = uint64_t(desc.rows) * desc.columns;
    if (desc.rows < 2 || desc.columns < 2 || desc.samples == nullptr || sampleCount > kMaxHeightFieldSamples) {
        ReportKitError(kErrorInvalidParameter, "Height field description is invalid", __FILE__, __LINE__);
        return nullptr;
    }
    auto field = std::make_unique<HeightField>();
    field->points.reserve(size_t(sampleCount) * 3);
    for (uint32_t r = 0; r < desc.rows; ++r)
        for (uint32_t c = 0; c < desc.columns; ++c)
            field->points.insert(field->points.end(),
                                 {float(r), float(desc.samples[size_t(r) * desc.columns + c]), float(c)});
    // Wound so that the faces look up (+y) when the scales are positive.
    const auto at = [&](uint32_t r, uint32_t c) { return int(r * desc.columns + c); };
    // A 3 by 3 grid has 2 * 2 cells of two triangles, so 24 indices. Each cell is split along the
    // diagonal from (r, c) to (r + 1, c + 1).
    field->indices.reserve(size_t(desc.rows - 1) * (desc.columns - 1) * 6);
    for (uint32_t r = 0; r + 1 < desc.rows; ++r)
        for (uint32_t c = 0; c + 1 < desc.columns; ++c)
            field->indices.insert(field->indices.end(),
                                  {at(r, c), at(r, c + 1), at(r + 1, c + 1), at(r, c), at(r + 1, c + 1), at(r + 1, c)});
    field->arrays = std::make_unique<btTriangleIndexVertexArray>(int(field->indices.size() / 3), field->indices.data(),
                                                                 12, int(sampleCount), field->points.data(), 12);
    // Bullet builds its tree here, so the points and indices must be complete by now.
    field->shape = std::make_unique<btBvhTriangleMeshShape>(field->arrays.get(), true);
    return field.release();
}

// Stores the corners of the hull and not the input, so interior points disappear: a cube with an
// extra point at its centre cooks to 8 points, 13 + 96 = 109 bytes. On failure the output is left
// empty.
bool CookConvexMesh(const float* points, uint32_t pointCount, std::vector<uint8_t>& out) {
    out.clear();
    if (points == nullptr || pointCount < 4 || !AllFinite(points, size_t(pointCount) * 3)) return false;
    btConvexHullComputer hull;
    if (hull.compute(points, 12, int(pointCount), 0, 0) < 0 || hull.vertices.size() < 4) return false;
    // The hull keeps at most the kit's vertex limit, its first vertices.
    const uint32_t kept = uint32_t(std::min(hull.vertices.size(), kMaxConvexVertices));
    WriteHeader(out, kConvexKind, kept, 0);
    for (uint32_t i = 0; i < kept; ++i) {
        const float v[3] = {float(hull.vertices[int(i)].x()), float(hull.vertices[int(i)].y()),
                            float(hull.vertices[int(i)].z())};
        AppendBytes(out, v, sizeof(v));
    }
    return true;
}

// Degenerate triangles are still written, so a triangle's place in the stream stays its index in
// the source, which ReadTriangleMesh records. One index out of range fails the whole mesh, and
// nothing is written until all triangles have been checked.
bool CookTriangleMesh(const float* points, uint32_t pointCount, const uint16_t* indices, uint32_t triangleCount,
                      bool flipNormals, std::vector<uint8_t>& out) {
    out.clear();
    if (points == nullptr || pointCount == 0 || indices == nullptr || triangleCount == 0 ||
        !AllFinite(points, size_t(pointCount) * 3))
        return false;
    uint32_t withArea = 0;
    for (uint32_t t = 0; t < triangleCount; ++t) {
        const uint16_t* tri = indices + size_t(t) * 3;
        if (tri[0] >= pointCount || tri[1] >= pointCount || tri[2] >= pointCount) return false;
        if (!IsDegenerate(points, tri[0], tri[1], tri[2])) ++withArea;
    }
    if (withArea == 0) return false;  // nothing to collide with
    WriteHeader(out, kTriangleKind, pointCount, triangleCount);
    AppendBytes(out, points, size_t(pointCount) * 12);
    for (uint32_t t = 0; t < triangleCount; ++t) {
        // Swapping the second and third corners reverses the winding and with it the face normal:
        // (4, 5, 6) is written as (4, 6, 5).
        const uint16_t tri[3] = {indices[t * 3], indices[t * 3 + (flipNormals ? 2 : 1)],
                                 indices[t * 3 + (flipNormals ? 1 : 2)]};
        AppendBytes(out, tri, sizeof(tri));
    }
    return true;
}

namespace {
ConvexMesh* ReadConvexMesh(const uint8_t* bytes, size_t byteCount) {
    uint32_t points = 0, triangles = 0;
    if (!ReadHeader(bytes, byteCount, kConvexKind, points, triangles) || triangles != 0 ||
        points > uint32_t(kMaxConvexVertices))
        return nullptr;
    auto* mesh = new ConvexMesh;
    mesh->points.resize(size_t(points) * 3);
    // Copied with memcpy because the points start at byte 13, where an aligned buffer has no
    // aligned float.
    std::memcpy(mesh->points.data(), bytes + kHeaderSize, size_t(points) * 12);
    if (!AllFinite(mesh->points.data(), mesh->points.size())) {
        delete mesh;
        return nullptr;
    }
    return mesh;
}

TriangleMesh* ReadTriangleMesh(const uint8_t* bytes, size_t byteCount) {
    uint32_t points = 0, triangles = 0;
    if (!ReadHeader(bytes, byteCount, kTriangleKind, points, triangles) || triangles == 0) return nullptr;
    auto mesh = std::make_unique<TriangleMesh>();
    mesh->points.resize(size_t(points) * 3);
    std::memcpy(mesh->points.data(), bytes + kHeaderSize, size_t(points) * 12);
    if (!AllFinite(mesh->points.data(), mesh->points.size())) return nullptr;
    const uint8_t* indexBytes = bytes + kHeaderSize + size_t(points) * 12;
    // Degenerate triangles are left out; each kept one remembers its place
    // in the source so that ray hits name the source's triangle.
    mesh->indices.reserve(size_t(triangles) * 3);
    for (uint32_t t = 0; t < triangles; ++t) {
        uint32_t tri[3];
        for (int k = 0; k < 3; ++k) {
            const size_t i = size_t(t) * 3 + size_t(k);
            tri[k] = uint16_t(indexBytes[i * 2] | indexBytes[i * 2 + 1] << 8);
            // Must come before IsDegenerate, which looks up the points by these indices without a
            // check.
            if (tri[k] >= points) return nullptr;
        }
        if (IsDegenerate(mesh->points.data(), tri[0], tri[1], tri[2])) continue;
        mesh->indices.insert(mesh->indices.end(), {int(tri[0]), int(tri[1]), int(tri[2])});
        mesh->sourceTriangles.push_back(int(t));
    }
    if (mesh->sourceTriangles.empty()) return nullptr;
    // Counts the kept triangles but passes all the points, because dropping a triangle does not
    // renumber the indices.
    mesh->arrays = std::make_unique<btTriangleIndexVertexArray>(int(mesh->sourceTriangles.size()), mesh->indices.data(),
                                                                12, int(points), mesh->points.data(), 12);
    mesh->shape = std::make_unique<btBvhTriangleMeshShape>(mesh->arrays.get(), true);
    return mesh.release();
}
}  // namespace

ConvexMesh* CreateConvexMesh(const uint8_t* bytes, size_t byteCount) {
    ConvexMesh* mesh = ReadConvexMesh(bytes, byteCount);
    if (mesh == nullptr) ReportKitError(kErrorInvalidParameter, "Convex mesh data is invalid", __FILE__, __LINE__);
    return mesh;
}

TriangleMesh* CreateTriangleMesh(const uint8_t* bytes, size_t byteCount) {
    TriangleMesh* mesh = ReadTriangleMesh(bytes, byteCount);
    if (mesh == nullptr) ReportKitError(kErrorInvalidParameter, "Triangle mesh data is invalid", __FILE__, __LINE__);
    return mesh;
}

namespace {
template <class KitMesh>
void Retain(KitMesh* mesh) {
    if (mesh != nullptr) ++mesh->references;
}

template <class KitMesh>
void Release(KitMesh* mesh) {
    // Deleting a triangle mesh or height field also destroys the Bullet shape inside it, so
    // whatever still collides with that shape needs a reference of its own.
    if (mesh != nullptr && --mesh->references == 0) delete mesh;
}
}  // namespace

void ReleaseConvexMesh(ConvexMesh* mesh) { Release(mesh); }
void ReleaseTriangleMesh(TriangleMesh* mesh) { Release(mesh); }
void ReleaseHeightField(HeightField* field) { Release(field); }
void ReleaseMesh(MeshObject* mesh) { Release(mesh); }

MeshObject* AsMeshObject(ConvexMesh* mesh) { return mesh; }
MeshObject* AsMeshObject(TriangleMesh* mesh) { return mesh; }
MeshObject* AsMeshObject(HeightField* field) { return field; }
// Gives null when the mesh is of another kind, or is null itself.
HeightField* AsHeightField(MeshObject* mesh) { return dynamic_cast<HeightField*>(mesh); }
ConvexMesh* AsConvexMesh(MeshObject* mesh) { return dynamic_cast<ConvexMesh*>(mesh); }
TriangleMesh* AsTriangleMesh(MeshObject* mesh) { return dynamic_cast<TriangleMesh*>(mesh); }

// Takes a reference to each mesh set in the geometry, so the caller may release its own once the
// shape exists.
Shape::Shape(Actor& actor, const Geometry& geometry, const Pose& localPose, uint32_t flags)
    : m_Actor(&actor), m_Geometry(geometry), m_LocalPose(localPose), m_Flags(flags) {
    Retain(m_Geometry.convexMesh);
    Retain(m_Geometry.triangleMesh);
    Retain(m_Geometry.heightField);
}

Shape::~Shape() {
    Release(m_Geometry.convexMesh);
    Release(m_Geometry.triangleMesh);
    Release(m_Geometry.heightField);
}

void Shape::SetGeometry(const Geometry& geometry) {
    // Take the new references before dropping the old: the mesh may be the same.
    Retain(geometry.convexMesh);
    Retain(geometry.triangleMesh);
    Retain(geometry.heightField);
    Release(m_Geometry.convexMesh);
    Release(m_Geometry.triangleMesh);
    Release(m_Geometry.heightField);
    m_Geometry = geometry;
    m_Actor->RebuildShape();
}

void Shape::SetLocalPose(const Pose& pose) {
    m_LocalPose = pose;
    m_Actor->RebuildShape();
}
const std::vector<float>& ConvexPoints(const ConvexMesh& mesh) { return mesh.points; }
uint32_t GetConvexVertexCount(const ConvexMesh& mesh) { return uint32_t(mesh.points.size() / 3); }
// Counts the triangles kept, which are fewer than the source's when some were degenerate.
uint32_t GetTriangleCount(const TriangleMesh& mesh) { return uint32_t(mesh.indices.size() / 3); }

// If triangle 1 of a source's three was degenerate, the list holds {0, 2}, so Bullet's triangle 1
// is the source's triangle 2. An index outside the list gives -1.
int SourceTriangle(const TriangleMesh& mesh, int triangle) {
    return triangle >= 0 && size_t(triangle) < mesh.sourceTriangles.size() ? mesh.sourceTriangles[size_t(triangle)]
                                                                           : -1;
}

bool TriangleBarycentric(const TriangleMesh& mesh, int triangle, const Vec3& scale, const btTransform& pose,
                         const btVector3& point, float& u, float& v) {
    if (triangle < 0 || size_t(triangle) * 3 + 2 >= mesh.indices.size()) return false;
    btVector3 corners[3];
    for (int k = 0; k < 3; ++k) {
        const size_t index = size_t(mesh.indices[size_t(triangle) * 3 + size_t(k)]) * 3;
        corners[k] = pose * btVector3(mesh.points[index] * scale.x, mesh.points[index + 1] * scale.y,
                                      mesh.points[index + 2] * scale.z);
    }
    // A point off the triangle's plane is projected onto it, and nothing is clamped: beyond an
    // edge, u or v is negative or their sum is above 1. For corners (0, 0, 0), (2, 0, 0), (0, 2,
    // 0) and point (1, 0.5, 0), d00 = d11 = 4, d01 = 0, d20 = 2 and d21 = 1, so u = 8 / 16 = 0.5
    // and v = 4 / 16 = 0.25.
    const btVector3 e1 = corners[1] - corners[0], e2 = corners[2] - corners[0], w = point - corners[0];
    const btScalar d00 = e1.dot(e1), d01 = e1.dot(e2), d11 = e2.dot(e2), d20 = w.dot(e1), d21 = w.dot(e2);
    const btScalar denominator = d00 * d11 - d01 * d01;
    // Zero when the scale flattens the triangle to a line; u and v are then left untouched.
    if (denominator == 0) return false;
    u = float((d11 * d20 - d01 * d21) / denominator);
    v = float((d00 * d21 - d01 * d20) / denominator);
    return true;
}

// Stores the pointer without taking a reference, so the mesh must stay alive until a Shape is made
// from the geometry.
Geometry Geometry::Convex(ConvexMesh* mesh, Vec3 scale) {
    Geometry g;
    g.type = GeometryType::kConvexMesh;
    g.convexMesh = mesh;
    g.meshScale = scale;
    return g;
}

Geometry Geometry::Triangles(TriangleMesh* mesh, Vec3 scale) {
    Geometry g;
    g.type = GeometryType::kTriangleMesh;
    g.triangleMesh = mesh;
    g.meshScale = scale;
    return g;
}

Geometry Geometry::HeightFieldGrid(HeightField* field, float heightScale, float rowScale, float columnScale) {
    Geometry g;
    g.type = GeometryType::kHeightField;
    g.heightField = field;
    // In the order of the stored points: row 3, sample 100, column 5 at row, height and column
    // scales of 2, 0.01 and 0.5 lies at (6, 1, 2.5).
    g.meshScale = {rowScale, heightScale, columnScale};
    return g;
}

std::unique_ptr<btCollisionShape> MakeMeshShape(const Geometry& g) {
    if (g.type == GeometryType::kConvexMesh && g.convexMesh != nullptr) {
        const std::vector<float>& p = g.convexMesh->points;
        auto hull = std::make_unique<btConvexHullShape>(p.data(), int(p.size() / 3), 12);
        hull->setLocalScaling(ToBt(g.meshScale));
        return hull;
    }
    // A wrapper with its own scale around the mesh's tree, which it does not own: the mesh has to
    // outlive the returned shape.
    if (g.type == GeometryType::kTriangleMesh && g.triangleMesh != nullptr)
        return std::make_unique<btScaledBvhTriangleMeshShape>(g.triangleMesh->shape.get(), ToBt(g.meshScale));
    if (g.type == GeometryType::kHeightField && g.heightField != nullptr)
        return std::make_unique<btScaledBvhTriangleMeshShape>(g.heightField->shape.get(), ToBt(g.meshScale));
    // A null mesh or another geometry type gives an empty shape and not null, so there is still an
    // object to store.
    return std::make_unique<btEmptyShape>();
}
}  // namespace physicskit
