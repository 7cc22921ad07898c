// Reading the uncompressed stream: stored blocks straight from the file,
// compressed blocks through the shared cache of decoded blocks and stream
// windows.
#include "Runtime/Files/Archive/ArchiveStorageReader.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Files/Archive/ArchiveBlockCacheEntry.h"
#include "Runtime/Files/Archive/ArchiveBlockDecode.h"
#include "Runtime/Files/Archive/Compressor.h"
#include "Runtime/Files/Archive/LzmaDecompressor.h"

#include <algorithm>
#include <cstring>

namespace
{
// Stream windows and the compressed pieces read for them.
constexpr uint32_t kStreamWindowSize = 0x20000;
// The most compressed bytes read at once for a run of whole blocks.
constexpr uint64_t kRunReadLimit = 4ull << 20;
}

// Walks the blocks from the one that holds offset. A request running past the last block still
// succeeds, with a count smaller than size, so callers must look at count and not only at the
// result. When a block fails, the result is false and count is left untouched, although bytes of
// earlier blocks may already be in destination.
bool ArchiveStorageReader::Read(uint64_t offset, uint64_t size, void* destination, uint64_t* count)
{
    const uint32_t blockCount = static_cast<uint32_t>(blocksInfo.blocks.size());
    if (uncompressedOffsets.empty() || blockCount == 0)
        return false;
    const uint64_t* first = uncompressedOffsets.begin();
    const uint64_t* last = uncompressedOffsets.end();
    // upper_bound gives the first start beyond offset, so the block before it holds offset. With
    // starts 0, 100, 250 and offset 100 the index is 2, then 1 after the decrement. Where blocks
    // of size 0 share a start, the last one with that start is picked.
    size_t index = static_cast<size_t>(std::upper_bound(first, last, offset) - first);
    if (index == 0)
        return false;
    --index;
    if (index >= blockCount)
    {
        // Offsets equal to the stream's end land here; only a last block of
        // size 0 can still hold them, and it holds nothing.
        if (!(uncompressedOffsets[blockCount - 1] <= offset && offset < uncompressedOffsets[blockCount]))
            return false;
        index = blockCount - 1;
    }

    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t copied = 0;
    for (uint32_t block = static_cast<uint32_t>(index); block < blockCount && copied < size; ++block)
    {
        const uint64_t blockStart = uncompressedOffsets[block];
        const uint32_t blockSize = blocksInfo.blocks[block].uncompressedSize;
        const uint32_t offsetInBlock = block == index ? static_cast<uint32_t>(offset - blockStart) : 0;
        const uint64_t wanted = size - copied;
        const uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(wanted, blockSize - offsetInBlock));
        // Whole compressed blocks in a row share one read of their bytes.
        uint32_t run = 0;
        uint64_t runBytes = 0;
        if (offsetInBlock == 0)
        {
            uint64_t covered = 0;
            // The run must fit both the caller's memory and the read limit. With 300 bytes wanted
            // and three blocks of 128, covered reaches 256; the third would make 384, so run is 2
            // and the next pass takes the remaining 44 bytes through ReadFromBlock.
            while (block + run < blockCount && IsDirectDecode(block + run) &&
                   covered + blocksInfo.blocks[block + run].uncompressedSize <= wanted &&
                   runBytes + blocksInfo.blocks[block + run].compressedSize <= kRunReadLimit)
            {
                covered += blocksInfo.blocks[block + run].uncompressedSize;
                runBytes += blocksInfo.blocks[block + run].compressedSize;
                ++run;
            }
        }
        // A run of one gains nothing here: ReadFromBlock already decodes a single whole block
        // straight into the caller's memory.
        if (run >= 2)
        {
            uint64_t produced = 0;
            if (!DecodeBlockRunInto(block, run, runBytes, out + copied, &produced))
                return false;
            copied += produced;
            // The loop's own increment adds the last step: a run of 3 from block 5 sets block to
            // 7, and the next pass starts at 8.
            block += run - 1;
            continue;
        }
        uint64_t got = 0;
        if (!ReadFromBlock(block, offsetInBlock, length, out + copied, &got))
            return false;
        copied += got;
        if (got == 0 && length > 0)
            break;
        // A short block ends the read, because the next block's bytes would be written directly
        // behind the gap and appear at the wrong offset.
        if (got < length)
            break;
    }
    if (copied > 0 && !directoryRead)
        AccumulateDirectory(offset, out, copied);
    if (count != nullptr)
        *count = copied;
    return true;
}

