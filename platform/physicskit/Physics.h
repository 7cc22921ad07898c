// The kit's process-wide objects made after the foundation: the physics
// object with the tolerances its scenes are tuned for, which makes scenes,
// materials, meshes and height fields; the extensions; the cooking object
// with its parameters, which cooks meshes; and the vehicle library. Each
// exists once at a time; creation failures are reported to the foundation's
// error callback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physicskit/Foundation.h"
#include "platform/physicskit/PhysicsKit.h"

namespace physicskit {
struct TolerancesScale {
    float length = 1.0f;
    float mass = 1000.0f;
    float speed = 10.0f;
};

class Physics;
// Null without a foundation, for another kit version, for tolerances that
// are not all positive, or while another physics object exists.
Physics* CreatePhysics(uint32_t version, Foundation* foundation, const TolerancesScale& scale);
// Null takes no action.
void ReleasePhysics(Physics* physics);
const TolerancesScale& GetTolerances(const Physics& physics);

enum SceneFlags : uint32_t {
    kSceneContinuousCollision = 4,
    kSceneAdaptiveForce = 16,
};

struct SceneDesc {
    Vec3 gravity{0, -9.81f, 0};
    // Null lets every pair collide.
    Scene::PairFilter filterShader;
    // Null: a continuous actor sweeps against every shape it may collide with.
    Scene::PairFilter continuousFilter;
    // Null runs the steps at once on the calling thread.
    CpuDispatcher* cpuDispatcher = nullptr;
    uint32_t flags = 0;
};

// A scene set up from the description. Its actors take the physics
// object's default material once there is one; it must go before the
// physics object does.
std::unique_ptr<Scene> CreateScene(Physics& physics, const SceneDesc& desc);
// Actors at a pose with the physics object's default material (the kit's
// own values before there is one), not yet in a scene.
std::unique_ptr<Actor> CreateRigidStatic(Physics& physics, const Pose& pose);
std::unique_ptr<Actor> CreateRigidDynamic(Physics& physics, const Pose& pose);
// Materials live as long as the physics object; the first one made is the
// default of its scenes.
Material* CreateMaterial(Physics& physics, float staticFriction, float dynamicFriction, float restitution);
// Null before the first material.
Material* GetDefaultMaterial(const Physics& physics);
size_t GetMaterialCount(const Physics& physics);
// From cooked bytes (the engine's stream of them) or a grid, as the
// functions of the kit's mesh layer; null when they cannot make one.
ConvexMesh* CreateConvexMesh(Physics& physics, const uint8_t* bytes, size_t byteCount);
TriangleMesh* CreateTriangleMesh(Physics& physics, const uint8_t* bytes, size_t byteCount);
HeightField* CreateHeightField(Physics& physics, const HeightFieldDesc& desc);

// False when the extensions are open already (until closed).
bool InitExtensions(Physics& physics);
void CloseExtensions();
bool ExtensionsOpen();

// The platform cooked bytes are meant for; the bytes are the same on all.
enum class CookingPlatform : int {
    kDesktop = 0,
    kArm = 3,
};

struct CookingParams {
    TolerancesScale scale;
    CookingPlatform targetPlatform = CookingPlatform::kDesktop;
    float skinWidth = 0.025f;
    float areaTestEpsilon = 0.06f;
    float meshSizePerformanceTradeOff = 0.55f;
    bool suppressRemapTable = false;
    bool buildAdjacency = false;
    bool preprocessMeshes = false;
    uint32_t hint = 0;
};

class Cooking;
// Null without a foundation, for another kit version, or while another
// cooking object exists.
Cooking* CreateCooking(uint32_t version, Foundation* foundation, const CookingParams& params);
void ReleaseCooking(Cooking* cooking);
const CookingParams& GetCookingParams(const Cooking& cooking);
void SetCookingParams(Cooking& cooking, const CookingParams& params);
// Cooks into `out` as the functions of the kit's mesh layer do; false, with
// `out` empty, when the input cannot make a mesh.
bool CookConvexMesh(const Cooking& cooking, const float* points, uint32_t pointCount, std::vector<uint8_t>& out);
bool CookTriangleMesh(const Cooking& cooking, const float* points, uint32_t pointCount, const uint16_t* indices,
                      uint32_t triangleCount, bool flipNormals, std::vector<uint8_t>& out);

// False when the vehicle library is open already.
bool InitVehicleSdk(Physics& physics);
void CloseVehicleSdk();
bool VehicleSdkOpen();
}  // namespace physicskit
