/*
 * Stores arriving bytes in a ring that m_Input reads, while Step carries the conversion as far as
 * they allow: it parses the header, lets the listener open an output, reports the directory once,
 * then copies or re-encodes. Feed runs Step inline, or wakes the thread that runs it. Finish ends
 * that thread and runs the last Step itself, so the listener may be called on either thread.
 * Between steps the place is kept in m_Position and m_Consumed, and each step goes on from there.
 */
#include "Runtime/Files/Archive/ArchiveStorageConverter.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Files/Archive/ArchiveStorageCreator.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/Memory/IFileAdapter.h"
#include "Runtime/Files/Memory/MemoryFile.h"
#include "Runtime/Files/Memory/RingBufferMemoryFileData.h"

#include <algorithm>

namespace
{
constexpr uint64_t kRingBlockSize = 65536;
constexpr uint64_t kCopyPieceSize = 32768;
// The shortest input a signature and its first fields can be read from.
constexpr uint64_t kMinimumHeaderBytes = 13;
// The legacy web body keeps an 8-byte size after its properties.
constexpr uint64_t kLegacyWebSizeField = 8;

// The older uncompressed form keeps its directory at the data offset, past
// its header: its info is whole only once the directory has arrived as well.
// 1 while it has not; the end of the directory otherwise.
int ReadLegacyDirectoryEnd(FileAccessor& file, const ArchiveStorageHeader& header, uint64_t& end)
{
    const uint64_t dataOffset = ArchiveStorageHeader::GetDataOffset(header);
    // A seek that fails counts as input still to come, so ParseHeader tries again on a later step.
    if (dataOffset > static_cast<uint64_t>(INT64_MAX) || !file.Seek(static_cast<int64_t>(dataOffset), kFileSeekBegin))
        return 1;
    ArchiveDirectory nodes(MemLabel::TempAlloc);
    const int status = ReadLegacyArchiveDirectory(file, nodes);
    end = file.Position();
    return status;
}
}

ArchiveStorageConverter::ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded)
    : m_Listener(listener), m_Threaded(threaded)
{
    m_Ring = KOVEX_NEW(RingBufferMemoryFileData, MemLabel::File)(MemLabel::File, kRingBlockSize);
    m_Input = KOVEX_NEW(MemoryFile, MemLabel::File)(MemLabel::File, m_Ring, kFileOpenRead);
    // The input holds the only reference; the pointer stays valid while it lives.
    m_Ring->Release();
    m_Thread.SetName("ArchiveConverter");
}

ArchiveStorageConverter::~ArchiveStorageConverter()
{
    // The quit request comes before the wake-up, so a thread waking in ThreadLoop sees it and
    // leaves. The thread must have ended before the output, reader and input it uses are deleted.
    m_Stopping.store(true);
    m_Thread.SignalQuit();
    m_InputArrived.Signal();
    m_Ring->SetBlocking(false);
    m_Thread.WaitForExit(true);
    if (m_CopyFile != nullptr)
    {
        m_CopyFile->Close();
        KOVEX_DELETE(m_CopyFile, MemLabel::File);
    }
    if (m_Creator != nullptr)
        KOVEX_DELETE(m_Creator, MemLabel::File);
    if (m_Reader != nullptr)
        m_Reader->Release(MemLabel::File);
    // Goes after the reader, which reads through an adapter on this input.
    KOVEX_DELETE(m_Input, MemLabel::File);
}

bool ArchiveStorageConverter::Append(const uint8_t* bytes, uint64_t size)
{
    const uint64_t at = m_Received.load();
    if (!IsWithinMemoryFileBound(at, size) || m_Ring->Write(at, size, bytes) != size)
        return false;
    // Raised only once the bytes are in the ring, so the converter thread never counts bytes it
    // cannot read yet. The separate load and store mean that one thread feeds at a time.
    m_Received.store(at + size);
    return true;
}

