// Two-level segregated-fit heap (64-bit layout).
//
// A block header is {previous physical block, size, next free, previous free}.
// The previous-physical pointer is valid only while that block is free and
// lives in the last 8 bytes of its payload; the free links exist only in free
// blocks, so an allocated block's payload starts where they would be. Bit 0
// of the size marks the block free, bit 1 marks the previous block free.
//
// Free blocks are kept in 25 first-level classes (powers of two) of 32
// second-level lists each; a bitmap per level finds a non-empty list with one
// bit scan.
#include "Runtime/Core/Memory/TLSF/TLSF.h"

#include <cstdint>
#include <cstring>

#include "Runtime/Core/Log/Log.h"

namespace
{
constexpr size_t kAlignSize = 8;
constexpr int kSecondLevelLog2 = 5;
constexpr int kSecondLevelCount = 1 << kSecondLevelLog2;
// Sizes below 256 bytes share first-level class 0, and each power of two from 2^8 to 2^31 has a
// class of its own, 1 to 24. That makes 32 - 8 + 1 = 25 classes and keeps every block below 2^32
// bytes.
constexpr int kFirstLevelMax = 32;
constexpr int kFirstLevelShift = kSecondLevelLog2 + 3;
constexpr int kFirstLevelCount = kFirstLevelMax - kFirstLevelShift + 1;
constexpr size_t kSmallBlockSize = size_t(1) << kFirstLevelShift;
constexpr size_t kBlockSizeMax = size_t(1) << kFirstLevelMax;

struct BlockHeader
{
    BlockHeader* prevPhysical;
    size_t size;
    BlockHeader* nextFree;
    BlockHeader* prevFree;
};

// Block sizes are multiples of 8, which leaves the low bits of the size word free for these flags.
constexpr size_t kFreeBit = 1;
constexpr size_t kPrevFreeBit = 2;
// Bytes an allocated block's header occupies: its size word.
constexpr size_t kBlockOverhead = sizeof(size_t);
constexpr size_t kBlockStartOffset = offsetof(BlockHeader, size) + sizeof(size_t);
// A free block's payload must hold nextFree, prevFree and, in its last 8 bytes, the next block's
// prevPhysical: 3 * 8 = 24.
constexpr size_t kBlockSizeMin = sizeof(BlockHeader) - sizeof(BlockHeader*);
// The two header words that frame a pool: the first block's size and the end sentinel.
constexpr size_t kPoolOverhead = 2 * kBlockOverhead;

// Sits at the start of the memory handed to tlsf_create, with the pool right behind it. Lists end
// in nullBlock instead of a null pointer, so inserting and removing can write through a
// neighbour's links without testing for the end. A bitmap bit is set exactly while its list, or
// its class, is not empty.
struct Control
{
    BlockHeader nullBlock;
    uint32_t firstLevelBitmap;
    uint32_t secondLevelBitmap[kFirstLevelCount];
    BlockHeader* blocks[kFirstLevelCount][kSecondLevelCount];
};

static_assert(kBlockStartOffset == 16, "payload offset");
static_assert(kBlockSizeMin == 24, "smallest block");
static_assert(kFirstLevelCount == 25, "first-level classes");
static_assert(sizeof(Control) + kPoolOverhead + kBlockSizeMin == kTlsfMinimumBytes, "minimum create size");

// Undefined for 0; the mapping functions call it only with sizes of at least 32.
int HighestBit(size_t value)
{
    return 63 - __builtin_clzll(value);
}
int LowestBit(uint32_t value)
{
    return __builtin_ctz(value);
}

// Works only for alignments that are powers of two, since alignment - 1 serves as the mask.
size_t AlignUp(size_t value, size_t alignment)
{
    return (value + (alignment - 1)) & ~(alignment - 1);
}
size_t AlignDown(size_t value, size_t alignment)
{
    return value - (value & (alignment - 1));
}
uint8_t* AlignPointer(uint8_t* ptr, size_t alignment)
{
    return reinterpret_cast<uint8_t*>(AlignUp(reinterpret_cast<uintptr_t>(ptr), alignment));
}

size_t BlockSize(const BlockHeader* block)
{
    return block->size & ~(kFreeBit | kPrevFreeBit);
}
// Keeps both flags; size must be a multiple of 8 or it would spill into them.
void SetBlockSize(BlockHeader* block, size_t size)
{
    block->size = size | (block->size & (kFreeBit | kPrevFreeBit));
}
bool IsLast(const BlockHeader* block)
{
    return BlockSize(block) == 0;
}
bool IsFree(const BlockHeader* block)
{
    return (block->size & kFreeBit) != 0;
}
void SetFree(BlockHeader* block)
{
    block->size |= kFreeBit;
}
void SetUsed(BlockHeader* block)
{
    block->size &= ~kFreeBit;
}
bool IsPrevFree(const BlockHeader* block)
{
    return (block->size & kPrevFreeBit) != 0;
}
void SetPrevFree(BlockHeader* block)
{
    block->size |= kPrevFreeBit;
}
void SetPrevUsed(BlockHeader* block)
{
    block->size &= ~kPrevFreeBit;
}

BlockHeader* BlockFromPointer(const void* ptr)
{
    return reinterpret_cast<BlockHeader*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(ptr)) - kBlockStartOffset);
}
uint8_t* BlockToPointer(const BlockHeader* block)
{
    return const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(block)) + kBlockStartOffset;
}
BlockHeader* OffsetToBlock(const void* ptr, ptrdiff_t offset)
{
    return reinterpret_cast<BlockHeader*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(ptr)) + offset);
}

