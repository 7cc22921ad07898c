/*
 * Wraps the buffer in a data object, that in a MemoryFile and that in an adapter reader, handing
 * the data's lifetime to the file on the way.
 */
#include "Runtime/Files/Memory/MemoryFileEntry.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Files/Memory/IFileAdapter.h"
#include "Runtime/Files/Memory/MemoryFile.h"
#include "Runtime/Files/Memory/SingleBlockMemoryFileData.h"

FileSystemEntry CreateMemoryFileEntry(MemLabel label, uint32_t mode, void* bytes, uint64_t size, bool takeOwnership)
{
    SingleBlockMemoryFileData* data = KOVEX_NEW(SingleBlockMemoryFileData, label)(label, bytes, size, takeOwnership);
    // The file takes its own reference, so the creator's can go next.
    MemoryFile* file = KOVEX_NEW(MemoryFile, label)(label, data, mode);
    // The file now holds the only reference.
    data->Release();
    return CreateFileAdapterReader(label, file, true);
}
