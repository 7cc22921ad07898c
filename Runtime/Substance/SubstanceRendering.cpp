// Rendering on the processing thread: a material's outputs are first looked
// for in the output cache; the rest are rendered by pushing its changed
// inputs (values, then hints) and its wanted outputs to its kit handle,
// starting the computation and waiting for the outputs, which the kit
// delivers into the system's current-output map. Rendered outputs go to
// the cache.
#include <cstring>

#include "Runtime/Substance/SubstanceLinkedData.h"
#include "Runtime/Substance/SubstanceOutputCache.h"
#include "Runtime/Substance/SubstanceProcessing.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "platform/substance/SubstanceKit.h"

namespace
{
// With a fixed output size, these two inputs are left out of both passes, so their values are not
// pushed and their flags are not cleared.
bool IsSkippedInput(const ProceduralMaterialData& snapshot, const SubstanceInput& input)
{
    return snapshot.HasFlag(kProceduralFixedOutputSize) && (input.name == "$outputsize" || input.name == "$randomseed");
}

// Queues the message through the system, which prints it on the main thread; without a system it
// is dropped.
void Report(const ProceduralMaterialData& snapshot, const char* message, uint32_t code)
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->ReportError(message, snapshot.instanceID, code);
}
}

// Pass 0 pushes values and collects in altered the outputs they affect. Pass 1 pushes hints and
// clears the change flags. The flags have to survive pass 0, because pass 1 uses them to find the
// same inputs again.
void ApplySubstanceInputs(ProceduralMaterialData& snapshot, bool& changed, int pass, std::set<uint32_t>& altered)
{
    SubstanceHandle* handle = snapshot.GetLinkedData()->handle;
    size_t imageIndex = 0;
    for (SubstanceInput& input : snapshot.m_Inputs)
    {
        if (IsSkippedInput(snapshot, input))
            continue;
        const bool isImage = input.internalType == kSubstanceInternalTypeImage;
        if (pass == 1)
        {
            // An input that carries just the cleared-on-read flag is hinted and sets changed,
            // although pass 0 pushes its value only if it is an image.
            if ((input.flags & (kSubstanceInputChanged | kSubstanceInputClearedOnRead)) != 0)
            {
                if ((input.flags & kSubstanceInputNeverHint) == 0)
                {
                    const int code = substanceHandleSetInput(handle, kSubstanceInputHint, input.internalIndex,
                                                             input.internalType, nullptr, nullptr);
                    if (code != 0)
                        Report(snapshot, "Failed to apply substance input as hint", uint32_t(code));
                }
                changed = true;
                input.flags &= ~uint32_t(kSubstanceInputChanged);
            }
            if ((input.flags & kSubstanceInputDirty) != 0)
            {
                changed = true;
                input.flags &= ~uint32_t(kSubstanceInputDirty);
            }
            if (isImage)
                ++imageIndex;
            continue;
        }
        // Image inputs go on even when unchanged, so their pixels are pushed, and the outputs they
        // affect are marked, on every pass 0.
        const bool pendingChange = (input.flags & (kSubstanceInputChanged | kSubstanceInputDirty)) != 0;
        if (!pendingChange && !isImage)
            continue;
        int code = 0;
        const int type = input.internalType;
        if (type >= 0 && type <= 3)
            code = substanceHandleSetInput(handle, 0, input.internalIndex, type, input.value.scalar, nullptr);
        else if (type == 4 || (type >= 8 && type <= 10))
        {
            // These types are handed over as 32-bit integers, so the scalars are converted into a
            // temporary array first.
            const int32_t values[4] = {int32_t(input.value.scalar[0]), int32_t(input.value.scalar[1]),
                                       int32_t(input.value.scalar[2]), int32_t(input.value.scalar[3])};
            code = substanceHandleSetInput(handle, 0, input.internalIndex, type, values, nullptr);
        }
        else if (isImage)
        {
            if (imageIndex < snapshot.inputImages.size())
                code = substanceHandleSetInput(handle, 0, input.internalIndex, type,
                                               snapshot.inputImages[imageIndex].description, nullptr);
            else
                Report(snapshot, "Failed to apply substance input image", 0);
            // Images are matched to inputImages by their order among the inputs, so the index
            // advances even when an image was missing.
            ++imageIndex;
        }
        else
            Report(snapshot, "Unsupported substance input type", 0);
        if (code != 0)
            Report(snapshot, "Failed to apply substance input", 0);
        altered.insert(input.alteredTexturesUID.begin(), input.alteredTexturesUID.end());
    }
}