int ArchiveStorageConverter::Feed(const void* bytes, uint64_t size)
{
    if (m_Failed.load())
        return -1;
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    // An empty feed appends nothing but still runs a step; in threaded mode the loop below
    // likewise runs once and wakes the thread.
    if (!m_Threaded)
        return size == 0 || Append(in, size) ? Step() : -1;
    // The ring holds back its writer once a few blocks wait unconsumed, so
    // the converter is woken after every block: a large piece written whole
    // before waking it would wait for a reader that sleeps.
    uint64_t done = 0;
    do
    {
        // A feed of 150000 bytes goes in as 65536, 65536 and 18928, with a wake-up after each.
        const uint64_t piece = std::min(size - done, kRingBlockSize);
        if (piece > 0 && !Append(in + done, piece))
            return -1;
        done += piece;
        if (m_Failed.load())
            return -1;
        // The thread starts with the first piece, and m_Stopping keeps a feed after Finish from
        // starting it again.
        if (!m_Thread.IsRunning() && !m_Stopping.load())
            m_Thread.Run(&ThreadEntry, this, 0, -1);
        m_InputArrived.Signal();
    } while (done < size);
    return 0;
}

void* ArchiveStorageConverter::ThreadEntry(void* self)
{
    static_cast<ArchiveStorageConverter*>(self)->ThreadLoop();
    return nullptr;
}

void ArchiveStorageConverter::ThreadLoop()
{
    while (!m_Thread.IsQuitSignaled())
    {
        const int status = Step();
        if (status < 0)
        {
            // Set before the ring lets go, so a producer released by the next call finds the
            // failure when its Append returns.
            m_Failed.store(true);
            // A producer held back would wait for a consumer that is gone.
            m_Ring->SetBlocking(false);
            return;
        }
        // More input, or the end of the work: either way the next change
        // comes from Feed, Finish or the destructor, which all signal.
        m_InputArrived.WaitForSignal();
    }
}

void ArchiveStorageConverter::HoldBackProducer(bool hold)
{
    // Inline, the thread that feeds is also the one that reads, so a blocked write would wait for
    // itself.
    if (!m_Threaded || hold == m_ProducerHeld)
        return;
    m_ProducerHeld = hold;
    m_Ring->SetBlocking(hold);
}

int ArchiveStorageConverter::Step()
{
    // Runs until the header is parsed, and the listener hears of it in that same step, once. It
    // has to open the output there, for the work below starts at once.
    if (!m_HeaderParsed.load())
    {
        const int status = ParseHeader();
        if (status != 0)
            return status;
        if (m_Listener != nullptr && !m_Listener->OnArchiveInfoRead(*this, *m_Reader))
            return -1;
    }
    if (!ReportDirectory())
        return -1;
    // Stays -1 when the listener opened no output, which fails the conversion.
    int status = -1;
    if (m_CopyFile != nullptr)
        status = CopyStep();
    else if (m_Creator != nullptr)
        status = ReencodeStep();
    // A directory inside the stream completes while the stream is read.
    if (status >= 0 && !ReportDirectory())
        return -1;
    return status;
}

bool ArchiveStorageConverter::ReportDirectory()
{
    // True means go on, also while the directory is still incomplete. The flag is set before the
    // listener is called, so later steps do not report it again.
    if (m_DirectoryReported || m_Reader == nullptr || !m_Reader->directoryRead)
        return true;
    m_DirectoryReported = true;
    return m_Listener == nullptr || m_Listener->OnDirectoryRead(*this);
}

