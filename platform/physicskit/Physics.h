// The kit's process-wide objects made after the foundation: the physics
// object with the tolerances its scenes are tuned for, the extensions, the
// cooking object with its parameters, and the vehicle library. Each exists
// once at a time; creation failures are reported to the foundation's error
// callback.
#pragma once

#include <cstdint>

#include "platform/physicskit/Foundation.h"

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

// False when the extensions are open already (until closed).
bool InitExtensions(Physics& physics);
void CloseExtensions();
bool ExtensionsOpen();

struct CookingParams {
    TolerancesScale scale;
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

// False when the vehicle library is open already.
bool InitVehicleSdk(Physics& physics);
void CloseVehicleSdk();
bool VehicleSdkOpen();
}  // namespace physicskit
