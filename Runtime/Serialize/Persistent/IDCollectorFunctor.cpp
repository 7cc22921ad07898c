#include "Runtime/Serialize/Persistent/IDCollectorFunctor.h"

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/TransferFlags.h"

int32_t IDCollectorFunctor::GenerateInstanceID(int32_t instanceID, uint32_t metaFlags)
{
    if ((metaFlags & kMetaStrongReference) == 0)
        return instanceID;
    m_Pending.push_back(instanceID);
    // References met while an object is expanded wait their turn here
    // rather than nest: objects read from a file may chain one to the next
    // for as many objects as it holds.
    if (m_Expanding)
        return instanceID;
    m_Expanding = true;
    while (!m_Pending.empty())
    {
        const int32_t id = m_Pending.back();
        m_Pending.pop_back();
        if (m_Collected->count(id) != 0)
            continue;
        Object* object = PPtrToObject(id);
        if (object == nullptr)
            continue;
        m_Collected->insert(id);
        PPtrRemapTransfer transfer(0, false);
        transfer.SetGenerateIDFunctor(this);
        object->VirtualRedirectTransfer(transfer);
    }
    m_Expanding = false;
    return instanceID;
}