int ArchiveStorageConverter::ParseHeader()
{
    // Until the needed length is known, each call parses again from the first byte through a file
    // of its own. After that, calls only compare m_Received with it, and the lasting reader is
    // opened once enough is here.
    if (m_BytesNeeded == 0)
    {
        if (m_Received.load() < kMinimumHeaderBytes)
            return 1;
        ArchiveStorageHeader header;
        ArchiveBlocksInfo blocks;
        FileAccessor file;
        if (!m_Input->Seek(0, kFileSeekBegin) ||
            !file.Open(CreateFileAdapterReader(MemLabel::TempAlloc, m_Input, false), kFileOpenRead, 0))
        {
            file.Close();
            return -1;
        }
        int status = ArchiveStorageHeader::ReadSignature(file, header);
        uint64_t directoryEnd = 0;
        if (status == 0)
        {
            if (header.IsLegacyWeb() || header.IsLegacyRaw())
                status = ArchiveStorageHeader::ReadLegacyHeader(file, header, blocks);
            else if (header.IsCurrentForm())
                status = ArchiveStorageHeader::ReadHeader(file, header);
            else
                status = -1;
            if (status == 0 && header.IsLegacyRaw())
                status = ReadLegacyDirectoryEnd(file, header, directoryEnd);
        }
        else
        {
            // The minimum length has arrived by now, so any signature that cannot be read is an
            // error and not a wait for more input.
            status = -1;
        }
        file.Close();
        if (status != 0)
            return status;
        // The older uncompressed form may need bytes up to the end of its directory; for the other
        // forms directoryEnd is 0 and the header alone decides.
        m_BytesNeeded = std::max(ArchiveStorageHeader::GetBytesNeededForInfo(header), directoryEnd);
        if (m_BytesNeeded == 0)
            return 1;
    }
    if (m_Received.load() < m_BytesNeeded)
        return 1;

    m_Input->Seek(0, kFileSeekBegin);
    m_Reader = KOVEX_NEW(ArchiveStorageReader, MemLabel::File)();
    m_Reader->acceptsArrivingData = true;
    const int status = m_Reader->Open(CreateFileAdapterReader(MemLabel::File, m_Input, false));
    if (status != 0)
    {
        m_Reader->Release(MemLabel::File);
        m_Reader = nullptr;
        // Everything the info needs has arrived: a short answer now means
        // damaged sizes, which more input does not mend.
        return -1;
    }
    const ArchiveStorageReader& reader = *m_Reader;
    m_InfoSize = ArchiveStorageHeader::GetHeaderSize(reader.header) +
                 ArchiveStorageHeader::GetBlocksInfoSize(reader.blocksInfo) +
                 ArchiveStorageHeader::GetDirectorySize(reader.directory);
    // The data offset may lie past what has arrived: with offset 4096 and 3000 bytes received,
    // 3000 is stored, so consumed never exceeds received.
    m_Consumed.store(std::min(reader.GetDataOffset(), m_Received.load()));
    m_Position.store(0);
    m_End.store(reader.GetUncompressedSize());
    // Stored after the reader, the end and the info size, because GetArchiveSize and
    // GetOutputSizeEstimate check this flag before using them.
    m_HeaderParsed.store(true);
    // Holding back starts only now. Nothing is discarded while the header is parsed, so a producer
    // made to wait earlier would keep back the very bytes the header needs.
    HoldBackProducer(true);
    return 0;
}

int ArchiveStorageConverter::CopyStep()
{
    if (!m_Transfer.resize_uninitialized(kCopyPieceSize))
        return -1;
    uint64_t position = m_Position.load();
    const uint64_t end = m_End.load();
    while (position < end)
    {
        uint64_t got = 0;
        if (!m_Input->ReadAt(position, std::min(end - position, kCopyPieceSize), m_Transfer.data(), &got))
            return -1;
        // Nothing has arrived at this position yet; the next step goes on from the same place.
        if (got == 0)
            return 1;
        if (!WriteCopy(m_Transfer.data(), got))
            return -1;
        position += got;
        // Moves on only after the write, since WriteCopy takes m_Position as the length the output
        // already holds. The ring drops the piece last, when no retry can need it.
        m_Position.store(position);
        m_Consumed.store(position);
        m_Ring->Discard(position);
    }
    // Bytes after the end are never consumed: nothing may wait on them.
    HoldBackProducer(false);
    m_OutputComplete = true;
    return 0;
}

bool ArchiveStorageConverter::WriteCopy(const uint8_t* bytes, uint64_t size)
{
    // A copy holds exactly the input before this piece.
    const uint64_t before = m_Position.load();
    uint64_t written = 0;
    if (m_CopyFile->Write(size, bytes, &written) && written == size)
        return true;
    const std::string fallback = AskForOutputFallback();
    // Only the bytes before this piece are carried over, and the piece is then written again
    // whole. If the third 32768-byte piece fails, 65536 bytes move. A second failure is final.
    if (fallback.empty() || !MoveArchiveOutput(*m_CopyFile, m_OutputPath.c_str(), fallback.c_str(), before))
    {
        m_CopyWriteFailed = true;
        return false;
    }
    m_OutputPath = fallback;
    written = 0;
    if (m_CopyFile->Write(size, bytes, &written) && written == size)
        return true;
    m_CopyWriteFailed = true;
    return false;
}

std::string ArchiveStorageConverter::AskForOutputFallback()
{
    return m_Listener != nullptr ? m_Listener->OnOutputWriteFailed(*this) : std::string();
}

bool ArchiveStorageConverter::HasOutputWriteFailed() const
{
    return m_CopyWriteFailed || (m_Creator != nullptr && m_Creator->HasWriteFailed());
}

