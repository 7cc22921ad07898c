// Linking on the processing thread: every snapshot waiting for a link has
// its package pushed to one kit linker, one re-formatted output made per
// texture, its outputs selected, and the whole linked into one blob with
// one kit handle that all of them share. A failure marks only the snapshot
// that caused it (or all ready ones when the step is shared).
#include <cstdio>
#include <cstring>

#include "Runtime/Substance/SubstanceArchive.h"
#include "Runtime/Substance/SubstanceLinkedData.h"
#include "Runtime/Substance/SubstanceProcessing.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/Core/Log/Log.h"
#include "platform/substance/SubstanceKit.h"

namespace
{
// The snapshot the collision callback renames UIDs in; set only by
// PackSubstances, on the processing thread.
ProceduralMaterialData* g_CollisionSnapshot = nullptr;

constexpr uint32_t kEngineID = 27;

// These two inputs are set as constants in the linker when the output size is fixed, so the linked
// handle may not offer them any more; BindInputs accepts their absence for that reason.
bool IsFixedInput(const ProceduralMaterialData& snapshot, const SubstanceInput& input)
{
    return snapshot.HasFlag(kProceduralFixedOutputSize) && (input.name == "$outputsize" || input.name == "$randomseed");
}

void Fail(ProceduralMaterialData& snapshot, const char* message, uint32_t code = 0)
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->ReportError(message, snapshot.instanceID, code);
    snapshot.m_Flags |= kProceduralFailed;
}

void FailAll(const std::vector<ProceduralMaterialData*>& snapshots, const char* message)
{
    if (!snapshots.empty())
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->ReportError(message, snapshots.front()->instanceID, 0);
    for (ProceduralMaterialData* snapshot : snapshots)
        snapshot->m_Flags |= kProceduralFailed;
}

// Builds the four channel entries of a re-formatted output. Each entry names a source UID, a
// channel in it and a pair of levels: 0 and 1 pass the channel through, 1 and 0 invert it. Usage
// mode 3 fills the first three channels from inverted channel 1 and the fourth from channel 0 as
// it is; mode 4 inverts only channel 1.
SubstanceOutputFormatDesc DescribeOutput(const SubstanceOutputInfo& output)
{
    SubstanceOutputFormatDesc description;
    const uint32_t uid = output.CurrentUID();
    SubstanceChannelEntry* e = description.entries;
    if (output.usageMode == 3)
    {
        e[0] = e[1] = e[2] = {uid, 1, 1.0f, 0.0f};
        e[3] = {uid, 0, 0.0f, 1.0f};
        description.levelsUsed = 1;
    }
    else if (output.usageMode == 4)
    {
        e[0] = {uid, 0, 0.0f, 1.0f};
        e[1] = {uid, 1, 1.0f, 0.0f};
        e[2] = {uid, 2, 0.0f, 1.0f};
        e[3] = {uid, 3, 0.0f, 1.0f};
        description.levelsUsed = 1;
    }
    else
    {
        // The alpha comes from another output only when one is chosen and its UID is known;
        // otherwise the output's own is used. A grayscale source is read from channel 0, others
        // from channel 3.
        const uint32_t alpha =
            output.alphaSource != 0 && output.AlphaCurrentUID() != 0 ? output.AlphaCurrentUID() : uid;
        e[0] = {uid, 0, 0, 1};
        e[1] = {uid, 1, 0, 1};
        e[2] = {uid, 2, 0, 1};
        e[3] = {alpha, output.alphaIsGrayscale ? 0u : 3u, 0, 1};
        if (output.alphaIsInverted)
        {
            description.levelsUsed = 1;
            for (int c = 0; c < 3; ++c)
            {
                e[c].first = 0.0f;
                e[c].second = 1.0f;
            }
            e[3].first = 1.0f;
            e[3].second = 0.0f;
        }
    }
    if (output.textureFormat == 5) // ARGB32: alpha first in memory
    {
        // Rotates the entries from R, G, B, A to A, R, G, B. The moves run from the last entry
        // down, so that none is overwritten before it has been copied.
        const SubstanceChannelEntry alpha = e[3];
        e[3] = e[2];
        e[2] = e[1];
        e[1] = e[0];
        e[0] = alpha;
    }
    return description;
}