// Returns false for damage or a failed read or decode, and true with a count below length when the
// bytes cannot be had yet. A stored block needs no cache, since any position in it maps directly
// to a file position.
bool ArchiveStorageReader::ReadFromBlock(uint32_t index, uint32_t offsetInBlock, uint32_t length, uint8_t* destination,
                                         uint64_t* count)
{
    const StorageBlock& block = blocksInfo.blocks[index];
    if (block.GetCompression() == kCompressionNone)
        return RawRead(compressedOffsets[index] + offsetInBlock, length, destination, count);
    *count = 0;
    if (length == 0)
        return true;
    // The sum is formed in 64 bits so that an end near the 32-bit limit cannot wrap and slip below
    // the damaged offset.
    if (IsKnownDamaged(index, static_cast<uint64_t>(offsetInBlock) + length))
        return false;

    // A read of a whole block that nobody holds decoded goes straight into
    // the caller's memory: no cache entry, no second copy.
    if (!block.IsStreamed() && offsetInBlock == 0 && length == block.uncompressedSize &&
        FindCachedNonStreamed(index) == nullptr)
    {
        if (!DecodeBlockInto(index, destination))
            return false;
        *count = length;
        return true;
    }

    int status = 0;
    // The entry comes back with its user count raised and, for a streamed block, still owned by
    // this thread. Each path from here on has to reach ReleaseEntry, or the entry can never be
    // chosen again.
    BlockCacheEntry* entry = GetCacheEntry(index, offsetInBlock, &status);
    // A null entry with status 1 means the compressed bytes are not all there yet, which is a
    // successful read of 0 bytes; a negative status is a failure.
    if (entry == nullptr)
        return status >= 0;
    uint32_t copied = 0;
    while (copied < length)
    {
        const uint64_t position = static_cast<uint64_t>(offsetInBlock) + copied;
        const uint64_t windowEnd = static_cast<uint64_t>(entry->windowStart) + entry->buffer.size();
        // A streamed window only moves forward. For offset 300000 a new entry decodes the windows
        // at 0 and 131072 and passes over them, then copies from 37856 bytes into the window at
        // 262144.
        if (position >= entry->windowStart && position < windowEnd)
        {
            const uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(length - copied, windowEnd - position));
            memcpy(destination + copied, entry->buffer.data() + (position - entry->windowStart), piece);
            copied += piece;
            continue;
        }
        // A block that is not streamed is held whole, so a position outside its buffer has nothing
        // further to decode.
        if (!block.IsStreamed())
            break;
        status = DecodeNextChunk(*entry);
        // An empty window with status 0 means the block's end was reached; without this test the
        // loop would not finish.
        if (status != 0 || entry->buffer.empty())
            break;
    }
    ReleaseEntry(*entry);
    *count = copied;
    return status >= 0;
}

// destination must have room for the block's full uncompressed size. Only a decode that had all
// its compressed bytes marks the block as damaged; a short or failed read does not, so it can be
// tried again later.
bool ArchiveStorageReader::DecodeBlockInto(uint32_t index, uint8_t* destination)
{
    const StorageBlock& block = blocksInfo.blocks[index];
    IDecompressor* decompressor = GetDecompressor(block.GetCompression());
    if (decompressor == nullptr)
        return false;
    uint64_t got = 0;
    // Equal sizes mean the bytes were kept as they are despite the compression code, so they are
    // copied and not decoded.
    if (block.compressedSize == block.uncompressedSize)
        return RawRead(compressedOffsets[index], block.compressedSize, destination, &got) &&
               got == block.compressedSize;
    dynamic_array<uint8_t> input(MemLabel::TempAlloc);
    if (!input.resize_uninitialized(block.compressedSize) ||
        !RawRead(compressedOffsets[index], block.compressedSize, input.data(), &got) || got != block.compressedSize)
        return false;
    m_CacheDecodes.fetch_add(1, std::memory_order_relaxed);
    size_t sourceSize = block.compressedSize;
    size_t produced = block.uncompressedSize;
    if (decompressor->Decompress(input.data(), &sourceSize, destination, &produced) &&
        produced == block.uncompressedSize)
        return true;
    RememberDamage(index, 0);
    return false;
}

