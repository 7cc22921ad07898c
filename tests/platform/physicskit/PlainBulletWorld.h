// The independent reference of the physics tests: a plain Bullet world set
// up as any Bullet program would, with the values the kit gives its scene
// (solver iterations, bounce threshold, gravity, average friction), and
// bodies of Bullet's own shapes.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

struct PlainBulletWorld {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTriangleIndexVertexArray>> meshArrays;
    std::vector<std::vector<int>> meshIndices;
    std::vector<std::vector<float>> meshPoints;

    // Per body: Bullet's damping (the fraction of speed lost per second) and
    // sleep speed.
    struct BodyValues {
        float friction = 1.0f;
        float restitution = 0.01f;
        float linearDamping = 0;
        float angularDamping = 0;
        float sleepSpeed = -1;  // below 0: Bullet's default
    };

    PlainBulletWorld(int solverIterations, float bounceThreshold, float gravityY) {
        // Bullet's own hook for combining two bodies' values; the kit's
        // rule, an average, is given to it here by hand.
        gCalculateCombinedFrictionCallback = [](const btCollisionObject* a, const btCollisionObject* b) {
            return (a->getFriction() + b->getFriction()) / 2;
        };
        gCalculateCombinedRestitutionCallback = [](const btCollisionObject* a, const btCollisionObject* b) {
            return (a->getRestitution() + b->getRestitution()) / 2;
        };
        world.setGravity(btVector3(0, gravityY, 0));
        world.getSolverInfo().m_numIterations = solverIterations;
        world.getSolverInfo().m_restitutionVelocityThreshold = bounceThreshold;
    }
    ~PlainBulletWorld() {
        for (auto& body : bodies) world.removeRigidBody(body.get());
    }

    btCollisionShape* Keep(std::unique_ptr<btCollisionShape> shape) {
        shapes.push_back(std::move(shape));
        return shapes.back().get();
    }

    // A triangle mesh over points (x, y, z each) and triangles (three indices each).
    btCollisionShape* TriangleMesh(const std::vector<float>& points, const std::vector<int>& indices) {
        meshPoints.push_back(points);
        meshIndices.push_back(indices);
        meshArrays.push_back(
            std::make_unique<btTriangleIndexVertexArray>(int(indices.size() / 3), meshIndices.back().data(), 12,
                                                         int(points.size() / 3), meshPoints.back().data(), 12));
        return Keep(std::make_unique<btBvhTriangleMeshShape>(meshArrays.back().get(), true));
    }

    // A body of `shape` at `pose`: static for mass 0, else with the inertia
    // Bullet works out for the shape unless one is given.
    btRigidBody& Add(btCollisionShape* shape, const btTransform& pose, float mass, const BodyValues& values,
                     const btVector3* inertia = nullptr) {
        btVector3 localInertia(0, 0, 0);
        if (inertia != nullptr) localInertia = *inertia;
        else if (mass > 0) shape->calculateLocalInertia(mass, localInertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, localInertia);
        info.m_startWorldTransform = pose;
        info.m_friction = values.friction;
        info.m_restitution = values.restitution;
        info.m_linearDamping = values.linearDamping;
        info.m_angularDamping = values.angularDamping;
        if (values.sleepSpeed >= 0)
            info.m_linearSleepingThreshold = info.m_angularSleepingThreshold = values.sleepSpeed;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
        return *bodies.back();
    }

    void Run(int steps, float dt) {
        for (int i = 0; i < steps; ++i) world.stepSimulation(dt, 0, dt);
    }
};
