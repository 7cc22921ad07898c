// The stencil material cache and the stencil masks: which stencil
// reference, operation, comparison and masks each nesting level draws
// with, that the shared copies are counted and destroyed with their last
// holder, and what disabling a mask gives back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scripts/ui/CanvasUpdateRegistry.h"
#include "scripts/ui/DestroyUIObject.h"
#include "scripts/ui/Mask.h"
#include "scripts/ui/MaskableGraphic.h"
#include "tests/scripts/ui/MaskTestSupport.h"
#include "tests/scripts/ui/UITestLog.h"

namespace KovexEngine::UI
{
namespace
{
// The expected settings, in the order in which StencilMaterialCache::Add takes them. All are plain
// ints, so the compiler does not notice two swapped values in a brace list.
struct Stencil
{
    int id, op, comp, colorMask, readMask, writeMask;
};

// Checks one material against the expected settings. A failed ASSERT returns from this helper
// alone and the calling test goes on, so the trace text is what tells which of its calls failed.
void ExpectStencil(Object* material, Stencil s, const std::string& what)
{
    SCOPED_TRACE(what);
    ASSERT_NE(material, nullptr);
    const auto* m = static_cast<TestMaterial*>(material);
    // A material without a source is an original. This catches a graphic that was left with its
    // base material before the properties are compared.
    ASSERT_NE(m->copiedFrom, nullptr) << "not a stencil copy";
    EXPECT_EQ(m->Value(kStencilProperty), s.id);
    EXPECT_EQ(m->Value(kStencilOpProperty), s.op);
    EXPECT_EQ(m->Value(kStencilCompProperty), s.comp);
    EXPECT_EQ(m->Value(kColorMaskProperty), s.colorMask);
    EXPECT_EQ(m->Value(kStencilReadMaskProperty), s.readMask);
    EXPECT_EQ(m->Value(kStencilWriteMaskProperty), s.writeMask);
}

// The cache is static and outlives each test. A test that adds an entry has to remove it again,
// since others expect an empty cache or an exact number of entries.
class StencilCacheTest : public ::testing::Test
{
protected:
    TestMaterials materials;
    TestMaterial base{"UI base"};
};
}

TEST_F(StencilCacheTest, NoVariantWithoutStencilOrColourMask)
{
    // Keep, Always and all colour channels with id 0 would draw just like the base, so the base
    // itself comes back and nothing has to be removed later.
    EXPECT_EQ(StencilMaterialCache::Add(&base, 0, kStencilKeep, kCompareAlways, kColorWriteAll), &base);
    EXPECT_EQ(StencilMaterialCache::Add(nullptr, 1, kStencilReplace, kCompareAlways, kColorWriteAll), nullptr);
    EXPECT_TRUE(StencilMaterialCache::entries().empty());
    // Id 0 with nothing drawn still needs a copy.
    Object* invisible = StencilMaterialCache::Add(&base, 0, kStencilKeep, kCompareAlways, kColorWriteNone);
    EXPECT_NE(invisible, &base);
    ExpectStencil(invisible, {0, kStencilKeep, kCompareAlways, kColorWriteNone, 255, 255}, "invisible");
    StencilMaterialCache::Remove(invisible);
}

// A destroyed base material counts as none: it is handed back unchanged
// and nothing is copied from it.
TEST_F(StencilCacheTest, DestroyedBaseIsReturnedAsItIsWithoutACopy)
{
    TestMaterial destroyed{"UI destroyed"};
    // The C++ object still exists, but a null m_CachedPtr makes it count as destroyed, so this
    // goes beyond a plain null check.
    destroyed.m_CachedPtr = nullptr;
    EXPECT_EQ(StencilMaterialCache::Add(&destroyed, 1, kStencilReplace, kCompareAlways, kColorWriteAll), &destroyed);
    EXPECT_TRUE(StencilMaterialCache::entries().empty());
    EXPECT_TRUE(materials.made.empty());
}

TEST_F(StencilCacheTest, EqualRequestsShareOneCountedVariant)
{
    Object* first = StencilMaterialCache::Add(&base, 1, kStencilReplace, kCompareAlways, kColorWriteAll);
    Object* second = StencilMaterialCache::Add(&base, 1, kStencilReplace, kCompareAlways, kColorWriteAll);
    // Differs from the first two in the write mask alone, 1 instead of the default 255, which is
    // enough for a separate copy.
    Object* other = StencilMaterialCache::Add(&base, 1, kStencilReplace, kCompareAlways, kColorWriteAll, 255, 1);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
    ASSERT_EQ(StencilMaterialCache::entries().size(), 2u);
    EXPECT_EQ(StencilMaterialCache::entries()[0].count, 2);
    EXPECT_EQ(materials.made.size(), 2u);

    // Remove takes the copy that Add returned, not the base. Two holders share this one, so the
    // first call lowers the count from 2 to 1 and the second destroys it.
    StencilMaterialCache::Remove(first);
    EXPECT_TRUE(Alive(first));
    EXPECT_EQ(StencilMaterialCache::entries().size(), 2u);
    StencilMaterialCache::Remove(second);
    EXPECT_FALSE(Alive(first));
    EXPECT_EQ(materials.destroyed, 1);
    ASSERT_EQ(StencilMaterialCache::entries().size(), 1u);
    EXPECT_EQ(StencilMaterialCache::entries()[0].customMaterial, other);

    // Giving back what the cache does not hold does nothing.
    StencilMaterialCache::Remove(nullptr);
    StencilMaterialCache::Remove(&base);
    // This copy has already left the cache. A further Remove must not destroy it twice or touch
    // the count of the remaining entry.
    StencilMaterialCache::Remove(first);
    EXPECT_EQ(materials.destroyed, 1);
    StencilMaterialCache::Remove(other);
    EXPECT_TRUE(StencilMaterialCache::entries().empty());
}

TEST_F(StencilCacheTest, VariantCarriesTheSettingsAndTheAlphaClip)
{
    struct Case
    {
        int op, writeMask;
        bool alphaClip;
    };
    // Alpha clipping goes with requests that write to the stencil, so that transparent pixels
    // leave no mark there. Keep changes nothing, and a write mask of 0 lets no bit through, so the
    // other two cases have it off.
    const Case cases[] = {{kStencilReplace, 1, true}, {kStencilKeep, 255, false}, {kStencilZero, 0, false}};
    for (const Case& c : cases)
    {
        Object* v = StencilMaterialCache::Add(&base, 3, c.op, kCompareEqual, kColorWriteAll, 7, c.writeMask);
        ExpectStencil(v, {3, c.op, kCompareEqual, kColorWriteAll, 7, c.writeMask}, std::to_string(c.op));
        const auto* m = static_cast<TestMaterial*>(v);
        EXPECT_EQ(m->Value(kAlphaClipProperty), c.alphaClip ? 1 : 0);
        // The setting appears twice on the material, as a property and as a keyword, and the two
        // have to agree.
        EXPECT_EQ(m->keywords.count(kAlphaClipKeyword), c.alphaClip ? 1u : 0u);
        EXPECT_NE(m->name.find("UI base"), std::string::npos) << m->name;
        EXPECT_EQ(StencilMaterialCache::entries().back().useAlphaClip, c.alphaClip);
        // Given back in each round, so that entries().back() is the copy made in that round.
        StencilMaterialCache::Remove(v);
    }
    // The short form: read and write masks 255.
    Object* v = StencilMaterialCache::Add(&base, 2, kStencilKeep, kCompareEqual, kColorWriteAll);
    ExpectStencil(v, {2, kStencilKeep, kCompareEqual, kColorWriteAll, 255, 255}, "short form");
    StencilMaterialCache::Remove(v);
}

TEST_F(StencilCacheTest, BaseWithoutStencilPropertiesIsReturnedWithAWarning)
{
    UITestLog log;
    TestMaterial plain("plain", false);
    // Two properties are present and one is missing, so a check that stopped at the first one
    // found would let this material through.
    plain.properties = {kStencilProperty, kStencilOpProperty}; // the comparison is missing
    EXPECT_EQ(StencilMaterialCache::Add(&plain, 1, kStencilReplace, kCompareAlways, kColorWriteAll), &plain);
    EXPECT_TRUE(StencilMaterialCache::entries().empty());
    ASSERT_EQ(log.warnings.size(), 1u);
    // The warning has to name both the material and the missing property.
    EXPECT_NE(log.warnings[0].find("plain"), std::string::npos) << log.warnings[0];
    EXPECT_NE(log.warnings[0].find(kStencilCompProperty), std::string::npos) << log.warnings[0];
}

namespace
{
// A game object with a maskable graphic on it, and a mask when asked.
struct Element
{
    // Builds the object without enabling anything, so a test can finish the whole tree and change
    // settings first. The graphic gets its renderer and material before it joins the node, and a
    // mask is added after the graphic it works with.
    Element(std::string name, RectNode* parent, Object* material, bool withMask) : node(std::move(name), parent)
    {
        graphic.host.renderer = &renderer;
        graphic.host.defaultMaterial = material;
        node.AddComponent(graphic);
        if (withMask)
        {
            mask = std::make_unique<Mask>();
            node.AddComponent(*mask);
        }
    }
    // The graphic is enabled before its mask. A test that wants the mask to stay off calls
    // graphic.OnEnable() itself instead.
    void Enable()
    {
        graphic.OnEnable();
        if (mask)
            mask->OnEnable();
    }
    MaskRecordingRenderer renderer; // outlives the graphic
    RectNode node;
    MaskableGraphic graphic;
    // Null when the element was made without a mask.
    std::unique_ptr<Mask> mask;
};

class StencilMaskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The registry is one shared instance. Resetting it before and after each test keeps
        // graphics queued by one test, which are gone by then, out of the next test's update.
        CanvasUpdateRegistry::instance().Reset();
        // Marks this node as the canvas under which the elements' masks are counted.
        canvas.hasCanvas = true;
    }
    void TearDown() override { CanvasUpdateRegistry::instance().Reset(); }
    // Materials are rebuilt here, not when something is marked dirty, so the tests run a frame
    // before they look at what the renderers were given.
    void Frame() { CanvasUpdateRegistry::instance().PerformUpdate(); }

