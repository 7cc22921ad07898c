/*
 * Reads GI data files into records keyed by hash and manages the lifetime of what they hold. A
 * load opens the kind's file, reads it through a windowed stream, turns it into a kit or engine
 * object and puts that in the record in place of the old one. Loading a system core or a probe set
 * also marks its hash as new, and CommitLoaded later moves the new hashes to the loaded sets,
 * which the "not in" unloads compare with the wanted ones. Records own their contents through raw
 * pointers, so ReleaseContents must run before a record is erased. The working buffers are made on
 * first request and need the core, the albedo material and the input workspace loaded before.
 */
#include "Runtime/GI/Enlighten/GIDataStore.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/GI/Scene/GIDataFiles.h"
#include "Runtime/GI/Scene/GIDataStream.h"
#include "Runtime/GI/Scene/GIFramedReaders.h"
#include "Runtime/GI/Scene/GIImage.h"

// ---- KovexGeoStream --------------------------------------------------------

size_t KovexGeoStream::Read(void* data, size_t elementSize, size_t count)
{
    // Multiplied in 64 bits, so the byte count does not wrap where size_t is 32 bits wide.
    const uint64_t n = uint64_t(elementSize) * uint64_t(count);
    if (n == 0)
        return 0;
    // The window serves a request only when it holds all of it; a partial overlap is not stitched
    // together.
    const bool inside = m_Position >= m_WindowStart && m_Position + n <= m_WindowStart + m_WindowLength;
    if (!inside)
    {
        // Windows start at multiples of 4096. At position 5000 a read of 100 bytes loads the page
        // at 4096, since 5100 is below 8192; at 8190 a read of 4 bytes would cross 8192, so it
        // skips the window and goes to the file directly.
        const uint64_t page = m_Position - m_Position % kWindowSize;
        if (m_Position + n <= page + kWindowSize)
        {
            uint64_t got = 0;
            if (!m_Accessor.ReadAt(page, kWindowSize, m_Window, &got))
            {
                // The failed read may have overwritten part of the window, so its old contents are
                // given up.
                m_WindowLength = 0;
                m_Ok = false;
                return 0;
            }
            m_WindowStart = page;
            // The last page of a file can be shorter than the window, so the length is what was
            // really read. A request past it fails the next test and falls through to the direct
            // read.
            m_WindowLength = got;
        }
    }
    if (m_Position >= m_WindowStart && m_Position + n <= m_WindowStart + m_WindowLength)
    {
        std::memcpy(data, m_Window + (m_Position - m_WindowStart), size_t(n));
        m_Position += n;
        return count;
    }
    // Direct read, for requests that cross a page border, exceed the window or run past the end of
    // the file. The window stays as it is.
    uint64_t got = 0;
    if (!m_Accessor.ReadAt(m_Position, n, data, &got) || got < n)
    {
        // A short read returns the whole elements it got, so 40 bytes of 16-byte elements count as
        // 2, but the position does not move. m_Ok is not set back to true afterwards, so one
        // failure marks the whole stream.
        m_Ok = false;
        return elementSize > 0 ? size_t(got / elementSize) : 0;
    }
    m_Position += n;
    return count;
}

// Collects small writes in the window and writes the window out when the next one does not fit or
// does not join on. Data larger than the window goes to the file directly, after what was
// collected before it.
size_t KovexGeoStream::Write(const void* data, size_t elementSize, size_t count)
{
    const uint64_t n = uint64_t(elementSize) * uint64_t(count);
    // The last condition refuses a gap: with 10 bytes collected from offset 0, a write at 20 would
    // leave bytes 10 to 19 of the window undefined. A write at 5 or at 10 is accepted.
    if (m_Position < m_WindowStart || m_Position + n > m_WindowStart + kWindowSize ||
        m_Position > m_WindowStart + m_WindowLength)
    {
        if (m_WindowLength > 0)
        {
            uint64_t written = 0;
            if (!m_Accessor.WriteAt(m_WindowStart, m_WindowLength, m_Window, &written) || written != m_WindowLength)
            {
                m_Ok = false;
                return 0;
            }
            m_WindowLength = 0;
        }
        // The window starts at the write position itself, not at a page border as it does for
        // reads.
        m_WindowStart = m_Position;
    }
    if (m_Position + n <= m_WindowStart + kWindowSize && m_Position <= m_WindowStart + m_WindowLength)
    {
        std::memcpy(m_Window + (m_Position - m_WindowStart), data, size_t(n));
        // Overwriting earlier bytes must not shorten the window: with 100 bytes held, rewriting
        // bytes 10 to 19 gives an end of 20 and the length stays 100.
        const uint64_t end = m_Position + n - m_WindowStart;
        m_WindowLength = end > m_WindowLength ? end : m_WindowLength;
        m_Position += n;
        return count;
    }
    // Reached only when the data is larger than the window, which the step above has just emptied.
    uint64_t written = 0;
    if (m_Accessor.WriteAt(m_Position, n, data, &written) && written == n)
    {
        m_Position += n;
        return count;
    }
    m_Ok = false;
    return 0;
}

