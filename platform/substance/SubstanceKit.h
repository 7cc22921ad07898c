// The procedural texture kit the engine's procedural materials call: a
// linker that merges packages into one linked blob with re-formatted outputs,
// and handles that render the blob's outputs into 8-bit pixels or PVRTC
// blocks.
//
// A package (the "assembly") is a small graph of generators (value noise,
// linear gradient, blend, levels, normal from height, and the picture of an
// image input, which the caller supplies when asked) whose parameters are
// constants or named inputs; its outputs are nodes of the graph
// (PackageFormat.h gives the bytes). Linking pushes packages, renames UIDs
// that collide with ones already pushed (reported through the collision
// callback), creates re-formatted outputs (four channels taken from any
// outputs, with optional levels), fixes inputs as constants and writes the
// selected outputs into a blob. A handle made from a blob exposes its
// non-constant inputs by index, renders the outputs pushed to it when
// started, and delivers them through its render context's callback when
// the caller waits for completion. Node results are kept between renders
// while the memory budget of the hardware-resources record allows, so a
// change of one input recomputes only the nodes that depend on it. The
// budget bounds everything a handle holds at any moment: during a render a
// node result is held only while a later node or output still needs it
// (kept results make room for it), and a render that cannot be done within
// the budget is refused whole.
//
// Every call returns kSubstanceOK (0) on success. The kit keeps no global
// state; a context and everything made from it belong to one thread at a
// time.
#pragma once

#include <cstddef>
#include <cstdint>

struct SubstanceLinkerContext;
struct SubstanceLinkerHandle;
struct SubstanceContext;
struct SubstanceHandle;

enum SubstanceKitResult : int {
    kSubstanceOK = 0,
    kSubstanceErrorInvalidArgument = 1,
    kSubstanceErrorBadData = 2,
    kSubstanceErrorUnknownUID = 3,
    kSubstanceErrorUnsupportedFormat = 4,
    kSubstanceErrorOutOfMemory = 5,
    kSubstanceErrorBadVersion = 6,
    kSubstanceErrorTypeMismatch = 7,
};

constexpr uint32_t kSubstanceLinkerAPIVersion = 0x10001;
constexpr int kSubstanceLinkerCallbackUIDCollision = 4;
// Kinds passed to the collision callback.
constexpr int kSubstanceCollisionOutput = 0;
constexpr int kSubstanceCollisionInput = 1;

// Set-input and push-output flags.
constexpr uint32_t kSubstanceInputHint = 2048;
constexpr uint32_t kSubstanceOutputsRender = 2;
constexpr uint32_t kSubstanceOutputsHint = 2050;

// The pixel formats the kit renders: four 8-bit channels in the order of
// the re-formatting entries, or those channels as PVRTC at 4 bits per pixel
// (PvrtcEncoder.h). Other block-compressed codes are refused.
constexpr int kSubstancePixelFormatRaw8 = 0;
constexpr int kSubstancePixelFormatPVRTC4 = 7;
inline bool IsSubstancePixelFormatRendered(int format) {
    return format == kSubstancePixelFormatRaw8 || format == kSubstancePixelFormatPVRTC4;
}

// Input types (the engine's internal types): 0-3 float with 1-4
// components, 4 integer, 5 image, 8-10 integer with 2-4 components.
inline bool IsSubstanceInputTypeKnown(int type) { return (type >= 0 && type <= 5) || (type >= 8 && type <= 10); }
inline bool IsSubstanceInputTypeInteger(int type) { return type == 4 || (type >= 8 && type <= 10); }

typedef void (*SubstanceLinkerUIDCollisionCallback)(void* userData, int kind, uint32_t previousUID, uint32_t newUID);

// One channel of a re-formatted output: taken from channel `channel` (0 red
// to 3 alpha) of output `sourceUID`, mapped to first + v x (second - first)
// when the description's levels are used.
struct SubstanceChannelEntry {
    uint32_t sourceUID = 0;
    uint32_t channel = 0;
    float first = 0;
    float second = 1;
};
// The channels of a re-formatted output in memory order, then whether the
// levels apply.
struct SubstanceOutputFormatDesc {
    SubstanceChannelEntry entries[4];
    uint32_t levelsUsed = 0;
};
static_assert(sizeof(SubstanceOutputFormatDesc) == 68, "four 16-byte entries and the levels flag");

// What the handle tells of input `index`.
struct SubstanceInputDesc {
    uint32_t uid = 0;
    int type = 0;
    const char* identifier = "";  // the input's name, owned by the handle
};

// A rendered output as delivered: level 0 first, each level's rows top
// first, 4 bytes a texel (RAW) or PVRTC blocks; the bytes belong to the kit and are valid during
// the callback only.
struct SubstanceRenderedTexture {
    int width = 0;
    int height = 0;
    int pixelFormat = kSubstancePixelFormatRaw8;
    int channelOrder = 0;
    int mipCount = 1;
    const uint8_t* pixels = nullptr;
    size_t size = 0;
};
// What an image input is set to: the caller's own description of its
// picture, which the kit hands back when it needs the texels.
constexpr size_t kSubstanceImageDescriptionSize = 32;