// Step 2: the identifiers of the inputs, learnt from a handle on the
// package linked alone.
bool LearnInputIdentifiers(ProceduralMaterialData& snapshot, SubstancePackageData& package)
{
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    const void* blob = nullptr;
    size_t size = 0;
    bool linked = substanceLinkerContextInit(&context, kSubstanceLinkerAPIVersion, kEngineID) == kSubstanceOK &&
                  substanceLinkerHandleInit(&linker, context) == kSubstanceOK &&
                  substanceLinkerHandlePushAssemblyMemory(linker, package.GetAssemblyBytes(),
                                                          package.GetAssemblySize()) == kSubstanceOK &&
                  substanceLinkerHandleLink(linker, &blob, &size) == kSubstanceOK;
    if (!linked)
        Fail(snapshot, "Failed to initialize substance linker");
    else
    {
        SubstanceHandle* handle = nullptr;
        SubstanceSystem* system = GetSubstanceSystem();
        if (system != nullptr &&
            substanceHandleInit(&handle, system->GetRenderContext(), blob, size, nullptr) == kSubstanceOK)
        {
            // The index here still refers to the package linked alone; BindInputs later replaces
            // it with the index in the shared handle. An input whose description the kit refuses
            // keeps its identifier.
            for (SubstanceInput& input : snapshot.m_Inputs)
            {
                SubstanceInputDesc description;
                if (substanceHandleGetInputDesc(handle, input.internalIndex, &description) == kSubstanceOK)
                    input.internalIdentifier = description.uid;
            }
            substanceHandleRelease(handle);
        }
    }
    if (linker != nullptr)
        substanceLinkerHandleRelease(linker);
    if (context != nullptr)
        substanceLinkerContextRelease(context);
    return linked;
}

// Steps 1 to 6 for one snapshot; true when it is ready.
bool PrepareSnapshot(ProceduralMaterialData& snapshot, SubstanceLinkerHandle* linker)
{
    // Set before the push, because the collision callback needs to know whose UIDs to rename. The
    // UIDs of outputs, inputs and alpha sources are likewise reset to the package's before the
    // push; a later reset would undo the renames.
    g_CollisionSnapshot = &snapshot;
    for (SubstanceOutputInfo& output : snapshot.outputs)
        output.SetCurrentUID(output.PackageUID());
    SubstancePackageData* package = snapshot.GetPackageData();
    if (package == nullptr)
    {
        Fail(snapshot, "Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)");
        return false;
    }
    if (!snapshot.m_Inputs.empty() && snapshot.m_Inputs.front().internalIdentifier == 0 &&
        !LearnInputIdentifiers(snapshot, *package))
        return false;
    for (SubstanceInput& input : snapshot.m_Inputs)
        input.currentUID = input.internalIdentifier;
    for (SubstanceOutputInfo& output : snapshot.outputs)
        output.SetAlphaCurrentUID(output.AlphaPackageUID());

    // A package is pushed once for materials with different prototype names, and again for a
    // repeated name. With materials named Wood, Stone and Wood from one package, the first pushes,
    // the second uses that push and the third pushes again, where the collision callback can give
    // its snapshot UIDs of its own.
    const bool pushAgain = package->pushedPrototypes.count(snapshot.m_PrototypeName) != 0;
    if (!package->pushed || pushAgain)
    {
        if (substanceLinkerHandlePushAssemblyMemory(linker, package->GetAssemblyBytes(), package->GetAssemblySize()) !=
            kSubstanceOK)
        {
            Fail(snapshot, "Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)");
            return false;
        }
    }
    package->pushed = true;
    package->pushedPrototypes.insert(snapshot.m_PrototypeName);

    const int code = ShuffleOutputs(linker, snapshot.outputs, snapshot.m_Inputs);
    if (code != 0)
    {
        char message[128];
        std::snprintf(message, sizeof message, "Failed to pack substance (ShuffleOutputs, %d)", code);
        Fail(snapshot, message, uint32_t(code));
        return false;
    }
    if (snapshot.HasFlag(kProceduralFixedOutputSize))
        for (const SubstanceInput& input : snapshot.m_Inputs)
            if (IsFixedInput(snapshot, input))
            {
                // The fraction is cut off, so 9.0 and 9.7 both give 9. A refused constant ends the
                // loop but does not fail the snapshot.
                const int32_t values[4] = {int32_t(input.value.scalar[0]), int32_t(input.value.scalar[1]),
                                           int32_t(input.value.scalar[2]), int32_t(input.value.scalar[3])};
                if (substanceLinkerHandleSetConstantInput(linker, input.currentUID, values) != kSubstanceOK)
                    break;
            }
    return true;
}