namespace
{
// The framed readers read through the engine's data-stream interface: over
// the kit stream, with the file's length so that stored lengths are checked
// against what is there.
class GeoDataStream final : public GIDataStream
{
public:
    GeoDataStream(KovexGeoStream& stream, uint64_t length) : m_Stream(stream), m_Length(length) {}
    size_t Read(void* destination, size_t length) override
    {
        if (length == 0)
            return 0;
        // A length that runs past the file is refused before any byte is read, and m_Failed stays
        // set, so IsOk remains false even if the reader carries on.
        if (m_Stream.GetPosition() + length > m_Length)
        {
            m_Failed = true;
            return 0;
        }
        // Asks for one element of the full length, so the answer is all or nothing and a partial
        // read counts as 0 bytes.
        return m_Stream.Read(destination, length, 1) == 1 ? length : 0;
    }
    uint64_t GetPosition() const override { return m_Stream.GetPosition(); }
    bool SetPosition(uint64_t position) override
    {
        // The position just behind the last byte is allowed; anything beyond it fails and leaves
        // the stream where it was.
        if (position > m_Length)
        {
            m_Failed = true;
            return false;
        }
        return m_Stream.SetPosition(position);
    }
    uint64_t GetLength() const override { return m_Length; }
    bool IsOk() const override { return !m_Failed && m_Stream.IsOk(); }

private:
    KovexGeoStream& m_Stream;
    uint64_t m_Length;
    bool m_Failed = false;
};

// One index for opening files and for naming them in messages, so that both give the same name.
const int kPlatform = -1;

// Opens the kind's file and runs read on its streams; reports a read that
// produced nothing.
template <class Read>
bool ReadKind(const std::string& folder, const Hash128& hash, const char* kind, Read read)
{
    const std::string name = MakeGIKindFileName(hash, kind, kPlatform);
    FileAccessor accessor;
    // A file that cannot be opened returns here, before the error report below; only a failed read
    // of an opened file reaches that.
    if (!OpenGIFile(accessor, folder, name, false))
        return false;
    KovexGeoStream stream(accessor);
    // Both streams share one position, so a reader may use either or mix them. They live only for
    // this call, and nothing read may keep a reference to them.
    GeoDataStream data(stream, accessor.Size());
    const bool ok = read(stream, data);
    accessor.Close();
    if (!ok)
    {
        const std::string message = "Failed reading from: '" + name + "'.\n";
        ReportDebugMessage(message.c_str(), 0, "", 0, kLogError, 0);
    }
    return ok;
}

// A framed object, converted into the kit's object and freed.
template <class T, class Convert>
bool ReadFramedKind(const std::string& folder, const Hash128& hash, const char* kind,
                    GIDataObject* (*reader)(GIDataStream&), Convert convert, T*& out)
{
    return ReadKind(folder, hash, kind,
                    [&](KovexGeoStream&, GeoDataStream& data)
                    {
                        GIDataObject* object = reader(data);
                        if (object == nullptr)
                            return false;
                        // The object is destroyed right after the conversion, so a converter must
                        // not return something that still relies on the object's header or blocks.
                        // A failed conversion leaves null in out and counts as a failed read.
                        out = convert(*object);
                        DestroyGIDataObject(object);
                        return out != nullptr;
                    });
}

// This and the next two functions bind the extra argument of their readers, so that all three fit
// the one-parameter function pointer ReadFramedKind takes.
GIDataObject* ReadIWS(GIDataStream& s)
{
    return ReadInputWorkspace(s, 0xFFFFFFFFu);
}
GIDataObject* ReadRSC(GIDataStream& s)
{
    return ReadRadSystemCore(s, 4);
}
GIDataObject* ReadRPC(GIDataStream& s)
{
    return ReadRadProbeSetCore(s, 0xFFFFFFFFu);
}

Enlighten::DataBlock BlockAt(const GIDataObject& object, int index)
{
    Enlighten::DataBlock block;
    // An index the object has no block for gives a default block, and a block without data gets
    // length 0 whatever length was stored.
    if (object.blockCount > index)
    {
        block.data = object.blocks[index].data;
        block.length = object.blocks[index].data != nullptr ? object.blocks[index].length : 0;
    }
    return block;
}

Enlighten::DataBlock FirstBlock(const GIDataObject& object)
{
    return BlockAt(object, 0);
}

bool ReadInputWorkspaceFile(const std::string& folder, const Hash128& hash, Enlighten::InputWorkspace*& out)
{
    return ReadFramedKind(
        folder, hash, "iws", &ReadIWS,
        // The points, then where each lies in the system's output.
        [](const GIDataObject& o)
        { return Enlighten::CreateInputWorkspace(o.header, o.headerSize, FirstBlock(o), BlockAt(o, 1)); },
        out);
}
bool ReadVisibilityFile(const std::string& folder, const Hash128& hash, Enlighten::PrecomputedVisibilityData*& out)
{
    return ReadFramedKind(
        folder, hash, "vis", &ReadVisibilityData,
        [](const GIDataObject& o)
        {
            const Enlighten::DataBlock block = FirstBlock(o);
            return Enlighten::CreatePrecomputedVisibilityData(block.data, block.length);
        },
        out);
}
bool ReadAlbedoMaterialFile(const std::string& folder, const Hash128& hash,
                            Enlighten::ClusterAlbedoWorkspaceMaterialData*& out)
{
    return ReadFramedKind(
        folder, hash, "caw", &ReadClusterAlbedoWorkspaceMaterialData,
        [](const GIDataObject& o)
        { return Enlighten::CreateClusterAlbedoWorkspaceMaterialData(o.header, o.headerSize); },
        out);
}
bool ReadRadiosityCoreFile(const std::string& folder, const Hash128& hash, Enlighten::RadSystemCore*& out)
{
    return ReadFramedKind(
        folder, hash, "rsc", &ReadRSC,
        [](const GIDataObject& o) { return Enlighten::CreateRadSystemCore(o.header, o.headerSize); }, out);
}
bool ReadProbeSetCoreFile(const std::string& folder, const Hash128& hash, Enlighten::RadProbeSetCore*& out)
{
    return ReadFramedKind(
        folder, hash, "rpc", &ReadRPC,
        [](const GIDataObject& o) { return Enlighten::CreateRadProbeSetCore(o.header, o.headerSize); }, out);
}
bool ReadRGBXFile(const std::string& folder, const Hash128& hash, Geo::GeoRGBXTexture*& out)
{
    return ReadKind(folder, hash, "rgb",
                    [&](KovexGeoStream& stream, GeoDataStream&)
                    {
                        Geo::GeoRGBXTexture* texture = Geo::GeoRGBXTexture::Create();
                        if (texture == nullptr)
                            return false;
                        // Load takes the kit stream itself, so the length checks of GeoDataStream
                        // do not apply here.
                        if (!texture->Load(stream))
                        {
                            texture->Release();
                            return false;
                        }
                        // Set only after a full load: on failure the caller's pointer keeps its
                        // null, which LoadSystemCore relies on when it cleans up.
                        out = texture;
                        return true;
                    });
}
bool ReadValueMapFile(const std::string& folder, const Hash128& hash, GIImage*& out)
{
    return ReadKind(folder, hash, "ecm",
                    [&](KovexGeoStream&, GeoDataStream& data)
                    {
                        // Starts as an empty 0x0 image that the reader fills; a failed read
                        // destroys it, so a half-read image does not get out.
                        GIImage* image = CreateGIImage(0, 0);
                        if (image == nullptr)
                            return false;
                        if (!ReadGIImage(*image, data))
                        {
                            DestroyGIImage(image);
                            return false;
                        }
                        out = image;
                        return true;
                    });
}
bool ReadPositionsFile(const std::string& folder, const Hash128& hash, ProbeSetPositions*& out)
{
    return ReadKind(folder, hash, "pos",
                    [&](KovexGeoStream& stream, GeoDataStream& data)
                    {
                        uint32_t count = 0;
                        // The stored count is checked against the bytes left before anything is
                        // allocated. The product needs 64 bits: a count of 0x10000000 times 16 is
                        // 2^32, which would wrap to 0 in 32 bits and pass.
                        if (stream.Read(&count, 4, 1) != 1 || uint64_t(count) * 16 > data.GetRemaining())
                            return false;
                        ProbeSetPositions* positions = Geo::GeoNew<ProbeSetPositions>(__FILE__, "ProbeSetPositions");
                        if (positions == nullptr)
                            return false;
                        // The elements stay uninitialised until the read below fills all of them;
                        // if it falls short, the whole object is deleted. A count of 0 skips the
                        // read and gives a valid, empty set.
                        positions->positions.resize_uninitialized(count);
                        if (count > 0 && stream.Read(positions->positions.data(), 16, count) != count)
                        {
                            Geo::GeoDelete(positions, "ProbeSetPositions ptr");
                            return false;
                        }
                        out = positions;
                        return true;
                    });
}

// The output is taken only at the size the system's "rgb" file really
// holds: nothing sized by the output (the albedo buffers, the atlas
// rectangles) is made for a size read from a header alone.
bool DirectionalityCoversOutput(const Hash128& hash, const Enlighten::RadSystemCore& core,
                                const Geo::GeoRGBXTexture& rgbx)
{
    if (Enlighten::IsOutputDescribedBy(&core, &rgbx))
        return true;
    char message[256];
    // snprintf cuts a longer text at 255 characters and still terminates it.
    std::snprintf(message, sizeof message,
                  "GI system output of %dx%d is not described by its %dx%d directionality: '%s'.", core.outputWidth,
                  core.outputHeight, rgbx.GetWidth(), rgbx.GetHeight(),
                  MakeGIKindFileName(hash, "rgb", kPlatform).c_str());
    ReportDebugMessage(message, 0, "", 0, kLogError, 0);
    return false;
}

void* AllocateWorking(size_t size, const char* description)
{
    // A size of 0 gives null without asking the allocator.
    return size > 0 ? Geo::GeoAlloc(size, 16, __FILE__, __LINE__, description) : nullptr;
}
} // namespace