// Tells whether a block may join a run. Blocks with equal sizes are left out because
// DecodeBlockRunInto passes every block to Decompress and has no path for raw bytes.
bool ArchiveStorageReader::IsDirectDecode(uint32_t index)
{
    const StorageBlock& block = blocksInfo.blocks[index];
    if (block.GetCompression() == kCompressionNone || block.IsStreamed() ||
        block.compressedSize == block.uncompressedSize)
        return false;
    // Recursive: one lock for both questions.
    Mutex::AutoLock lock(m_CacheMutex);
    // Asking about the first byte is enough, as damage in a block that is not streamed is recorded
    // from offset 0.
    return !IsKnownDamaged(index, 1) && FindCachedNonStreamed(index) == nullptr;
}

// Relies on the blocks' compressed bytes lying back to back in the file, since one read from the
// first block's offset serves them all. One bad block fails the whole run and leaves produced
// unset.
bool ArchiveStorageReader::DecodeBlockRunInto(uint32_t first, uint32_t count, uint64_t compressedBytes,
                                              uint8_t* destination, uint64_t* produced)
{
    dynamic_array<uint8_t> input(MemLabel::TempAlloc);
    uint64_t got = 0;
    if (!input.resize_uninitialized(compressedBytes) ||
        !RawRead(compressedOffsets[first], compressedBytes, input.data(), &got) || got != compressedBytes)
        return false;
    const uint8_t* source = input.data();
    uint64_t total = 0;
    for (uint32_t index = first; index < first + count; ++index)
    {
        const StorageBlock& block = blocksInfo.blocks[index];
        IDecompressor* decompressor = GetDecompressor(block.GetCompression());
        size_t sourceSize = block.compressedSize;
        size_t decoded = block.uncompressedSize;
        if (decompressor == nullptr || !decompressor->Decompress(source, &sourceSize, destination + total, &decoded) ||
            decoded != block.uncompressedSize)
        {
            RememberDamage(index, 0);
            return false;
        }
        m_CacheDecodes.fetch_add(1, std::memory_order_relaxed);
        // Both positions advance by the stated sizes, not by what the decoder reports: blocks of
        // 60 and 40 bytes that decode to 100 each are read at 0 and 60 and written at 0 and 100.
        source += block.compressedSize;
        total += block.uncompressedSize;
    }
    *produced = total;
    return true;
}

// The result is good only for a test against null: the lock is gone on return and no user count is
// taken, so the entry may be refilled at once. It may also still be decoding.
BlockCacheEntry* ArchiveStorageReader::FindCachedNonStreamed(uint32_t index)
{
    Mutex::AutoLock lock(m_CacheMutex);
    for (BlockCacheEntry* entry : m_Cache)
    {
        if (entry->blockIndex == index)
            return entry;
    }
    return nullptr;
}

