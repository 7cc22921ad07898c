// Loads a damaged serialized file whole through the persistent manager, as
// the player loads a scene's or a bundle's file: the file's identifiers
// mapped as one run of IDs (IdentifierRun) and its objects' data read in
// stored order through one batch reader (SerializedBatchReader) that keeps
// its cache block locked from one object to the next, the references they
// produce read after them. The file (PreloadData and TextAsset objects that
// refer to each other across several 7168-byte cache blocks) is written by
// the engine's writer in three forms: without type trees, with them, and
// with identifiers far apart and negative.
//
// Byte 0 picks the form (bits 0-1; 3 takes the input itself as the file),
// splicing instead of patching (bit 2), preallocated IDs (bit 3), how many
// other blocks a second reader of the file holds locked while the batch
// runs (bits 4-5: none, one, or two, so that the batch's own lock is the
// third and is refused) and an identifier mapped before the load, so that
// the file is not mapped as a run (bit 6). Byte 1 picks the object after
// which the second reader takes its locks and the blocks it locks. Then,
// as a script does, objects are looked up, some destroyed and the file
// loaded again. Bad data must come out as reported errors and objects left
// unread, never as a crash, a hang, a leak, a huge allocation or an ID
// that maps to another object.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Loading/Objects/PreloadData.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "tools/make-engine-data/EngineDataWriter.h"
#include "fuzz/support/StoredFileFuzz.h"

