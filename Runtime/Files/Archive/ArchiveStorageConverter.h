// Turns an archive that arrives piece by piece (a downloaded bundle) into
// an archive file that can be read in place. Bytes are pushed in as they
// arrive; once the header and directory are known the listener chooses the
// output, and the archive is then either copied as it is or its stream is
// re-encoded into LZ4 chunks. The work runs on a thread of its own or
// inline in Feed. Input is held only from the oldest byte still needed to
// the newest received, so an archive of any size converts in bounded memory.
#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/Archive/ArchiveStorageFormat.h"
#include "platform/system/Semaphore.h"

#include <atomic>
#include <cstdint>
#include <string>

class ArchiveStorageConverter;
class ArchiveStorageCreator;
class ArchiveStorageReader;
class FileAccessor;
class MemoryFile;
class RingBufferMemoryFileData;

class IArchiveStorageConverterListener
{
public:
    virtual ~IArchiveStorageConverterListener() = default;
    // Once the header, blocks info and (for the current form) directory are
    // read; the listener opens the output here. False stops the conversion.
    virtual bool OnArchiveInfoRead(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) = 0;
    // Once the directory is complete. False stops the conversion.
    virtual bool OnDirectoryRead(ArchiveStorageConverter& converter) = 0;
    // When a write of the output fails (a full disk): a path where the
    // output goes on, with what it holds so far; empty fails the conversion.
    virtual std::string OnOutputWriteFailed(ArchiveStorageConverter&) { return std::string(); }
};

class ArchiveStorageConverter
{
public:
    ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded);
    ~ArchiveStorageConverter();

    ArchiveStorageConverter(const ArchiveStorageConverter&) = delete;
    ArchiveStorageConverter& operator=(const ArchiveStorageConverter&) = delete;

    // 0 fine, -1 error; inline, the status of the step it ran (1 = more
    // input needed).
    int Feed(const void* bytes, uint64_t size);
    // From OnArchiveInfoRead: compression code 0 or 2 of the output.
    bool OpenOutput(const char* path, int compression, uint32_t chunkSize);
    // After the last Feed. The CRC-32 of the re-encoded stream, 0 for a copy.
    bool Finish(uint32_t* crc);

    const ArchiveDirectory* GetDirectory() const;
    uint64_t GetArchiveSize() const;
    uint64_t GetOutputSizeEstimate() const;
    float GetProgress() const;
    void SetPriority(int priority);

    // A write of the output failed and no fallback took it: the reason a
    // conversion failed, rather than its input.
    bool HasOutputWriteFailed() const;

    // Bytes received and not yet released; for the tests.
    uint64_t GetHeldInputBytes() const;

private:
    // Writes bytes at the end of the input; false when the ring refuses them.
    bool Append(const uint8_t* bytes, uint64_t size);
    // 0 done or progress, 1 more input needed, -1 error.
    int Step();
    int ParseHeader();
    // False when the listener refuses the directory.
    bool ReportDirectory();
    int CopyStep();
    int ReencodeStep();
    // Writes a piece of a copied archive, moving the copy where the
    // listener says when the write fails.
    bool WriteCopy(const uint8_t* bytes, uint64_t size);
    std::string AskForOutputFallback();
    // Lets the producer run ahead while a block waits for its last bytes.
    void HoldBackProducer(bool hold);
    static void* ThreadEntry(void* self);
    void ThreadLoop();

    IArchiveStorageConverterListener* m_Listener;
    RingBufferMemoryFileData* m_Ring;
    MemoryFile* m_Input;
    ArchiveStorageReader* m_Reader = nullptr;
    std::atomic<uint64_t> m_Received{0};
    std::atomic<uint64_t> m_Consumed{0};
    uint64_t m_BytesNeeded = 0;
    std::atomic<uint64_t> m_Position{0};
    std::atomic<uint64_t> m_End{0};
    std::atomic<bool> m_HeaderParsed{false};
    bool m_DirectoryReported = false;
    bool m_ProducerHeld = false;
    bool m_OutputComplete = false;
    FileAccessor* m_CopyFile = nullptr;
    std::string m_OutputPath;
    bool m_CopyWriteFailed = false;
    ArchiveStorageCreator* m_Creator = nullptr;
    dynamic_array<uint8_t> m_Transfer{MemLabel::File};
    uint32_t m_ChunkSize = 0;
    Thread m_Thread;
    Semaphore m_InputArrived;
    std::atomic<bool> m_Stopping{false};
    bool m_Threaded;
    std::atomic<bool> m_Failed{false};
    // The input's header and blocks info as parsed, for the size estimate.
    uint64_t m_InfoSize = 0;
};