// Step 16 for one ready snapshot: each input's index in the handle.
bool BindInputs(ProceduralMaterialData& snapshot, SubstanceHandle* handle)
{
    // Each current UID is searched for by walking the handle's inputs from 0 until the kit refuses
    // an index. With UIDs 7 and 12 in the handle, an input with current UID 12 gets index 1. A
    // missing input does not end the outer loop, so the others still get their indices.
    bool bound = true;
    for (SubstanceInput& input : snapshot.m_Inputs)
    {
        input.internalIndex = UINT32_MAX;
        SubstanceInputDesc description;
        for (uint32_t n = 0; substanceHandleGetInputDesc(handle, n, &description) == kSubstanceOK; ++n)
            if (description.uid == input.currentUID)
            {
                input.internalIndex = n;
                break;
            }
        if (input.internalIndex == UINT32_MAX && !IsFixedInput(snapshot, input))
            bound = false;
    }
    return bound;
}

void ClearPushState(const std::vector<ProceduralMaterialData*>& snapshots)
{
    // Takes every snapshot of the run, not just the ready ones, since one that failed later may
    // have pushed its package. A flag left set would make the next run's new linker go without a
    // package it had not received.
    for (ProceduralMaterialData* snapshot : snapshots)
        if (SubstancePackageData* package = snapshot->GetPackageData())
        {
            package->pushed = false;
            package->pushedPrototypes.clear();
        }
}
}

int GetSubstancePixelFormatCode(int textureFormat)
{
    // Formats not listed give 0, ARGB32 (5) among them; its byte order is handled by
    // DescribeOutput instead.
    switch (textureFormat)
    {
    case 10:
        return 1;
    case 12:
        return 17;
    case 32:
    case 33:
        return 7;
    case 34:
        return 11;
    default:
        return 0;
    }
}

void OnLinkerUIDCollision(void*, int kind, uint32_t previousUID, uint32_t newUID)
{
    ProceduralMaterialData* snapshot = g_CollisionSnapshot;
    if (snapshot == nullptr)
        return;
    if (kind == kSubstanceCollisionOutput)
    {
        // Matched on the package UID, which the renames leave alone, and without stopping, since
        // several outputs can share one alpha source.
        for (SubstanceOutputInfo& output : snapshot->outputs)
        {
            if (output.PackageUID() == previousUID)
                output.SetCurrentUID(newUID);
            if (output.AlphaPackageUID() == previousUID)
                output.SetAlphaCurrentUID(newUID);
        }
        return;
    }
    for (SubstanceInput& input : snapshot->m_Inputs)
        if (input.internalIdentifier == previousUID)
        {
            input.currentUID = newUID;
            return;
        }
}

int ShuffleOutputs(SubstanceLinkerHandle* linker, std::vector<SubstanceOutputInfo>& outputs,
                   std::vector<SubstanceInput>& inputs)
{
    for (SubstanceOutputInfo& output : outputs)
    {
        output.selectedUID = output.CurrentUID();
        const SubstanceOutputFormatDesc description = DescribeOutput(output);
        uint32_t uid = 0;
        const int code = substanceLinkerHandleCreateOutput(
            linker, &uid, GetSubstancePixelFormatCode(output.textureFormat), output.mipmaps, 2, &description);
        if (code != 0)
            return code;
        output.SetCurrentUID(uid);
        // An input that alters the alpha's source also alters this texture. If output 20 takes its
        // alpha from output 10, an input listing 10 gets 20 as well.
        if (output.alphaSource != 0)
            for (SubstanceInput& input : inputs)
                if (input.alteredTexturesUID.count(output.AlphaPackageUID()) != 0)
                    input.alteredTexturesUID.insert(output.PackageUID());
    }
    return 0;
}