namespace
{
constexpr const char* kPath = "mem:/batch.assets";

template <class T>
T* NewObject()
{
    return static_cast<T*>(Object::Produce(T::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
}

PPtr<Object> Refer(Object* object)
{
    PPtr<Object> reference;
    reference.SetInstanceID(object->GetInstanceID());
    return reference;
}

// Twelve preload lists and four texts of a few kilobytes each, every list
// referring to the next object and to a text, stored under path IDs.
std::string WriteFile(const std::vector<int64_t>& pathIDs, bool typeTrees)
{
    std::vector<Object*> objects;
    for (size_t i = 0; i < pathIDs.size(); ++i)
    {
        if (i % 4 == 3)
        {
            TextAsset* text = NewObject<TextAsset>();
            text->SetName(("text " + std::to_string(i)).c_str());
            text->AssignScript(EngineString(std::string(1500 + 700 * i, char('a' + i % 26)).c_str()));
            objects.push_back(text);
        }
        else
        {
            PreloadData* preload = NewObject<PreloadData>();
            preload->SetName(("preload " + std::to_string(i)).c_str());
            preload->m_Dependencies = {"shared", std::string(40 * i, 'd')};
            objects.push_back(preload);
        }
    }
    for (size_t i = 0; i < objects.size(); ++i)
        if (auto* preload = dynamic_cast<PreloadData*>(objects[i]))
        {
            preload->m_Assets.push_back(Refer(objects[(i + 1) % objects.size()]));
            preload->m_Assets.push_back(Refer(objects[i | 3]));
            preload->m_Assets.push_back(PPtr<Object>());
        }
    std::vector<std::pair<int64_t, Object*>> placed;
    for (size_t i = 0; i < objects.size(); ++i)
        placed.emplace_back(pathIDs[i], objects[i]);
    SerializedFileWriter writer;
    writer.SetWriteTypeTrees(typeTrees);
    const bool written = AddObjectsWithLocalReferences(writer, placed);
    for (Object* object : objects)
        DestroySingleObject(object);
    if (!written)
        abort();
    return stored_file_fuzz::Bytes(writer);
}

std::vector<int64_t> Consecutive()
{
    std::vector<int64_t> ids;
    for (int64_t i = 1; i <= 16; ++i)
        ids.push_back(i);
    return ids;
}

const std::string& Form(int which)
{
    static const std::string forms[3] = {WriteFile(Consecutive(), false), WriteFile(Consecutive(), true),
                                         WriteFile({-7, -1, 2, 3, 5, 8, 13, 21, 34, 1000, 1001, 1002, int64_t(1) << 33,
                                                    (int64_t(1) << 33) + 1, INT64_MAX - 1, INT64_MAX},
                                                   false)};
    return forms[which];
}

// A second reader of the file, holding blocks locked while the batch runs.
struct OtherReader
{
    int locksWanted = 0;
    int startAfter = 0;
    size_t firstBlock = 0;
    int seen = 0;
    std::vector<size_t> held;
    CacheReaderBase* source = nullptr;

    static void AfterObject(Object*, void* user)
    {
        auto& other = *static_cast<OtherReader*>(user);
        if (other.seen++ != other.startAfter || other.locksWanted == 0)
            return;
        SerializedFile* file = GetPersistentManager().GetFileOfPath(kPath);
        if (file == nullptr || file->GetReader() == nullptr)
            return;
        other.source = file->GetReader();
        for (int i = 0; i < other.locksWanted; ++i)
        {
            uint8_t* begin = nullptr;
            uint8_t* end = nullptr;
            const size_t block = other.firstBlock + size_t(i) * 2;
            if (other.source->LockCacheBlock(block, &begin, &end))
                other.held.push_back(block);
        }
    }

    void Release()
    {
        for (size_t block : held)
            source->UnlockCacheBlock(block);
        held.clear();
    }
};

// Every identifier of the file maps to an ID that maps back to it.
void CheckIdentifiers()
{
    PersistentManager& manager = GetPersistentManager();
    dynamic_array<int64_t> identifiers(MemLabel::TempAlloc);
    manager.GetLoadableObjectIDs(kPath, identifiers);
    for (int64_t identifier : identifiers)
    {
        const int32_t instanceID = manager.GetInstanceIDFromPathAndLocalID(kPath, identifier);
        GlobalObjectID back;
        if (instanceID == 0 || !manager.InstanceIDToFileLocal(instanceID, back) || back.pathID != identifier ||
            manager.FileIndexToPathName(back.serializedFileIndex) != kPath)
            abort();
    }
}

// Destroys every other loaded object and looks the IDs up again.
void DestroySome(uint8_t pattern)
{
    std::set<int32_t> loaded;
    GetPersistentManager().CollectLoadedIDsOfPath(kPath, loaded);
    int i = 0;
    for (int32_t instanceID : loaded)
        if ((pattern >> (i++ % 8) & 1) != 0)
        {
            LockObjectCreation();
            Object* object = FindInstanceIDInMap(instanceID);
            UnlockObjectCreation();
            if (object != nullptr)
                DestroySingleObject(object);
        }
    CheckIdentifiers();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    stored_file_fuzz::Initialize();
    for (int i = 0; i < 3; ++i)
        Form(i);
    stored_file_fuzz::RecordBaseline();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int form = data[0] & 3;
    const bool splice = (data[0] & 4) != 0;
    const bool preallocate = (data[0] & 8) != 0;
    const bool premapped = (data[0] & 64) != 0;
    OtherReader other;
    other.locksWanted = (data[0] >> 4 & 3) % 3;
    other.startAfter = data[1] & 15;
    other.firstBlock = data[1] >> 4 & 3;

    const std::string file = form == 3 ? std::string(data + 2, data + size)
                                       : stored_file_fuzz::Damage(Form(form), data + 2, size - 2, splice);
    stored_file_fuzz::WriteFile(kPath, file);
    InitPersistentManager();
    PersistentManager& manager = GetPersistentManager();
    if (premapped)
        manager.GetInstanceIDFromPathAndLocalID(kPath, 3);

    ProgressRecord progress;
    progress.callbacks.emplace_back(&OtherReader::AfterObject, &other);
    manager.LoadFileObjectsThreaded(kPath, nullptr, nullptr, -1, preallocate, progress);
    other.Release();
    manager.IntegrateAllThreadedObjects();
    CheckIdentifiers();
    DestroySome(data[1]);
    // Loaded again with part of the file gone: what was destroyed is read
    // anew under its old ID.
    manager.LoadWholeFile(kPath);
    CheckIdentifiers();

    stored_file_fuzz::DestroyLoaded();
    manager.UnloadStream(kPath, true);
    CleanupPersistentManager();
    return 0;
}