// The next block's header starts in the last 8 bytes of this block's payload.
BlockHeader* NextBlock(const BlockHeader* block)
{
    // A 32-byte payload at P puts the next header at P + 24, its size word at P + 32 and its
    // payload at P + 40. Not for the end sentinel, whose size of 0 would lead backwards.
    return OffsetToBlock(BlockToPointer(block), static_cast<ptrdiff_t>(BlockSize(block) - kBlockOverhead));
}

// Writes into the last 8 bytes of the block's payload, so it may be used only when those bytes
// hold no caller's data.
BlockHeader* LinkNext(BlockHeader* block)
{
    BlockHeader* next = NextBlock(block);
    next->prevPhysical = block;
    return next;
}

// A block's state is recorded twice, in its own free bit and in the next block's previous-free
// bit; both change together here, and the back link is stored so that freeing the next block can
// find this one.
void MarkAsFree(BlockHeader* block)
{
    BlockHeader* next = LinkNext(block);
    SetPrevFree(next);
    SetFree(block);
}

void MarkAsUsed(BlockHeader* block)
{
    SetPrevUsed(NextBlock(block));
    SetUsed(block);
}

// Gives the list a block of this size is filed in. For 1000 the highest bit is 9, 1000 >> 4 = 62,
// so the second level is 62 - 32 = 30 and the first level 9 - 7 = 2, a list that holds sizes 992
// to 1007. Below 256 the lists are 8 bytes apart, so 40 goes to list 5 of class 0.
void MappingInsert(size_t size, int* firstLevel, int* secondLevel)
{
    if (size < kSmallBlockSize)
    {
        *firstLevel = 0;
        *secondLevel = static_cast<int>(size / (kSmallBlockSize / kSecondLevelCount));
    }
    else
    {
        const int f = HighestBit(size);
        *secondLevel = static_cast<int>(size >> (f - kSecondLevelLog2)) - kSecondLevelCount;
        *firstLevel = f - (kFirstLevelShift - 1);
    }
}

// Rounds up first, so that any block of the class found is large enough.
void MappingSearch(size_t size, int* firstLevel, int* secondLevel)
{
    // Adds one list width less one. 1000 becomes 1015 and maps to list 31 of class 2, which starts
    // at 1008, whereas list 30 could offer a block of only 992. Below 256 at most 3 is added, so a
    // multiple of 8 keeps its own list.
    if (size >= kSecondLevelCount)
        size += (size_t(1) << (HighestBit(size) - kSecondLevelLog2)) - 1;
    MappingInsert(size, firstLevel, secondLevel);
}