// Chooses the outputs to render: those that have a texture, are affected by an input and did not
// come from the cache. Pass 0 asks the kit to render them, pass 1 gives the same list as a hint.
void SelectSubstanceOutputs(ProceduralMaterialData& snapshot, bool& changed, int pass, std::set<uint32_t>& altered,
                            const std::set<uint32_t>& cached)
{
    SubstanceSystem* system = GetSubstanceSystem();
    // An output that has no data yet is wanted even if no input changed.
    if (pass == 0)
        for (const SubstanceOutputInfo& output : snapshot.outputs)
            if (output.textureInstanceID != 0 && !output.hasData)
            {
                altered.insert(output.PackageUID());
                changed = true;
            }
    std::map<uint32_t, SubstanceOutputInfo>& descriptions = system->GetOutputDescriptions();
    // Rebuilt on each pass. DeliverOutput looks up finished textures here and drops those it
    // cannot find, so the map must hold exactly the outputs pushed.
    descriptions.clear();
    std::vector<uint32_t> list;
    for (const SubstanceOutputInfo& output : snapshot.outputs)
        if (output.textureInstanceID != 0 && altered.count(output.PackageUID()) != 0 &&
            cached.count(output.PackageUID()) == 0)
        {
            // Selection goes by package UID, but the kit is addressed by the current UID, so both
            // the map key and the list use the latter.
            descriptions[output.CurrentUID()] = output;
            list.push_back(output.CurrentUID());
        }
    // Clearing altered in pass 0 makes the list of pass 1 empty too, which resets changed again
    // even if pass 1 found changed inputs.
    if (list.empty())
    {
        altered.clear();
        changed = false;
        return;
    }
    const int code = substanceHandlePushOutputs(snapshot.GetLinkedData()->handle,
                                                pass == 0 ? kSubstanceOutputsRender : kSubstanceOutputsHint,
                                                list.data(), uint32_t(list.size()), 0);
    if (code != 0)
        Report(snapshot, "Failed to apply substance texture outputs", uint32_t(code));
}

// The outputs argument is the system's own current-output map, which fills through cache merges
// and kit deliveries while this function runs. The result tells Generate whether to forward that
// map to the main thread; false means nothing was started.
bool StartSubstanceComputation(ProceduralMaterialData& snapshot, std::map<int32_t, SubstanceOutputTexture>& outputs)
{
    if (snapshot.HasFlag(kProceduralFailed) || snapshot.GetLinkedData() == nullptr ||
        snapshot.GetLinkedData()->handle == nullptr)
        return true;
    std::set<uint32_t> cached;
    if (ReadOutputsFromCache(snapshot, cached))
    {
        // With everything cached no input is pushed, so the dirty flags that pass 1 would have
        // cleared are cleared here.
        for (SubstanceInput& input : snapshot.m_Inputs)
            input.flags &= ~uint32_t(kSubstanceInputDirty);
        return true;
    }
    SubstanceSystem* system = GetSubstanceSystem();
    SubstanceLinkedData* linked = snapshot.GetLinkedData();
    system->ActivateBudget(linked);

    bool changed = false;
    std::set<uint32_t> altered;
    ApplySubstanceInputs(snapshot, changed, 0, altered);
    // A readable material gets all its outputs selected, apart from cached ones, and is started
    // even if nothing changed.
    const bool readable = snapshot.HasFlag(kProceduralReadable);
    if (readable)
        for (const SubstanceOutputInfo& output : snapshot.outputs)
            altered.insert(output.PackageUID());
    // The order matters: values first, then the outputs they affect, then hints for both.
    // Selection reads the altered set filled by the value pass.
    SelectSubstanceOutputs(snapshot, changed, 0, altered, cached);
    ApplySubstanceInputs(snapshot, changed, 1, altered);
    SelectSubstanceOutputs(snapshot, changed, 1, altered, cached);

    if (readable || changed)
    {
        const int code = substanceHandleStart(linked->handle, 0);
        if (code != 0)
            system->ReportError("Failed to start substance computation", snapshot.instanceID, uint32_t(code));
        // The cache write below needs the finished textures, so it must come after this wait.
        substanceHandleWaitForCompletion(linked->handle);
        WriteOutputsToCache(snapshot, outputs, cached);
        return true;
    }
    substanceHandleWaitForCompletion(linked->handle);
    return false;
}
