// One hit of a raycaster: what was hit, by which raycaster, and the
// numbers the result order compares.
#pragma once

#include <cstdint>
#include <string>

#include "scripts/ui/UIGameObject.h"

namespace KovexEngine::UI
{
class BaseRaycaster;

struct RaycastResult
{
    UIGameObject* gameObject = nullptr;
    BaseRaycaster* module = nullptr;
    float distance = 0;
    float index = 0; // the result list's count when the hit was appended
    int32_t depth = 0;
    int32_t sortingLayer = 0;
    int32_t sortingOrder = 0;
    Vector3 worldPosition{0, 0, 0};
    Vector3 worldNormal{0, 0, 0};
    Vector2 screenPosition{0, 0};

    bool isValid() const;
    void Clear() { *this = RaycastResult{}; }
    std::string ToString() const;
};
}