// Looks for the first non-empty list at or above the given one and writes its position back,
// because the caller needs it to unlink the block.
BlockHeader* SearchSuitableBlock(Control* control, int* firstLevel, int* secondLevel)
{
    int fl = *firstLevel;
    // Masks out the lists below the wanted one, whose blocks may be too small.
    uint32_t secondMap = control->secondLevelBitmap[fl] & (~0u << *secondLevel);
    if (secondMap == 0)
    {
        // Higher classes hold only larger blocks, so any list there will do. The bound keeps the
        // shift below 32 bits, beyond which it is undefined.
        const uint32_t firstMap = fl + 1 < 32 ? control->firstLevelBitmap & (~0u << (fl + 1)) : 0;
        if (firstMap == 0)
            return nullptr;
        fl = LowestBit(firstMap);
        *firstLevel = fl;
        // Cannot be zero: a first-level bit is set only while its class has a non-empty list.
        secondMap = control->secondLevelBitmap[fl];
    }
    const int sl = LowestBit(secondMap);
    *secondLevel = sl;
    return control->blocks[fl][sl];
}

// fl and sl must name the list the block is in; otherwise the head and the bitmaps would not
// follow the removal. Either neighbour may be nullBlock, whose links get overwritten but are not
// followed by the searches.
void RemoveFreeBlock(Control* control, BlockHeader* block, int fl, int sl)
{
    BlockHeader* prev = block->prevFree;
    BlockHeader* next = block->nextFree;
    next->prevFree = prev;
    prev->nextFree = next;
    if (control->blocks[fl][sl] == block)
    {
        control->blocks[fl][sl] = next;
        if (next == &control->nullBlock)
        {
            control->secondLevelBitmap[fl] &= ~(1u << sl);
            if (control->secondLevelBitmap[fl] == 0)
                control->firstLevelBitmap &= ~(1u << fl);
        }
    }
}

// New blocks go to the head, so the block freed last is the first to be reused from its list.
void InsertFreeBlock(Control* control, BlockHeader* block, int fl, int sl)
{
    BlockHeader* current = control->blocks[fl][sl];
    block->nextFree = current;
    block->prevFree = &control->nullBlock;
    current->prevFree = block;
    control->blocks[fl][sl] = block;
    control->firstLevelBitmap |= 1u << fl;
    control->secondLevelBitmap[fl] |= 1u << sl;
}

// Finds the list from the block's size, so it must run before a merge or split changes that size.
void BlockRemove(Control* control, BlockHeader* block)
{
    int fl, sl;
    MappingInsert(BlockSize(block), &fl, &sl);
    RemoveFreeBlock(control, block, fl, sl);
}

void BlockInsert(Control* control, BlockHeader* block)
{
    int fl, sl;
    MappingInsert(BlockSize(block), &fl, &sl);
    InsertFreeBlock(control, block, fl, sl);
}

// The remainder needs an 8-byte size word and at least 24 bytes of payload. A 64-byte block can be
// cut at 32, leaving 64 - 32 - 8 = 24; a 56-byte block cannot.
bool CanSplit(const BlockHeader* block, size_t size)
{
    return BlockSize(block) >= sizeof(BlockHeader) + size;
}

// Cuts the block after size payload bytes; the remainder is marked free.
BlockHeader* Split(BlockHeader* block, size_t size)
{
    BlockHeader* remaining = OffsetToBlock(BlockToPointer(block), static_cast<ptrdiff_t>(size - kBlockOverhead));
    // Taken before SetBlockSize shrinks the block. Cutting 256 at 64 leaves 256 - 72 = 184.
    const size_t remainingSize = BlockSize(block) - (size + kBlockOverhead);
    // A plain store clears both flags. MarkAsFree sets the free bit below, and the callers settle
    // the previous-free bit, since only they know whether the front part stays in use.
    remaining->size = remainingSize;
    SetBlockSize(block, size);
    MarkAsFree(remaining);
    return remaining;
}

BlockHeader* Absorb(BlockHeader* prev, BlockHeader* block)
{
    // The swallowed block's size word becomes payload: 64 + 40 + 8 = 112. Adding multiples of 8
    // leaves the flags of prev unchanged.
    prev->size += BlockSize(block) + kBlockOverhead;
    LinkNext(prev);
    return prev;
}

