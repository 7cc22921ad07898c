#include "Runtime/Serialize/Persistent/IDCollectorFunctor.h"

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/TransferFlags.h"

int32_t IDCollectorFunctor::GenerateInstanceID(int32_t instanceID, uint32_t metaFlags)
{
    if ((metaFlags & kMetaStrongReference) == 0)
        return instanceID;
    Object* object = PPtrToObject(instanceID);
    if (object == nullptr)
        return instanceID;
    if (m_Collected->insert(instanceID).second)
    {
        PPtrRemapTransfer transfer(0, false);
        transfer.SetGenerateIDFunctor(this);
        object->VirtualRedirectTransfer(transfer);
    }
    return instanceID;
}
