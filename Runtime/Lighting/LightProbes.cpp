#include "Runtime/Lighting/LightProbes.h"

template <class TransferFunction>
void LightProbes::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    // The probe data holds no references.
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        LightProbeData::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(LightProbes)

// Other files transfer the asset directly (its type tree among them): every
// kind is instantiated here, or an optimised build leaves no symbol to link.
INSTANTIATE_OBJECT_TRANSFER(LightProbes)