int ArchiveStorageConverter::ReencodeStep()
{
    if (!m_Transfer.resize_uninitialized(m_ChunkSize))
        return -1;
    const ArchiveStorageReader& reader = *m_Reader;
    const uint32_t blockCount = static_cast<uint32_t>(reader.blocksInfo.blocks.size());
    const uint64_t slack = reader.header.IsLegacyWeb() ? kLegacyWebSizeField : 0;
    // Counts decoded bytes here, whereas m_Consumed counts input bytes; in CopyStep the two are
    // the same.
    uint64_t position = m_Position.load();
    const uint64_t end = m_End.load();
    while (position < end)
    {
        const uint64_t* first = reader.uncompressedOffsets.begin();
        // Finds the block holding the position: with offsets 0, 100, 250, position 100 gives block
        // 1. Position 250 gives 2, which equals the block count and is refused below.
        const uint32_t index =
            static_cast<uint32_t>(std::upper_bound(first, first + blockCount + 1, position) - first) - 1;
        if (index >= blockCount)
            return -1;
        const StorageBlock& block = reader.blocksInfo.blocks[index];
        uint64_t wanted = std::min<uint64_t>(end - position, m_ChunkSize);
        if (!block.IsStreamed())
        {
            // A whole block is decoded at once: it waits until all its bytes
            // are here, and the producer may run ahead meanwhile.
            const uint64_t blockEnd = reader.GetDataOffset() + slack + reader.compressedOffsets[index + 1];
            if (m_Received.load() < blockEnd)
            {
                HoldBackProducer(false);
                return 1;
            }
            // Stops at the block's end, because the next block may not have arrived. At position
            // 200 of a block ending at 250, at most 50 bytes are read.
            wanted = std::min(wanted, reader.uncompressedOffsets[index + 1] - position);
        }
        uint64_t got = 0;
        if (!m_Reader->Read(position, wanted, m_Transfer.data(), &got))
            return -1;
        if (got == 0)
            return 1;
        if (!m_Creator->AddData(m_Transfer.data(), got))
            return -1;
        position += got;
        m_Position.store(position);
        HoldBackProducer(true);

        // Input before the next byte's block (or, inside a streamed block,
        // before what its decoder has taken in) is no longer needed.
        uint64_t consumed = reader.GetRawReadEnd();
        if (position < end)
        {
            const uint32_t next =
                static_cast<uint32_t>(std::upper_bound(first, first + blockCount + 1, position) - first) - 1;
            if (next < blockCount && !reader.blocksInfo.blocks[next].IsStreamed())
                consumed = std::min(consumed, reader.GetDataOffset() + reader.compressedOffsets[next]);
        }
        // The value worked out may be lower than one stored earlier; consumed only moves forward,
        // as discarded input cannot be read again.
        if (consumed > m_Consumed.load())
        {
            m_Consumed.store(consumed);
            m_Ring->Discard(consumed);
        }
    }
    // Bytes after the end are never consumed: nothing may wait on them.
    HoldBackProducer(false);
    m_OutputComplete = true;
    return 0;
}

bool ArchiveStorageConverter::OpenOutput(const char* path, int compression, uint32_t chunkSize)
{
    // Needs the reader ParseHeader opened, and an output can be chosen only once.
    if (m_CopyFile != nullptr || m_Creator != nullptr || m_Reader == nullptr)
        return false;
    bool convert = false;
    for (const StorageBlock& block : m_Reader->blocksInfo.blocks)
    {
        const uint32_t code = block.GetCompression();
        // One unsuitable block is enough to re-encode the whole archive. When LZ4 is asked for,
        // uncompressed and LZ4HC blocks are also accepted, so an archive made of those is copied
        // as it is, while a single LZMA block forces a rewrite.
        if (block.IsStreamed() && code != kCompressionNone)
            convert = true;
        else if (compression == kCompressionLz4)
            convert |= code != kCompressionNone && code != kCompressionLz4 && code != kCompressionLz4HC;
        else
            convert |= code != static_cast<uint32_t>(compression);
    }
    // A copy is as long as the header says the archive is: one that states
    // no length, or one too short for its blocks, is rewritten instead.
    const uint64_t blocksEnd = m_Reader->GetDataOffset() + m_Reader->compressedOffsets.back();
    if (m_Reader->header.totalSize < blocksEnd)
        convert = true;

    if (convert)
    {
        // The chunk size is also the size of the transfer buffer in ReencodeStep, so with zero no
        // step could move any data. A copy ignores it.
        if (chunkSize == 0)
            return false;
        m_ChunkSize = chunkSize;
        m_Creator = KOVEX_NEW(ArchiveStorageCreator, MemLabel::File)();
        // The callback keeps `this`, which holds because the converter owns the creator and
        // deletes it first.
        m_Creator->SetOutputFallback([this] { return AskForOutputFallback(); });
        const bool begun = m_Creator->Open(path, false, false) &&
                           (compression == kCompressionNone ? m_Creator->BeginStreamedBlock(kCompressionNone, 1)
                                                            : m_Creator->BeginBlock(compression, 1, chunkSize));
        if (!begun)
        {
            KOVEX_DELETE(m_Creator, MemLabel::File);
            // Null again, so the listener may try another path and the destructor does not delete
            // it twice.
            m_Creator = nullptr;
            return false;
        }
        return true;
    }

    m_CopyFile = KOVEX_NEW(FileAccessor, MemLabel::File)();
    if (!m_CopyFile->Open(path, kFileOpenWrite, 0))
    {
        m_CopyFile->Close();
        KOVEX_DELETE(m_CopyFile, MemLabel::File);
        m_CopyFile = nullptr;
        ErrorString(FormatString("Unable to open archive file for writing: '%s'", path));
        return false;
    }
    m_OutputPath = path;
    // ParseHeader set the end to the decoded size. A copy moves the archive's stored bytes, so its
    // end becomes the archive's own length.
    m_End.store(m_Reader->header.totalSize);
    return true;
}