BlockHeader* MergePrev(Control* control, BlockHeader* block)
{
    // prevPhysical is read only behind this bit; after a used block those bytes are that block's
    // payload.
    if (IsPrevFree(block))
    {
        BlockHeader* prev = block->prevPhysical;
        BlockRemove(control, prev);
        block = Absorb(prev, block);
    }
    return block;
}

BlockHeader* MergeNext(Control* control, BlockHeader* block)
{
    BlockHeader* next = NextBlock(block);
    // The end sentinel is marked used, so a merge stops at the end of the pool.
    if (IsFree(next))
    {
        BlockRemove(control, next);
        block = Absorb(block, next);
    }
    return block;
}

// Returns the tail of a free block beyond size to the free lists.
void TrimFree(Control* control, BlockHeader* block, size_t size)
{
    if (CanSplit(block, size))
    {
        // The block is off its list but still free at this point, so the remainder gets a back
        // link and the previous-free bit. It needs no merge, because the block behind it cannot be
        // free as well.
        BlockHeader* remaining = Split(block, size);
        LinkNext(block);
        SetPrevFree(remaining);
        BlockInsert(control, remaining);
    }
}

// Returns the tail of a used block beyond size to the free lists.
void TrimUsed(Control* control, BlockHeader* block, size_t size)
{
    if (CanSplit(block, size))
    {
        BlockHeader* remaining = Split(block, size);
        SetPrevUsed(remaining);
        // The block behind a used one may be free, and two free neighbours must not remain apart.
        remaining = MergeNext(control, remaining);
        BlockInsert(control, remaining);
    }
}

// Splits a leading gap off a free block as a free block of its own.
BlockHeader* TrimFreeLeading(Control* control, BlockHeader* block, size_t gap)
{
    BlockHeader* remaining = block;
    if (CanSplit(block, gap))
    {
        // Eight bytes of the gap go to the second block's size word. A gap of 32 leaves a 24-byte
        // free block in front, and the new payload starts 24 + 8 = 32 bytes further on.
        remaining = Split(block, gap - kBlockOverhead);
        SetPrevFree(remaining);
        LinkNext(block);
        BlockInsert(control, block);
    }
    return remaining;
}

BlockHeader* LocateFree(Control* control, size_t size)
{
    if (size == 0)
        return nullptr;
    int fl, sl;
    MappingSearch(size, &fl, &sl);
    // Rounding up can pass the last class: 2^32 - 8 maps to first level 25, which would index
    // beyond the bitmaps.
    if (fl >= kFirstLevelCount)
        return nullptr;
    BlockHeader* block = SearchSuitableBlock(control, &fl, &sl);
    if (block == nullptr || block == &control->nullBlock)
        return nullptr;
    RemoveFreeBlock(control, block, fl, sl);
    return block;
}

void* PrepareUsed(Control* control, BlockHeader* block, size_t size)
{
    if (block == nullptr)
        return nullptr;
    // Trimming comes first, while the block still counts as free; MarkAsUsed then clears the
    // previous-free bit of whatever follows, which is the remainder if one was cut.
    TrimFree(control, block, size);
    MarkAsUsed(block);
    return BlockToPointer(block);
}

// Rounded up to the alignment and raised to the smallest block; 0 (the
// request fails) for 0 and for sizes a block cannot have.
size_t AdjustRequestSize(size_t size, size_t alignment)
{
    if (size == 0 || size >= kBlockSizeMax)
        return 0;
    const size_t aligned = AlignUp(size, alignment);
    // Rounding can reach the limit after the first test has passed: 2^32 - 1 becomes 2^32.
    if (aligned >= kBlockSizeMax)
        return 0;
    // A request for 13 bytes is rounded to 16 and then raised to 24.
    return aligned < kBlockSizeMin ? kBlockSizeMin : aligned;
}

Control* ToControl(tlsf_t tlsf)
{
    return static_cast<Control*>(tlsf);
}

