/*
 * Checks an indexed set, two pools and the setters that report a change, on plain values without a
 * scene. The set tests read their result back through Items, which compares each position with the
 * lookup, so a stale index fails there too. The pool tests tell elements apart by raw address,
 * since the same address coming back is what shows reuse. The setter tests go mainly by the
 * returned bool, which is true only where the stored value counts as changed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripts/ui/Collections.h"
#include "scripts/ui/PropertyUpdate.h"
#include "tests/scripts/ui/UITestLog.h"

namespace KovexEngine::UI
{
namespace
{
std::vector<std::string> Items(const IndexedSet<std::string>& set)
{
    std::vector<std::string> items;
    for (int i = 0; i < set.Count(); ++i)
    {
        items.push_back(set[i]);
        // Order and lookup must agree: once "b" is removed from a, b, c, d, the moved "d" has to
        // answer 1, not 3.
        EXPECT_EQ(set.IndexOf(set[i]), i);
    }
    return items;
}

IndexedSet<std::string> Abcd()
{
    IndexedSet<std::string> set;
    for (const char* item : {"a", "b", "c", "d"})
        set.Add(item);
    return set;
}

TEST(IndexedSetTest, RemovalMovesTheLastItemIntoTheGap)
{
    IndexedSet<std::string> set = Abcd();
    EXPECT_TRUE(set.Remove("b"));
    EXPECT_EQ(Items(set), (std::vector<std::string>{"a", "d", "c"}));
    EXPECT_FALSE(set.Contains("b"));

    IndexedSet<std::string> last = Abcd();
    // With the last item removed there is no gap to fill, so the other three keep their places.
    last.RemoveAt(3);
    EXPECT_EQ(Items(last), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(IndexedSetTest, AbsentItemsAndDuplicatesChangeNothing)
{
    IndexedSet<std::string> set = Abcd();
    EXPECT_EQ(set.IndexOf("x"), -1);
    EXPECT_FALSE(set.Remove("x"));
    EXPECT_FALSE(set.AddUnique("c"));
    EXPECT_THROW(set.Add("c"), std::invalid_argument);
    EXPECT_EQ(Items(set), (std::vector<std::string>{"a", "b", "c", "d"}));
    // The item is absent and the position valid, so it is the operation itself that is refused.
    EXPECT_THROW(set.Insert(0, "x"), std::logic_error);
    EXPECT_THROW(set.GetEnumerator(), std::logic_error);
    EXPECT_EQ(set.Count(), 4);
}

TEST(IndexedSetTest, SortAndReplaceKeepTheIndex)
{
    IndexedSet<std::string> set;
    for (const char* item : {"d", "a", "c", "b"})
        set.Add(item);
    // Sorting makes the positions noted on adding stale: "d" went in at 0 and must answer 3
    // afterwards.
    set.Sort([](const std::string& x, const std::string& y) { return x < y; });
    EXPECT_EQ(Items(set), (std::vector<std::string>{"a", "b", "c", "d"}));

    set.Set(2, "z");
    EXPECT_FALSE(set.Contains("c"));
    EXPECT_EQ(set.IndexOf("z"), 2);
    std::string copy[6];
    // The copy starts at element 1 of the target, so "z" at position 2 lands in copy[3].
    set.CopyTo(copy, 1);
    EXPECT_EQ(copy[1], "a");
    EXPECT_EQ(copy[3], "z");
    set.Clear();
    EXPECT_EQ(set.Count(), 0);
    EXPECT_FALSE(set.Contains("a"));
}

TEST(ObjectPoolTest, CountsCreatedElementsAndRefusesADoubleRelease)
{
    UITestLog log;
    int gets = 0, releases = 0;
    ObjectPool<std::vector<int>> pool([&](std::vector<int>&) { ++gets; }, [&](std::vector<int>&) { ++releases; });
    auto first = pool.Get();
    auto second = pool.Get();
    EXPECT_EQ(pool.countAll(), 2);
    // The address is read before the move, which leaves first empty.
    std::vector<int>* kept = first.get();
    pool.Release(std::move(first));
    auto again = pool.Get();
    EXPECT_EQ(again.get(), kept);
    EXPECT_EQ(pool.countAll(), 2) << "an element handed out again is not counted";
    EXPECT_EQ(gets, 3);

    // The handle gives up its ownership first; otherwise it and the pool would both hold the
    // vector.
    std::vector<int>* raw = again.release();
    pool.Release(raw);
    EXPECT_TRUE(log.errors.empty());
    pool.Release(raw);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(releases, 2) << "the repeated release runs no action";
    EXPECT_EQ(pool.countInactive(), 1) << "stored once only";
    // Had the repeated release stored the element twice, these two calls would hand out the same
    // vector.
    auto a = pool.Get();
    auto b = pool.Get();
    EXPECT_NE(a.get(), b.get());
    pool.Release(std::move(second));
}

TEST(ListPoolTest, ListsComeBackEmpty)
{
    std::vector<int>* list = ListPool<int>::Get();
    list->assign({1, 2, 3});
    ListPool<int>::Release(list);
    std::vector<int>* again = ListPool<int>::Get();
    // The same address shows that the list was reused, so its emptiness comes from clearing and
    // not from a new vector.
    EXPECT_EQ(again, list);
    EXPECT_TRUE(again->empty());
    ListPool<int>::Release(again);
}

TEST(PropertyUpdateTest, ComparesAsTheValueTypesDo)
{
    float f = std::nanf("");
    EXPECT_FALSE(SetValue(f, std::nanf(""))) << "NaN onto NaN is no change";
    f = 0.0f;
    EXPECT_FALSE(SetValue(f, -0.0f));
    EXPECT_TRUE(SetValue(f, 0.5f));
    EXPECT_EQ(f, 0.5f);

    Color c{1, 1, 1, 1};
    EXPECT_FALSE(SetColor(c, {1, 1, 1, 1}));
    EXPECT_TRUE(SetColor(c, {1, 1, 1, 0.5f}));
    EXPECT_TRUE(SetColor(c, {std::nanf(""), 1, 1, 0.5f}));
    EXPECT_TRUE(SetColor(c, {std::nanf(""), 1, 1, 0.5f})) << "a NaN component never compares equal";

    Vector2 v{1, 2};
    EXPECT_FALSE(SetValue(v, Vector2{1, 2}));
    EXPECT_TRUE(SetValue(v, Vector2{1, 3}));
    int i = 3;
    EXPECT_FALSE(SetValue(i, 3));
    bool b = true;
    EXPECT_TRUE(SetValue(b, false));
}

TEST(PropertyUpdateTest, ReferencesUseTheEngineObjectEquality)
{
    Object alive{};
    alive.m_CachedPtr = &alive;
    Object destroyed{};
    destroyed.m_CachedPtr = nullptr;

    Object* stored = nullptr;
    EXPECT_FALSE(SetReference<Object>(stored, nullptr));
    EXPECT_TRUE(SetReference<Object>(stored, &alive));
    EXPECT_FALSE(SetReference<Object>(stored, &alive));
    EXPECT_TRUE(SetReference<Object>(stored, nullptr));
    // The pointer itself is not null, yet it compares equal to null, so writing null is no change
    // and the old pointer stays.
    stored = &destroyed;
    EXPECT_FALSE(SetReference<Object>(stored, nullptr)) << "a destroyed object equals null";
    EXPECT_EQ(stored, &destroyed);
}
}
}