// Finds or fills an entry for the block. The mutex is locked by hand because it has to be dropped
// before any waiting or decoding.
BlockCacheEntry* ArchiveStorageReader::GetCacheEntry(uint32_t index, uint32_t offsetInBlock, int* status)
{
    const StorageBlock& block = blocksInfo.blocks[index];
    m_CacheMutex.Lock();
    // A block someone holds, or is decoding, is shared.
    for (BlockCacheEntry* entry : m_Cache)
    {
        if (entry->blockIndex != index)
            continue;
        if (!block.IsStreamed())
        {
            // Counted before the unlock, so that ChooseEntryToFill passes over this entry while
            // the thread waits.
            entry->users.fetch_add(1);
            m_CacheMutex.Unlock();
            // Waiting with the mutex held would deadlock, because the decoding thread takes it in
            // GetDecompressor and again when its decode fails.
            entry->WaitWhileBusy();
            Mutex::AutoLock lock(m_CacheMutex);
            if (entry->blockIndex == index)
            {
                m_CacheHits.fetch_add(1, std::memory_order_relaxed);
                return entry;
            }
            entry->users.fetch_sub(1);
            // Its decode failed; this thread decodes on its own.
            m_CacheMutex.Lock();
            // Leaving the scope drops only the AutoLock's level; the Lock just above keeps the
            // mutex held for the code after the loop.
            break;
        }
        // A streamed entry in use is skipped, not waited for, since its window and decoder state
        // serve one reader at a time. Two readers of one block may therefore have an entry each.
        if (entry->TryOwn())
        {
            const uint64_t windowEnd = static_cast<uint64_t>(entry->windowStart) + entry->buffer.size();
            // The end is inclusive so that sequential reads carry on: for a window from 131072 to
            // 262144, offset 262144 is a hit and the next chunk starts right there. An offset
            // before the window cannot be reached again and needs a new entry.
            if (entry->windowStart <= offsetInBlock && offsetInBlock <= windowEnd)
            {
                entry->users.fetch_add(1);
                m_CacheHits.fetch_add(1, std::memory_order_relaxed);
                m_CacheMutex.Unlock();
                return entry;
            }
            entry->Disown();
        }
    }

    BlockCacheEntry* candidate = ChooseEntryToFill(index);
    ResetEntry(*candidate, index);
    // Index, ownership and user count are all set before the unlock, so another thread looking for
    // this block finds it busy and waits instead of decoding it as well.
    candidate->users.store(1);
    m_CacheMutex.Unlock();

    m_CacheDecodes.fetch_add(1, std::memory_order_relaxed);
    *status = block.IsStreamed() ? DecodeNextChunk(*candidate) : DecodeWholeBlock(*candidate);
    // Status 1 leaves a streamed entry usable, as it can continue when more bytes arrive, but a
    // whole block that is incomplete is dropped.
    const bool decoded = *status >= 0 && !(*status == 1 && !block.IsStreamed());
    if (decoded)
    {
        // A whole block no longer changes once decoded, so ownership ends here and waiting threads
        // can share it. A streamed entry stays owned until ReleaseEntry.
        if (!block.IsStreamed())
            candidate->Disown();
        return candidate;
    }
    Mutex::AutoLock lock(m_CacheMutex);
    // Clearing the index under the mutex is what tells threads that waited for this decode that it
    // failed.
    candidate->blockIndex = BlockCacheEntry::kNoBlock;
    candidate->users.fetch_sub(1);
    candidate->Disown();
    return nullptr;
}

BlockCacheEntry* ArchiveStorageReader::ChooseEntryToFill(uint32_t index)
{
    // Under m_CacheMutex. An idle entry that holds nothing is taken first;
    // then, while the budget has room, a new one; past it, the idle entry
    // used least recently. All entries busy: a new one all the same. Only
    // threads holding the mutex take an entry, so one seen idle here stays
    // idle until it is taken below.
    const StorageBlock& block = blocksInfo.blocks[index];
    BlockCacheEntry* candidate = nullptr;
    for (BlockCacheEntry* entry : m_Cache)
    {
        // Both tests are needed: a decoded block being copied by readers has users but is not
        // busy.
        if (entry->users.load() != 0 || entry->busy.load() != 0)
            continue;
        const bool empty = entry->blockIndex == BlockCacheEntry::kNoBlock;
        const bool candidateEmpty = candidate != nullptr && candidate->blockIndex == BlockCacheEntry::kNoBlock;
        if (candidate == nullptr || (empty && !candidateEmpty) ||
            (empty == candidateEmpty && entry->lastUse.load() < candidate->lastUse.load()))
            candidate = entry;
    }
    // A streamed block is charged for one decoded window and one compressed piece, 262144 bytes
    // together, whatever its full size.
    const uint64_t needed = block.IsStreamed() ? 2ull * kStreamWindowSize : block.uncompressedSize;
    const bool roomForAnother = m_CacheBytes + needed <= kCacheBudgetBytes;
    // While there is room, a decoded block is kept and a new entry made; an empty entry is still
    // reused.
    if (candidate != nullptr && candidate->blockIndex != BlockCacheEntry::kNoBlock && roomForAnother)
        candidate = nullptr;
    if (candidate != nullptr && !candidate->TryOwn())
        candidate = nullptr;
    if (candidate == nullptr)
    {
        candidate = KOVEX_NEW(BlockCacheEntry, MemLabel::File)();
        candidate->busy.store(1);
        m_Cache.push_back(candidate);
    }
    // Owned and unused, its buffers are this thread's to look at. The
    // charge is what they may grow to for this block.
    const uint64_t held = candidate->buffer.capacity() + candidate->input.capacity();
    m_CacheBytes -= candidate->charge;
    // Reused buffers may be larger than this block needs: capacities of 300000 bytes with 262144
    // needed are charged as 300000.
    candidate->charge = std::max<uint64_t>(held, needed);
    m_CacheBytes += candidate->charge;
    return candidate;
}