void PrintBlock(void* ptr, size_t size, int used, void*)
{
    ConsolePrint("\t%p %s size: %x (%p)\n", ptr, used ? "used" : "free", static_cast<unsigned>(size),
                 static_cast<void*>(BlockFromPointer(ptr)));
}

// Carried from block to block during a pool walk; status drops by one for each disagreement.
struct WalkCheck
{
    int status;
    bool previousFree;
    BlockHeader* previous;
};

// The physical walk must agree with the free and previous-free bits.
void CheckBlock(void* ptr, size_t, int used, void* user)
{
    WalkCheck* check = static_cast<WalkCheck*>(user);
    BlockHeader* block = BlockFromPointer(ptr);
    if (IsPrevFree(block) != check->previousFree)
        --check->status;
    // The back link means something only after a free block, so it is compared only then.
    if (check->previousFree && block->prevPhysical != check->previous)
        --check->status;
    check->previousFree = !used;
    check->previous = block;
}
}

void tlsf_mapping_insert(size_t size, int* firstLevel, int* secondLevel)
{
    MappingInsert(size, firstLevel, secondLevel);
}

void tlsf_mapping_search(size_t size, int* firstLevel, int* secondLevel)
{
    MappingSearch(size, firstLevel, secondLevel);
}

size_t tlsf_control_size()
{
    return sizeof(Control);
}

tlsf_t tlsf_create(void* memory, size_t bytes)
{
    if ((reinterpret_cast<uintptr_t>(memory) & (kAlignSize - 1)) != 0)
    {
        ConsolePrint("tlsf_create: Memory must be aligned to %u bytes.\n", static_cast<unsigned>(kAlignSize));
        return nullptr;
    }
    // Too small a buffer gives 0 instead of wrapping around, and the test below then refuses it.
    const size_t poolBytes =
        bytes < sizeof(Control) + kPoolOverhead ? 0 : AlignDown(bytes - sizeof(Control) - kPoolOverhead, kAlignSize);
    // A block of 2^32 bytes or more would map past the last first-level class.
    if (poolBytes < kBlockSizeMin || poolBytes >= kBlockSizeMax)
    {
        ConsolePrint("tlsf_create: Pool size must be at least %d bytes.\n", static_cast<int>(kTlsfMinimumBytes));
        return nullptr;
    }

    Control* control = static_cast<Control*>(memory);
    control->nullBlock.prevPhysical = nullptr;
    control->nullBlock.size = 0;
    // Linking to itself lets the null block stand in as a neighbour in any list.
    control->nullBlock.nextFree = &control->nullBlock;
    control->nullBlock.prevFree = &control->nullBlock;
    control->firstLevelBitmap = 0;
    for (int i = 0; i < kFirstLevelCount; ++i)
    {
        control->secondLevelBitmap[i] = 0;
        for (int j = 0; j < kSecondLevelCount; ++j)
            control->blocks[i][j] = &control->nullBlock;
    }

    // The first block's previous-physical field lies in the control structure.
    uint8_t* pool = static_cast<uint8_t*>(memory) + sizeof(Control);
    BlockHeader* block = OffsetToBlock(pool, -static_cast<ptrdiff_t>(kBlockOverhead));
    block->size = poolBytes;
    SetFree(block);
    // Keeps MergePrev from following this block's prevPhysical, whose bytes belong to the last
    // list head in Control.
    SetPrevUsed(block);
    BlockInsert(control, block);

    // A zero-size used end sentinel stops merges and walks.
    BlockHeader* sentinel = LinkNext(block);
    // The plain store comes first because it wipes whatever the memory held, flags included; the
    // flags are set after it.
    sentinel->size = 0;
    SetUsed(sentinel);
    SetPrevFree(sentinel);
    return control;
}

// Nothing to release: control structure and pool both lie in the memory the caller supplied.
void tlsf_destroy(tlsf_t) {}

pool_t tlsf_get_pool(tlsf_t tlsf)
{
    return static_cast<uint8_t*>(tlsf) + sizeof(Control);
}

