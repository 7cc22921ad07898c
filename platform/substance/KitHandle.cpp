// Kit handles: a linked blob with its input values, the outputs pushed to
// it rendered when started and delivered at completion, and the node
// results it keeps between renders; everything it holds stays within its
// memory budget.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/substance/KitInternal.h"
#include "platform/substance/PvrtcEncoder.h"

using namespace substancekit;

namespace {
uint64_t Mix(uint64_t hash, uint64_t value) {
    hash ^= value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
    return hash * 0xff51afd7ed558ccdull;
}

float ParameterValue(const SubstanceHandle& handle, const NodeParameter& parameter) {
    if (!parameter.fromInput) return parameter.constant;
    const uint32_t word = handle.values[parameter.input][parameter.component];
    if (IsSubstanceInputTypeInteger(handle.graph.inputs[parameter.input].type)) return float(int32_t(word));
    float value;
    std::memcpy(&value, &word, 4);
    return value;
}

// log2 of the size an output renders at: its size input when it has one,
// else the blob's default.
void OutputSize(const SubstanceHandle& handle, const PackageOutput& output, int& width, int& height) {
    int log2Width = handle.graph.log2Width, log2Height = handle.graph.log2Height;
    if (output.sizeInput != kNoSizeInput) {
        log2Width = std::clamp(int(int32_t(handle.values[output.sizeInput][0])), 0, kMaxLog2Size);
        log2Height = std::clamp(int(int32_t(handle.values[output.sizeInput][1])), 0, kMaxLog2Size);
    }
    width = 1 << log2Width;
    height = 1 << log2Height;
}

uint8_t ToByte(float value) { return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

// Box-filtered levels below level 0, appended to the pixels.
int AppendMips(std::vector<uint8_t>& pixels, int width, int height, int wanted) {
    int levels = 1;
    size_t level = 0;
    while ((width > 1 || height > 1) && (wanted == 0 || levels < wanted)) {
        const int w = std::max(width / 2, 1), h = std::max(height / 2, 1);
        const size_t next = pixels.size();
        pixels.resize(next + size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c) {
                    int sum = 0;
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx) {
                            const int sx = std::min(x * 2 + dx, width - 1), sy = std::min(y * 2 + dy, height - 1);
                            sum += pixels[level + (size_t(sy) * width + sx) * 4 + c];
                        }
                    pixels[next + (size_t(y) * w + x) * 4 + c] = uint8_t((sum + 2) / 4);
                }
        level = next;
        width = w;
        height = h;
        ++levels;
    }
    return levels;
}

// The RAW levels AppendMips made, each encoded as PVRTC.
std::vector<uint8_t> ToPvrtc4(const std::vector<uint8_t>& raw, int width, int height, int levels) {
    std::vector<uint8_t> encoded;
    size_t level = 0;
    for (int i = 0; i < levels; ++i) {
        EncodePvrtc4Level(raw.data() + level, width, height, encoded);
        level += size_t(width) * height * 4;
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    return encoded;
}

size_t HeldBytes(const SubstanceHandle& handle) {
    return handle.keptBytes + handle.fetchedBytes + handle.renderedBytes;
}

void NoteHeld(SubstanceHandle& handle) {
    handle.stats.peakHeldBytes = std::max(handle.stats.peakHeldBytes, HeldBytes(handle));
}

size_t ImageBytes(int width, int height) { return size_t(width) * size_t(height) * 4 * sizeof(float); }

// Drops the least recently used unpinned result; false when every kept
// result is still needed.
bool DropOldestUnpinned(SubstanceHandle& handle) {
    auto oldest = handle.kept.end();
    for (auto it = handle.kept.begin(); it != handle.kept.end(); ++it)
        if (it->second.pins == 0 && (oldest == handle.kept.end() || it->second.lastUse < oldest->second.lastUse))
            oldest = it;
    if (oldest == handle.kept.end()) return false;
    handle.keptBytes -= oldest->second.image.Bytes();
    handle.kept.erase(oldest);
    return true;
}

// Makes room for `bytes` more within the budget by dropping kept results
// no longer needed; false when even that leaves too little.
bool MakeRoom(SubstanceHandle& handle, size_t bytes) {
    while (HeldBytes(handle) > handle.budget || bytes > handle.budget - HeldBytes(handle))
        if (!DropOldestUnpinned(handle)) return false;
    return true;
}

// The picture of an image input at a size, asked of the caller once per
// render; null when the budget has no room for it.
const NodeImage* FetchImage(SubstanceHandle& handle, uint32_t input, int width, int height) {
    const std::array<uint32_t, 3> key = {input, uint32_t(width), uint32_t(height)};
    auto found = handle.fetchedImages.find(key);
    if (found != handle.fetchedImages.end()) return &found->second;
    const size_t bytes = ImageBytes(width, height);
    const size_t rgbaBytes = size_t(width) * size_t(height) * 4;
    if (!MakeRoom(handle, bytes + rgbaBytes)) return nullptr;
    NodeImage& image = handle.fetchedImages[key];
    image.width = width;
    image.height = height;
    image.texels.assign(size_t(width) * height * 4, 0.0f);
    std::array<uint8_t, kSubstanceImageDescriptionSize> description{};
    auto set = handle.imageDescriptions.find(input);
    if (set != handle.imageDescriptions.end()) description = set->second;
    std::vector<uint8_t> rgba(rgbaBytes, 0);
    handle.fetchedBytes += bytes + rgbaBytes;
    NoteHeld(handle);
    const SubstanceContext& context = *handle.context;
    ++handle.stats.imagesRequested;
    if (context.inputImage != nullptr &&
        context.inputImage(context.userData, &handle, description.data(), width, height, rgba.data()))
        for (size_t i = 0; i < rgba.size(); ++i) image.texels[i] = float(rgba[i]) / 255.0f;
    handle.fetchedBytes -= rgbaBytes;
    return &image;
}

// The images the four channels of one output take, made at one size from
// the kept results where they still hold. Each result is pinned by its uses
// still to come (later nodes reading it, channels taking it) and released
// to the kept results, which give way whenever room is needed, after its
// last use, so that a render holds only what it still needs.
class OutputEvaluation {
public:
    explicit OutputEvaluation(SubstanceHandle& handle) : m_Handle(handle) {}

    // False when the budget has no room for a result the output needs.
    bool Evaluate(const uint16_t targets[4], int width, int height) {
        const PackageGraph& graph = m_Handle.graph;
        const uint16_t last = *std::max_element(targets, targets + 4);
        std::vector<bool> needed(size_t(last) + 1, false);
        std::vector<int> uses(size_t(last) + 1, 0);
        for (int c = 0; c < 4; ++c) {
            needed[targets[c]] = true;
            ++uses[targets[c]];
        }
        // Sources come before their nodes: a node's uses are all counted
        // when the walk down reaches it.
        for (int index = last; index >= 0; --index)
            if (needed[size_t(index)])
                for (uint16_t source : graph.nodes[size_t(index)].sources) {
                    needed[source] = true;
                    ++uses[source];
                }
        m_Results.assign(size_t(last) + 1, nullptr);
        std::vector<uint64_t> keys(size_t(last) + 1, 0);
        for (int index = 0; index <= last; ++index) {
            if (!needed[size_t(index)]) continue;
            const PackageNode& node = graph.nodes[size_t(index)];
            float parameters[8] = {};
            uint64_t key = Mix(Mix(Mix(0, node.kind), uint64_t(width)), uint64_t(height));
            for (size_t k = 0; k < node.parameters.size(); ++k) {
                parameters[k] = ParameterValue(m_Handle, node.parameters[k]);
                uint32_t bits;
                std::memcpy(&bits, &parameters[k], 4);
                key = Mix(key, bits);
            }
            const NodeImage* sources[3] = {};
            for (size_t k = 0; k < node.sources.size(); ++k) {
                sources[k] = &m_Results[node.sources[k]]->image;
                key = Mix(key, keys[node.sources[k]]);
            }
            // An image node's result is the caller's picture: it is known
            // by its texels.
            const NodeImage* picture = nullptr;
            if (node.kind == kNodeImage) {
                picture = FetchImage(m_Handle, node.parameters[0].input, width, height);
                if (picture == nullptr) return false;
                for (float texel : picture->texels) {
                    uint32_t bits;
                    std::memcpy(&bits, &texel, 4);
                    key = Mix(key, bits);
                }
            }
            keys[size_t(index)] = key;
            auto found = m_Handle.kept.find(key);
            if (found == m_Handle.kept.end()) {
                if (!MakeRoom(m_Handle, ImageBytes(width, height))) return false;
                SubstanceHandle::KeptNode made;
                if (picture != nullptr) made.image = *picture;
                else EvaluateNode(node.kind, parameters, sources, int(node.sources.size()), width, height, made.image);
                ++m_Handle.stats.nodesEvaluated;
                m_Handle.keptBytes += made.image.Bytes();
                found = m_Handle.kept.emplace(key, std::move(made)).first;
                NoteHeld(m_Handle);
            }
            found->second.lastUse = ++m_Handle.useClock;
            found->second.pins += uses[size_t(index)];
            m_Results[size_t(index)] = &found->second;
            for (uint16_t source : node.sources) --m_Results[source]->pins;
        }
        for (int c = 0; c < 4; ++c) m_Channels[c] = m_Results[targets[c]];
        return true;
    }

    const NodeImage& Channel(int c) const { return m_Channels[c]->image; }

    // After the output took its channels: their results may give way.
    void ReleaseChannels() {
        for (SubstanceHandle::KeptNode* channel : m_Channels) --channel->pins;
    }

private:
    SubstanceHandle& m_Handle;
    std::vector<SubstanceHandle::KeptNode*> m_Results;
    SubstanceHandle::KeptNode* m_Channels[4] = {};
};

void EndRender(SubstanceHandle& handle) {
    handle.pending.clear();
    handle.fetchedImages.clear();
    handle.fetchedBytes = 0;
    for (auto& entry : handle.kept) entry.second.pins = 0;
    TrimKeptNodes(handle);
}

size_t RenderedBytes(const SubstanceHandle::Rendered& rendered) { return rendered.pixels.size(); }

// Level 0 and the mip levels below it, 4 bytes a texel.
size_t ChainBytes(int width, int height, int wanted) {
    size_t bytes = 0;
    for (int levels = 0;; ++levels) {
        bytes += size_t(width) * size_t(height) * 4;
        if ((width == 1 && height == 1) || (wanted != 0 && levels + 1 >= wanted)) return bytes;
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
}
}

namespace substancekit {
int RenderPending(SubstanceHandle& handle) {
    const size_t renderedBefore = handle.rendered.size();
    for (uint32_t uid : handle.pending) {
        const FormattedOutput& output = handle.graph.formatted[handle.formattedByUID.at(uid)];
        const PackageOutput& first = handle.graph.outputs[handle.outputByUID.at(output.channels[0].sourceUID)];
        int width = 0, height = 0;
        OutputSize(handle, first, width, height);
        uint16_t targets[4];
        for (int c = 0; c < 4; ++c)
            targets[c] = handle.graph.outputs[handle.outputByUID.at(output.channels[c].sourceUID)].node;
        OutputEvaluation evaluation(handle);
        if (!evaluation.Evaluate(targets, width, height) ||
            !MakeRoom(handle, ChainBytes(width, height, output.mipmaps))) {
            // Refused whole: what this start rendered goes with it.
            for (size_t i = renderedBefore; i < handle.rendered.size(); ++i)
                handle.renderedBytes -= RenderedBytes(handle.rendered[i]);
            handle.rendered.resize(renderedBefore);
            EndRender(handle);
            ++handle.stats.rendersRefused;
            return kSubstanceErrorOutOfMemory;
        }
        SubstanceHandle::Rendered rendered;
        rendered.uid = uid;
        rendered.pixels.reserve(ChainBytes(width, height, output.mipmaps));
        rendered.pixels.resize(size_t(width) * height * 4);
        for (int c = 0; c < 4; ++c) {
            const FormattedChannel& channel = output.channels[c];
            const NodeImage& image = evaluation.Channel(c);
            for (size_t texel = 0; texel < size_t(width) * height; ++texel) {
                float value = image.texels[texel * 4 + channel.channel];
                if (output.levelsUsed) value = channel.first + value * (channel.second - channel.first);
                rendered.pixels[texel * 4 + c] = ToByte(value);
            }
        }
        evaluation.ReleaseChannels();
        rendered.texture.width = width;
        rendered.texture.height = height;
        rendered.texture.pixelFormat = output.pixelFormat;
        rendered.texture.mipCount = AppendMips(rendered.pixels, width, height, output.mipmaps);
        handle.renderedBytes += RenderedBytes(rendered);
        NoteHeld(handle);
        if (output.pixelFormat == kSubstancePixelFormatPVRTC4) {
            handle.renderedBytes -= RenderedBytes(rendered);
            rendered.pixels = ToPvrtc4(rendered.pixels, width, height, rendered.texture.mipCount);
            handle.renderedBytes += RenderedBytes(rendered);
        }
        handle.rendered.push_back(std::move(rendered));
        ++handle.stats.outputsRendered;
    }
    EndRender(handle);
    return kSubstanceOK;
}

void TrimKeptNodes(SubstanceHandle& handle) {
    while (HeldBytes(handle) > handle.budget && DropOldestUnpinned(handle)) {
    }
}
}

int substanceContextInit(SubstanceContext** context, SubstanceOutputCallback callback, void* userData) {
    if (context == nullptr) return kSubstanceErrorInvalidArgument;
    *context = new SubstanceContext{callback, userData};
    return kSubstanceOK;
}

int substanceContextSetInputImageCallback(SubstanceContext* context, SubstanceInputImageCallback callback) {
    if (context == nullptr) return kSubstanceErrorInvalidArgument;
    context->inputImage = callback;
    return kSubstanceOK;
}

int substanceContextRelease(SubstanceContext* context) {
    delete context;
    return kSubstanceOK;
}

int substanceHandleInit(SubstanceHandle** out, SubstanceContext* context, const void* blob, size_t size,
                        void* /*reserved*/) {
    if (out == nullptr) return kSubstanceErrorInvalidArgument;
    *out = nullptr;
    if (context == nullptr || blob == nullptr) return kSubstanceErrorInvalidArgument;
    const uint8_t* bytes = static_cast<const uint8_t*>(blob);
    if (size == 0) size = RecordedPackageSize(bytes);
    auto handle = std::make_unique<SubstanceHandle>();
    std::string error;
    if (!ReadPackage(bytes, size, true, handle->graph, error) || handle->graph.version != kLinkedVersion)
        return kSubstanceErrorBadData;
    handle->context = context;
    for (size_t i = 0; i < handle->graph.inputs.size(); ++i) {
        const PackageInput& input = handle->graph.inputs[i];
        std::array<uint32_t, 4> value;
        std::memcpy(value.data(), input.value, sizeof input.value);
        handle->values.push_back(value);
        if (!input.constant) handle->visibleInputs.push_back(uint32_t(i));
    }
    for (size_t i = 0; i < handle->graph.outputs.size(); ++i) handle->outputByUID[handle->graph.outputs[i].uid] = i;
    for (size_t i = 0; i < handle->graph.formatted.size(); ++i)
        handle->formattedByUID[handle->graph.formatted[i].uid] = i;
    *out = handle.release();
    return kSubstanceOK;
}

int substanceHandleGetInputDesc(SubstanceHandle* handle, uint32_t index, SubstanceInputDesc* description) {
    if (handle == nullptr || description == nullptr || index >= handle->visibleInputs.size())
        return kSubstanceErrorInvalidArgument;
    const PackageInput& input = handle->graph.inputs[handle->visibleInputs[index]];
    description->uid = input.uid;
    description->type = input.type;
    description->identifier = input.name.c_str();
    return kSubstanceOK;
}

int substanceHandleSetInput(SubstanceHandle* handle, uint32_t flags, uint32_t index, int type, const void* value,
                            void* /*reserved*/) {
    if (handle == nullptr || index >= handle->visibleInputs.size()) return kSubstanceErrorInvalidArgument;
    if (flags == kSubstanceInputHint) return kSubstanceOK;
    if (flags != 0 || value == nullptr) return kSubstanceErrorInvalidArgument;
    const uint32_t graphInput = handle->visibleInputs[index];
    if (handle->graph.inputs[graphInput].type != type) return kSubstanceErrorTypeMismatch;
    if (type == 5) {
        auto& description = handle->imageDescriptions[graphInput];
        std::memcpy(description.data(), value, description.size());
        return kSubstanceOK;
    }
    std::array<uint32_t, 4> words;
    std::memcpy(words.data(), value, sizeof words);
    if (!IsSubstanceInputTypeInteger(type))
        for (uint32_t word : words) {
            float component;
            std::memcpy(&component, &word, 4);
            if (!std::isfinite(component)) return kSubstanceErrorInvalidArgument;
        }
    handle->values[graphInput] = words;
    return kSubstanceOK;
}

int substanceHandlePushOutputs(SubstanceHandle* handle, uint32_t flags, const uint32_t* uids, uint32_t count,
                               uint32_t /*reserved*/) {
    if (handle == nullptr || (uids == nullptr && count != 0)) return kSubstanceErrorInvalidArgument;
    if (flags == kSubstanceOutputsHint) return kSubstanceOK;
    if (flags != kSubstanceOutputsRender) return kSubstanceErrorInvalidArgument;
    for (uint32_t k = 0; k < count; ++k)
        if (handle->formattedByUID.count(uids[k]) == 0) return kSubstanceErrorUnknownUID;
    for (uint32_t k = 0; k < count; ++k)
        if (std::find(handle->pending.begin(), handle->pending.end(), uids[k]) == handle->pending.end())
            handle->pending.push_back(uids[k]);
    return kSubstanceOK;
}

int substanceHandleStart(SubstanceHandle* handle, uint32_t flags) {
    if (handle == nullptr || flags != 0) return kSubstanceErrorInvalidArgument;
    ++handle->stats.starts;
    return RenderPending(*handle);
}

int substanceHandleWaitForCompletion(SubstanceHandle* handle) {
    if (handle == nullptr) return kSubstanceErrorInvalidArgument;
    std::vector<SubstanceHandle::Rendered> rendered;
    rendered.swap(handle->rendered);
    handle->renderedBytes = 0;
    for (SubstanceHandle::Rendered& output : rendered) {
        output.texture.pixels = output.pixels.data();
        output.texture.size = output.pixels.size();
        if (handle->context->callback != nullptr)
            handle->context->callback(handle->context->userData, handle, output.uid, output.texture);
    }
    return kSubstanceOK;
}

int substanceHandleSetHardwareResources(SubstanceHandle* handle, int /*reserved*/, const void* record,
                                        void* /*reserved2*/, int /*reserved3*/) {
    if (handle == nullptr || record == nullptr) return kSubstanceErrorInvalidArgument;
    const uint8_t* bytes = static_cast<const uint8_t*>(record);
    int cores = 0;
    for (int k = 0; k < kSubstanceHardwareCoreCount; ++k)
        cores += bytes[kSubstanceHardwareCoresOffset + k] == 9 ? 1 : 0;
    uint64_t budget = 0;
    std::memcpy(&budget, bytes + kSubstanceHardwareBudgetOffset, sizeof budget);
    handle->coresAllowed = cores;
    handle->budget = budget;
    return kSubstanceOK;
}

int substanceHandleGetStats(const SubstanceHandle* handle, SubstanceHandleStats* stats) {
    if (handle == nullptr || stats == nullptr) return kSubstanceErrorInvalidArgument;
    *stats = handle->stats;
    stats->memoryBudget = handle->budget;
    stats->cachedBytes = handle->keptBytes;
    stats->coresAllowed = handle->coresAllowed;
    return kSubstanceOK;
}

int substanceHandleRelease(SubstanceHandle* handle) {
    delete handle;
    return kSubstanceOK;
}
