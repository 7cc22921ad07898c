#include "platform/gles/DriverHeapPad.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace {

void* touched(std::size_t bytes) {
    void* block = std::malloc(bytes);
    if (block != nullptr) std::memset(block, 1, 64);
    // Keeps the compiler from taking the malloc and free pair away.
    asm volatile("" : : "g"(block) : "memory");
    return block;
}

// A picture-sized block made when the heap's free top cannot hold it is
// taken by growing the heap, not given a mapping of its own that every
// frame would fault in again.
TEST(DriverHeapPad, APictureSizedBlockComesFromTheHeapWhenItsTopIsTooSmall) {
    gles::keepDriverHeapMapped();
    constexpr std::size_t kPicture = 8u << 20;  // a 1334 x 750 read-back twice over
    // Whatever free space the top of the heap has is taken first.
    const std::size_t top = mallinfo2().keepcost;
    void* filler = top > (1u << 20) ? touched(top - (64u << 10)) : nullptr;
    ASSERT_LT(mallinfo2().keepcost, kPicture);
    const std::size_t mapped = mallinfo2().hblks;
    void* picture = touched(kPicture);
    EXPECT_EQ(mallinfo2().hblks, mapped);
    std::free(picture);
    std::free(filler);
}

}  // namespace
