// The 3D scene's ray queries: the closest hit and every hit, filtered by
// layer mask and the trigger rule, and the raycast module that code below
// physics reaches them through.
#pragma once

#include <vector>

#include "Runtime/Core/Modules/RaycastModuleInterface.h"

bool PhysicsRaycast(const Ray& ray, RaycastHit& hit, uint32_t layerMask, int triggerInteraction, float maxDistance);
// Valid until the next all-hits query.
const std::vector<RaycastHit>& PhysicsRaycastAll(const Ray& ray, uint32_t layerMask, int triggerInteraction,
                                                 float maxDistance);

void InstallRaycastModule();
void RemoveRaycastModule();
