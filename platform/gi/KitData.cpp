// The kit's allocator, its data objects built from the framed files' parts,
// the RGBX image and the albedo and emission buffers.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/gi/GIKit.h"

namespace Geo {
namespace {
AnsiAllocator g_FallbackAllocator;
// Null means no allocator is installed, and GetMemoryAllocator then hands out the fallback, so
// allocation works without any setup call. The atomic makes the pointer itself safe to set on one
// thread and read on another.
std::atomic<IGeoMemoryAllocator*> g_Allocator{nullptr};
}  // namespace

void* AnsiAllocator::Allocate(size_t size, size_t alignment, const char*, int, const char*) {
    // posix_memalign accepts only powers of two that are multiples of the pointer size, so small
    // requests are raised: with 8-byte pointers, 4 becomes 8. Larger values must already be powers
    // of two, or the call fails and null is returned.
    if (alignment < sizeof(void*)) alignment = sizeof(void*);
    void* pointer = nullptr;
    // A size of 0 is asked for as 1 byte, because posix_memalign may answer a zero size with null,
    // which callers would take for failure.
    if (posix_memalign(&pointer, alignment, size == 0 ? 1 : size) != 0) return nullptr;
    return pointer;
}

void AnsiAllocator::Free(void* pointer, const char*, int, const char*) { std::free(pointer); }

// Install the allocator before the first allocation. GeoFree uses whichever allocator is current
// when it runs, not the one that made the block, so live blocks must not outlast a change. The
// pointer is only borrowed, and null brings back the fallback.
void SetMemoryAllocator(IGeoMemoryAllocator* allocator) { g_Allocator.store(allocator); }

IGeoMemoryAllocator* GetMemoryAllocator() {
    IGeoMemoryAllocator* allocator = g_Allocator.load();
    return allocator != nullptr ? allocator : &g_FallbackAllocator;
}

void* GeoAlloc(size_t size, size_t alignment, const char* file, int line, const char* description) {
    return GetMemoryAllocator()->Allocate(size, alignment, file, line, description);
}

void GeoFree(void* pointer, const char* file, int line, const char* description) {
    if (pointer != nullptr) GetMemoryAllocator()->Free(pointer, file, line, description);
}

GeoRGBXTexture* GeoRGBXTexture::Create() { return GeoNew<GeoRGBXTexture>(__FILE__, "GeoRGBXTexture"); }

namespace {
// Builds the value from little-endian bytes whatever the host's byte order: 00 20 00 00 gives
// 8192. On a short read the value is left as it was.
bool ReadInt32(IGeoStream& stream, int32_t& value) {
    uint8_t bytes[4];
    if (stream.Read(bytes, 4, 1) != 1) return false;
    value = int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
    return true;
}
}  // namespace

// Reads width, height and then the rows of 4-byte texels, top of the stream first. Everything goes
// into locals that are stored only at the end, so a failed load leaves the object's earlier image
// in place.
bool GeoRGBXTexture::Load(IGeoStream& stream) {
    constexpr int32_t kMaxSide = 8192;
    int32_t width = 0, height = 0;
    if (!ReadInt32(stream, width) || !ReadInt32(stream, height) || width < 0 || height < 0 || width > kMaxSide ||
        height > kMaxSide)
        return false;
    std::vector<uint8_t> texels;
    const size_t row = size_t(width) * 4;
    // The vector grows a row at a time, so a header that claims 8192 x 8192 (256 MiB) over a short
    // stream fails at the first missing row instead of reserving it all. A width of 0 skips the
    // loop, as there is nothing to read.
    for (int32_t y = 0; y < height && row > 0; ++y) {
        const size_t at = texels.size();
        texels.resize(at + row);
        if (stream.Read(texels.data() + at, row, 1) != 1) return false;
    }
    if (!stream.IsOk()) return false;
    m_Width = width;
    m_Height = height;
    m_Texels.swap(texels);
    return true;
}

// The object deletes itself, so the caller must not touch the pointer afterwards.
void GeoRGBXTexture::Release() { GeoDelete(this, "GeoRGBXTexture this"); }

}  // namespace Geo

