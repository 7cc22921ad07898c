// The light-probe set a scene's lightmap settings name ("m_LightProbes"): an
// asset of its own holding the probe data (cells, hull rays, realtime probe
// sets, positions and baked harmonics, stored in that order after the name).
#pragma once

#include "Runtime/Lighting/LightProbeData.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectSerialize.h"

class LightProbes final : public NamedObject, public LightProbeData
{
public:
    static constexpr int kClassID = kClassLightProbes;
    explicit LightProbes(MemLabel label) : NamedObject(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "LightProbes"; }
    static const char* GetTypeString() { return "LightProbes"; }

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
