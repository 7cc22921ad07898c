// The part of a procedural material the substance system works on: its
// package and linked data (one reference each per copy), prototype name,
// flags, inputs and outputs, texture inputs, hash and loading behaviour.
// The same record is the snapshot posted to the processing thread: copies
// take their own references and give them back when destroyed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Core/Pools/ThreadSharedObject.h"
#include "Runtime/Substance/SubstanceTypes.h"

class ProceduralMaterial;
class SubstancePackageData;
struct SubstanceLinkedData;

class ProceduralMaterialData
{
public:
    ProceduralMaterialData() = default;
    ProceduralMaterialData(const ProceduralMaterialData& source);
    ProceduralMaterialData& operator=(const ProceduralMaterialData& source);
    ~ProceduralMaterialData();

    // A copy of the material's block in a new record (Substance label),
    // each output's has-data telling whether its texture exists.
    static ProceduralMaterialData* Snapshot(const ProceduralMaterial& material);
    static void Free(ProceduralMaterialData* snapshot);

    // Drops the references held and takes the given ones (either may be null).
    void SetLinkedData(SubstanceLinkedData* linked);
    void SetPackageData(SubstancePackageData* package);
    SubstanceLinkedData* GetLinkedData() const { return linkedData; }
    SubstancePackageData* GetPackageData() const { return packageData; }

    bool HasFlag(uint32_t flag) const { return (m_Flags & flag) != 0; }

    int32_t instanceID = 0;
    std::string m_PrototypeName;
    uint32_t m_Flags = 0;
    std::vector<SubstanceInput> m_Inputs;
    std::vector<SubstanceInputImage> inputImages;
    std::vector<SubstanceOutputInfo> outputs;
    std::map<int32_t, ThreadSharedObject*> textureInputs;
    Hash128 m_Hash;
    int32_t m_LoadingBehavior = kProceduralGenerate;

private:
    void ReleaseReferences();
    void TakeReferences();

    SubstanceLinkedData* linkedData = nullptr;
    SubstancePackageData* packageData = nullptr;
};
