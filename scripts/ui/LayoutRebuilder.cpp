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
    PooledList<RectNode*> children;
    children->assign(rect->children().begin(), rect->children().end());
    for (RectNode* child : *children)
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
    PooledList<RectNode*> children;
    children->assign(rect->children().begin(), rect->children().end());
    for (RectNode* child : *children)
        DrivePass(child, step);
}
}

ObjectPool<LayoutRootRebuilder>& LayoutRootRebuilder::Pool()
{
    static ObjectPool<LayoutRootRebuilder>* pool =
        new ObjectPool<LayoutRootRebuilder>({}, [](LayoutRootRebuilder& rebuilder) { rebuilder.Clear(); });
    return *pool;
}

std::vector<const RectNode*>& LayoutRootRebuilder::QueuedRoots()
{
    static std::vector<const RectNode*>* roots = new std::vector<const RectNode*>();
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
    std::vector<const RectNode*>& queued = QueuedRoots();
    const bool equalQueued = std::find(queued.begin(), queued.end(), root) != queued.end();
    if (equalQueued || !CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(rebuilder))
    {
        ReturnToPool(rebuilder);
        return;
    }
    rebuilder->m_Queued = true;
    queued.push_back(root);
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
    std::vector<const RectNode*>& queued = QueuedRoots();
    queued.erase(std::remove(queued.begin(), queued.end(), m_Root), queued.end());
    ReturnToPool(this);
}
}