    TestMaterials materials;
    TestMaterial base{"UI base"};
    RectNode root{"root"};
    RectNode canvas{"canvas", &root};
};
}

TEST_F(StencilMaskTest, NestedMasksEachOwnAStencilBit)
{
    // A mask at depth d owns bit 1 << d, and its id holds that bit and all lower ones: 1 at depth
    // 0, 3 at depth 1. The inner mask reads with mask 1, so it draws where outer's bit is set, and
    // writes with mask 3, leaving 3 there. Its pop then replaces 3 with 1, which is the state
    // outer had left.
    Element outer("outer", &canvas, &base, true);
    Element inner("inner", &outer.node, &base, true);
    Element deep("deep", &inner.node, &base, false);
    Element shallow("shallow", &outer.node, &base, false);
    Element unmasked("unmasked", &canvas, &base, false);
    for (Element* e : {&outer, &inner, &deep, &shallow, &unmasked})
        e->Enable();
    Frame();

    // Level 0: write bit 1 everywhere the mask draws; its pop clears it.
    ExpectStencil(outer.renderer.material, {1, kStencilReplace, kCompareAlways, 15, 255, 255}, "outer write");
    ExpectStencil(outer.renderer.popMaterial, {1, kStencilZero, kCompareAlways, 0, 255, 255}, "outer clear");
    // Level 1: draw where bit 1 is set, add bit 2; the pop puts back 1.
    ExpectStencil(inner.renderer.material, {3, kStencilReplace, kCompareEqual, 15, 1, 3}, "inner write");
    ExpectStencil(inner.renderer.popMaterial, {1, kStencilReplace, kCompareEqual, 0, 1, 3}, "inner clear");
    EXPECT_TRUE(inner.renderer.hasPopInstruction);
    EXPECT_EQ(inner.renderer.popMaterialCount, 1);
    EXPECT_EQ(outer.renderer.popMaterialCount, 1);
    // The graphics below test the bits of every mask above them.
    ExpectStencil(deep.renderer.material, {3, kStencilKeep, kCompareEqual, 15, 3, 0}, "deep test");
    ExpectStencil(shallow.renderer.material, {1, kStencilKeep, kCompareEqual, 15, 1, 0}, "shallow test");
    // Without a mask above, the graphic uses the base directly and takes no cache entry.
    EXPECT_EQ(unmasked.renderer.material, &base);
    EXPECT_EQ(deep.graphic.stencilDepth(), 2);
    EXPECT_EQ(outer.graphic.stencilDepth(), 0); // its own mask is not counted
    EXPECT_EQ(inner.graphic.stencilDepth(), 1);
    // Six distinct combinations, one copy each.
    EXPECT_EQ(StencilMaterialCache::entries().size(), 6u);
    EXPECT_EQ(materials.made.size(), 6u);

    // Rebuilding the same masks keeps the same shared copies alive.
    Object* innerWrite = inner.renderer.material;
    // A rebuild has to take its new copy before it gives the old one back. The other way round the
    // count would touch 0, the copy would be destroyed and made anew, and the destroyed count
    // below would not be 0.
    inner.graphic.SetMaterialDirty();
    deep.graphic.SetMaterialDirty();
    Frame();
    EXPECT_EQ(inner.renderer.material, innerWrite);
    EXPECT_TRUE(Alive(innerWrite));
    EXPECT_EQ(materials.destroyed, 0);
}

