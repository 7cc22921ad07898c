// Objects made and destroyed under a label with KOVEX_NEW and KOVEX_DELETE.
#include "Runtime/Core/Memory/MemoryMacros.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "ContainerTestSupport.h"

namespace
{
struct Counted
{
    // Constructions less destructions, so a test can tell that each ran once: 1 while the object
    // lives, 0 after its delete.
    static int live;
    int a, b;
    Counted(int first, int second) : a(first), b(second) { ++live; }
    ~Counted() { --live; }
};
int Counted::live = 0;

struct Named
{
    virtual ~Named() = default;
    char name[24] = "named";
};
struct Sized
{
    // Needed so that deleting through a Sized pointer runs the destructor of Both.
    virtual ~Sized() = default;
    long size = 0;
};
// A base pointer to Sized does not point where the object's block starts.
struct Both : Named, Sized
{
    static int destroyed;
    ~Both() override { ++destroyed; }
};
int Both::destroyed = 0;

struct Refusing
{
    Refusing() { throw std::runtime_error("refused"); }
};

// The alignment exceeds the usual 16, so an address that is a multiple of 64 shows that the type's
// own alignment was passed on.
struct alignas(64) Wide
{
    char bytes[64];
};
}

TEST(LabeledNew, ConstructsAndDestroysUnderTheLabel)
{
    Counted* counted = KOVEX_NEW(Counted, MemLabel::BaseObject)(3, 4);
    ASSERT_NE(counted, nullptr);
    EXPECT_EQ(counted->a + counted->b, 7);
    EXPECT_EQ(Counted::live, 1);
    EXPECT_EQ(OwnerOf(counted), "ALLOC_GAMEOBJECT");
    KOVEX_DELETE(counted, MemLabel::BaseObject);
    EXPECT_EQ(Counted::live, 0);

    Wide* wide = KOVEX_NEW(Wide, MemLabel::Texture)();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 64, 0u);
    KOVEX_DELETE(wide, MemLabel::Texture);
    // Deleting a null pointer must do nothing.
    KOVEX_DELETE(static_cast<Counted*>(nullptr), MemLabel::Default);
}

TEST(LabeledNew, FreesTheWholeBlockThroughABasePointer)
{
    Both* both = KOVEX_NEW(Both, MemLabel::Texture)();
    Sized* base = both;
    // The case only means something if the two addresses differ: freeing the base address as it
    // stands would not hit the start of the block.
    ASSERT_NE(static_cast<void*>(base), static_cast<void*>(both));
    BaseAllocator* graphics = GetMemoryManager().GetAllocator(MemLabel::Texture);
    // Taken while the object is alive, so a complete free lowers the count by exactly one.
    const int before = graphics->GetNumberOfAllocations();
    KOVEX_DELETE(base, MemLabel::Texture);
    EXPECT_EQ(Both::destroyed, 1);
    EXPECT_EQ(graphics->GetNumberOfAllocations(), before - 1);
}

TEST(LabeledNew, ReturnsTheMemoryWhenTheConstructorThrows)
{
    BaseAllocator* objects = GetMemoryManager().GetAllocator(MemLabel::BaseObject);
    const int before = objects->GetNumberOfAllocations();
    // The block is allocated before the constructor throws, so the count returns to its old value
    // only if the block is freed while the exception passes through.
    EXPECT_THROW(KOVEX_NEW(Refusing, MemLabel::BaseObject)(), std::runtime_error);
    EXPECT_EQ(objects->GetNumberOfAllocations(), before);
}
