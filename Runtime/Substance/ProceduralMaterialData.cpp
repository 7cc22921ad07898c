/*
 * Manages the shared references behind a material's data block, so copies can outlive the
 * material's own use of the objects. Copying duplicates the raw pointers and then takes one
 * reference for each; destroying or overwriting a record gives them back. Snapshot builds such a
 * copy on the heap and Free ends it. The pointers and the texture input map must change together
 * with their reference counts.
 */
#include "Runtime/Substance/ProceduralMaterialData.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/SubstanceArchive.h"
#include "Runtime/Substance/SubstanceLinkedData.h"

// The member list copies bare pointers, which this record does not own until TakeReferences has
// counted them.
ProceduralMaterialData::ProceduralMaterialData(const ProceduralMaterialData& source)
    : instanceID(source.instanceID), m_PrototypeName(source.m_PrototypeName), m_Flags(source.m_Flags),
      m_Inputs(source.m_Inputs), inputImages(source.inputImages), outputs(source.outputs),
      textureInputs(source.textureInputs), m_Hash(source.m_Hash), m_LoadingBehavior(source.m_LoadingBehavior),
      linkedData(source.linkedData), packageData(source.packageData)
{
    TakeReferences();
}

ProceduralMaterialData& ProceduralMaterialData::operator=(const ProceduralMaterialData& source)
{
    // Without this test, ReleaseReferences would clear the very fields being assigned from.
    if (this == &source)
        return *this;
    // The local copy keeps its own references while the old ones are released, and drops them on
    // leaving scope, after this record has taken its own.
    ProceduralMaterialData copy(source);
    ReleaseReferences();
    instanceID = copy.instanceID;
    m_PrototypeName = copy.m_PrototypeName;
    m_Flags = copy.m_Flags;
    m_Inputs = copy.m_Inputs;
    inputImages = copy.inputImages;
    outputs = copy.outputs;
    textureInputs = copy.textureInputs;
    m_Hash = copy.m_Hash;
    m_LoadingBehavior = copy.m_LoadingBehavior;
    linkedData = copy.linkedData;
    packageData = copy.packageData;
    TakeReferences();
    return *this;
}

ProceduralMaterialData::~ProceduralMaterialData()
{
    ReleaseReferences();
}

void ProceduralMaterialData::TakeReferences()
{
    if (linkedData != nullptr)
        linkedData->AddRef();
    if (packageData != nullptr)
        packageData->AddRef();
    // Counted per entry: an object stored under two keys gets two references here and loses two in
    // ReleaseReferences. Null entries are allowed.
    for (auto& entry : textureInputs)
        if (entry.second != nullptr)
            entry.second->AddRef();
}

void ProceduralMaterialData::ReleaseReferences()
{
    if (linkedData != nullptr)
        linkedData->Release();
    if (packageData != nullptr)
        packageData->Release(MemLabel::Substance);
    for (auto& entry : textureInputs)
        if (entry.second != nullptr)
            entry.second->Release(MemLabel::Substance);
    // Clearing the fields makes a second call harmless and keeps released objects from being
    // reached.
    linkedData = nullptr;
    packageData = nullptr;
    textureInputs.clear();
}

void ProceduralMaterialData::SetLinkedData(SubstanceLinkedData* linked)
{
    // Taken before the old reference is released: setting the object already held goes from 1 to 2
    // to 1, never through 0.
    if (linked != nullptr)
        linked->AddRef();
    if (linkedData != nullptr)
        linkedData->Release();
    linkedData = linked;
}

void ProceduralMaterialData::SetPackageData(SubstancePackageData* package)
{
    if (package != nullptr)
        package->AddRef();
    if (packageData != nullptr)
        packageData->Release(MemLabel::Substance);
    packageData = package;
}

ProceduralMaterialData* ProceduralMaterialData::Snapshot(const ProceduralMaterial& material)
{
    ProceduralMaterialData* snapshot = KOVEX_NEW(ProceduralMaterialData, MemLabel::Substance)(material.GetData());
    // Resolved into the snapshot only; the material's own output records are left as they were.
    for (SubstanceOutputInfo& output : snapshot->outputs)
        output.hasData = InstanceIDToObject(output.textureInstanceID) != nullptr;
    return snapshot;
}

// Deleting runs the destructor, which returns the snapshot's references. Null is accepted.
void ProceduralMaterialData::Free(ProceduralMaterialData* snapshot)
{
    if (snapshot != nullptr)
        KOVEX_DELETE(snapshot, MemLabel::Substance);
}
