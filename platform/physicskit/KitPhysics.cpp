#include <atomic>
#include <mutex>

#include "platform/physicskit/KitInternal.h"
#include "platform/physicskit/Physics.h"

namespace physicskit {
class Physics {
public:
    explicit Physics(const TolerancesScale& scale) : scale(scale) {}
    TolerancesScale scale;
};

class Cooking {
public:
    explicit Cooking(const CookingParams& params) : params(params) {}
    CookingParams params;
};

namespace {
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
    if (cooking == g_Cooking) g_Cooking = nullptr;
    delete cooking;
}

const CookingParams& GetCookingParams(const Cooking& cooking) { return cooking.params; }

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