TEST_F(StencilMaskTest, DisablingMasksReleasesTheirMaterials)
{
    Element outer("outer", &canvas, &base, true);
    Element inner("inner", &outer.node, &base, true);
    Element deep("deep", &inner.node, &base, false);
    for (Element* e : {&outer, &inner, &deep})
        e->Enable();
    Frame();
    // Remembered now, because the renderers hold other materials after the next frame.
    Object* innerWrite = inner.renderer.material;
    Object* deepTest = deep.renderer.material;

    inner.mask->SetEnabled(false);
    // The pop goes at once, without waiting for a frame; the new draw materials follow in Frame().
    EXPECT_FALSE(inner.renderer.hasPopInstruction);
    EXPECT_EQ(inner.renderer.popMaterialCount, 0);
    Frame();
    // The deep graphic now sits under one mask; the inner graphic draws
    // like any graphic under the outer mask.
    ExpectStencil(deep.renderer.material, {1, kStencilKeep, kCompareEqual, 15, 1, 0}, "deep after");
    ExpectStencil(inner.renderer.material, {1, kStencilKeep, kCompareEqual, 15, 1, 0}, "inner after");
    // Both graphics now ask for the same settings, so they share one copy.
    EXPECT_EQ(inner.renderer.material, deep.renderer.material);
    // Each old copy had lost its last holder, so neither may linger in the cache.
    EXPECT_FALSE(Alive(innerWrite));
    EXPECT_FALSE(Alive(deepTest));

    // Everything off: nothing is held any more.
    outer.mask->SetEnabled(false);
    for (Element* e : {&outer, &inner, &deep})
        e->graphic.SetEnabled(false);
    // No frame runs in between: disabling by itself gives the materials back. The last check
    // compares with all copies ever made in this test, so one that was never released would show.
    EXPECT_TRUE(StencilMaterialCache::entries().empty());
    EXPECT_EQ(materials.destroyed, int(materials.made.size()));
}

