// The engine services the audio kit runs on: its memory comes from the
// engine heap (labelled by the kind of memory), its files from the engine's
// file systems. Both run on the kit's threads as well as the main one.
#include <new>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystemTypes.h"
#include "Runtime/Files/Utilities/FileUtilities.h"

namespace
{
MemLabel LabelForKitMemory(FMOD_MEMORY_TYPE type)
{
    // Only the low 16 bits pick the label, so flags above them change nothing. A value combining
    // several kinds matches no case and gets the general label.
    switch (type & 0xFFFFu)
    {
    case FMOD_MEMORY_STREAM_FILE:
    case FMOD_MEMORY_STREAM_DECODE:
        return MemLabel::FMODStream;
    case FMOD_MEMORY_SAMPLEDATA:
        return MemLabel::FMODSample;
    case FMOD_MEMORY_DSP_OUTPUTBUFFER:
        return MemLabel::FMODExtraDSP;
    default:
        return MemLabel::FMOD;
    }
}
}

void* FMODMemoryAlloc(unsigned int size, FMOD_MEMORY_TYPE type, const char*)
{
    return MallocWithLabel(size, 16, LabelForKitMemory(type), kAllocateOptionNone, __FILE__, __LINE__);
}

void* FMODMemoryRealloc(void* ptr, unsigned int size, FMOD_MEMORY_TYPE type, const char*)
{
    return ReallocWithLabel(ptr, size, 16, LabelForKitMemory(type), kAllocateOptionNone, __FILE__, __LINE__);
}

void FMODMemoryFree(void* ptr, FMOD_MEMORY_TYPE type, const char*)
{
    // The label is worked out again from the type, so the mapping must depend on nothing else, or
    // memory could be freed under a different label than it was allocated with.
    FreeWithLabel(ptr, LabelForKitMemory(type));
}

FMOD_RESULT FMODFileOpen(const char* name, int, unsigned int* filesize, void** handle, void**)
{
    if (name == nullptr || handle == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // On success the accessor passes to the kit through the handle and lives until FMODFileClose;
    // if opening fails it is deleted here.
    FileAccessor* file = new (KovexNewArgs{MemLabel::Audio, 16, __FILE__, __LINE__}) FileAccessor();
    if (file == nullptr)
        return FMOD_ERR_MEMORY;
    const EngineString path = PathToAbsolutePath(name);
    const FileSystemEntry entry(path.c_str());
    if (!file->Open(entry, kFileOpenRead, 0))
    {
        KOVEX_DELETE(file, MemLabel::Audio);
        return FMOD_ERR_FILE_NOTFOUND;
    }
    const uint64_t size = file->Size();
    // The kit's size is 32 bits wide, so larger files are clamped: 5368709120 bytes report as
    // 4294967295, where a plain cast would give 1073741824.
    if (filesize != nullptr)
        *filesize = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned int>(size);
    *handle = file;
    return FMOD_OK;
}

FMOD_RESULT FMODFileClose(void* handle, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_FILE_BAD;
    FileAccessor* file = static_cast<FileAccessor*>(handle);
    // The result is kept because the accessor is deleted even when closing fails; the handle is
    // dead either way.
    const bool closed = file->Close();
    KOVEX_DELETE(file, MemLabel::Audio);
    return closed ? FMOD_OK : FMOD_ERR_FILE_BAD;
}

FMOD_RESULT FMODFileRead(void* handle, void* buffer, unsigned int sizebytes, unsigned int* bytesread, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_FILE_NOTOPEN;
    uint64_t count = 0;
    const bool read = static_cast<FileAccessor*>(handle)->Read(sizebytes, buffer, &count);
    if (bytesread != nullptr)
        *bytesread = static_cast<unsigned int>(count);
    if (!read)
        return FMOD_ERR_FILE_BAD;
    // A short read counts as the end of the file: asking for 4096 bytes with 1000 left reports
    // 1000 and FMOD_ERR_FILE_EOF. Asking for exactly 1000 returns FMOD_OK, and the next read hits
    // the end.
    return count < sizebytes ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT FMODFileSeek(void* handle, unsigned int pos, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_FILE_NOTOPEN;
    // Positions are absolute, counted from the start of the file.
    return static_cast<FileAccessor*>(handle)->Seek(pos, kFileSeekBegin) ? FMOD_OK : FMOD_ERR_FILE_BAD;
}
