// The shared plumbing of the fuzz targets that load a damaged serialized file
// through the persistent manager, as the player loads a file it finds on
// disk: the object model with the engine's classes, the file system (whose
// "mem:/" folder holds the damaged file, read through the file's two cache
// blocks like any other) and a fresh persistent manager for each input, so
// that every input starts from no mapped identifiers.
//
// Damage is either byte patches (three bytes a patch: a 16-bit position and
// the byte to store) or the file cut at a 16-bit position with the rest of
// the input put in its place.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Utilities/File.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/SafeReadTables.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "fuzz/support/QuietConsole.h"

namespace stored_file_fuzz
{
// The object model with the engine's classes, and those registerClasses
// adds; torn down at exit, before the leak check runs.
inline void Initialize(void (*registerClasses)() = nullptr)
{
    Thread::SetMainThreadID();
    GetMemoryManager().ThreadInitialize();
    fuzz_support::SilenceConsole();
    RunInitCallbacks();
    RegisterSafeReadConversions();
    ObjectModelStartupHooks hooks;
    hooks.registerClassList = &RegisterAllClasses;
    hooks.registerClasses = registerClasses;
    InitializeObjectModel(hooks);
    CreateFileSystem();
    GetFileSystem()->MountMemoryFileSystem();
    std::atexit(
        []
        {
            CleanupPersistentManager();
            CleanupObjectModel();
            RunCleanupCallbacks();
            DestroyFileSystem();
        });
}

inline std::string Bytes(const SerializedFileWriter& writer)
{
    dynamic_array<uint8_t> bytes(MemLabel::TempAlloc);
    if (!writer.WriteToBytes(bytes))
        abort();
    return std::string(bytes.begin(), bytes.end());
}

inline std::string Damage(std::string file, const uint8_t* data, size_t size, bool splice)
{
    if (splice)
    {
        if (size < 2)
            return file;
        const size_t cut = (size_t(data[0]) << 8 | data[1]) % (file.size() + 1);
        file.resize(cut);
        file.append(reinterpret_cast<const char*>(data + 2), size - 2);
        return file;
    }
    for (size_t at = 0; at + 3 <= size; at += 3)
        file[(size_t(data[at]) << 8 | data[at + 1]) % file.size()] = char(data[at + 2]);
    return file;
}

inline void WriteFile(const char* path, const std::string& bytes)
{
    File file;
    if (!file.Open(path, kFileOpenWrite, 0) || !file.Write(bytes.data(), bytes.size()) || !file.Close())
        abort();
}

// The objects that lived before any input: engine objects a load must
// leave alone.
inline std::set<int32_t>& Baseline()
{
    static std::set<int32_t> ids;
    return ids;
}

// Remembers what lives now as the baseline.
inline void RecordBaseline()
{
    dynamic_array<int32_t> ids(MemLabel::TempAlloc);
    Object::FindAllDerivedObjects(kClassObject, ids);
    Baseline().insert(ids.begin(), ids.end());
}

// Destroys every object the input left, of whatever class the damaged file
// made it: a file may name any class for any object.
inline void DestroyLoaded()
{
    dynamic_array<int32_t> ids(MemLabel::TempAlloc);
    Object::FindAllDerivedObjects(kClassObject, ids);
    for (int32_t id : ids)
    {
        if (Baseline().count(id) != 0)
            continue;
        // Destroying one object may have destroyed others of the list.
        LockObjectCreation();
        Object* object = FindInstanceIDInMap(id);
        UnlockObjectCreation();
        if (object != nullptr)
            DestroySingleObject(object);
    }
}
} // namespace stored_file_fuzz