TEST_F(StencilMaskTest, HiddenMaskGraphicWritesTheStencilWithoutColour)
{
    Element mask("mask", &canvas, &base, true);
    Element child("child", &mask.node, &base, false);
    // Hiding the mask graphic changes its colour mask from 15 to 0. It still replaces the stencil
    // with 1, so the child is masked as usual.
    mask.mask->set_drawMaskGraphic(false);
    mask.Enable();
    child.Enable();
    Frame();
    ExpectStencil(mask.renderer.material, {1, kStencilReplace, kCompareAlways, 0, 255, 255}, "write");
    ExpectStencil(child.renderer.material, {1, kStencilKeep, kCompareEqual, 15, 1, 0}, "child");
}

TEST_F(StencilMaskTest, DepthCountsFromAnOverrideSortingCanvas)
{
    Element outer("outer", &canvas, &base, true);
    RectNode sorting("sorting canvas", &outer.node);
    sorting.hasCanvas = true;
    // Having a canvas and overriding the sorting together make this node the root for counting.
    // Without it inner would be at depth 1, with id 3 and an Equal test on outer's bit.
    sorting.overrideSorting = true;
    Element inner("inner", &sorting, &base, true);
    Element child("child", &inner.node, &base, false);
    for (Element* e : {&outer, &inner, &child})
        e->Enable();
    Frame();
    // The outer mask is beyond the sorting canvas: the inner one is level 0.
    ExpectStencil(inner.renderer.material, {1, kStencilReplace, kCompareAlways, 15, 255, 255}, "inner");
    ExpectStencil(child.renderer.material, {1, kStencilKeep, kCompareEqual, 15, 1, 0}, "child");
}

