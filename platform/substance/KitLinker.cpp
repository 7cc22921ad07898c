// The kit's linker: packages pushed one after another into one merged
// graph, UIDs that collide with earlier ones renamed (and reported), the
// re-formatted outputs created and selected, and the blob written.
#include <cstring>

#include "platform/substance/KitInternal.h"

using namespace substancekit;

namespace {
uint32_t NextFreeUID(SubstanceLinkerHandle& linker) {
    while (linker.inputUIDs.count(linker.nextUID) != 0 || linker.outputUIDs.count(linker.nextUID) != 0 ||
           linker.nextUID == 0)
        ++linker.nextUID;
    return linker.nextUID++;
}

void NoteUID(SubstanceLinkerHandle& linker, uint32_t uid) {
    if (uid >= linker.nextUID && uid != UINT32_MAX) linker.nextUID = uid + 1;
}

// Renames a UID already taken, telling the callback.
uint32_t Claim(SubstanceLinkerHandle& linker, std::set<uint32_t>& taken, uint32_t uid, int kind) {
    if (taken.count(uid) != 0) {
        const uint32_t renamed = NextFreeUID(linker);
        if (linker.context->collision != nullptr) linker.context->collision(nullptr, kind, uid, renamed);
        uid = renamed;
    }
    taken.insert(uid);
    NoteUID(linker, uid);
    return uid;
}
}

int substanceLinkerContextInit(SubstanceLinkerContext** context, uint32_t apiVersion, uint32_t /*engineID*/) {
    if (context == nullptr) return kSubstanceErrorInvalidArgument;
    *context = nullptr;
    if (apiVersion != kSubstanceLinkerAPIVersion) return kSubstanceErrorBadVersion;
    *context = new SubstanceLinkerContext;
    return kSubstanceOK;
}

int substanceLinkerContextSetCallback(SubstanceLinkerContext* context, int kind, void* callback) {
    if (context == nullptr || kind != kSubstanceLinkerCallbackUIDCollision) return kSubstanceErrorInvalidArgument;
    context->collision = reinterpret_cast<SubstanceLinkerUIDCollisionCallback>(callback);
    return kSubstanceOK;
}

int substanceLinkerContextRelease(SubstanceLinkerContext* context) {
    delete context;
    return kSubstanceOK;
}

int substanceLinkerHandleInit(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context) {
    if (handle == nullptr || context == nullptr) return kSubstanceErrorInvalidArgument;
    *handle = new SubstanceLinkerHandle;
    (*handle)->context = context;
    (*handle)->merged.version = kLinkedVersion;
    return kSubstanceOK;
}

int substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* linker, const void* bytes, size_t size) {
    if (linker == nullptr || bytes == nullptr) return kSubstanceErrorInvalidArgument;
    PackageGraph package;
    std::string error;
    if (!ReadPackage(static_cast<const uint8_t*>(bytes), size, false, package, error)) return kSubstanceErrorBadData;
    PackageGraph& merged = linker->merged;
    if (merged.inputs.size() + package.inputs.size() > kMaxElements ||
        merged.nodes.size() + package.nodes.size() > kMaxElements ||
        merged.outputs.size() + package.outputs.size() > kMaxElements)
        return kSubstanceErrorOutOfMemory;
    if (!linker->anyPushed) {
        merged.log2Width = package.log2Width;
        merged.log2Height = package.log2Height;
        linker->anyPushed = true;
    }
    const uint16_t inputBase = uint16_t(merged.inputs.size());
    const uint16_t nodeBase = uint16_t(merged.nodes.size());
    for (PackageInput& input : package.inputs) {
        input.uid = Claim(*linker, linker->inputUIDs, input.uid, kSubstanceCollisionInput);
        merged.inputs.push_back(input);
    }
    for (PackageNode& node : package.nodes) {
        for (uint16_t& source : node.sources) source = uint16_t(source + nodeBase);
        for (NodeParameter& parameter : node.parameters)
            if (parameter.fromInput) parameter.input = uint16_t(parameter.input + inputBase);
        merged.nodes.push_back(node);
    }
    for (PackageOutput& output : package.outputs) {
        output.uid = Claim(*linker, linker->outputUIDs, output.uid, kSubstanceCollisionOutput);
        output.node = uint16_t(output.node + nodeBase);
        if (output.sizeInput != kNoSizeInput) output.sizeInput = uint16_t(output.sizeInput + inputBase);
        merged.outputs.push_back(output);
    }
    return kSubstanceOK;
}