std::string MakeGIKindFileName(const Hash128& hash, const char* kind, int platformIndex)
{
    std::string extension = kind;
    // Just these three kinds get the flavour suffix; for the others the platform index makes no
    // difference to the name.
    if (extension == "iws" || extension == "rsc" || extension == "rpc")
        extension = extension + "." + GetGIFlavourName(platformIndex);
    return MakeGIFileName(hash, extension.c_str());
}

// ---- RadiosityData -----------------------------------------------------------

bool RadiosityData::AllocateWorkingBuffers()
{
    // The sizes below are computed from these three, so until all of them are loaded the getters
    // return null for a buffer that does not exist yet.
    if (radiosityCore == nullptr || albedoMaterial == nullptr || inputWorkspace == nullptr)
        return false;
    // The workspace and the two kit buffers are made only where missing, so a run after a partial
    // failure keeps what already exists.
    if (dynamicMaterialWorkspace == nullptr)
        dynamicMaterialWorkspace = Enlighten::CreateDynamicMaterialWorkspace(
            albedoMaterial, AllocateWorking(Enlighten::CalcDynamicMaterialWorkspaceSize(albedoMaterial),
                                            "dynamicMaterialWorkspaceSize 16"));
    if (albedoBuffer == nullptr)
        albedoBuffer = Enlighten::CreateAlbedoBuffer(
            inputWorkspace, AllocateWorking(Enlighten::CalcAlbedoBufferSize(inputWorkspace), "albedoBuffersSize 16"));
    if (emissiveBuffer == nullptr)
        emissiveBuffer = Enlighten::CreateEmissiveBuffer(
            inputWorkspace,
            AllocateWorking(Enlighten::CalcEmissiveBufferSize(inputWorkspace), "emissiveBuffersSize 16"));
    int width = 0, height = 0;
    if (!Enlighten::GetTextureSize(radiosityCore, 1, width, height))
        return false;
    // Unlike the kit buffers, both textures are freed and made anew on each run that gets this
    // far, so a texture pointer taken earlier does not survive it.
    Geo::GeoFree(albedoTextureData, __FILE__, __LINE__, "width*height*4 16");
    Geo::GeoFree(emissiveTextureData, __FILE__, __LINE__, "width*height*4 16");
    const size_t bytes = size_t(width) * size_t(height) * 4;
    // An output of 0 texels still gets 16 bytes, so a null pointer keeps meaning failure in the
    // test at the end.
    albedoTextureData = static_cast<uint8_t*>(AllocateWorking(bytes == 0 ? 16 : bytes, "width*height*4 16"));
    emissiveTextureData = static_cast<uint8_t*>(AllocateWorking(bytes == 0 ? 16 : bytes, "width*height*4 16"));
    // Zeroed, so that a texture used before its first render reads as black.
    if (albedoTextureData != nullptr)
        std::memset(albedoTextureData, 0, bytes);
    if (emissiveTextureData != nullptr)
        std::memset(emissiveTextureData, 0, bytes);
    return dynamicMaterialWorkspace != nullptr && albedoBuffer != nullptr && emissiveBuffer != nullptr &&
           albedoTextureData != nullptr && emissiveTextureData != nullptr;
}