namespace Enlighten {
namespace {
// Tags written into caller-supplied memory when a workspace or buffer is created there. The
// Initialise functions compare them to reject memory that was never set up or is of the other
// kind.
constexpr uint32_t kWorkspaceMagic = 0x4B495457u, kBufferMagic = 0x4B494246u;

// Reads 16 bytes, so the caller must have checked the header size first. The memcpy calls avoid
// any demand on the header's alignment, and the halves are taken in the host's byte order.
GeoGuid GuidOf(const uint8_t* header) {
    GeoGuid guid;
    std::memcpy(&guid.a, header, 8);
    std::memcpy(&guid.b, header + 8, 8);
    return guid;
}

// The caller's size check must cover offset + 4 bytes: offset 20 needs a header of at least 24.
int32_t Int32At(const uint8_t* header, int offset) {
    int32_t value;
    std::memcpy(&value, header + offset, 4);
    return value;
}

// Linear mean of the covered (alpha > 0) texels of an RGBA8 image.
void MeanOfImage(const TextureParams& image, float scale, float mean[4]) {
    // Uncovered texels count neither in the sum nor in the divisor: one texel with red 255 and one
    // with alpha 0 give a mean red of 1.0, not 0.5.
    double sum[3] = {0, 0, 0};
    size_t covered = 0;
    for (int y = 0; y < image.height; ++y) {
        // Rows are stepped by rowBytes rather than width * 4, so padding at the end of a row is
        // skipped.
        const uint8_t* row = image.pixels + size_t(y) * size_t(image.rowBytes);
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = row + size_t(x) * 4;
            if (p[3] == 0) continue;
            ++covered;
            for (int c = 0; c < 3; ++c) sum[c] += p[c] / 255.0 * scale;
        }
    }
    // With nothing covered the mean is all zero, which avoids a division by zero, and mean[3] then
    // records that no texel contributed.
    for (int c = 0; c < 3; ++c) mean[c] = covered > 0 ? float(sum[c] / double(covered)) : 0.0f;
    mean[3] = covered > 0 ? 1.0f : 0.0f;
}

// Each point's colour: the image texel at its place when covered, else the mean.
void PointColoursOfImage(const TextureParams& image, AlbedoBuffer& buffer) {
    float* colours = buffer.PointColours();
    const float* uvs = buffer.PointUVs();
    for (int i = 0; i < buffer.pointCount; ++i) {
        float* colour = colours + size_t(i) * 4;
        // The mean goes in first, so both early exits below leave the point with a complete
        // colour. The caller must therefore have filled buffer.mean already.
        std::memcpy(colour, buffer.mean, sizeof(buffer.mean));
        const float u = uvs[size_t(i) * 2], v = uvs[size_t(i) * 2 + 1];
        // Negative places are the -1 marks that CreateAlbedoBuffer writes for points without one.
        if (u < 0.0f || v < 0.0f || image.width <= 0 || image.height <= 0) continue;
        // A place of exactly 1.0 is allowed and would land one past the edge: with width 256, 1.0
        // gives 256 and is held to 255, while 0.5 gives 128.
        const int x = std::min(int(u * float(image.width)), image.width - 1);
        const int y = std::min(int(v * float(image.height)), image.height - 1);
        const uint8_t* p = image.pixels + size_t(y) * size_t(image.rowBytes) + size_t(x) * 4;
        if (p[3] == 0) continue;
        for (int c = 0; c < 3; ++c) colour[c] = p[c] / 255.0f;
        colour[3] = 1.0f;
    }
}

// An image without area may have null pixels; its mean is then zero and the points take that.
bool ValidImage(const TextureParams& image) {
    return image.width >= 0 && image.height >= 0 && (image.pixels != nullptr || image.width * image.height == 0) &&
           image.rowBytes >= image.width * 4;
}
}  // namespace

RadSystemCore* CreateRadSystemCore(const uint8_t* header, int headerSize) {
    // The header holds a 16-byte id, then width at 16 and height at 20, hence 24 bytes.
    if (header == nullptr || headerSize < 24) return nullptr;
    const int32_t width = Int32At(header, 16), height = Int32At(header, 20);
    if (width < 0 || height < 0 || width > 4096 || height > 4096) return nullptr;
    RadSystemCore* core = Geo::GeoNew<RadSystemCore>(__FILE__, "RadSystemCore");
    if (core == nullptr) return nullptr;
    core->systemId = GuidOf(header);
    core->outputWidth = width;
    core->outputHeight = height;
    return core;
}

