// A dynamic actor's mass frame and inertia worked out from its simulation
// shapes: one density throughout, so each shape carries the share of the
// mass its volume gives it; the centre of mass is where those shares
// balance, and the frame turns to the principal axes of the summed tensor.
#include <LinearMath/btConvexHullComputer.h>

#include <cmath>

#include "platform/physicskit/KitInternal.h"

namespace physicskit {
namespace {
constexpr btScalar kPi = btScalar(3.14159265358979323846);

// The volume inside a convex hull of points, from its faces.
btScalar HullVolume(const std::vector<float>& points, const Vec3& scale) {
    std::vector<float> scaled(points);
    for (size_t i = 0; i + 2 < scaled.size(); i += 3) {
        scaled[i] *= scale.x;
        scaled[i + 1] *= scale.y;
        scaled[i + 2] *= scale.z;
    }
    btConvexHullComputer hull;
    if (hull.compute(scaled.data(), 12, int(scaled.size() / 3), 0, 0) < 0) return 0;
    btScalar volume = 0;
    for (int f = 0; f < hull.faces.size(); ++f) {
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btVector3& a = hull.vertices[first->getSourceVertex()];
        const btConvexHullComputer::Edge* edge = first->getNextEdgeOfFace();
        while (edge->getTargetVertex() != first->getSourceVertex()) {
            const btVector3& b = hull.vertices[edge->getSourceVertex()];
            const btVector3& c = hull.vertices[edge->getTargetVertex()];
            volume += a.dot(b.cross(c)) / 6;
            edge = edge->getNextEdgeOfFace();
        }
    }
    return std::fabs(volume);
}

// The volume a shape's mass share follows; 0 for the kinds that enclose
// none (planes, triangle meshes, height fields).
btScalar VolumeOf(const Geometry& g) {
    switch (g.type) {
    case GeometryType::kBox: return 8 * btScalar(g.halfExtents.x) * g.halfExtents.y * g.halfExtents.z;
    case GeometryType::kSphere: return 4 * kPi * g.radius * g.radius * g.radius / 3;
    case GeometryType::kCapsule:
        return kPi * g.radius * g.radius * (2 * g.halfHeight) + 4 * kPi * g.radius * g.radius * g.radius / 3;
    case GeometryType::kConvexMesh:
        return g.convexMesh != nullptr ? HullVolume(ConvexPoints(*g.convexMesh), g.meshScale) : 0;
    case GeometryType::kPlane:
    case GeometryType::kTriangleMesh:
    case GeometryType::kHeightField: break;
    }
    return 0;
}

btMatrix3x3 Diagonal(const btVector3& d) { return btMatrix3x3(d.x(), 0, 0, 0, d.y(), 0, 0, 0, d.z()); }
}  // namespace

void Actor::SetMassAndInertiaFromShapes(float mass, const Vec3* keptCentre) {
    m_HasInertia = false;
    m_InertiaFromShapes = false;
    if (!m_Dynamic) {
        SetMass(mass);
        return;
    }
    std::vector<btScalar> volumes(m_Shapes.size(), 0);
    btScalar total = 0;
    for (size_t i = 0; i < m_Shapes.size(); ++i) {
        const Shape& shape = *m_Shapes[i];
        if ((shape.GetFlags() & kShapeSimulation) && !shape.IsTrigger()) volumes[i] = VolumeOf(shape.GetGeometry());
        total += volumes[i];
    }
    if (!(total > 0) || m_Impl->shapes.size() != m_Shapes.size()) {
        SetMass(mass);
        return;
    }
    // The centre of mass, in the actor's frame.
    btVector3 centre(0, 0, 0);
    for (size_t i = 0; i < m_Shapes.size(); ++i)
        if (volumes[i] > 0) centre += ToBt(m_Shapes[i]->GetLocalPose().position) * (mass * (volumes[i] / total));
    centre /= mass;
    if (keptCentre != nullptr) centre = ToBt(*keptCentre);
    // Each shape's own inertia turned into the actor's axes and carried to
    // the centre (parallel axes).
    btMatrix3x3 tensor = Diagonal(btVector3(0, 0, 0));
    for (size_t i = 0; i < m_Shapes.size(); ++i) {
        if (volumes[i] == 0) continue;
        const btScalar share = mass * (volumes[i] / total);
        btVector3 own(0, 0, 0);
        m_Impl->shapes[i]->calculateLocalInertia(share, own);
        const btTransform local = ToBt(m_Shapes[i]->GetLocalPose());
        const btMatrix3x3& turn = local.getBasis();
        tensor += turn * Diagonal(own) * turn.transpose();
        const btVector3 d = local.getOrigin() - centre;
        if (!d.isZero())
            tensor += (Diagonal(btVector3(1, 1, 1)) * d.length2() -
                       btMatrix3x3(d.x() * d.x(), d.x() * d.y(), d.x() * d.z(), d.y() * d.x(), d.y() * d.y(),
                                   d.y() * d.z(), d.z() * d.x(), d.z() * d.y(), d.z() * d.z())) *
                      share;
    }
    btMatrix3x3 axes;
    tensor.diagonalize(axes, btScalar(1e-5), 20);
    btQuaternion rotation;
    axes.getRotation(rotation);

    Pose frame;
    frame.position = FromBt(centre);
    frame.rotation = FromBt(rotation);
    m_Inertia = {float(tensor[0][0]), float(tensor[1][1]), float(tensor[2][2])};
    m_InertiaFromShapes = true;
    m_InertiaMass = mass;
    m_Mass = mass;
    const Pose& was = m_MassFrame;
    const bool moved = was.position.x != frame.position.x || was.position.y != frame.position.y ||
                       was.position.z != frame.position.z || was.rotation.x != frame.rotation.x ||
                       was.rotation.y != frame.rotation.y || was.rotation.z != frame.rotation.z ||
                       was.rotation.w != frame.rotation.w;
    // A frame that stays keeps the body where it is in Bullet's world.
    if (moved) SetMassFramePose(frame);
    else SetMass(mass);
}
}  // namespace physicskit