TEST_F(StencilMaskTest, NinthLevelIsRefusedWithAnError)
{
    UITestLog log;
    std::vector<std::unique_ptr<Element>> chain;
    RectNode* parent = &canvas;
    // Eight stencil bits serve depths 0 to 7. At depth 7 the bit is 128, so the id is 255 and the
    // read mask, the bits of the seven masks above, is 127. A ninth mask would need bit 256.
    for (int level = 0; level < 9; ++level)
    {
        chain.push_back(std::make_unique<Element>("mask" + std::to_string(level), parent, &base, true));
        // The elements live on the heap, so this pointer stays valid when the vector grows.
        parent = &chain.back()->node;
    }
    Element child("child", parent, &base, false);
    TestMaterial ninthObject{"mask8 object"};
    chain[8]->mask->gameObjectForLog = [&ninthObject]() -> Object* { return &ninthObject; };
    for (auto& e : chain)
        e->Enable();
    child.Enable();
    Frame();
    ExpectStencil(chain[7]->renderer.material, {255, kStencilReplace, kCompareEqual, 15, 127, 255}, "level 7");
    // Depth 8: the mask draws with its own material and masks nothing more.
    EXPECT_EQ(chain[8]->renderer.material, &base);
    // Checks that an error came, not how many, and looks at the first one.
    ASSERT_FALSE(log.errors.empty());
    EXPECT_NE(log.errors[0].find("mask8"), std::string::npos) << log.errors[0];
    // Logged with the mask's game object as its context.
    ASSERT_FALSE(log.errorContexts.empty());
    EXPECT_EQ(log.errorContexts[0], &ninthObject);
    // The child still counts all nine masks above it.
    EXPECT_EQ(child.graphic.stencilDepth(), 9);
}

TEST_F(StencilMaskTest, OldEnabledQueryIsRefused)
{
    Mask mask;
    // The query throws instead of answering, even for a mask that was never attached or enabled.
    EXPECT_THROW(mask.MaskEnabled(), std::logic_error);
}

TEST_F(StencilMaskTest, UnmaskableGraphicDrawsWithoutAStencilTest)
{
    Element mask("mask", &canvas, &base, true);
    Element child("child", &mask.node, &base, false);
    mask.Enable();
    child.Enable();
    Frame();
    // Makes sure the child was masked to begin with; otherwise the comparison at the end would
    // prove nothing.
    ASSERT_NE(child.renderer.material, &base);
    // The test marks nothing dirty itself, so the setter has to see to the rebuild in the next
    // frame.
    child.graphic.set_maskable(false);
    Frame();
    EXPECT_EQ(child.renderer.material, &base);
}
}

namespace KovexEngine::UI
{
TEST_F(StencilMaskTest, MaskWithoutAGraphicDoesNothing)
{
    RectNode bare("bare mask", &canvas);
    Mask mask;
    bare.AddComponent(mask);
    // Enabling has to cope with a node that has no graphic. Such a mask writes no stencil, so it
    // must not count for the child either: a test for bit 1 would then fail everywhere and hide
    // the child.
    mask.OnEnable();
    Element child("child", &bare, &base, false);
    child.Enable();
    Frame();
    EXPECT_EQ(child.graphic.stencilDepth(), 0);
    EXPECT_EQ(child.renderer.material, &base);
    // Asked directly, the mask hands the material back as it came and takes no cache entry.
    EXPECT_EQ(mask.GetModifiedMaterial(&base), &base);
    EXPECT_TRUE(StencilMaterialCache::entries().empty());
}
}

namespace KovexEngine::UI
{
namespace
{
// Records which of the engine's destroys DestroyUIObject chose.
class DestroyUIObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hooks are global, and the replacements capture this fixture. TearDown puts the saved
        // ones back, so that nothing calls into a fixture that is gone.
        m_Saved = UIObjectDestructionHooks();
        // In order: the query for the editor, the immediate destroy and the destroy at the end of
        // the frame. The two destroys merely record the call, so the objects passed in survive.
        UIObjectDestructionHooks() = {[this] { return inEditor; },
                                      [this](Object* o) {
                                          calls.push_back({"immediate", o});
                                      },
                                      [this](Object* o) {
                                          calls.push_back({"frame end", o});
                                      }};
    }
    void TearDown() override { UIObjectDestructionHooks() = m_Saved; }

    // Read through the captured pointer at each call, so a test can change it after SetUp.
    bool inEditor = false;
    std::vector<std::pair<std::string, Object*>> calls;

private:
    UIObjectDestruction m_Saved;
};

