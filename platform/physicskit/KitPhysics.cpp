/*
 * Makes and releases the process's one physics object and one cooking object, and keeps an open
 * flag for each of two libraries. A single mutex guards these four globals, and each check shares
 * a lock with the change it allows, so two threads cannot both create or open the same thing.
 * Scenes and actors made here take their default material from the physics object's list. Mesh and
 * cooking calls pass straight on to the overloads that take no such object.
 */
#include <atomic>
#include <mutex>

#include "platform/physicskit/KitInternal.h"
#include "platform/physicskit/Physics.h"

namespace physicskit {
struct MaterialRecord : KitRecord {
    Material material;
};

class Physics : public KitRecord {
public:
    explicit Physics(const TolerancesScale& scale) : scale(scale) {}
    TolerancesScale scale;
    // Each material has its own heap block, so the pointers CreateMaterial hands out stay good
    // when the vector grows. They end with the physics object.
    std::vector<std::unique_ptr<MaterialRecord>> materials;
};

class Cooking : public KitRecord {
public:
    explicit Cooking(const CookingParams& params) : params(params) {}
    CookingParams params;
};

namespace {
// Not recursive, and held while the functions below report errors, so an error callback must not
// call back into a function that locks it.
std::mutex g_Mutex;
Physics* g_Physics = nullptr;
Cooking* g_Cooking = nullptr;
bool g_ExtensionsOpen = false;
bool g_VehicleSdkOpen = false;

// The checks every creation makes; false when reported.
bool MayCreate(uint32_t version, Foundation* foundation, const void* existing, const char* what) {
    if (foundation == nullptr) return false;  // nowhere to report to
    if ((version & 0xFFFF0000u) != kKitVersion) {
        ReportKitError(kErrorInvalidParameter, "The kit version asked for is not this kit's", __FILE__, __LINE__);
        return false;
    }
    // The caller holds g_Mutex across this test and its own assignment; without that, two
    // creations could both find null.
    if (existing != nullptr) {
        ReportKitError(kErrorInvalidOperation, what, __FILE__, __LINE__);
        return false;
    }
    return true;
}

// Opens a library flag once; false (reported) when open already.
bool OpenOnce(bool& open, const char* what) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    if (open) {
        ReportKitError(kErrorInvalidOperation, what, __FILE__, __LINE__);
        return false;
    }
    open = true;
    return true;
}
}  // namespace

Physics* CreatePhysics(uint32_t version, Foundation* foundation, const TolerancesScale& scale) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    if (!MayCreate(version, foundation, g_Physics, "A physics object exists already")) return nullptr;
    // Negated tests, so that NaN is refused along with zero and negative values.
    if (!(scale.length > 0) || !(scale.mass > 0) || !(scale.speed > 0)) {
        ReportKitError(kErrorInvalidParameter, "Tolerances must all be positive", __FILE__, __LINE__);
        return nullptr;
    }
    g_Physics = new Physics(scale);
    return g_Physics;
}

void ReleasePhysics(Physics* physics) {
    if (physics == nullptr) return;
    std::lock_guard<std::mutex> lock(g_Mutex);
    if (physics == g_Physics) g_Physics = nullptr;
    delete physics;
}

const TolerancesScale& GetTolerances(const Physics& physics) { return physics.scale; }

std::unique_ptr<Scene> CreateScene(Physics& physics, const SceneDesc& desc) {
    auto scene = std::make_unique<Scene>();
    // A bare pointer that DefaultMaterial follows later, so the physics object must outlive its
    // scenes.
    scene->m_Physics = &physics;
    scene->m_Flags = desc.flags;
    scene->SetGravity(desc.gravity);
    scene->SetPairFilter(desc.filterShader);
    scene->SetContinuousFilter(desc.continuousFilter);
    scene->SetCpuDispatcher(desc.cpuDispatcher);
    return scene;
}

Material* CreateMaterial(Physics& physics, float staticFriction, float dynamicFriction, float restitution) {
    auto record = std::make_unique<MaterialRecord>();
    record->material = {staticFriction, dynamicFriction, restitution};
    physics.materials.push_back(std::move(record));
    return &physics.materials.back()->material;
}

