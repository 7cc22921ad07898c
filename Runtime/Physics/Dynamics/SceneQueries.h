// The 3D scene's ray queries: the closest hit, every hit and the nearest hit
// of each segment of a batch, filtered by layer mask and the trigger rule,
// and the raycast module that code below physics reaches them through.
#pragma once

#include <span>
#include <vector>

#include "Runtime/Core/Modules/RaycastModuleInterface.h"

bool PhysicsRaycast(const Ray& ray, RaycastHit& hit, uint32_t layerMask, int triggerInteraction, float maxDistance);
// Valid until the next all-hits query.
const std::vector<RaycastHit>& PhysicsRaycastAll(const Ray& ray, uint32_t layerMask, int triggerInteraction,
                                                 float maxDistance);

// The nearest hit of each segment (the raycast module's BatchIntersect).
int PhysicsBatchIntersect(std::span<const BatchSegment> segments, std::vector<BatchSegmentHit>& hits,
                          uint32_t layerMask, bool includeDynamic, int maxShapes, int triggerInteraction,
                          bool hitAtZero);

void InstallRaycastModule();
void RemoveRaycastModule();