void ArchiveStorageReader::RememberDamage(uint32_t index, uint32_t from)
{
    Mutex::AutoLock lock(m_CacheMutex);
    // Keeps the lowest offset: after 262144, a report of 131072 replaces it and a later 200000
    // changes nothing. The first report is stored only because kNotDamaged compares greater than
    // it.
    if (index < m_DamagedFrom.size() && from < m_DamagedFrom[index])
        m_DamagedFrom[index] = from;
}

bool ArchiveStorageReader::IsKnownDamaged(uint32_t index, uint64_t endInBlock)
{
    Mutex::AutoLock lock(m_CacheMutex);
    // Data before the damage stays readable: with damage from 131072, a read ending at 131072
    // passes and one ending at 131073 is refused.
    return index < m_DamagedFrom.size() && m_DamagedFrom[index] != kNotDamaged && endInBlock > m_DamagedFrom[index];
}

// Needs an entry this thread owns. An old stream must be ended by the decompressor of the code it
// was begun with, which is why streamCode is kept beside it.
void ArchiveStorageReader::ResetEntry(BlockCacheEntry& entry, uint32_t index)
{
    const StorageBlock& block = blocksInfo.blocks[index];
    const uint32_t code = block.GetCompression();
    if (entry.stream != nullptr && !(block.IsStreamed() && code == entry.streamCode))
    {
        if (IDecompressor* old = GetDecompressor(entry.streamCode))
            old->EndStream(entry.stream);
        entry.stream = nullptr;
    }
    entry.blockIndex = index;
    entry.windowStart = 0;
    entry.buffer.clear();
    entry.holdsStreamedBlock = block.IsStreamed();
    if (block.IsStreamed() && code != kCompressionNone)
    {
        // A code without a decompressor leaves no stream; the decode fails.
        if (IDecompressor* decompressor = GetDecompressor(code))
        {
            if (decompressor->BeginStream(&entry.stream))
            {
                entry.streamCode = code;
                if (code == kCompressionLzma)
                    LzmaDecompressor::SetStreamOutputLimit(entry.stream, block.uncompressedSize);
            }
        }
    }
    // These three belong together: bytes or counts left from the previous block would be fed to
    // the new block's decoder.
    entry.input.clear();
    entry.inputPos = 0;
    entry.compressedRead = 0;
}

void ArchiveStorageReader::ReleaseEntry(BlockCacheEntry& entry)
{
    // Stamped before the user count drops, because from then on another thread may weigh this
    // entry by its lastUse.
    entry.lastUse.store(m_UseClock.fetch_add(1, std::memory_order_relaxed) + 1);
    entry.users.fetch_sub(1);
    if (entry.holdsStreamedBlock)
        entry.Disown();
}

// Returns 0 for a complete block, 1 when the file gave fewer bytes than the block needs, -1 when
// it cannot be decoded and -2 when the read failed.
int ArchiveStorageReader::DecodeWholeBlock(BlockCacheEntry& entry)
{
    const uint32_t index = entry.blockIndex;
    const StorageBlock& block = blocksInfo.blocks[index];
    IDecompressor* decompressor = GetDecompressor(block.GetCompression());
    if (decompressor == nullptr)
        return -1;
    uint64_t got = 0;
    entry.windowStart = 0;
    if (block.compressedSize == block.uncompressedSize)
    {
        // Its size is bytes the file was checked to hold.
        if (!entry.buffer.resize_uninitialized(block.uncompressedSize))
            return -1;
        if (!RawRead(compressedOffsets[index], block.compressedSize, entry.buffer.data(), &got))
            return -2;
        return got == block.compressedSize ? 0 : 1;
    }
    dynamic_array<uint8_t> input(MemLabel::TempAlloc);
    if (!input.resize_uninitialized(block.compressedSize))
        return -1;
    if (!RawRead(compressedOffsets[index], block.compressedSize, input.data(), &got))
        return -2;
    if (got != block.compressedSize)
        return 1;
    // The stored decoded size is a claim: the buffer grows with what the
    // block really decodes to, and a decoder that stops short fails.
    if (!DecodeToClaimedSize(*decompressor, input.data(), input.size(), block.uncompressedSize, entry.buffer))
    {
        RememberDamage(index, 0);
        return -1;
    }
    return 0;
}