// The first material created is the default; null means that none has been created yet.
Material* GetDefaultMaterial(const Physics& physics) {
    return physics.materials.empty() ? nullptr : &physics.materials.front()->material;
}

size_t GetMaterialCount(const Physics& physics) { return physics.materials.size(); }

// The scene's own material serves until the physics object has its first one, so the reference
// returned can change from one call to the next.
Material& Scene::DefaultMaterial() {
    if (m_Physics != nullptr)
        if (Material* shared = GetDefaultMaterial(*m_Physics)) return *shared;
    return m_DefaultMaterial;
}

namespace {
// Returns a copy, unlike Scene::DefaultMaterial, and falls back to a default-constructed Material
// when the list is empty.
Material DefaultOf(const Physics& physics) {
    const Material* material = GetDefaultMaterial(physics);
    return material != nullptr ? *material : Material();
}
}  // namespace

std::unique_ptr<Actor> CreateRigidStatic(Physics& physics, const Pose& pose) {
    return std::unique_ptr<Actor>(new Actor(false, pose, DefaultOf(physics)));
}

std::unique_ptr<Actor> CreateRigidDynamic(Physics& physics, const Pose& pose) {
    return std::unique_ptr<Actor>(new Actor(true, pose, DefaultOf(physics)));
}

// The physics object is not used: the mesh lives by its own reference count, and ReleasePhysics
// does not free it.
ConvexMesh* CreateConvexMesh(Physics&, const uint8_t* bytes, size_t byteCount) {
    return CreateConvexMesh(bytes, byteCount);
}

TriangleMesh* CreateTriangleMesh(Physics&, const uint8_t* bytes, size_t byteCount) {
    return CreateTriangleMesh(bytes, byteCount);
}

HeightField* CreateHeightField(Physics&, const HeightFieldDesc& desc) { return CreateHeightField(desc); }

// A second call fails until CloseExtensions has cleared the flag.
bool InitExtensions(Physics&) { return OpenOnce(g_ExtensionsOpen, "The kit extensions are open already"); }

void CloseExtensions() {
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_ExtensionsOpen = false;
}

bool ExtensionsOpen() {
    std::lock_guard<std::mutex> lock(g_Mutex);
    return g_ExtensionsOpen;
}

Cooking* CreateCooking(uint32_t version, Foundation* foundation, const CookingParams& params) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    if (!MayCreate(version, foundation, g_Cooking, "A cooking object exists already")) return nullptr;
    g_Cooking = new Cooking(params);
    return g_Cooking;
}

void ReleaseCooking(Cooking* cooking) {
    if (cooking == nullptr) return;
    std::lock_guard<std::mutex> lock(g_Mutex);
    // Clearing the global is what lets CreateCooking succeed again.
    if (cooking == g_Cooking) g_Cooking = nullptr;
    delete cooking;
}

const CookingParams& GetCookingParams(const Cooking& cooking) { return cooking.params; }

void SetCookingParams(Cooking& cooking, const CookingParams& params) { cooking.params = params; }

bool CookConvexMesh(const Cooking&, const float* points, uint32_t pointCount, std::vector<uint8_t>& out) {
    return CookConvexMesh(points, pointCount, out);
}

bool CookTriangleMesh(const Cooking&, const float* points, uint32_t pointCount, const uint16_t* indices,
                      uint32_t triangleCount, bool flipNormals, std::vector<uint8_t>& out) {
    return CookTriangleMesh(points, pointCount, indices, triangleCount, flipNormals, out);
}

// Neither library's flag is consulted when opening the other, so they can be opened in either
// order.
bool InitVehicleSdk(Physics&) { return OpenOnce(g_VehicleSdkOpen, "The vehicle library is open already"); }

void CloseVehicleSdk() {
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_VehicleSdkOpen = false;
}

bool VehicleSdkOpen() {
    std::lock_guard<std::mutex> lock(g_Mutex);
    return g_VehicleSdkOpen;
}
}  // namespace physicskit