bool ArchiveStorageConverter::Finish(uint32_t* crc)
{
    m_Stopping.store(true);
    m_Thread.SignalQuit();
    m_InputArrived.Signal();
    m_Thread.WaitForExit(true);
    // The thread has ended, so this step runs alone and takes in whatever input is left. A result
    // of 1 means the archive stopped short of its end, which fails here just as an error does.
    if (m_Failed.load() || Step() != 0)
        return false;
    if (m_CopyFile != nullptr)
    {
        const bool closed = m_CopyFile->Close();
        KOVEX_DELETE(m_CopyFile, MemLabel::File);
        m_CopyFile = nullptr;
        if (!closed)
        {
            ErrorString("Failed to close archive file after conversion");
            return false;
        }
        if (crc != nullptr)
            *crc = 0;
        return true;
    }
    if (m_Creator == nullptr)
        return true;
    // The nodes are written from the directory, so a re-encoded archive cannot be finished before
    // it is complete.
    if (m_Reader == nullptr || !m_Reader->directoryRead)
        return false;
    // Offsets and sizes carry over unchanged: they refer to the decoded stream, which re-encoding
    // keeps byte for byte.
    for (const StorageNode& node : m_Reader->directory)
    {
        if (!m_Creator->AddNode(node.path.c_str(), node.flags, node.offset, node.size))
            return false;
    }
    return m_Creator->Finish(crc);
}

const ArchiveDirectory* ArchiveStorageConverter::GetDirectory() const
{
    // The pointer leads into the reader's own directory and is valid only while this converter
    // keeps that reader.
    return m_Reader != nullptr && m_Reader->directoryRead ? &m_Reader->directory : nullptr;
}

uint64_t ArchiveStorageConverter::GetArchiveSize() const
{
    return m_HeaderParsed.load() ? m_Reader->header.totalSize : 0;
}

uint64_t ArchiveStorageConverter::GetOutputSizeEstimate() const
{
    // For a re-encoded output this is the decoded size plus the input's info, with nothing taken
    // off for compression.
    return m_HeaderParsed.load() ? m_End.load() + m_InfoSize : 0;
}

float ArchiveStorageConverter::GetProgress() const
{
    const uint64_t end = m_End.load();
    // An end of zero would divide by zero. Position and end share a unit, stored bytes for a copy
    // and decoded bytes otherwise, so the ratio holds for both.
    if (!m_HeaderParsed.load() || end == 0)
        return 0.0f;
    return static_cast<float>(static_cast<double>(m_Position.load()) / static_cast<double>(end));
}

void ArchiveStorageConverter::SetPriority(int priority)
{
    m_Thread.SetPriority(priority);
}

uint64_t ArchiveStorageConverter::GetHeldInputBytes() const
{
    // Consumed is rounded down to whole ring blocks: with 200000 received and 70000 consumed,
    // 65536 count as released and 134464 as held.
    return m_Received.load() - std::min(m_Received.load(), m_Consumed.load() / kRingBlockSize * kRingBlockSize);
}