void* tlsf_memalign(tlsf_t tlsf, size_t alignment, size_t size)
{
    Control* control = ToControl(tlsf);
    const size_t adjusted = AdjustRequestSize(size, kAlignSize);
    // Room to move the payload up to the alignment and leave a splittable gap.
    constexpr size_t kGapMinimum = sizeof(BlockHeader);
    size_t searchSize = adjusted;
    if (adjusted != 0 && alignment > kAlignSize)
    {
        size_t withGap;
        if (__builtin_add_overflow(adjusted, alignment + kGapMinimum, &withGap))
            return nullptr;
        // For 100 bytes at alignment 64, adjusted is 104, and 104 + 64 + 32 = 200 is rounded up to
        // 256 for the search.
        searchSize = AdjustRequestSize(withGap, alignment);
        if (searchSize == 0)
            return nullptr;
    }

    BlockHeader* block = LocateFree(control, searchSize);
    if (block != nullptr && alignment > kAlignSize)
    {
        uint8_t* ptr = BlockToPointer(block);
        uint8_t* aligned = AlignPointer(ptr, alignment);
        size_t gap = static_cast<size_t>(aligned - ptr);
        // A gap too small to hold a free block moves the payload further up.
        if (gap != 0 && gap < kGapMinimum)
        {
            // With alignment 16 and a gap of 8, remain is 24 and so is the offset; the next
            // aligned address beyond it makes the gap 40, enough for a free block in front.
            const size_t remain = kGapMinimum - gap;
            const size_t offset = remain > alignment ? remain : alignment;
            aligned = AlignPointer(aligned + offset, alignment);
            gap = static_cast<size_t>(aligned - ptr);
        }
        if (gap != 0)
            block = TrimFreeLeading(control, block, gap);
    }
    // Uses adjusted, not searchSize, so the extra room searched for goes back to the free lists. A
    // failed search arrives as null and is returned as null.
    return PrepareUsed(control, block, adjusted);
}

void tlsf_free(tlsf_t tlsf, void* ptr)
{
    if (ptr == nullptr)
        return;
    Control* control = ToControl(tlsf);
    BlockHeader* block = BlockFromPointer(ptr);
    // Marked first, then merged, and filed last, since the list depends on the final size. One
    // merge on each side is enough because free blocks never lie next to each other.
    MarkAsFree(block);
    block = MergePrev(control, block);
    block = MergeNext(control, block);
    BlockInsert(control, block);
}

void* tlsf_realloc(tlsf_t tlsf, void* ptr, size_t alignment, size_t size)
{
    if (ptr != nullptr && size == 0)
    {
        tlsf_free(tlsf, ptr);
        return nullptr;
    }
    if (ptr == nullptr)
        return tlsf_memalign(tlsf, alignment, size);

    Control* control = ToControl(tlsf);
    BlockHeader* block = BlockFromPointer(ptr);
    BlockHeader* next = NextBlock(block);
    const size_t current = BlockSize(block);
    // What the block would hold after absorbing its neighbour, size word included; it counts only
    // if that neighbour is free.
    const size_t combined = current + BlockSize(next) + kBlockOverhead;
    const size_t adjusted = AdjustRequestSize(size, kAlignSize);
    // A size no block can have fails here and leaves the old block as it was.
    if (adjusted == 0)
        return nullptr;

    const bool misaligned = alignment > 1 && (reinterpret_cast<uintptr_t>(ptr) & (alignment - 1)) != 0;
    // Moves when the address does not suit the alignment or when the block cannot grow far enough
    // in place; shrinking an aligned block does not move it.
    if (misaligned || (adjusted > current && (!IsFree(next) || adjusted > combined)))
    {
        void* fresh = tlsf_memalign(tlsf, alignment, size);
        // If no new block is found the old one stays allocated with its contents, and the caller
        // gets null.
        if (fresh != nullptr)
        {
            memcpy(fresh, ptr, current < size ? current : size);
            tlsf_free(tlsf, ptr);
        }
        return fresh;
    }

    if (adjusted > current)
    {
        MergeNext(control, block);
        // The block behind the absorbed one still has its previous-free bit set; this clears it.
        MarkAsUsed(block);
    }
    // Serves shrinking and growing alike. Going from 200 to 100 bytes keeps 104 and frees 200 -
    // 104 - 8 = 88; a surplus under 32 bytes stays in the block.
    TrimUsed(control, block, adjusted);
    return ptr;
}

