// Linking and rendering on the substance system's processing thread:
// materials' packages linked by the kit into shared blobs and handles, and
// a material's changed inputs and wanted outputs pushed to its handle and
// rendered. Internal to the substance library.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "Runtime/Substance/ProceduralMaterialData.h"

struct SubstanceLinkerHandle;

void PackSubstances(const std::vector<ProceduralMaterialData*>& snapshots);
int ShuffleOutputs(SubstanceLinkerHandle* linker, std::vector<SubstanceOutputInfo>& outputs,
                   std::vector<SubstanceInput>& inputs);
void OnLinkerUIDCollision(void* userData, int kind, uint32_t previousUID, uint32_t newUID);
// The kit's pixel-format code of a texture format.
int GetSubstancePixelFormatCode(int textureFormat);

// True when the material needs no further work or its computation ran.
bool StartSubstanceComputation(ProceduralMaterialData& snapshot, std::map<int32_t, SubstanceOutputTexture>& outputs);
void ApplySubstanceInputs(ProceduralMaterialData& snapshot, bool& changed, int pass, std::set<uint32_t>& altered);
void SelectSubstanceOutputs(ProceduralMaterialData& snapshot, bool& changed, int pass, std::set<uint32_t>& altered,
                            const std::set<uint32_t>& cached);
