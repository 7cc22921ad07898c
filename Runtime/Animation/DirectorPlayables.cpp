// The director's share of managed playables: the callback table of their
// classes, the created and released queues, the live list, and the clear at
// level unload.
#include <algorithm>
#include <unordered_set>

#include "Runtime/Animation/AnimationScriptingClasses.h"
#include "Runtime/Animation/Director.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

int16_t DirectorManager::GetCallbackClassIndex(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return -1;
    auto found = m_CallbackClasses.find(klass);
    if (found != m_CallbackClasses.end())
        return found->second;
    ScriptingClassPtr stop = GetAnimationScriptingClasses().playable;
    klass = SkipGenericClasses(klass, stop);
    found = m_CallbackClasses.find(klass);
    if (found != m_CallbackClasses.end())
        return found->second;
    PlayableCallbackMethods row;
    bool any = false;
    for (int k = 0; k < kPlayableCallbackCount; ++k)
    {
        row.methods[k] = FindMethodBelowClass(kPlayableCallbackNames[k], klass, stop);
        any = any || row.methods[k] != nullptr;
    }
    if (!any)
        return m_CallbackClasses[klass] = -1;
    m_CallbackTable.push_back(row);
    return m_CallbackClasses[klass] = int16_t(m_CallbackTable.size());
}

const PlayableCallbackMethods* DirectorManager::GetCallbackMethods(int16_t index) const
{
    // A node made before the last clear may still carry an index of the old table.
    if (index < 1 || size_t(index) > m_CallbackTable.size())
        return nullptr;
    return &m_CallbackTable[size_t(index) - 1];
}

void DirectorManager::QueuePlayableCreated(Playable* node)
{
    m_CreatedQueue.Push(node);
}

void DirectorManager::QueuePlayableDestroy(Playable* node)
{
    m_DestroyQueue.Push(node);
}

void DirectorManager::ProcessPlayableQueues()
{
    // Last queued first.
    for (void* created : m_CreatedQueue.TakeAll())
        m_LivePlayables.push_back(static_cast<Playable*>(created));
    std::unordered_set<void*> done;
    for (void* destroyed : m_DestroyQueue.TakeAll())
        if (done.insert(destroyed).second)
            DestroyPlayable(static_cast<Playable*>(destroyed));
}

void DirectorManager::DestroyPlayable(Playable* node)
{
    auto live = std::find(m_LivePlayables.begin(), m_LivePlayables.end(), node);
    if (live != m_LivePlayables.end())
    {
        *live = m_LivePlayables.back();
        m_LivePlayables.pop_back();
    }
    // A graph that survives its root keeps its other bindings and stops
    // visiting the freed node.
    for (std::vector<DirectorGraph*>* list : {&m_FrameTimeGraphs, &m_FixedTimeGraphs})
    {
        const std::vector<DirectorGraph*> graphs = *list;
        for (DirectorGraph* graph : graphs)
        {
            if (std::find(graph->m_Roots.begin(), graph->m_Roots.end(), node) == graph->m_Roots.end())
                continue;
            UnregisterGraph(*graph);
            graph->DropBindingsOfRoot(node);
            RegisterGraph(*graph);
        }
    }
    node->DisconnectFromNeighbours();
    node->ReleaseGCHandle();
    KOVEX_DELETE(node, MemLabel::Director);
}

void DirectorGraph::DropBindingsOfRoot(const Playable* node)
{
    for (size_t i = m_Roots.size(); i-- > 0;)
    {
        if (m_Roots[i] != node)
            continue;
        m_Roots.erase(m_Roots.begin() + std::ptrdiff_t(i));
        m_Players.erase(m_Players.begin() + std::ptrdiff_t(i));
        m_Hashes.erase(m_Hashes.begin() + std::ptrdiff_t(i));
        m_OutputPorts.erase(m_OutputPorts.begin() + std::ptrdiff_t(i));
    }
}

void DirectorManager::ClearPlayables()
{
    m_CallbackClasses.clear();
    m_CallbackTable.clear();
    // Nodes created since the last stage point are live as well: they would
    // otherwise outlive the table their index points into.
    for (void* created : m_CreatedQueue.TakeAll())
        m_LivePlayables.push_back(static_cast<Playable*>(created));
    const std::vector<Playable*> live = m_LivePlayables;
    for (Playable* node : live)
        Playable::Release(node);
    ProcessPlayableQueues();
}