// When allocation fails the field stays null, so the next call tries again. The four getters below
// work the same way.
uint8_t* RadiosityData::GetAlbedoTextureData()
{
    if (albedoTextureData == nullptr)
        AllocateWorkingBuffers();
    return albedoTextureData;
}
uint8_t* RadiosityData::GetEmissiveTextureData()
{
    if (emissiveTextureData == nullptr)
        AllocateWorkingBuffers();
    return emissiveTextureData;
}
Enlighten::DynamicMaterialWorkspace* RadiosityData::GetDynamicMaterialWorkspace()
{
    if (dynamicMaterialWorkspace == nullptr)
        AllocateWorkingBuffers();
    return dynamicMaterialWorkspace;
}
Enlighten::AlbedoBuffer* RadiosityData::GetAlbedoBuffer()
{
    if (albedoBuffer == nullptr)
        AllocateWorkingBuffers();
    return albedoBuffer;
}
Enlighten::EmissiveBuffer* RadiosityData::GetEmissiveBuffer()
{
    if (emissiveBuffer == nullptr)
        AllocateWorkingBuffers();
    return emissiveBuffer;
}

bool RadiosityData::GetAlbedoTextureSize(int& width, int& height) const
{
    // The same query as in AllocateWorkingBuffers, so for an unchanged core each texture holds
    // width * height * 4 bytes of this size.
    return Enlighten::GetTextureSize(radiosityCore, 1, width, height);
}