InputWorkspace* CreateInputWorkspace(const uint8_t* header, int headerSize, DataBlock points, DataBlock texelUVs) {
    // A point is six floats, position then normal, so the block must be a whole number of 24-byte
    // records.
    if (header == nullptr || headerSize < 16 || points.length % 24 != 0 ||
        (points.length > 0 && points.data == nullptr))
        return nullptr;
    // Places, when given, are one (u, v) per point, each within the output.
    const bool placed = texelUVs.data != nullptr && texelUVs.length > 0;
    // A place takes 8 bytes against a point's 24, so ten points need 240 and 80 bytes. The product
    // is widened to 64 bits so that it cannot wrap and match by accident.
    if (placed && uint64_t(texelUVs.length) * 3 != uint64_t(points.length)) return nullptr;
    std::vector<float> uvs(placed ? texelUVs.length / 4 : 0);
    if (placed) std::memcpy(uvs.data(), texelUVs.data, texelUVs.length);
    // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
    // PointColoursOfImage relies on this range when it turns places into texel positions. Checking
    // before the workspace is allocated means a failure has nothing to release.
    for (float value : uvs)
        if (!(value >= 0.0f && value <= 1.0f)) return nullptr;
    InputWorkspace* workspace = Geo::GeoNew<InputWorkspace>(__FILE__, "InputWorkspace");
    if (workspace == nullptr) return nullptr;
    workspace->systemId = GuidOf(header);
    workspace->points.resize(points.length / 4);
    if (points.length > 0) std::memcpy(workspace->points.data(), points.data, points.length);
    workspace->texelUVs.swap(uvs);
    return workspace;
}

ClusterAlbedoWorkspaceMaterialData* CreateClusterAlbedoWorkspaceMaterialData(const uint8_t* header, int headerSize) {
    if (header == nullptr || headerSize < 16) return nullptr;
    auto* data = Geo::GeoNew<ClusterAlbedoWorkspaceMaterialData>(__FILE__, "ClusterAlbedoWorkspaceMaterialData");
    if (data != nullptr) data->systemId = GuidOf(header);
    return data;
}

RadProbeSetCore* CreateRadProbeSetCore(const uint8_t* header, int headerSize) {
    if (header == nullptr || headerSize < 20) return nullptr;
    const int32_t count = Int32At(header, 16);
    if (count < 0 || count > 65536) return nullptr;
    RadProbeSetCore* core = Geo::GeoNew<RadProbeSetCore>(__FILE__, "RadProbeSetCore");
    if (core == nullptr) return nullptr;
    core->probeSetId = GuidOf(header);
    core->probeCount = count;
    return core;
}

PrecomputedVisibilityData* CreatePrecomputedVisibilityData(const uint8_t* bytes, uint32_t length) {
    if (length > 0 && bytes == nullptr) return nullptr;
    auto* data = Geo::GeoNew<PrecomputedVisibilityData>(__FILE__, "PrecomputedVisibilityData");
    // A zero length is valid even with null bytes and gives an object with no content.
    if (data != nullptr) data->bytes.assign(bytes, bytes + length);
    return data;
}

// The objects come from GeoNew, so they go back through GeoDelete rather than a plain delete.
void ReleaseRadSystemCore(RadSystemCore* core) { Geo::GeoDelete(core, "RadSystemCore"); }
void ReleaseInputWorkspace(InputWorkspace* workspace) { Geo::GeoDelete(workspace, "InputWorkspace"); }
void ReleaseClusterAlbedoWorkspaceMaterialData(ClusterAlbedoWorkspaceMaterialData* data) {
    Geo::GeoDelete(data, "ClusterAlbedoWorkspaceMaterialData");
}
void ReleaseRadProbeSetCore(RadProbeSetCore* core) { Geo::GeoDelete(core, "RadProbeSetCore"); }
void ReleasePrecomputedVisibilityData(PrecomputedVisibilityData* data) {
    Geo::GeoDelete(data, "PrecomputedVisibilityData");
}

bool IsOutputDescribedBy(const RadSystemCore* core, const Geo::GeoRGBXTexture* directionality) {
    return core != nullptr && directionality != nullptr && directionality->GetWidth() == core->outputWidth &&
           directionality->GetHeight() == core->outputHeight;
}

bool GetTextureSize(const RadSystemCore* core, int shift, int& width, int& height) {
    if (core == nullptr || shift < 0 || shift > 12) return false;
    // Adding 2^shift - 1 before shifting rounds up: width 100 at shift 3 gives 107 >> 3 = 13. A
    // non-zero side thus never shrinks to 0, while 0 stays 0.
    const int round = (1 << shift) - 1;
    width = (core->outputWidth + round) >> shift;
    height = (core->outputHeight + round) >> shift;
    return true;
}

