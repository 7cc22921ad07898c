#include "scripts/ui/LayoutRebuilder.h"

#include <algorithm>

namespace KovexEngine::UI
{
namespace
{
int g_InUse = 0;

template <class I>
void RemoveInactiveComponents(std::vector<I*>& list)
{
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](I* entry)
                              {
                                  auto* component = dynamic_cast<UIComponent*>(entry);
                                  return component != nullptr && component->isBehaviour && !component->IsActive();
                              }),
               list.end());
}

template <class I>
bool HasActive(const RectNode* rect)
{
    if (rect == nullptr)
        return false;
    PooledList<I*> list;
    rect->GetComponents(*list);
    RemoveInactiveComponents(*list);
    return !list->empty();
}

void CalculatePass(RectNode* rect, void (ILayoutSizeSource::*step)())
{
    if (rect == nullptr)
        return;
    PooledList<ILayoutSizeSource*> sources;
    rect->GetComponents(*sources);
    RemoveInactiveComponents(*sources);
    if (sources->empty())
        return;
    const std::vector<RectNode*> children = rect->children();
    for (RectNode* child : children)
        CalculatePass(child, step);
    for (ILayoutSizeSource* source : *sources)
        (source->*step)();
}

void DrivePass(RectNode* rect, void (ILayoutDriver::*step)())
{
    if (rect == nullptr)
        return;
    PooledList<ILayoutDriver*> drivers;
    rect->GetComponents(*drivers);
    RemoveInactiveComponents(*drivers);
    if (drivers->empty())
        return;
    for (ILayoutDriver* driver : *drivers)
        if (dynamic_cast<ILayoutSelfDriver*>(driver) != nullptr)
            (driver->*step)();
    for (ILayoutDriver* driver : *drivers)
        if (dynamic_cast<ILayoutSelfDriver*>(driver) == nullptr)
            (driver->*step)();
    const std::vector<RectNode*> children = rect->children();
    for (RectNode* child : children)
        DrivePass(child, step);
}
}

ObjectPool<LayoutRootRebuilder>& LayoutRootRebuilder::Pool()
{
    static ObjectPool<LayoutRootRebuilder>* pool =
        new ObjectPool<LayoutRootRebuilder>({}, [](LayoutRootRebuilder& rebuilder) { rebuilder.Clear(); });
    return *pool;
}

std::unordered_set<const RectNode*>& LayoutRootRebuilder::QueuedRoots()
{
    static std::unordered_set<const RectNode*>* roots = new std::unordered_set<const RectNode*>();
    return *roots;
}

int LayoutRootRebuilder::CountInUse()
{
    return g_InUse;
}

void LayoutRootRebuilder::ReturnToPool(LayoutRootRebuilder* rebuilder)
{
    --g_InUse;
    Pool().Release(rebuilder);
}

void LayoutRootRebuilder::Initialize(RectNode* root)
{
    m_Root = root;
}

void LayoutRootRebuilder::Clear()
{
    m_Root = nullptr;
    m_Queued = false;
}

std::string LayoutRootRebuilder::Describe() const
{
    return "(Layout Rebuilder for) " + (m_Root != nullptr ? m_Root->name : std::string("null"));
}

void LayoutRootRebuilder::RequestLayoutRebuild(RectNode* rect)
{
    if (rect == nullptr)
        return;
    RectNode* root = rect;
    for (;;)
    {
        RectNode* parent = root->parent();
        if (parent == nullptr || !HasActive<ILayoutGroupDriver>(parent))
            break;
        root = parent;
    }
    if (root == rect && !HasActive<ILayoutDriver>(rect))
        return;
    EnqueueLayoutRoot(root);
}

void LayoutRootRebuilder::EnqueueLayoutRoot(RectNode* root)
{
    if (root == nullptr)
        return;
    LayoutRootRebuilder* rebuilder = Pool().Get().release();
    ++g_InUse;
    rebuilder->Initialize(root);
    const bool equalQueued = QueuedRoots().count(root) != 0;
    if (equalQueued || !CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(rebuilder))
    {
        ReturnToPool(rebuilder);
        return;
    }
    rebuilder->m_Queued = true;
    QueuedRoots().insert(root);
}

void LayoutRootRebuilder::RebuildLayoutNow(RectNode* root)
{
    LayoutRootRebuilder* rebuilder = Pool().Get().release();
    ++g_InUse;
    rebuilder->Initialize(root);
    rebuilder->Rebuild(CanvasUpdate::Layout);
    ReturnToPool(rebuilder);
}

void LayoutRootRebuilder::Rebuild(CanvasUpdate stage)
{
    if (stage != CanvasUpdate::Layout)
        return;
    CalculatePass(m_Root, &ILayoutSizeSource::CalculateHorizontalInput);
    DrivePass(m_Root, &ILayoutDriver::SetHorizontalLayout);
    CalculatePass(m_Root, &ILayoutSizeSource::CalculateVerticalInput);
    DrivePass(m_Root, &ILayoutDriver::SetVerticalLayout);
}

void LayoutRootRebuilder::LayoutComplete()
{
    if (!m_Queued)
        return; // the registry also calls this on elements it merely unregisters
    QueuedRoots().erase(m_Root);
    ReturnToPool(this);
}
}