// The record has no destructor that frees its contents, so this must run before it is erased or
// dropped. Assigning a fresh record at the end clears the pointers, so nothing freed stays
// reachable through it.
void RadiosityData::ReleaseContents()
{
    Enlighten::ReleaseInputWorkspace(inputWorkspace);
    Enlighten::ReleasePrecomputedVisibilityData(visibility);
    Enlighten::ReleaseRadSystemCore(radiosityCore);
    Enlighten::ReleaseClusterAlbedoWorkspaceMaterialData(albedoMaterial);
    if (rgbxTexture != nullptr)
        rgbxTexture->Release();
    DestroyGIImage(valueMap);
    Geo::GeoFree(dynamicMaterialWorkspace, __FILE__, __LINE__, "dynamicMaterialWorkspaceSize 16");
    Geo::GeoFree(albedoBuffer, __FILE__, __LINE__, "albedoBuffersSize 16");
    Geo::GeoFree(emissiveBuffer, __FILE__, __LINE__, "emissiveBuffersSize 16");
    Geo::GeoFree(albedoTextureData, __FILE__, __LINE__, "width*height*4 16");
    Geo::GeoFree(emissiveTextureData, __FILE__, __LINE__, "width*height*4 16");
    *this = RadiosityData();
}

// Frees the core and the positions, then resets the record to its empty state, as for a system.
void ProbeSetData::ReleaseContents()
{
    Enlighten::ReleaseRadProbeSetCore(core);
    Geo::GeoDelete(positions, "ProbeSetPositions ptr");
    *this = ProbeSetData();
}