int GetNumberOfPointsInInputWorkspace(const InputWorkspace* workspace) {
    return workspace != nullptr ? int(workspace->points.size() / 6) : 0;
}

bool GetInputWorkspaceDebugPoint(const InputWorkspace* workspace, int i, float position[3], float normal[3]) {
    // A null workspace counts as zero points, so this range test rejects it before it is
    // dereferenced.
    if (i < 0 || i >= GetNumberOfPointsInInputWorkspace(workspace)) return false;
    const float* point = workspace->points.data() + size_t(i) * 6;
    std::memcpy(position, point, 3 * sizeof(float));
    std::memcpy(normal, point + 3, 3 * sizeof(float));
    return true;
}

bool GetInputWorkspaceLitDebugPoint(const InputWorkspace* workspace, int i, const float* inputLighting, int count,
                                    float colour[4]) {
    // The lighting array holds four floats per point in the workspace's point order, and count is
    // in points, not floats.
    if (i < 0 || i >= GetNumberOfPointsInInputWorkspace(workspace) || i >= count || inputLighting == nullptr)
        return false;
    std::memcpy(colour, inputLighting + size_t(i) * 4, 4 * sizeof(float));
    return true;
}

size_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* data) {
    return data != nullptr ? sizeof(DynamicMaterialWorkspace) : 0;
}

// Constructs in place, so memory must be suitably aligned and hold at least
// CalcDynamicMaterialWorkspaceSize bytes. It stays the caller's and must outlive the workspace.
DynamicMaterialWorkspace* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* data, void* memory) {
    if (data == nullptr || memory == nullptr) return nullptr;
    auto* workspace = new (memory) DynamicMaterialWorkspace();
    workspace->magic = kWorkspaceMagic;
    workspace->dynamicCount = 0;
    return workspace;
}

size_t CalcAlbedoBufferSize(const InputWorkspace* workspace) {
    if (workspace == nullptr) return 0;
    // Per point a colour (4 floats) and a place (2 floats).
    return sizeof(AlbedoBuffer) + size_t(GetNumberOfPointsInInputWorkspace(workspace)) * 6 * sizeof(float);
}

// The memory must be sized by CalcAlbedoBufferSize for this same workspace, since the point count
// fixes how far the arrays reach. Places are copied in, so later initialising does not need the
// input workspace.
AlbedoBuffer* CreateAlbedoBuffer(const InputWorkspace* workspace, void* memory) {
    if (workspace == nullptr || memory == nullptr) return nullptr;
    auto* buffer = new (memory) AlbedoBuffer();
    buffer->magic = kBufferMagic;
    buffer->pointCount = GetNumberOfPointsInInputWorkspace(workspace);
    const size_t points = size_t(buffer->pointCount);
    std::memset(buffer->PointColours(), 0, points * 4 * sizeof(float));
    // Without places the points have none (-1): they take the mean.
    float* uvs = buffer->PointUVs();
    // Places are used only as a full set, two floats per point.
    for (size_t i = 0; i < points * 2; ++i)
        uvs[i] = workspace->texelUVs.size() == points * 2 ? workspace->texelUVs[i] : -1.0f;
    return buffer;
}

// Must stay equal to the albedo size, because CreateEmissiveBuffer builds the same layout through
// CreateAlbedoBuffer.
size_t CalcEmissiveBufferSize(const InputWorkspace* workspace) { return CalcAlbedoBufferSize(workspace); }

EmissiveBuffer* CreateEmissiveBuffer(const InputWorkspace* workspace, void* memory) {
    return CreateAlbedoBuffer(workspace, memory);
}

bool InitialiseAlbedoBufferFromTexture(DynamicMaterialWorkspace* workspace,
                                       const ClusterAlbedoWorkspaceMaterialData* data, const TextureParams& image, int,
                                       AlbedoBuffer* buffer) {
    if (workspace == nullptr || workspace->magic != kWorkspaceMagic || data == nullptr || buffer == nullptr ||
        buffer->magic != kBufferMagic || !ValidImage(image))
        return false;
    // The mean must come first, because PointColoursOfImage copies it into points that have no
    // covered texel.
    MeanOfImage(image, 1.0f, buffer->mean);
    PointColoursOfImage(image, *buffer);
    return true;
}