int substanceLinkerHandleCreateOutput(SubstanceLinkerHandle* linker, uint32_t* newUID, int pixelFormat, int mipmaps,
                                      int /*reserved*/, const SubstanceOutputFormatDesc* description) {
    if (linker == nullptr || newUID == nullptr || description == nullptr || mipmaps < 0 || mipmaps > 255)
        return kSubstanceErrorInvalidArgument;
    if (!IsSubstancePixelFormatRendered(pixelFormat)) return kSubstanceErrorUnsupportedFormat;
    if (linker->created.size() >= kMaxElements) return kSubstanceErrorOutOfMemory;
    FormattedOutput output;
    output.pixelFormat = uint8_t(pixelFormat);
    output.mipmaps = uint8_t(mipmaps);
    output.levelsUsed = description->levelsUsed != 0;
    for (int k = 0; k < 4; ++k) {
        const SubstanceChannelEntry& entry = description->entries[k];
        if (linker->outputUIDs.count(entry.sourceUID) == 0) return kSubstanceErrorUnknownUID;
        if (entry.channel > 3) return kSubstanceErrorInvalidArgument;
        output.channels[k] = {entry.sourceUID, uint8_t(entry.channel), entry.first, entry.second};
    }
    output.uid = NextFreeUID(*linker);
    linker->outputUIDs.insert(output.uid);
    linker->created.push_back(output);
    *newUID = output.uid;
    return kSubstanceOK;
}

int substanceLinkerHandleSetConstantInput(SubstanceLinkerHandle* linker, uint32_t inputUID, const int32_t values[4]) {
    if (linker == nullptr || values == nullptr) return kSubstanceErrorInvalidArgument;
    for (PackageInput& input : linker->merged.inputs)
        if (input.uid == inputUID) {
            if (!IsSubstanceInputTypeInteger(input.type)) return kSubstanceErrorTypeMismatch;
            input.constant = true;
            std::memcpy(input.value, values, sizeof input.value);
            return kSubstanceOK;
        }
    return kSubstanceErrorUnknownUID;
}

int substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* linker, int mode, uint32_t uid) {
    if (linker == nullptr) return kSubstanceErrorInvalidArgument;
    if (mode == 2) {
        linker->selected.clear();
        return kSubstanceOK;
    }
    if (mode != 1) return kSubstanceErrorInvalidArgument;
    for (const FormattedOutput& output : linker->created)
        if (output.uid == uid) {
            for (uint32_t selected : linker->selected)
                if (selected == uid) return kSubstanceOK;
            linker->selected.push_back(uid);
            return kSubstanceOK;
        }
    return kSubstanceErrorUnknownUID;
}

int substanceLinkerHandleLink(SubstanceLinkerHandle* linker, const void** blob, size_t* size) {
    if (linker == nullptr || blob == nullptr || size == nullptr) return kSubstanceErrorInvalidArgument;
    if (!linker->anyPushed) return kSubstanceErrorBadData;
    PackageGraph linked = linker->merged;
    linked.formatted.clear();
    for (const FormattedOutput& output : linker->created)
        for (uint32_t selected : linker->selected)
            if (selected == output.uid) linked.formatted.push_back(output);
    linker->blob = WritePackage(linked);
    *blob = linker->blob.data();
    *size = linker->blob.size();
    return kSubstanceOK;
}

int substanceLinkerHandleRelease(SubstanceLinkerHandle* linker) {
    delete linker;
    return kSubstanceOK;
}