// Prepares the snapshots one by one, then selects, links and binds them as a group. Everything up
// to the link works on one linker, released by finish; the resulting record and handle are shared
// by the snapshots that bind. The caller learns of failures through kProceduralFailed on the
// snapshots, as nothing is returned.
void PackSubstances(const std::vector<ProceduralMaterialData*>& snapshots)
{
    if (snapshots.empty())
        return;
    SubstanceSystem* system = GetSubstanceSystem();
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    if (substanceLinkerContextInit(&context, kSubstanceLinkerAPIVersion, kEngineID) != kSubstanceOK ||
        substanceLinkerContextSetCallback(context, kSubstanceLinkerCallbackUIDCollision,
                                          reinterpret_cast<void*>(&OnLinkerUIDCollision)) != kSubstanceOK ||
        substanceLinkerHandleInit(&linker, context) != kSubstanceOK)
    {
        FailAll(snapshots, "Failed to initialize substance linker");
        if (context != nullptr)
            substanceLinkerContextRelease(context);
        return;
    }
    std::vector<ProceduralMaterialData*> ready;
    for (ProceduralMaterialData* snapshot : snapshots)
    {
        if (snapshot->HasFlag(kProceduralFailed) || snapshot->m_LoadingBehavior == kProceduralBakeAndDiscard)
            continue;
        if (PrepareSnapshot(*snapshot, linker))
            ready.push_back(snapshot);
    }
    // Cleared so that the shared steps below cannot rename UIDs in the last prepared snapshot.
    g_CollisionSnapshot = nullptr;

    // Every return between here and the handle creation goes through this, which releases the
    // linker and resets the packages for the next run.
    auto finish = [&]
    {
        ClearPushState(snapshots);
        substanceLinkerHandleRelease(linker);
        substanceLinkerContextRelease(context);
    };
    if (ready.empty())
        return finish();
    if (substanceLinkerHandleSelectOutputs(linker, 2, 0) != kSubstanceOK)
    {
        FailAll(ready, "Failed to pack substances (substanceLinkerHandleSelectOutputs)");
        return finish();
    }
    // Selected by the re-formatted output's UID rather than the source one:
    // our kit selects the outputs that create-output made, which links the
    // same textures.
    for (size_t i = ready.size(); i-- > 0;)
        for (const SubstanceOutputInfo& output : ready[i]->outputs)
        {
            const int code = substanceLinkerHandleSelectOutputs(linker, 1, output.CurrentUID());
            if (code != 0)
            {
                char message[128];
                std::snprintf(message, sizeof message, "Failed to pack substance (Substance_Linker_Select_Select, %d)",
                              code);
                Fail(*ready[i], message, uint32_t(code));
                // Going backwards keeps the indices still to be visited valid after the erase, and
                // the break leaves the loop over a snapshot that is no longer in the list.
                ready.erase(ready.begin() + long(i));
                break;
            }
        }
    if (ready.empty())
        return finish();

    SubstanceLinkedData* linked = SubstanceLinkedData::Create();
    if (linked == nullptr)
    {
        FailAll(ready, "Could not allocate memory for Substance data (PackSubstances)");
        return finish();
    }
    ProceduralMaterialData& only = *ready.front();
    SubstancePackageData* onlyPackage = only.GetPackageData();
    // Only a lone instance uses the package's store: its blob holds one material, while a blob
    // linked for several would not fit a lookup by one prototype name.
    const bool instance = ready.size() == 1 && only.HasFlag(kProceduralInstance);
    // A stored blob saves the link itself. The snapshot was still prepared above, since binding
    // needs its current UIDs.
    const bool reuseStored = instance && onlyPackage->HasLinkedData(only.m_PrototypeName);
    const void* blob = nullptr;
    size_t size = 0;
    if (!reuseStored && substanceLinkerHandleLink(linker, &blob, &size) != kSubstanceOK)
    {
        FailAll(ready, "Failed to pack substances (substanceLinkerHandleLink)");
        linked->Release();
        return finish();
    }
    if (instance && (reuseStored || onlyPackage->SaveLinkedData(only.m_PrototypeName, blob, size)))
    {
        // Points at the package's copy rather than the linker's blob, and notOwned keeps Release
        // from freeing it.
        linked->blob = onlyPackage->GetLinkedData(only.m_PrototypeName);
        linked->notOwned = true;
        if (reuseStored)
            size = 0;
    }
    else
    {
        if (instance)
        {
            char message[256];
            std::snprintf(message, sizeof message, "Failed to save SBSBIN data for material %s",
                          only.m_PrototypeName.c_str());
            WarningString(message);
        }
        if (!linked->StoreLinkedData(blob, size))
        {
            FailAll(ready, "Could not allocate memory for Substance linked data");
            linked->Release();
            return finish();
        }
    }
    // The linker can go now: the blob in use is a copy held by the package or the record.
    finish();

    if (system == nullptr ||
        substanceHandleInit(&linked->handle, system->GetRenderContext(), linked->blob, size, nullptr) != kSubstanceOK)
    {
        FailAll(ready, "Failed to pack substances (substanceHandleInit)");
        // Null keeps Release from handing on a handle that was not made.
        linked->handle = nullptr;
        linked->Release();
        return;
    }
    for (ProceduralMaterialData* snapshot : ready)
    {
        if (!BindInputs(*snapshot, linked->handle))
        {
            Fail(*snapshot, "Failed to pack substances (SubstanceInputDesc)");
            continue;
        }
        // An instance's blob is the package's only when it was stored there
        // (above); a copy stays owned, or it would never be freed.
        linked->userCount.fetch_add(1);
        snapshot->m_Flags |= kProceduralHoldsUser;
        snapshot->SetLinkedData(linked);
    }
    // Gives up the reference from Create. If no snapshot was bound it is the last one, and the
    // handle and any owned blob go with it.
    linked->Release();
}
