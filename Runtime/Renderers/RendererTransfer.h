// The stored renderer settings every concrete renderer writes first.
// Included by the files that instantiate the renderers' transfers.
#pragma once

#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Shaders/Materials/Material.h"

// The lightmap fields' stored flags: internal and not animated.
constexpr int kRendererMetaLightmap = 0x800001;

// The order of the calls is the order of the stored fields, and concrete renderers append their
// own after it, so moving a line changes the layout of a sequential stream. Members whose stored
// type differs go through a local, which is copied back when reading.
template <class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Kovex::Component::Transfer(transfer);
    // Stored as a bool, held as a byte.
    bool enabled = m_Enabled != 0;
    transfer.Transfer(enabled, "m_Enabled", kMetaInternalNode);
    if constexpr (TransferFunction::kIsReading)
        m_Enabled = enabled ? 1 : 0;
    // One-byte bools leave the stream off its boundary; the padding has to sit at the same place
    // for reading and writing.
    transfer.Align();
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    bool receive = m_ReceiveShadows != 0;
    transfer.Transfer(receive, "m_ReceiveShadows");
    if constexpr (TransferFunction::kIsReading)
        m_ReceiveShadows = receive ? 1 : 0;
    transfer.Align();
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", kRendererMetaLightmap);
    transfer.Transfer(m_DynamicLightmapIndex, "m_LightmapIndexDynamic", kRendererMetaLightmap);
    transfer.Transfer(m_LightmapST, "m_LightmapTilingOffset", kRendererMetaLightmap);
    transfer.Transfer(m_DynamicLightmapST, "m_LightmapTilingOffsetDynamic", kRendererMetaLightmap);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", kMetaInternalNode);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", kMetaInternalNode);
    // Just the value 1 survives storage as true. A usage of 2 is written as false and reads back
    // as 0.
    bool useProbes = m_LightProbeUsage == 1;
    transfer.Transfer(useProbes, "m_UseLightProbes");
    if constexpr (TransferFunction::kIsReading)
        m_LightProbeUsage = useProbes ? 1 : 0;
    transfer.Align();
    transfer.Transfer(m_ReflectionProbeUsage, "m_ReflectionProbeUsage");
    PPtr<Transform> anchor;
    anchor.SetInstanceID(m_ProbeAnchor);
    transfer.Transfer(anchor, "m_ProbeAnchor");
    // The member holds a bare instance ID, while the stream wants an object reference. The ID is
    // copied back without asking for the direction, since writing leaves the same ID in the local.
    m_ProbeAnchor = anchor.GetInstanceID();
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kMetaInternalNode);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kMetaInternalNode);
    transfer.Align();
}