bool InitialiseEmissiveBufferFromTexture(DynamicMaterialWorkspace* workspace,
                                         const ClusterAlbedoWorkspaceMaterialData* data, const TextureParams& image,
                                         int, EmissiveBuffer* buffer, float fixedPointMaximum) {
    if (workspace == nullptr || workspace->magic != kWorkspaceMagic || data == nullptr || buffer == nullptr ||
        buffer->magic != kBufferMagic || !ValidImage(image) || !(fixedPointMaximum > 0.0f))
        return false;
    MeanOfImage(image, 1.0f, buffer->mean);
    PointColoursOfImage(image, *buffer);
    // Dynamic emissive colours replace what the texture said for their share.
    float dynamic[3] = {0, 0, 0};
    // Averages the registered colours: reds of 2 and 4 give 1 + 2 = 3. With none registered the
    // loop does not run, so there is no division by zero and the share stays 0.
    for (int i = 0; i < workspace->dynamicCount; ++i)
        for (int c = 0; c < 3; ++c) dynamic[c] += workspace->dynamic[i].colour[c] / float(workspace->dynamicCount);
    auto add = [&](float* colour) {
        // The share is added to the texture's colour and capped: 0.5 + 3 with a maximum of 2 gives
        // 2. The fourth component is left alone.
        for (int c = 0; c < 3; ++c) colour[c] = std::min(colour[c] + dynamic[c], fixedPointMaximum);
    };
    // Runs after the point colours were filled; if the mean were raised earlier, points that
    // copied it would receive the share twice.
    add(buffer->mean);
    for (int i = 0; i < buffer->pointCount; ++i) add(buffer->PointColours() + size_t(i) * 4);
    return true;
}

bool UpdateAlbedoBuffer(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* data,
                        AlbedoBuffer* buffer) {
    return workspace != nullptr && data != nullptr && buffer != nullptr && buffer->magic == kBufferMagic;
}

bool UpdateEmissiveBuffer(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* data,
                          EmissiveBuffer* buffer) {
    return UpdateAlbedoBuffer(workspace, data, buffer);
}

size_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* data) {
    return data != nullptr ? 64 : 0;
}

namespace {
// Searches only the first dynamicCount entries and matches both halves of the id. The result
// points into the workspace itself, so writes through it are kept.
DynamicMaterialWorkspace::Entry* FindDynamic(DynamicMaterialWorkspace* workspace, const GeoGuid& instance) {
    for (int i = 0; i < workspace->dynamicCount; ++i)
        if (workspace->dynamic[i].instance[0] == instance.a && workspace->dynamic[i].instance[1] == instance.b)
            return &workspace->dynamic[i];
    return nullptr;
}
}  // namespace

bool InitialiseMaterialEmissiveAsDynamic(DynamicMaterialWorkspace* workspace,
                                         const ClusterAlbedoWorkspaceMaterialData* data, const GeoGuid& instance,
                                         const GeoGuid&, const GeoGuid&, void* lookupWorkspace) {
    if (workspace == nullptr || workspace->magic != kWorkspaceMagic || data == nullptr || lookupWorkspace == nullptr)
        return false;
    // Registering an instance again succeeds and keeps its colour. Testing this before the limit
    // lets a known instance succeed even when all four entries are taken, while a fifth distinct
    // one fails.
    if (FindDynamic(workspace, instance) != nullptr) return true;
    if (workspace->dynamicCount >= 4) return false;
    DynamicMaterialWorkspace::Entry& entry = workspace->dynamic[workspace->dynamicCount++];
    entry.instance[0] = instance.a;
    entry.instance[1] = instance.b;
    // A new entry starts black but already counts in the average: beside one entry of 4, it brings
    // the share down to 2 until its colour is set.
    std::memset(entry.colour, 0, sizeof(entry.colour));
    return true;
}

// The instance must first be registered with InitialiseMaterialEmissiveAsDynamic. The colour is
// only stored here; InitialiseEmissiveBufferFromTexture is what carries it into a buffer.
bool SetMaterialEmissiveColour(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* data,
                               const GeoGuid& instance, const GeoGuid&, const GeoGuid&, const float colour[4],
                               void* lookupWorkspace) {
    if (workspace == nullptr || workspace->magic != kWorkspaceMagic || data == nullptr || lookupWorkspace == nullptr)
        return false;
    DynamicMaterialWorkspace::Entry* entry = FindDynamic(workspace, instance);
    if (entry == nullptr) return false;
    std::memcpy(entry->colour, colour, sizeof(entry->colour));
    return true;
}

LightFalloffTable::LightFalloffTable() {
    // The table starts flat at 1 instead of holding undefined values.
    for (float& value : values) value = 1.0f;
}

}  // namespace Enlighten
