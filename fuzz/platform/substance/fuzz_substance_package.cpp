// Arbitrary bytes as a package of the procedural texture kit, read from an
// offset inside a larger buffer as the engine holds them: pushed to a
// linker, every output re-formatted and selected, linked, and rendered at
// the sizes the bytes ask for; and the same bytes as a linked blob. A
// damaged package must be refused, never crash, read past its bytes or
// allocate out of proportion to it. Sizes are not clamped: the handle's
// memory budget is what keeps a render small (a render it cannot hold is
// refused before its results are made), and a small budget keeps each
// input's work to milliseconds.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/substance/PackageFormat.h"
#include "platform/substance/SubstanceKit.h"

namespace
{
void Ignore(void*, SubstanceHandle*, uint32_t, const SubstanceRenderedTexture&) {}

// A picture for image inputs, from the description's first byte.
bool Picture(void*, SubstanceHandle*, const uint8_t* description, int width, int height, uint8_t* rgba)
{
    for (size_t i = 0; i < size_t(width) * size_t(height) * 4; ++i)
        rgba[i] = uint8_t(i * 7 + description[0]);
    return true;
}

// Node results of up to 32 x 32 texels fit, several at once.
constexpr uint64_t kBudget = 64 * 1024;

void RenderEveryInput(SubstanceHandle* handle, const std::vector<uint32_t>& outputs)
{
    uint8_t record[kSubstanceHardwareRecordSize] = {};
    std::memcpy(record + kSubstanceHardwareBudgetOffset, &kBudget, sizeof kBudget);
    substanceHandleSetHardwareResources(handle, 0, record, nullptr, 0);
    substanceHandlePushOutputs(handle, kSubstanceOutputsRender, outputs.data(), uint32_t(outputs.size()), 0);
    substanceHandleStart(handle, 0);
    substanceHandleWaitForCompletion(handle);
    // The kit's own accounting: it never held more than it was allowed.
    SubstanceHandleStats stats;
    if (substanceHandleGetStats(handle, &stats) == kSubstanceOK && stats.peakHeldBytes > kBudget)
        __builtin_trap();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kOffset = 13;
    std::vector<uint8_t> buffer(kOffset + size + 7, 0xA5);
    std::memcpy(buffer.data() + kOffset, data, size);
    const uint8_t* bytes = buffer.data() + kOffset;

    SubstanceContext* context = nullptr;
    substanceContextInit(&context, &Ignore, nullptr);
    substanceContextSetInputImageCallback(context, &Picture);
    SubstanceHandle* handle = nullptr;
    if (substanceHandleInit(&handle, context, bytes, size, nullptr) == kSubstanceOK)
    {
        substancekit::PackageGraph graph;
        std::string error;
        substancekit::ReadPackage(bytes, size, true, graph, error);
        std::vector<uint32_t> outputs;
        for (const substancekit::FormattedOutput& output : graph.formatted)
            outputs.push_back(output.uid);
        RenderEveryInput(handle, outputs);
        substanceHandleRelease(handle);
    }

    SubstanceLinkerContext* linkerContext = nullptr;
    substanceLinkerContextInit(&linkerContext, kSubstanceLinkerAPIVersion, 27);
    SubstanceLinkerHandle* linker = nullptr;
    substanceLinkerHandleInit(&linker, linkerContext);
    substancekit::PackageGraph package;
    std::string error;
    if (substanceLinkerHandlePushAssemblyMemory(linker, bytes, size) == kSubstanceOK &&
        substancekit::ReadPackage(bytes, size, false, package, error))
    {
        std::vector<uint32_t> created;
        for (const substancekit::PackageOutput& output : package.outputs)
        {
            SubstanceOutputFormatDesc description;
            for (uint32_t c = 0; c < 4; ++c)
                description.entries[c] = {output.uid, c, 0, 1};
            uint32_t uid = 0;
            if (substanceLinkerHandleCreateOutput(linker, &uid, 0, 0, 2, &description) == kSubstanceOK &&
                substanceLinkerHandleSelectOutputs(linker, 1, uid) == kSubstanceOK)
                created.push_back(uid);
        }
        const void* blob = nullptr;
        size_t blobSize = 0;
        if (substanceLinkerHandleLink(linker, &blob, &blobSize) == kSubstanceOK &&
            substanceHandleInit(&handle, context, blob, blobSize, nullptr) == kSubstanceOK)
        {
            RenderEveryInput(handle, created);
            substanceHandleRelease(handle);
        }
    }
    substanceLinkerHandleRelease(linker);
    substanceLinkerContextRelease(linkerContext);
    substanceContextRelease(context);
    return 0;
}