// ---- GIDataStore -------------------------------------------------------------

GIDataStore::~GIDataStore()
{
    // Destroying the maps would free only the records themselves, not what their raw pointers own.
    for (auto& entry : m_Systems)
        entry.second.ReleaseContents();
    for (auto& entry : m_ProbeSets)
        entry.second.ReleaseContents();
}

bool GIDataStore::LoadSystemInputWorkspace(const std::string& folder, const Hash128& hash)
{
    // The file is read completely before the record is touched, so a failure keeps the previous
    // workspace and does not create an empty record. The visibility and albedo loads follow the
    // same order.
    Enlighten::InputWorkspace* result = nullptr;
    if (!ReadInputWorkspaceFile(folder, hash, result))
        return false;
    // Creates the record if the hash is new. The hash is not marked as newly loaded here;
    // LoadSystemCore does that.
    RadiosityData& record = m_Systems[hash];
    Enlighten::ReleaseInputWorkspace(record.inputWorkspace);
    record.inputWorkspace = result;
    return true;
}

bool GIDataStore::LoadSystemVisibility(const std::string& folder, const Hash128& hash)
{
    Enlighten::PrecomputedVisibilityData* result = nullptr;
    if (!ReadVisibilityFile(folder, hash, result))
        return false;
    RadiosityData& record = m_Systems[hash];
    Enlighten::ReleasePrecomputedVisibilityData(record.visibility);
    record.visibility = result;
    return true;
}

bool GIDataStore::LoadSystemAlbedoWorkspace(const std::string& folder, const Hash128& hash)
{
    Enlighten::ClusterAlbedoWorkspaceMaterialData* result = nullptr;
    if (!ReadAlbedoMaterialFile(folder, hash, result))
        return false;
    RadiosityData& record = m_Systems[hash];
    Enlighten::ReleaseClusterAlbedoWorkspaceMaterialData(record.albedoMaterial);
    record.albedoMaterial = result;
    return true;
}

bool GIDataStore::LoadSystemCore(const std::string& folder, const Hash128& hash)
{
    Enlighten::RadSystemCore* core = nullptr;
    // A failure here leaves an existing record as it was, unlike the failures further down, which
    // unload the system.
    if (!ReadRadiosityCoreFile(folder, hash, core))
        return false;
    {
        RadiosityData& record = m_Systems[hash];
        Enlighten::ReleaseRadSystemCore(record.radiosityCore);
        // From here on the record owns the core; the local pointer is still used for the size
        // check below.
        record.radiosityCore = core;
    }
    Geo::GeoRGBXTexture* rgbx = nullptr;
    GIImage* valueMap = nullptr;
    // The order matters: the size check needs the texture, and the value map is read only once
    // both have passed.
    const bool rgbOk = ReadRGBXFile(folder, hash, rgbx) && DirectionalityCoversOutput(hash, *core, *rgbx);
    const bool ecmOk = rgbOk && ReadValueMapFile(folder, hash, valueMap);
    if (!rgbOk || !ecmOk)
    {
        // The texture is not in the record yet, so it is released by hand, for instance when it
        // loaded but the value map did not. The value map needs no such step, since it is non-null
        // only on success.
        if (rgbx != nullptr)
            rgbx->Release();
        // Drops the whole record, with any input workspace, visibility and albedo data loaded
        // before. It also frees the new core, which must therefore not be released here as well.
        UnloadSystem(hash);
        return false;
    }
    RadiosityData& record = m_Systems[hash];
    if (record.rgbxTexture != nullptr)
        record.rgbxTexture->Release();
    DestroyGIImage(record.valueMap);
    record.rgbxTexture = rgbx;
    record.valueMap = valueMap;
    // Marked only now, with core, texture and value map all in place, so CommitLoaded does not see
    // a half-loaded system.
    m_NewSystems.Insert({hash});
    return true;
}

