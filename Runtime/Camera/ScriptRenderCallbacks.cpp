#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Scripting/MonoBehaviour.h"

void RenderManager::InvokeScriptRenderCallbacks()
{
    if (m_ScriptRenderCallbacks.empty())
        return;
    // This pass calls the behaviours registered when it starts: each goes
    // back to the manager's list before its call, so one that registers
    // during the pass waits for the next and one that unregisters is
    // unlinked from wherever it is.
    BehaviourList pass;
    pass.splice_back(m_ScriptRenderCallbacks);
    while (!pass.empty())
    {
        BehaviourListNode& node = *pass.head.next;
        m_ScriptRenderCallbacks.push_back(node);
        if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(node.owner))
            behaviour->InvokeRenderObject();
    }
}
