// Raycasters find what lies under a pointer in their own world and append
// their hits. Every enabled raycaster is in RaycasterManager's list, in the
// order it was enabled; the event system asks each active one in turn.
#pragma once

#include <climits>
#include <string>
#include <vector>

#include "scripts/ui/EventData.h"

namespace KovexEngine::UI
{
class BaseRaycaster : public SceneComponent
{
public:
    using SceneComponent::SceneComponent;

    virtual void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList) = 0;
    virtual EventCamera* eventCamera() const = 0;
    [[deprecated("Please use sortOrderPriority and renderOrderPriority")]] virtual int priority() const { return 0; }
    virtual int sortOrderPriority() const { return INT_MIN; }
    virtual int renderOrderPriority() const { return INT_MIN; }

    void OnEnable() override;
    void OnDisable() override;
    std::string ToString() const;
};

class RaycasterManager
{
public:
    static void AddRaycaster(BaseRaycaster* raycaster);
    static void RemoveRaycasters(BaseRaycaster* raycaster);
    static const std::vector<BaseRaycaster*>& GetRaycasters();

private:
    static std::vector<BaseRaycaster*>& List();
};
}