TEST_F(DestroyUIObjectTest, GoesAtOnceInTheEditorAtTheFrameEndOtherwiseAndNeverWhenDead)
{
    struct Case
    {
        bool editor, alive;
        const char* expected; // none: no call
    };
    // A dead object leads to no call in either mode, so being alive has to be settled before the
    // choice between the two destroys.
    const Case cases[] = {
        {true, true, "immediate"}, {false, true, "frame end"}, {true, false, nullptr}, {false, false, nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.editor) + " " + std::to_string(c.alive));
        TestMaterial material("M");
        if (!c.alive)
            material.m_CachedPtr = nullptr;
        inEditor = c.editor;
        // The list is emptied in each round, as the checks below expect exactly one call or none.
        calls.clear();
        DestroyUIObject(&material);
        if (c.expected == nullptr)
        {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].first, c.expected);
        EXPECT_EQ(calls[0].second, &material);
    }
    // A null pointer is accepted too. The last case left the list empty, so an entry here could
    // only come from this call.
    DestroyUIObject(nullptr);
    EXPECT_TRUE(calls.empty());
}

TEST_F(DestroyUIObjectTest, TheCacheDestroysAnUnheldCopyThroughIt)
{
    inEditor = true;
    TestMaterial copy("Stencil copy");
    // Calls the cache's destroy operation directly, with no entry needed. The recorded call shows
    // that it goes through the same hooks and follows the editor setting.
    StencilMaterialCache::operations().destroy(&copy);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, "immediate");
}
}
}

namespace KovexEngine::UI
{
// An active mask anywhere on the graphic's own object makes the graphic's
// material itself, also when another mask before it there is off.
TEST_F(StencilMaskTest, AnActiveMaskOnTheGraphicsObjectMakesItsMaterialWhateverMasksComeFirst)
{
    Element outer("outer", &canvas, &base, true);
    Element inner("inner", &outer.node, &base, true);
    Mask second;
    inner.node.AddComponent(second);
    // The first mask on the node is off and the second will be on, so looking at the first mask
    // alone would take the object for unmasked.
    inner.mask->SetEnabled(false);
    outer.Enable();
    // Not inner.Enable(), which would also call OnEnable on the mask that was just switched off.
    inner.graphic.OnEnable();
    second.OnEnable();
    Frame();
    // With an active mask on its own object the graphic leaves the material to that mask. If it
    // also made a stencil copy, the mask would copy that copy, and copiedFrom below would not be
    // the base.
    EXPECT_EQ(inner.graphic.maskedMaterial(), nullptr) << "no stencil test of its own";
    ASSERT_NE(second.maskMaterial(), nullptr);
    EXPECT_EQ(static_cast<TestMaterial*>(second.maskMaterial())->copiedFrom, &base);
    // One mask above means depth 1: id 3, read mask 1, write mask 3, just as if this were the only
    // mask on the object.
    ExpectStencil(inner.renderer.material, {3, kStencilReplace, kCompareEqual, 15, 1, 3}, "second mask's write");
}

// Masks above count once per object, and only while they and their
// graphic are active; the walk stops after the stencil root.
TEST_F(StencilMaskTest, DepthCountsOneActiveMaskWithAnActiveGraphicPerParent)
{
    Element twoMasks("two masks", &canvas, &base, true);
    Mask again;
    twoMasks.node.AddComponent(again);
    Element hiddenGraphic("hidden graphic", &twoMasks.node, &base, true);
    Element off("off", &hiddenGraphic.node, &base, true);
    Element child("child", &off.node, &base, false);
    for (Element* e : {&twoMasks, &hiddenGraphic, &off, &child})
        e->Enable();
    // Element enables the mask it made itself; the extra one on the same node has to be enabled
    // here.
    again.OnEnable();
    hiddenGraphic.graphic.SetEnabled(false);
    off.mask->SetEnabled(false);
    // From the child upwards: off has its mask disabled, hiddenGraphic has its graphic disabled,
    // and twoMasks has two active masks that count as one. That makes 1.
    EXPECT_EQ(MaskHierarchy::StencilDepth(&child.node, &canvas), 1);
    // The root node itself is still looked at and then the walk ends. Going on would reach
    // twoMasks and give 1 here.
    EXPECT_EQ(MaskHierarchy::StencilDepth(&child.node, &off.node), 0) << "stops after the root";
    EXPECT_EQ(MaskHierarchy::StencilDepth(&child.node, &hiddenGraphic.node), 0);
    // Here the root is the very node whose masks count, so stopping before it would give 0.
    EXPECT_EQ(MaskHierarchy::StencilDepth(&child.node, &twoMasks.node), 1);
    // When the start is also the root there is nothing above to count, although twoMasks lies
    // further up.
    EXPECT_EQ(MaskHierarchy::StencilDepth(&child.node, &child.node), 0);
    EXPECT_EQ(MaskHierarchy::StencilDepth(&child.node, nullptr), 1) << "to the top without a root";
}
}