// Replaces the window with the one after it, using the same status values as DecodeWholeBlock. The
// caller must own the entry.
int ArchiveStorageReader::DecodeNextChunk(BlockCacheEntry& entry)
{
    const uint32_t index = entry.blockIndex;
    const StorageBlock& block = blocksInfo.blocks[index];
    IDecompressor* decompressor = GetDecompressor(block.GetCompression());
    if (decompressor == nullptr || entry.stream == nullptr)
        return -1;
    // Advances by what was really decoded: a window at 131072 that got only 50000 bytes is
    // followed by one at 181072. A block of 300000 bytes gives windows of 131072, 131072 and
    // 37856, then an empty one.
    entry.windowStart += static_cast<uint32_t>(entry.buffer.size());
    const uint32_t wanted = std::min<uint32_t>(block.uncompressedSize - entry.windowStart, kStreamWindowSize);
    if (!entry.buffer.resize_uninitialized(wanted))
        return -1;
    uint32_t filled = 0;
    int status = 0;
    while (filled < wanted)
    {
        if (entry.inputPos == entry.input.size() && entry.compressedRead < block.compressedSize)
        {
            const uint32_t piece = std::min<uint32_t>(block.compressedSize - entry.compressedRead, kStreamWindowSize);
            uint64_t got = 0;
            if (!entry.input.resize_uninitialized(piece) ||
                !RawRead(compressedOffsets[index] + entry.compressedRead, piece, entry.input.data(), &got))
            {
                status = -2;
                break;
            }
            // The read may return less than asked; the untouched tail must not reach the decoder.
            entry.input.resize_uninitialized(static_cast<size_t>(got));
            entry.compressedRead += static_cast<uint32_t>(got);
            entry.inputPos = 0;
        }
        const uint32_t unconsumed = static_cast<uint32_t>(entry.input.size()) - entry.inputPos;
        // Counts bytes fetched, not consumed, so input may still be waiting when this is true.
        const bool allRead = entry.compressedRead == block.compressedSize;
        if (unconsumed == 0 && !allRead)
        {
            status = 1; // the file holds no more yet
            break;
        }
        const bool last = allRead && entry.windowStart + wanted == block.uncompressedSize;
        // Both sizes go in as the room available and come back as the amounts used.
        size_t consumed = unconsumed;
        size_t produced = wanted - filled;
        if (!decompressor->DecompressStream(entry.stream,
                                            unconsumed > 0 ? entry.input.data() + entry.inputPos : nullptr, &consumed,
                                            entry.buffer.data() + filled, &produced, last))
        {
            // Bytes still arriving may be too few to start; complete data
            // that fails is damaged.
            if (allRead)
                RememberDamage(index, entry.windowStart);
            status = -1;
            break;
        }
        if (consumed == 0 && produced == 0)
        {
            // With every compressed byte read, a decoder that gives nothing
            // more has ended before the size the block states.
            if (allRead)
                RememberDamage(index, entry.windowStart);
            status = allRead ? -1 : 1;
            break;
        }
        entry.inputPos += static_cast<uint32_t>(consumed);
        filled += static_cast<uint32_t>(produced);
    }
    // Trimmed on failure too, since the buffer's size defines the window's end and the start of
    // the next window.
    entry.buffer.resize_uninitialized(filled);
    return status;
}

// The range check guards the array index, as the code comes from the block's own data. Creation
// happens on first use, under a mutex that ResetEntry's caller already holds, so it has to stay
// recursive.
IDecompressor* ArchiveStorageReader::GetDecompressor(uint32_t code)
{
    if (code >= kCompressionCount)
        return nullptr;
    Mutex::AutoLock lock(m_CacheMutex);
    if (m_Decompressors[code] == nullptr)
        m_Decompressors[code] = CreateDecompressor(static_cast<int>(code), MemLabel::File);
    return m_Decompressors[code];
}

// The two loads are separate, so the pair may not match one moment. Decodes include blocks decoded
// directly into the caller's memory and cache fills that failed.
ArchiveStorageReader::CacheCounters ArchiveStorageReader::GetCacheCounters() const
{
    return {m_CacheHits.load(), m_CacheDecodes.load()};
}