// The usable size, which can exceed the size requested because of rounding or an uncut tail.
size_t tlsf_block_size(void* ptr)
{
    return ptr != nullptr ? BlockSize(BlockFromPointer(ptr)) : 0;
}

bool tlsf_block_is_used(tlsf_t tlsf, const void* ptr, const void* memoryEnd)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(ptr);
    const uint8_t* pool = static_cast<const uint8_t*>(tlsf_get_pool(tlsf));
    const uint8_t* end = static_cast<const uint8_t*>(memoryEnd);
    // Tested before the header is read; the first payload in the pool starts 8 bytes in, behind
    // its size word.
    if ((reinterpret_cast<uintptr_t>(ptr) & (kAlignSize - 1)) != 0 || bytes < pool + kBlockOverhead || bytes >= end)
        return false;
    const BlockHeader* block = BlockFromPointer(ptr);
    const size_t size = BlockSize(block);
    // The size is bounded by the end of the memory before NextBlock uses it to compute an address.
    if (IsFree(block) || size < kBlockSizeMin || size > static_cast<size_t>(end - bytes))
        return false;
    const BlockHeader* next = NextBlock(block);
    if (reinterpret_cast<const uint8_t*>(&next->size) + sizeof(size_t) > end)
        return false;
    // The neighbour's record has to agree with the block's own used state.
    return !IsPrevFree(next);
}

// Visits the blocks in address order, up to the zero-size sentinel. The block's size is read again
// after the walker returns, so a walker that frees or resizes blocks can change where the walk
// goes next.
void tlsf_walk_pool(pool_t pool, tlsf_walker walker, void* user)
{
    if (walker == nullptr)
        walker = PrintBlock;
    BlockHeader* block = OffsetToBlock(pool, -static_cast<ptrdiff_t>(kBlockOverhead));
    while (block != nullptr && !IsLast(block))
    {
        walker(BlockToPointer(block), BlockSize(block), !IsFree(block), user);
        block = NextBlock(block);
    }
}

// Returns 0 if everything agrees, otherwise a negative number with one taken off per disagreement.
// The free lists are checked against the bitmaps and headers first, then the whole pool in address
// order.
int tlsf_check(tlsf_t tlsf)
{
    Control* control = ToControl(tlsf);
    int status = 0;
    for (int i = 0; i < kFirstLevelCount; ++i)
    {
        const bool firstSet = (control->firstLevelBitmap & (1u << i)) != 0;
        const uint32_t secondList = control->secondLevelBitmap[i];
        if (firstSet != (secondList != 0))
            --status;
        for (int j = 0; j < kSecondLevelCount; ++j)
        {
            const bool secondSet = (secondList & (1u << j)) != 0;
            BlockHeader* block = control->blocks[i][j];
            if (secondSet != (block != &control->nullBlock))
                --status;
            if (!secondSet)
                continue;
            for (; block != &control->nullBlock; block = block->nextFree)
            {
                BlockHeader* next = NextBlock(block);
                if (!IsFree(block))
                    --status;
                // Free neighbours must have been merged.
                if (IsPrevFree(block))
                    --status;
                if (IsFree(next))
                    --status;
                if (!IsPrevFree(next) || next->prevPhysical != block)
                    --status;
                if (BlockSize(block) < kBlockSizeMin)
                    --status;
                int fl, sl;
                // The size must still map to the list the block is filed in, or BlockRemove would
                // look in the wrong one.
                MappingInsert(BlockSize(block), &fl, &sl);
                if (fl != i || sl != j)
                    --status;
            }
        }
    }
    WalkCheck walk = {0, false, nullptr};
    tlsf_walk_pool(tlsf_get_pool(tlsf), CheckBlock, &walk);
    // The walk stops before the sentinel, so its previous-free bit is compared with the last block
    // here.
    if (walk.previous != nullptr && IsPrevFree(NextBlock(walk.previous)) != walk.previousFree)
        --walk.status;
    return status + walk.status;
}