// Works like LoadSystemCore: the core goes into the record first, and if the positions then fail
// the whole probe set is unloaded again.
bool GIDataStore::LoadProbeSet(const std::string& folder, const Hash128& hash)
{
    Enlighten::RadProbeSetCore* core = nullptr;
    if (!ReadProbeSetCoreFile(folder, hash, core))
        return false;
    {
        ProbeSetData& record = m_ProbeSets[hash];
        Enlighten::ReleaseRadProbeSetCore(record.core);
        record.core = core;
    }
    ProbeSetPositions* positions = nullptr;
    if (!ReadPositionsFile(folder, hash, positions))
    {
        UnloadProbeSet(hash);
        return false;
    }
    ProbeSetData& record = m_ProbeSets[hash];
    Geo::GeoDelete(record.positions, "ProbeSetPositions ptr");
    record.positions = positions;
    m_NewProbeSets.Insert({hash});
    return true;
}

namespace
{
// Appends the fresh records to the raw list and marks the set as changed once, after the loop. The
// two sets must differ, since the append would otherwise change the array being walked.
void CommitInto(Hash128Set& fresh, Hash128Set& loaded)
{
    const dynamic_array<HashRecord>& records = fresh.Records();
    for (const HashRecord& record : records)
        loaded.RawRecords().push_back(record);
    loaded.MarkChanged();
    fresh.Clear();
    // Swapping with an empty temporary hands it the old storage, which is freed at the end of this
    // statement; the set starts again without any.
    dynamic_array<HashRecord>(MemLabel::Default).swap(fresh.RawRecords());
}
} // namespace

void GIDataStore::CommitLoaded()
{
    CommitInto(m_NewSystems, m_LoadedSystems);
    CommitInto(m_NewProbeSets, m_LoadedProbeSets);
}

// Removes the hash from both sets, so it works before and after a commit, and a hash without a
// record is fine too. The hash is still read after the record is erased, so it must not refer to
// the map's own key.
void GIDataStore::UnloadSystem(const Hash128& hash)
{
    auto found = m_Systems.find(hash);
    if (found != m_Systems.end())
    {
        found->second.ReleaseContents();
        m_Systems.erase(found);
    }
    m_LoadedSystems.Erase(hash);
    m_NewSystems.Erase(hash);
}

void GIDataStore::UnloadProbeSet(const Hash128& hash)
{
    auto found = m_ProbeSets.find(hash);
    if (found != m_ProbeSets.end())
    {
        found->second.ReleaseContents();
        m_ProbeSets.erase(found);
    }
    m_LoadedProbeSets.Erase(hash);
    m_NewProbeSets.Erase(hash);
}

void GIDataStore::UnloadSystemsNotIn(Hash128Set& wanted)
{
    std::vector<Hash128> add;
    std::vector<HashRecord> remove;
    // Only committed systems are compared, so one still waiting in the new set is left alone.
    // Wanted systems that are not loaded end up in add, which is ignored here.
    if (m_LoadedSystems.Difference(wanted, add, remove) == 0)
        return;
    // The list holds its own copies of the records, so unloading may change the loaded set while
    // the loop runs.
    for (const HashRecord& record : remove)
        UnloadSystem(record.key);
}

void GIDataStore::UnloadProbeSetsNotIn(Hash128Set& wanted)
{
    std::vector<Hash128> add;
    std::vector<HashRecord> remove;
    // Same rules as for systems: only committed probe sets are compared, and missing ones are not
    // loaded.
    if (m_LoadedProbeSets.Difference(wanted, add, remove) == 0)
        return;
    for (const HashRecord& record : remove)
        UnloadProbeSet(record.key);
}

RadiosityData* GIDataStore::FindSystemData(const Hash128& hash)
{
    auto found = m_Systems.find(hash);
    // The pointer leads into a std::map, so it stays valid while other systems are added or
    // erased, and ends when this one is unloaded.
    return found != m_Systems.end() ? &found->second : nullptr;
}

ProbeSetData* GIDataStore::FindProbeSetData(const Hash128& hash)
{
    auto found = m_ProbeSets.find(hash);
    // Null for an unknown hash; unlike the loads, a lookup does not create a record.
    return found != m_ProbeSets.end() ? &found->second : nullptr;
}