typedef void (*SubstanceOutputCallback)(void* userData, SubstanceHandle* handle, uint32_t outputUID,
                                        const SubstanceRenderedTexture& texture);

// The hardware-resources record, 112 bytes: bytes 4-35 one byte per core
// (9 the kit may use it, 1 it may not), bytes 72-79 the memory budget.
constexpr size_t kSubstanceHardwareRecordSize = 112;
constexpr size_t kSubstanceHardwareCoresOffset = 4;
constexpr int kSubstanceHardwareCoreCount = 32;
constexpr size_t kSubstanceHardwareBudgetOffset = 72;

// What a handle has done, for the engine's tests and diagnostics.
struct SubstanceHandleStats {
    uint64_t memoryBudget = 0;
    size_t cachedBytes = 0;  // node results kept between renders
    // The most the handle held at once: node results, the pictures of a
    // render and rendered outputs awaiting delivery.
    size_t peakHeldBytes = 0;
    uint64_t rendersRefused = 0;  // starts refused for want of budget
    int coresAllowed = 0;         // cores marked 9 in the last record
    uint64_t outputsRendered = 0;
    uint64_t nodesEvaluated = 0;
    uint64_t starts = 0;
    uint64_t imagesRequested = 0;  // pictures asked of the image callback
};

// Linking.
int substanceLinkerContextInit(SubstanceLinkerContext** context, uint32_t apiVersion, uint32_t engineID);
int substanceLinkerContextSetCallback(SubstanceLinkerContext* context, int kind, void* callback);
int substanceLinkerContextRelease(SubstanceLinkerContext* context);
int substanceLinkerHandleInit(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context);
// The bytes stay the caller's; the linker parses and keeps what it needs.
int substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* bytes, size_t size);
int substanceLinkerHandleCreateOutput(SubstanceLinkerHandle* handle, uint32_t* newUID, int pixelFormat, int mipmaps,
                                      int reserved, const SubstanceOutputFormatDesc* description);
int substanceLinkerHandleSetConstantInput(SubstanceLinkerHandle* handle, uint32_t inputUID, const int32_t values[4]);
// Mode 2 deselects every output (UID 0); mode 1 selects a created output.
int substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, int mode, uint32_t uid);
// The blob stays valid until the linker handle is released.
int substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const void** blob, size_t* size);
int substanceLinkerHandleRelease(SubstanceLinkerHandle* handle);

// Rendering.
int substanceContextInit(SubstanceContext** context, SubstanceOutputCallback callback, void* userData);
// The caller's pictures for image inputs: asked for while a handle renders
// (on the rendering thread), once per image input and size in a render,
// with the 32-byte description last set on the input; `rgba` takes width x
// height 8-bit RGBA texels, rows top first. Without a callback, or when it
// answers false, the image is transparent black.
typedef bool (*SubstanceInputImageCallback)(void* userData, SubstanceHandle* handle,
                                            const uint8_t description[kSubstanceImageDescriptionSize], int width,
                                            int height, uint8_t* rgba);
int substanceContextSetInputImageCallback(SubstanceContext* context, SubstanceInputImageCallback callback);
int substanceContextRelease(SubstanceContext* context);
// The blob must outlive the handle. A size of 0 reads the size the blob
// itself records (a blob stored earlier and handed back without its size).
int substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const void* blob, size_t size,
                        void* reserved);
int substanceHandleGetInputDesc(SubstanceHandle* handle, uint32_t index, SubstanceInputDesc* description);
// Values are four floats for float types and four 32-bit integers for
// integer types; image inputs (32-byte descriptions) are accepted and not
// used by any generator. A hint carries no value.
int substanceHandleSetInput(SubstanceHandle* handle, uint32_t flags, uint32_t index, int type, const void* value,
                            void* reserved);
int substanceHandlePushOutputs(SubstanceHandle* handle, uint32_t flags, const uint32_t* uids, uint32_t count,
                               uint32_t reserved);
// Renders the pushed outputs and trims the kept node results to the budget.
// kSubstanceErrorOutOfMemory when the outputs cannot be rendered within the
// budget: nothing of them is delivered and the handle keeps working.
int substanceHandleStart(SubstanceHandle* handle, uint32_t flags);
// Delivers what the last start rendered through the context's callback.
int substanceHandleWaitForCompletion(SubstanceHandle* handle);
int substanceHandleSetHardwareResources(SubstanceHandle* handle, int reserved, const void* record, void* reserved2,
                                        int reserved3);
int substanceHandleGetStats(const SubstanceHandle* handle, SubstanceHandleStats* stats);
int substanceHandleRelease(SubstanceHandle* handle);
