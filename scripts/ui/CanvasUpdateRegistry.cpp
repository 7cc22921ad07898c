/*
 * Keeps two queues of elements waiting for a rebuild and works them off in PerformUpdate. The
 * static functions forward to one registry, whose constructor hooks PerformUpdate to the engine's
 * event. Two flags mark which queue is being run: while one is set, registering and unregistering
 * leave that queue alone, but the other stays open. So graphics queued during layout run in the
 * same pass, and layout queued during graphics waits for the next one.
 */
#include "scripts/ui/CanvasUpdateRegistry.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Canvas.h"
#include "scripts/ui/CanvasUpdateRegistry.bindings.h"
#include "scripts/ui/UIAssembly.h"

namespace KovexEngine::UI
{
namespace
{
bool ValidForUpdate(ICanvasElement* element)
{
    return element != nullptr && element->IsAliveEngineObject();
}

// Set by RegisterCanvasUpdateRegistry and read by the constructor, so the class has to be
// registered before the delegate is made.
const ZarvikMethod* g_PerformUpdate = nullptr;

void CanvasUpdateRegistry_PerformUpdate(ZarvikObject*, const ZarvikMethod*)
{
    CanvasUpdateRegistry::instance().PerformUpdate();
}
}

#include "scripts/ui/CanvasUpdateRegistry.bindings.inc"

void RegisterCanvasUpdateRegistry(ZarvikImage* image)
{
    ZarvikClass* registry = DeclareCanvasUpdateRegistryClass(image);
    g_PerformUpdate = zarvik_class_get_method_from_name(registry, "PerformUpdate", 0);
}

// Made on first use and never deleted, so it is still there for calls made from static
// destructors.
CanvasUpdateRegistry& CanvasUpdateRegistry::instance()
{
    static CanvasUpdateRegistry* registry = new CanvasUpdateRegistry();
    return *registry;
}

CanvasUpdateRegistry::CanvasUpdateRegistry()
{
    RegisterUIAssembly();
    auto* handler = reinterpret_cast<WillRenderCanvases*>(
        zarvik::NewDelegate(WillRenderCanvases::zarvik_class, nullptr, g_PerformUpdate));
    Canvas_add_willRenderCanvases(nullptr, handler, nullptr);
}

void CanvasUpdateRegistry::Reset()
{
    // Queued elements are told their layout is done, so pooled ones (the
    // layout rebuilders) go back to their pool.
    const std::vector<ICanvasElement*> queued = m_LayoutRebuildQueue.List();
    // Emptied before the callbacks run, which is why the loop walks a copy: List() returns a
    // reference to the very vector that Clear empties.
    m_LayoutRebuildQueue.Clear();
    for (ICanvasElement* element : queued)
        if (element != nullptr)
            element->LayoutComplete();
    m_GraphicRebuildQueue.Clear();
    m_PerformingLayoutUpdate = m_PerformingGraphicUpdate = false;
}

void CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(ICanvasElement* element)
{
    instance().InternalRegisterLayout(element);
}

bool CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(ICanvasElement* element)
{
    return instance().InternalRegisterLayout(element);
}

bool CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(ICanvasElement* element)
{
    return instance().InternalRegisterGraphic(element);
}

void CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(ICanvasElement* element)
{
    instance().InternalUnRegister(element);
}

bool CanvasUpdateRegistry::IsRebuildingLayout()
{
    return instance().m_PerformingLayoutUpdate;
}

bool CanvasUpdateRegistry::IsRebuildingGraphics()
{
    return instance().m_PerformingGraphicUpdate;
}

// False means null, already queued or refused. Being queued is tested first, so asking again for a
// queued element during layout is quiet and only a new one logs an error.
bool CanvasUpdateRegistry::InternalRegisterLayout(ICanvasElement* element)
{
    if (element == nullptr || m_LayoutRebuildQueue.Contains(element))
        return false;
    if (m_PerformingLayoutUpdate)
    {
        if (UILog().logError)
            UILog().logError("Trying to add " + element->Describe() +
                             " for layout rebuild while we are already inside a layout rebuild loop. This is not "
                             "supported.");
        return false;
    }
    m_LayoutRebuildQueue.Add(element);
    return true;
}

// Here the flag is tested first, so even an already queued element logs an error during the
// graphic stages.
bool CanvasUpdateRegistry::InternalRegisterGraphic(ICanvasElement* element)
{
    if (element == nullptr)
        return false;
    if (m_PerformingGraphicUpdate)
    {
        if (UILog().logError)
            UILog().logError("Trying to add " + element->Describe() +
                             " for graphic rebuild while we are already inside a graphic rebuild loop. This is not "
                             "supported.");
        return false;
    }
    return m_GraphicRebuildQueue.AddUnique(element);
}

// The queues are handled separately: during layout the layout half is refused with an error, yet
// the element still leaves the graphic queue. Where removal is allowed, the completion callback
// runs even if the element was not queued.
void CanvasUpdateRegistry::InternalUnRegister(ICanvasElement* element)
{
    if (element == nullptr)
        return;
    const std::string refused = "Trying to remove " + (element ? element->Describe() : std::string()) +
                                " from rebuild list while we are already inside a rebuild loop. This is not "
                                "supported.";
    if (m_PerformingLayoutUpdate)
    {
        if (UILog().logError)
            UILog().logError(refused);
    }
    else
    {
        element->LayoutComplete();
        m_LayoutRebuildQueue.Remove(element);
    }
    if (m_PerformingGraphicUpdate)
    {
        if (UILog().logError)
            UILog().logError(refused);
    }
    else
    {
        element->GraphicUpdateComplete();
        m_GraphicRebuildQueue.Remove(element);
    }
}

void CanvasUpdateRegistry::CleanInvalidItems()
{
    // Walks backwards because RemoveAt moves the last item into the gap. With three items and the
    // middle one destroyed, the third lands at index 1, already checked, and the walk goes on to
    // index 0.
    for (int i = m_LayoutRebuildQueue.Count() - 1; i >= 0; --i)
    {
        ICanvasElement* item = m_LayoutRebuildQueue[i];
        if (item == nullptr)
        {
            m_LayoutRebuildQueue.RemoveAt(i);
        }
        else if (item->IsDestroyed())
        {
            m_LayoutRebuildQueue.RemoveAt(i);
            item->LayoutComplete();
        }
    }
    for (int i = m_GraphicRebuildQueue.Count() - 1; i >= 0; --i)
    {
        ICanvasElement* item = m_GraphicRebuildQueue[i];
        if (item == nullptr)
        {
            m_GraphicRebuildQueue.RemoveAt(i);
        }
        else if (item->IsDestroyed())
        {
            m_GraphicRebuildQueue.RemoveAt(i);
            item->GraphicUpdateComplete();
        }
    }
}

// The stage is the outer loop, so the whole queue goes through Prelayout before the first element
// gets Layout. An exception is caught per element and stage, and the rest still run.
void CanvasUpdateRegistry::RunStages(IndexedSet<ICanvasElement*>& queue, CanvasUpdate first, CanvasUpdate last)
{
    for (int stage = static_cast<int>(first); stage <= static_cast<int>(last); ++stage)
    {
        // The count is read at every step: elements queued meanwhile run too.
        for (int k = 0; k < queue.Count(); ++k)
        {
            ICanvasElement* element = queue[k];
            // Asked again at each stage, since an earlier Rebuild may have ended the element's
            // native object.
            if (!ValidForUpdate(element))
                continue;
            try
            {
                element->Rebuild(static_cast<CanvasUpdate>(stage));
            }
            catch (...)
            {
                if (UILog().logException)
                    UILog().logException(std::current_exception(), *element);
            }
        }
    }
}

void CanvasUpdateRegistry::PerformUpdate()
{
    // Null entries have to go first: the sort and the completion loops below call into each item
    // without a test.
    CleanInvalidItems();

    // Before the flag: what reading the engine asks for runs in this pass.
    if (layoutStagesBegin && m_LayoutRebuildQueue.Count() > 0)
        layoutStagesBegin();
    const bool laidOut = m_LayoutRebuildQueue.Count() > 0;
    m_PerformingLayoutUpdate = true;
    // Elements of equal depth end up in no set order, as std::sort is not stable.
    m_LayoutRebuildQueue.Sort([](ICanvasElement* x, ICanvasElement* y)
                              { return x->TransformDepth() < y->TransformDepth(); });
    RunStages(m_LayoutRebuildQueue, CanvasUpdate::Prelayout, CanvasUpdate::PostLayout);
    if (layoutStagesEnd && laidOut)
        layoutStagesEnd();
    // The flag is still set, so a LayoutComplete that registers or unregisters elements cannot
    // change the queue being walked.
    for (int i = 0; i < m_LayoutRebuildQueue.Count(); ++i)
        m_LayoutRebuildQueue[i]->LayoutComplete();
    m_LayoutRebuildQueue.Clear();
    m_PerformingLayoutUpdate = false;

    // Both flags are down here, so graphics queued by the clipping still run in the stages below.
    if (clipSourcesUpdateAll)
        clipSourcesUpdateAll();

    m_PerformingGraphicUpdate = true;
    RunStages(m_GraphicRebuildQueue, CanvasUpdate::PreRender, CanvasUpdate::LatePreRender);
    for (int i = 0; i < m_GraphicRebuildQueue.Count(); ++i)
        m_GraphicRebuildQueue[i]->GraphicUpdateComplete();
    m_GraphicRebuildQueue.Clear();
    m_PerformingGraphicUpdate = false;
    if (updateEnd)
        updateEnd();
}
}
