// What the kit's opaque handles hold. Internal to the kit.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/substance/Generators.h"
#include "platform/substance/PackageFormat.h"
#include "platform/substance/SubstanceKit.h"

struct SubstanceLinkerContext {
    SubstanceLinkerUIDCollisionCallback collision = nullptr;
};

struct SubstanceLinkerHandle {
    SubstanceLinkerContext* context = nullptr;
    // Every pushed package, renamed where its UIDs collided, one after the
    // other; its re-formatted outputs are the selected created ones.
    substancekit::PackageGraph merged;
    bool anyPushed = false;
    std::set<uint32_t> inputUIDs, outputUIDs;
    uint32_t nextUID = 1;
    std::vector<substancekit::FormattedOutput> created;
    std::vector<uint32_t> selected;
    std::vector<uint8_t> blob;
};

struct SubstanceContext {
    SubstanceOutputCallback callback = nullptr;
    void* userData = nullptr;
    SubstanceInputImageCallback inputImage = nullptr;
};

struct SubstanceHandle {
    struct Rendered {
        uint32_t uid = 0;
        SubstanceRenderedTexture texture;
        std::vector<uint8_t> pixels;
    };
    struct KeptNode {
        substancekit::NodeImage image;
        uint64_t lastUse = 0;
        // Uses still to come in the current render: a pinned result is
        // never dropped, an unpinned one whenever room is needed.
        int pins = 0;
    };

    SubstanceContext* context = nullptr;
    substancekit::PackageGraph graph;
    std::vector<uint32_t> visibleInputs;          // graph input of each input index
    std::vector<std::array<uint32_t, 4>> values;  // per graph input
    // The description each image input was last set to, by graph input.
    std::map<uint32_t, std::array<uint8_t, kSubstanceImageDescriptionSize>> imageDescriptions;
    // The pictures asked for in the current render, by graph input and size.
    std::map<std::array<uint32_t, 3>, substancekit::NodeImage> fetchedImages;
    std::map<uint32_t, size_t> formattedByUID, outputByUID;
    std::vector<uint32_t> pending;
    std::vector<Rendered> rendered;
    // Node results by the hash of everything they were made from.
    std::map<uint64_t, KeptNode> kept;
    // What the handle holds, all within the budget: node results, the
    // pictures of the current render and rendered outputs not yet
    // delivered.
    size_t keptBytes = 0;
    size_t fetchedBytes = 0;
    size_t renderedBytes = 0;
    uint64_t useClock = 0;
    uint64_t budget = uint64_t(64) << 20;
    int coresAllowed = kSubstanceHardwareCoreCount;  // until a record says
    SubstanceHandleStats stats;
};

namespace substancekit {
// Renders the pending outputs of a handle into its rendered list and
// trims the kept node results to the budget; a render that cannot be done
// within the budget renders nothing and answers kSubstanceErrorOutOfMemory.
int RenderPending(SubstanceHandle& handle);
void TrimKeptNodes(SubstanceHandle& handle);
}
