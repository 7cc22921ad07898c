/*
 * Keeps a process-wide list of raycasters that follows their enabled state: OnEnable adds the
 * object, OnDisable takes it out, and GetRaycasters hands out the live list itself, not a copy.
 */
#include "scripts/ui/BaseRaycaster.h"

#include <algorithm>

#include "scripts/ui/EventCamera.h"

namespace KovexEngine::UI
{
std::vector<BaseRaycaster*>& RaycasterManager::List()
{
    // Made on first use and never deleted, so a raycaster disabled during program exit still finds
    // the list.
    static std::vector<BaseRaycaster*>* raycasters = new std::vector<BaseRaycaster*>();
    return *raycasters;
}

void RaycasterManager::AddRaycaster(BaseRaycaster* raycaster)
{
    // Enabling twice keeps one entry and its place.
    if (std::find(List().begin(), List().end(), raycaster) == List().end())
        List().push_back(raycaster);
}

void RaycasterManager::RemoveRaycasters(BaseRaycaster* raycaster)
{
    std::erase(List(), raycaster);
}

const std::vector<BaseRaycaster*>& RaycasterManager::GetRaycasters()
{
    return List();
}

void BaseRaycaster::OnEnable()
{
    RaycasterManager::AddRaycaster(this);
}

void BaseRaycaster::OnDisable()
{
    RaycasterManager::RemoveRaycasters(this);
}

std::string BaseRaycaster::ToString() const
{
    const EventCamera* camera = eventCamera();
    return "Name: " + gameObject().name + "\neventCamera: " + (Alive(camera) ? camera->gameObject().name : "none") +
           "\nsortOrderPriority: " + std::to_string(sortOrderPriority()) +
           "\nrenderOrderPriority: " + std::to_string(renderOrderPriority());
}
}
